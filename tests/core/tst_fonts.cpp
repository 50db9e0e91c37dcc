// Colour emoji fonts as the import reads them: a font cut short is told by the table its file
// ends in, before any library sees it; a face is checked against the count of the reader that
// draws it; a font changed while its pictures are taken is refused with nothing left; and a
// layered glyph is bounded before anything of it is drawn.

#include "core/error.h"
#include "fixtures.h"
#include "fonts/glyph_pictures.h"
#include "lists/drawn_pictures.h"
#include "lists/list_import.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QtEndian>

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <map>

using namespace zephrane;

namespace {

struct Table {
    QByteArray tag;
    qint64 offset = 0;
    qint64 length = 0;
};

// The tables of the face at `directory`, as the file's own directory lists them.
std::vector<Table> tablesOf(const QByteArray& font, qint64 directory) {
    std::vector<Table> tables;
    const int count = qFromBigEndian<quint16>(font.constData() + directory + 4);
    for (int table = 0; table < count; ++table) {
        const char* record = font.constData() + directory + 12 + 16 * table;
        tables.push_back({QByteArray(record, 4), qFromBigEndian<quint32>(record + 8),
                          qFromBigEndian<quint32>(record + 12)});
    }
    return tables;
}

// Whether the reasons for the pictures refused go from the glyph's bound to the font's, never
// back.
bool glyphBoundsThenFontBound(const QStringList& problems) {
    const auto fontBound = [](const QString& problem) {
        return problem.contains(QStringLiteral("that one font may take"));
    };
    const auto firstFont = std::find_if(problems.begin(), problems.end(), fontBound);
    return firstFont != problems.begin() && firstFont != problems.end() &&
           std::all_of(problems.begin(), firstFont,
                       [](const QString& problem) {
                           return problem.contains(QStringLiteral("that one glyph may take"));
                       }) &&
           std::all_of(firstFont, problems.end(), fontBound);
}

// A job that changes a file when it is first told how far the work is.
class ChangingJob : public JobControl {
  public:
    explicit ChangingJob(std::function<void()> change) : change_(std::move(change)) {}

  protected:
    void progressed(const JobProgress&) override {
        if (change_) std::exchange(change_, nullptr)();
    }

  private:
    std::function<void()> change_;
};

const QByteArray smallTestFile =
    "1F600 ; fully-qualified # x E1.0 grinning face\n"
    "1F468 200D 1F469 ; fully-qualified # x E2.0 couple\n"
    "2764 FE0F ; fully-qualified # x E0.6 red heart\n";

}  // namespace

class FontsTest : public QObject {
    Q_OBJECT

  private slots:
    void cutFontsNameTheTableTheyEndIn_data();
    void cutFontsNameTheTableTheyEndIn();
    void cutWebFontsAreCutShortWherever_data();
    void cutWebFontsAreCutShortWherever();
    void faceIndexesAreCheckedAgainstTheDrawingsCount_data();
    void faceIndexesAreCheckedAgainstTheDrawingsCount();
    void aFontChangedWhileReadLeavesNothing_data();
    void aFontChangedWhileReadLeavesNothing();
    void layeredGlyphsAreBoundedBeforeDrawing_data();
    void layeredGlyphsAreBoundedBeforeDrawing();
    void aFontsWorkIsBounded();
};

// Cut at every table's start, middle and last byte, the font names that table, with what of it
// the file holds; cut inside its directory or a collection's header, it names those.
void FontsTest::cutFontsNameTheTableTheyEndIn_data() {
    QTest::addColumn<QString>("font");
    QTest::addColumn<unsigned>("face");
    QTest::addColumn<qint64>("cut");
    QTest::addColumn<QString>("said");
    for (const auto& [name, face] : {std::pair{"strikes.ttf", 0u}, std::pair{"layers.ttf", 0u},
                                     std::pair{"collection.ttc", 1u}}) {
        const QByteArray font = testing::readFile(testing::testFont(name));
        const bool collection = font.startsWith("ttcf");
        const qint64 directory =
            collection ? qFromBigEndian<quint32>(font.constData() + 12 + 4 * face) : 0;
        const std::vector<Table> tables = tablesOf(font, directory);
        const qint64 directoryBytes = 12 + 16 * qint64(tables.size());
        // A cut before the directory's end cuts the directory (a collection's may follow its
        // tables), and no table can be named.
        const auto directoryCut = [&](qint64 cut) {
            return (collection ? QStringLiteral("is cut short: the table directory of its face "
                                                "#1 holds %1 of its %2 bytes")
                               : QStringLiteral("is cut short: its table directory holds %1 of "
                                                "its %2 bytes"))
                .arg(counted(qBound<qint64>(0, cut - directory, directoryBytes)),
                     // Its table count stands in its first 12 bytes.
                     counted(cut < directory + 12 ? 12 : directoryBytes));
        };
        for (const Table& table : tables) {
            for (const auto& [where, cut] : {std::pair{"start", table.offset},
                                             std::pair{"middle", table.offset + table.length / 2},
                                             std::pair{"end", table.offset + table.length - 1}}) {
                // The table the file ends in: of those that run past the cut, the first.
                const Table* ended = nullptr;
                for (const Table& other : tables) {
                    if (other.offset + other.length > cut &&
                        (!ended || other.offset < ended->offset))
                        ended = &other;
                }
                QTest::addRow("%s #%u, %s %s", name, face, table.tag.constData(), where)
                    << QString::fromLatin1(name) << face << cut
                    << (cut < directory + directoryBytes
                            ? directoryCut(cut)
                            : QStringLiteral(
                                  "is cut short: its table \"%1\" holds %2 of its %3 bytes")
                                  .arg(QString::fromLatin1(ended->tag),
                                       counted(cut - ended->offset), counted(ended->length)));
            }
        }
        QTest::addRow("%s #%u, inside the directory", name, face)
            << QString::fromLatin1(name) << face << directory + 20 << directoryCut(directory + 20);
        if (collection) {
            QTest::addRow("%s, inside the collection's header", name)
                << QString::fromLatin1(name) << face << qint64(14)
                << QStringLiteral("is cut short: its collection header holds 14 of its 20 bytes");
        }
    }
}

void FontsTest::cutFontsNameTheTableTheyEndIn() {
    QFETCH(QString, font);
    QFETCH(unsigned, face);
    QFETCH(qint64, cut);
    QFETCH(QString, said);
    testing::Workspace workspace;
    const QString path =
        workspace.write("cut.ttf", testing::readFile(testing::testFont(font)).first(cut));
    const QString failure = testing::failureOf([&] { fonts::GlyphPictures(path, face, 0); });
    QCOMPARE(failure, QStringLiteral("The font \"%1\" %2.").arg(path, said));
}

void FontsTest::cutWebFontsAreCutShortWherever_data() {
    QTest::addColumn<QString>("font");
    QTest::newRow("WOFF") << "layers.woff";
    QTest::newRow("WOFF2") << "layers.woff2";
    QTest::newRow("WOFF2 of COLR version 1") << "paints.woff2";
}

// No cut of a web font reaches FreeType: cut after any byte, it is cut short. A WOFF file cut
// inside a table names it (each is packed on its own); a WOFF2 file's tables are one stream,
// which is named.
void FontsTest::cutWebFontsAreCutShortWherever() {
    QFETCH(QString, font);
    const QByteArray whole = testing::readFile(testing::testFont(font));
    const qint64 tables = qFromBigEndian<quint16>(whole.constData() + 12);
    std::map<qint64, QString> named;
    if (whole.startsWith("wOFF")) {
        for (qint64 table = 0; table < tables; ++table) {
            const char* record = whole.constData() + 44 + 20 * table;
            const qint64 offset = qFromBigEndian<quint32>(record + 4);
            const qint64 length = qFromBigEndian<quint32>(record + 8);
            named[offset + length / 2] =
                QStringLiteral("is cut short: its table \"%1\" holds %2 of its %3 bytes")
                    .arg(QString::fromLatin1(record, 4), counted(length / 2), counted(length));
        }
    } else {
        named[whole.size() / 2] =
            QStringLiteral("is cut short: the compressed data of its %1 tables holds").arg(tables);
    }
    testing::Workspace workspace;
    for (qint64 cut = 4; cut < whole.size(); ++cut) {
        const QString path = workspace.write("cut.woff", whole.first(cut));
        const QString failure = testing::failureOf([&] { fonts::GlyphPictures(path, 0, 0); });
        const QString said = QStringLiteral("The font \"%1\" is cut short: ").arg(path);
        QVERIFY2(failure.startsWith(said), qPrintable(QString::number(cut) + ": " + failure));
        if (const auto expected = named.find(cut); expected != named.end()) {
            QVERIFY2(failure.startsWith(
                         QStringLiteral("The font \"%1\" %2").arg(path, expected->second)),
                     qPrintable(failure));
        }
    }
    QCOMPARE(testing::failureOf(
                 [&] { fonts::GlyphPictures(workspace.write("whole.woff", whole), 0, 0); }),
             QString());
}

void FontsTest::faceIndexesAreCheckedAgainstTheDrawingsCount_data() {
    QTest::addColumn<QString>("font");
    QTest::addColumn<unsigned>("face");
    QTest::addColumn<QString>("said");  // empty: opened
    QTest::newRow("first face") << "collection.ttc" << 0u << "";
    QTest::newRow("last face") << "collection.ttc" << 1u << "";
    QTest::newRow("just past the end")
        << "collection.ttc" << 2u << "has 2 faces; #2 is past the end (faces count from 0).";
    QTest::newRow("the highest face FreeType reads, past the end")
        << "collection.ttc" << 65535u
        << "has 2 faces; #65535 is past the end (faces count from 0).";
    QTest::newRow("a face FreeType would read as a named instance")
        << "collection.ttc" << 65536u
        << "has no face #65536 that is read here: faces are numbered from 0 to 65,535";
    QTest::newRow("a second face of a font")
        << "strikes.ttf" << 1u << "has 1 face; #1 is past the end (faces count from 0).";
}

void FontsTest::faceIndexesAreCheckedAgainstTheDrawingsCount() {
    QFETCH(QString, font);
    QFETCH(unsigned, face);
    QFETCH(QString, said);
    const QString path = testing::testFont(font);
    const QString failure = testing::failureOf([&] { fonts::GlyphPictures(path, face, 0); });
    QCOMPARE(failure,
             said.isEmpty() ? QString() : QStringLiteral("The font \"%1\" %2").arg(path, said));
}

void FontsTest::aFontChangedWhileReadLeavesNothing_data() {
    QTest::addColumn<bool>("drawing");  // the window's drawing of a chart's rows, or an import
    QTest::addColumn<QString>("change");
    for (const bool drawing : {false, true}) {
        for (const char* change : {"a byte flipped", "cut to half", "its time of change moved"})
            QTest::addRow("%s, %s", drawing ? "drawing" : "import", change) << drawing << change;
    }
}

// The font's bytes are read once, before the rows are; changed afterwards, on the disk, the
// pictures taken may no longer be its own, and nothing is kept of them.
void FontsTest::aFontChangedWhileReadLeavesNothing() {
    QFETCH(bool, drawing);
    QFETCH(QString, change);
    testing::Workspace workspace;
    const QString font =
        workspace.write("font.ttf", testing::readFile(testing::testFont("strikes.ttf")));
    const QString list = workspace.write("emoji-test.txt", smallTestFile);
    // Its time of change set well back first: a change within the clock's tick of the last one
    // would leave it as it was.
    const timespec past[2] = {{0, UTIME_OMIT}, {1'000'000'000, 0}};
    QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(font).constData(), past, 0) == 0);
    const QStringList before =
        QDir(workspace.root()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries);
    ChangingJob job([&] {
        QByteArray bytes = testing::readFile(font);
        if (change == u"a byte flipped") {
            bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 1);
        } else if (change == u"cut to half") {
            bytes.truncate(bytes.size() / 2);
        } else {
            const timespec later[2] = {{0, UTIME_OMIT}, {1'000'000'001, 0}};
            QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(font).constData(), later, 0) == 0);
            return;
        }
        QFile file(font);
        QVERIFY(file.open(QIODevice::ReadWrite) && file.write(bytes) == bytes.size() &&
                file.resize(bytes.size()));
    });
    const JobScope scope(job);
    const QString failure = testing::failureOf([&] {
        if (drawing) {
            lists::DrawnPicturesRequest request;
            request.chartText = QStringLiteral(
                "\u2116;Code;Appl;Goog;FB;Wind;Twtr;Joy;Sams;CLDR Short Name\n"
                "1;U+1F600;;;;;;;;grinning face\n"
                "end");
            request.fonts = {{1, font, 0}};
            request.out = workspace.path("out");
            lists::writeDrawnPictures(request);
        } else {
            lists::ImportRequest request;
            request.lists = {list};
            request.fonts = {{1, font, 0}};
            request.out = workspace.path("out");
            lists::importLists(request);
        }
    });
    QCOMPARE(failure, QStringLiteral("The font \"%1\" changed while it was read (its size or its "
                                     "time of change is not what it was at the start); nothing "
                                     "was written.")
                          .arg(font));
    QCOMPARE(
        QDir(workspace.root()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
        before);
}

void FontsTest::layeredGlyphsAreBoundedBeforeDrawing_data() {
    QTest::addColumn<QString>("font");
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("problem");
    // One layer of +-3,500 units at 16 units to the em: 31,500 pixels a side at 72 px.
    QTest::newRow("a layer far larger than the em")
        << "big-layer.ttf" << 0
        << "its layers cover 31,500 \u00d7 31,500 pixels, more than the picture limit of 4096 "
           "\u00d7 4096";
    QTest::newRow("the same, drawn small enough") << "big-layer.ttf" << 4 << "";
    QTest::newRow("65,535 layers")
        << "shared-layers.ttf" << 0
        << "its 65,535 layers are more than the 4,096 that a glyph is drawn with";
    QTest::newRow("nine layers of the whole em at the picture limit")
        << "heavy-layers.ttf" << 4096
        << "drawing its layers would take more than the 134,217,728 units of work (pixels drawn "
           "or copied) that one glyph may take";
}

void FontsTest::layeredGlyphsAreBoundedBeforeDrawing() {
    QFETCH(QString, font);
    QFETCH(int, size);
    QFETCH(QString, problem);
    fonts::GlyphPictures pictures(testing::testFont(font), 0, size);
    const char32_t grinning = U'\U0001F600';
    const fonts::GlyphPicture picture = pictures.pictureFor({&grinning, 1});
    QCOMPARE(picture.problem, problem);
    QCOMPARE(picture.outcome,
             problem.isEmpty() ? fonts::GlyphOutcome::Picture : fonts::GlyphOutcome::Refused);
    QVERIFY(picture.glyph > 0);
}

// Glyphs each refused as more work than a glyph may take still spend the font's work on what
// was read of them, until the font's is spent: from then on every glyph is refused at once.
void FontsTest::aFontsWorkIsBounded() {
    fonts::GlyphPictures pictures(testing::testFont("heavy-layers.ttf"), 0, 4096);
    QStringList problems;
    for (int row = 0; row < 16; ++row) {
        const char32_t grinning = U'\U0001F600';
        problems.append(pictures.pictureFor({&grinning, 1}).problem);
    }
    QVERIFY2(glyphBoundsThenFontBound(problems), qPrintable(problems.join(u'\n')));
    QCOMPARE(problems.constLast(),
             QStringLiteral("the font's pictures would take more than the 1,073,741,824 units of "
                            "work (pixels drawn or decoded, bytes read) that one font may take; "
                            "this glyph and those after it are not taken"));
}

QTEST_GUILESS_MAIN(FontsTest)
#include "tst_fonts.moc"
