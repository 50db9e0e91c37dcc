// A sprite sheet: its grid, its refusal of a sheet too large, and the pictures and index it
// draws for records of the emoji fields.

#include "core/error.h"
#include "core/job_control.h"
#include "emoji_drawing.h"
#include "fixtures.h"
#include "pictures/picture_formats.h"
#include "pictures/picture_size.h"
#include "pictures/sprite_sheet.h"
#include "png_fixtures.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace zephrane;

namespace {

// Checks the layout of a sheet, the messages for sheets that are refused, and the drawn PNG
// against the index that describes it. The grid tests call layOutSheet alone. The drawing tests
// build records, pass them to drawSheet, decode its PNG, parse its JSON index and compare both
// with the same pictures scaled one at a time. The last two tests look at how drawing ends early,
// on a bad picture or a cancelled job. No state is shared between tests, so they can run alone or
// in any order.
Record record(int no, const char* code, const char* name, const QByteArray& picture) {
    // The four values stand in the order No, Code, Name, picture, and the tests below read them
    // back by position as given[0] to given[3]. Only a null QByteArray becomes a null Value here;
    // an empty one that is not null would become a Value of no bytes.
    return {Value::ofInteger(no), Value::ofBytes(code), Value::ofBytes(name),
            picture.isNull() ? Value() : Value::ofBytes(picture)};
}

}  // namespace

// Qt Test finds the private slots by name through the meta-object and runs a test once for each
// row of the slot that has its name plus _data. Renaming one of such a pair without the other
// leaves the test without its rows.
class SpriteSheetTest : public QObject {
    Q_OBJECT

  private slots:
    void laysOutASquareGrid_data();
    void laysOutASquareGrid();
    void refusesASheetTooLarge_data();
    void refusesASheetTooLarge();
    void refusesNothingToDraw();
    void drawsEachRecordWhereItsIndexSays();
    void drawsRecordsOfManyBatchesInOrder();
    void namesARecordWhosePictureCannotBeDrawn();
    void stopsWhenTheJobIsCancelled();
};

// The grid has as many columns as the square root of the count rounded up, and only as many rows
// as the records then need. Five records give 3 columns and 2 rows. Each cell carries its gap on
// both sides, so 3 columns of 16 pixels with a gap of 2 are 3 * (16 + 4) = 60 wide.
void SpriteSheetTest::laysOutASquareGrid_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("cell");
    QTest::addColumn<int>("gap");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("width");
    QTest::newRow("one") << 1 << 32 << 1 << 1 << 1 << 34;
    QTest::newRow("two in a row") << 2 << 32 << 1 << 2 << 1 << 68;
    QTest::newRow("a square") << 4 << 16 << 0 << 2 << 2 << 32;
    QTest::newRow("one past a square") << 5 << 16 << 2 << 3 << 2 << 60;
    // The root of 3953 is a little under 63, so 63 columns; 62 rows would hold only 3906 records,
    // so 63 rows too. At 32 pixels and a gap of 1 that is 63 * 34 = 2142 pixels, and at 30 pixels
    // 63 * 32 = 2016, which stays under 2048.
    QTest::newRow("a whole vendor") << 3953 << 32 << 1 << 63 << 63 << 2142;
    QTest::newRow("30 pixels fit 2048") << 3953 << 30 << 1 << 63 << 63 << 2016;
}

void SpriteSheetTest::laysOutASquareGrid() {
    QFETCH(int, count);
    QFETCH(int, cell);
    QFETCH(int, gap);
    QFETCH(int, columns);
    QFETCH(int, rows);
    QFETCH(int, width);
    const SheetLayout layout = layOutSheet(count, {{cell, false}, gap, 4096});
    QCOMPARE(layout.columns, columns);
    QCOMPARE(layout.rows, rows);
    QCOMPARE(layout.width(), width);
    QCOMPARE(layout.height(), rows * (cell + 2 * gap));
    // The last record's cell lies inside the sheet, its gap beyond it.
    const QRect last = layout.cellBox(count - 1);
    QCOMPARE(last.size(), QSize(cell, cell));
    // QRect::right() is the last column inside the box, not the one after it, hence the strict
    // comparison. For one record of 32 pixels with a gap of 1, right() is 32, and 32 + 1 = 33 is
    // the last column of a sheet 34 wide.
    QVERIFY(last.right() + gap < layout.width());
    QVERIFY(last.bottom() + gap < layout.height());
    QCOMPARE(layout.cellBox(0).topLeft(), QPoint(gap, gap));
}

void SpriteSheetTest::refusesASheetTooLarge_data() {
    QTest::addColumn<int>("cell");
    QTest::addColumn<int>("gap");
    QTest::addColumn<int>("maxSide");
    QTest::addColumn<QString>("fits");
    // 63 cells of 64 + 2 pixels need 4158, over 4096, while cells of 63 + 2 need 4095 and just
    // fit. In the next row, 63 * 33 = 2079 is over 2048 and 63 * 32 = 2016 is not.
    QTest::newRow("over the picture limit") << 64 << 1 << 4096 << "cells of at most 63 pixels fit";
    QTest::newRow("a 2048 texture") << 31 << 1 << 2048 << "cells of at most 30 pixels fit";
    // The gaps alone take 63 * 80 = 5040 pixels, more than the limit of 4096, so there is no
    // smaller cell size to offer and the message has to end differently.
    QTest::newRow("a gap too wide for any cell")
        << 1 << 40 << 4096 << "no cell size fits with a gap of 40";
}

void SpriteSheetTest::refusesASheetTooLarge() {
    QFETCH(int, cell);
    QFETCH(int, gap);
    QFETCH(int, maxSide);
    QFETCH(QString, fits);
    // Stays empty if layOutSheet throws nothing, so a sheet that is wrongly accepted fails at the
    // first check of the message.
    QString message;
    try {
        layOutSheet(3953, {{cell, false}, gap, maxSide});
    } catch (const SheetTooLarge& tooLarge) {
        message = tooLarge.message();
    }
    QVERIFY2(message.startsWith(QStringLiteral("A sheet of 3,953 pictures in 63 \u00D7 63 cells")),
             qPrintable(message));
    QVERIFY2(message.endsWith(fits), qPrintable(message));
    // The size it names fits.
    if (fits.contains(u"at most")) {
        const int largest = fits.section(u' ', 3, 3).toInt();
        QVERIFY(layOutSheet(3953, {{largest, false}, gap, maxSide}).width() <= maxSide);
    }
}

void SpriteSheetTest::refusesNothingToDraw() {
    QCOMPARE(testing::failureOf([] {
                 layOutSheet(0, {{32, false}, 1, 4096});
             }),
             QStringLiteral("There are no records to draw a sheet of"));
}

// Pictures larger than the cell, one smaller, one not square, a record without a picture and
// texts that JSON must carry: each is drawn centred in its cell at its set size, and the index
// gives its record and its box.
void SpriteSheetTest::drawsEachRecordWhereItsIndexSays() {
    const std::vector<Record> records = {
        record(1, "U+1F600", "grinning face", drawnEmoji(1)),                 // 64 px
        record(2, "U+1F601", "beaming \"face\"", drawnEmoji(5)),              // 20 px, palette
        record(7, "U+1F602", "no picture", QByteArray()),                     //
        record(3, "U+2764 U+FE0F", "red heart \xE2\x9D\xA4", drawnEmoji(2)),  // 128 px
        {Value(), Value(), Value::ofBytes("\xFF bytes"), Value::ofBytes(testing::rgbaPng(40, 10))},
    };
    // Five records take 3 columns and 2 rows of cells 32 + 2 * 2 = 36 pixels wide, which gives the
    // 108 by 72 pixels expected below. The name passed in is only written to the index as its
    // image.
    const SheetFiles sheet = drawSheet(records, {{32, false}, 2, 4096}, QStringLiteral("s.png"));
    QCOMPARE(sheet.layout.columns, 3);
    const Picture drawn = decodePictureBytes(sheet.png);
    QCOMPARE(QSize(drawn.width, drawn.height), QSize(108, 72));

    const QJsonObject index = QJsonDocument::fromJson(sheet.index).object();
    QCOMPARE(index.value("image").toString(), QStringLiteral("s.png"));
    QCOMPARE(index.value("width").toInt(), 108);
    QCOMPARE(index.value("height").toInt(), 72);
    QCOMPARE(index.value("cell").toInt(), 32);
    QCOMPARE(index.value("gap").toInt(), 2);
    QCOMPARE(index.value("columns").toInt(), 3);
    QCOMPARE(index.value("rows").toInt(), 2);
    const QJsonArray entries = index.value("records").toArray();
    QCOMPARE(entries.size(), 5);
    // Boxes in record order, worked out by hand. The second cell starts at 36 + 2 = 38, and its
    // 20-pixel picture is not enlarged, so it is centred 6 further in, at 44. The record without a
    // picture keeps its cell's corner with an empty box. The 40 by 10 picture shrinks to 32 by 8
    // and moves down by (32 - 8) / 2 = 12, from 38 to 50.
    const QRect boxes[] = {
        {2, 2, 32, 32}, {44, 8, 20, 20}, {74, 2, 0, 0}, {2, 38, 32, 32}, {38, 50, 32, 8}};
    int opaqueOutsideBoxes = 0;
    for (int y = 0; y < drawn.height; ++y) {
        for (int x = 0; x < drawn.width; ++x) {
            const bool inBox = std::any_of(std::begin(boxes), std::end(boxes),
                                           [&](const QRect& box) { return box.contains(x, y); });
            // Byte 3 of a pixel is its alpha, so even a faint trace outside the boxes counts. The
            // empty box contains no pixel, which means the whole cell of the record without a
            // picture must be transparent.
            if (!inBox && drawn.pixel(x, y)[3] != 0) ++opaqueOutsideBoxes;
        }
    }
    QCOMPARE(opaqueOutsideBoxes, 0);
    for (qsizetype at = 0; at < entries.size(); ++at) {
        const QJsonObject entry = entries[at].toObject();
        const Record& given = records[size_t(at)];
        // QJsonValue::isNull() is false for a key that is absent, so a null field has to be
        // written to the index as an explicit JSON null; leaving the key out fails here for the
        // last record.
        QCOMPARE(entry.value("No").isNull(), given[0].isNull());
        if (!given[0].isNull()) QCOMPARE(entry.value("No").toInt(), given[0].integer());
        QCOMPARE(entry.value("Code").isNull(), given[1].isNull());
        QCOMPARE(entry.value("Code").toString(), QString::fromUtf8(given[1].bytes()));
        QCOMPARE(entry.value("Name").toString(), QString::fromUtf8(given[2].bytes()));
        QCOMPARE(entry.value("column").toInt(), int(at % 3));
        QCOMPARE(entry.value("row").toInt(), int(at / 3));
        const QRect box(entry.value("x").toInt(), entry.value("y").toInt(),
                        entry.value("width").toInt(), entry.value("height").toInt());
        QCOMPARE(box, boxes[at]);
        if (given[3].isNull()) continue;
        // The box holds the record's picture at the set's size, pixel for pixel.
        const Picture expected =
            pictureAtSize(decodePictureBytes(given[3].bytes()), PictureSize{32, false});
        QCOMPARE(QSize(expected.width, expected.height), box.size());
        for (int y = 0; y < expected.height; ++y) {
            // Compared one row at a time, because a row of the sheet is wider than the picture and
            // the rows of the box do not follow each other in memory. Four bytes a pixel make
            // expected.width * 4 bytes a row.
            QCOMPARE(QByteArray(reinterpret_cast<const char*>(drawn.pixel(box.x(), box.y() + y)),
                                expected.width * 4),
                     QByteArray(reinterpret_cast<const char*>(expected.pixel(0, y)),
                                expected.width * 4));
        }
    }
    QCOMPARE(entries[2].toObject().value("Code").toString(), QStringLiteral("U+1F602"));
    QVERIFY(entries[4].toObject().value("Code").isNull());
    QCOMPARE(entries[4].toObject().value("Name").toString(), QStringLiteral("\uFFFD bytes"));
}

// More records than a batch takes, and a picture that fills a batch's room alone: each record is
// in its own cell, in record order, and the index lists them all in that order.
void SpriteSheetTest::drawsRecordsOfManyBatchesInOrder() {
    const std::vector<QByteArray> pictures = {drawnEmoji(1), drawnEmoji(5), QByteArray(),
                                              testing::rgbaPng(3000, 3000)};
    std::vector<Record> records;
    for (int no = 0; no < 700; ++no) {
        // The kinds repeat every three records: two pictures, then none. Record 400 alone takes
        // the 3000 by 3000 picture, which is 36,000,000 bytes at four a pixel, and so lands in the
        // middle of the small ones. The same choice is repeated below when the cells are compared.
        const QByteArray& picture = pictures[size_t(no == 400 ? 3 : no % 3)];
        records.push_back(record(no, "U+1F600", "n", picture));
    }
    const SheetFiles sheet = drawSheet(records, {{16, false}, 0, 4096}, QStringLiteral("s.png"));
    const Picture drawn = decodePictureBytes(sheet.png);
    const QJsonArray entries = QJsonDocument::fromJson(sheet.index).object()["records"].toArray();
    QCOMPARE(entries.size(), 700);
    std::vector<Picture> expected;
    for (const QByteArray& picture : pictures) {
        expected.push_back(
            picture.isNull() ? Picture()
                             : pictureAtSize(decodePictureBytes(picture), PictureSize{16, false}));
    }
    for (qsizetype at = 0; at < entries.size(); ++at) {
        const QJsonObject entry = entries[at].toObject();
        QCOMPARE(entry.value("No").toInt(), int(at));
        // 700 records need 27 columns, as 26 * 26 is only 676.
        QCOMPARE(entry.value("column").toInt(), int(at % 27));
        const Picture& picture = expected[size_t(at == 400 ? 3 : at % 3)];
        QCOMPARE(entry.value("width").toInt(), picture.width);
        const int x = entry.value("x").toInt();
        const int y = entry.value("y").toInt();
        for (int row = 0; row < picture.height; ++row) {
            QCOMPARE(QByteArray(reinterpret_cast<const char*>(drawn.pixel(x, y + row)),
                                picture.width * 4),
                     QByteArray(reinterpret_cast<const char*>(picture.pixel(0, row)),
                                picture.width * 4));
        }
    }
}

void SpriteSheetTest::namesARecordWhosePictureCannotBeDrawn() {
    const QString failure = testing::failureOf([] {
        // The bad record is second in the list but has No 7, so the message must give both its
        // place, counted from 1, and its own number. Only the start is compared, as the reason
        // after it comes from the decoding.
        drawSheet({record(1, "U+1F600", "a", drawnEmoji(1)), record(7, "U+1F601", "b", "junk")},
                  {{32, false}, 1, 4096}, QStringLiteral("s.png"));
    });
    QVERIFY2(failure.startsWith(QStringLiteral("Record 2 (No 7): its picture cannot be drawn: ")),
             qPrintable(failure));
}

void SpriteSheetTest::stopsWhenTheJobIsCancelled() {
    testing::RecordedJob stopped(testing::RecordedJob::Stop::AtOnce);
    // drawSheet is not handed the job; it meets it through this scope, which has to be open before
    // the call. The job is declared first so that it outlives the scope.
    const JobScope scope(stopped);
    QVERIFY_THROWS_EXCEPTION(Cancelled, drawSheet({record(1, "U+1F600", "a", drawnEmoji(1))},
                                                  {{32, false}, 1, 4096}, QStringLiteral("s.png")));
}

QTEST_GUILESS_MAIN(SpriteSheetTest)
#include "tst_sprite_sheet.moc"
