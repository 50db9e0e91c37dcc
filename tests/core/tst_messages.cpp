// How messages and dump show text from outside: control characters escaped, so that no terminal
// escape reaches a screen and no line is broken, and a long name quoted in part.

#include "core/error.h"

#include <QTest>

using namespace zephrane;

namespace {

// The piece may be longer than one UTF-16 unit, such as a four-character escape or the surrogate
// pair of an emoji, which QString's fill constructor cannot repeat.
QString repeated(QStringView piece, int times) {
    QString text;
    for (int count = 0; count < times; ++count)
        text += piece;
    return text;
}

}  // namespace

class MessagesTest : public QObject {
    Q_OBJECT

  private slots:
    void escapesControlCharacters_data();
    void escapesControlCharacters();
    void quotesAtMost200Characters_data();
    void quotesAtMost200Characters();
};

void MessagesTest::escapesControlCharacters_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("plain") << QByteArray("grinning face") << "grinning face";
    QTest::newRow("tab, line breaks and backslash")
        << QByteArray("a\tb\nc\rd\\e") << "a\\tb\\nc\\rd\\\\e";
    QTest::newRow("a terminal escape")
        << QByteArray("\x1B[2J\x1B]0;x\x07") << "\\x1B[2J\\x1B]0;x\\x07";
    // The length 4 is needed: without it the array would end at the NUL and hold only "a".
    QTest::newRow("NUL and DEL") << QByteArray("a\0b\x7F", 4) << "a\\x00b\\x7F";
    // The literal is split because a hex escape takes every hex digit after it: "\x9B31" would be
    // read as one escape. U+009B and U+0085 are valid UTF-8, yet each of their bytes is escaped.
    QTest::newRow("C1 controls, byte by byte") << QByteArray(
                                                      "\xC2\x9B"
                                                      "31m\xC2\x85")
                                               << "\\xC2\\x9B31m\\xC2\\x85";
    // A lone Latin-1 byte, a four-byte sequence without its last byte, and an overlong form.
    QTest::newRow("bytes that are not UTF-8")
        << QByteArray("caf\xE9 \xF0\x9F\x98 \xC0\xAF") << "caf\\xE9 \\xF0\\x9F\\x98 \\xC0\\xAF";
    QTest::newRow("other characters as they are")
        << QByteArray("\xC2\xA0\xE2\x84\x96 \xF0\x9F\x98\x80 \xE2\x80\xAE")
        << QStringLiteral("\u00A0\u2116 \U0001F600 \u202E");
}

void MessagesTest::escapesControlCharacters() {
    QFETCH(QByteArray, text);
    QFETCH(QString, shown);
    QCOMPARE(escapedText(text), shown);
}

void MessagesTest::quotesAtMost200Characters_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    const QString name255(255, u'n');
    QTest::newRow("200 characters: whole") << QString(200, u'a') << QString(200, u'a');
    QTest::newRow("a 255-character field name")
        << name255 << QString(99, u'n') + u'\u2026' + QString(100, u'n');
    // Sixty escapes of four characters make 240. The front has room for 99, so 24 fit (96); with
    // the ellipsis and 25 at the end (100) that gives 197.
    QTest::newRow("escapes count as they are shown")
        << QString(60, QChar(0x1B)) << repeated(u"\\x1B", 24) + u'\u2026' + repeated(u"\\x1B", 25);
    // The front is 1 + 49 * 2 = 99 units; the end is 50 surrogate pairs, 100 units.
    QTest::newRow("no escape or character is cut")
        << u'a' + QString(100, u'\t') + repeated(u"\U0001F600", 50)
        << u'a' + repeated(u"\\t", 49) + u'\u2026' + repeated(u"\U0001F600", 50);
    QTest::newRow("a long value: its ends")
        << u'<' + QString(8 * 1024 * 1024, u'c') + u'>'
        << u'<' + QString(98, u'c') + u'\u2026' + QString(99, u'c') + u'>';
}

void MessagesTest::quotesAtMost200Characters() {
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(quoted(text), shown);
    // The size counts UTF-16 units, ellipsis included.
    QVERIFY(quoted(text).size() <= 200);
}

QTEST_GUILESS_MAIN(MessagesTest)
#include "tst_messages.moc"
