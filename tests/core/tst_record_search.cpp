// Finding records by name and code: across the runs a set is searched in, never across a name
// and its code, a code however it is spelt, and names that are not UTF-8.

#include "chart/record_search.h"

#include <QTest>

using namespace zephrane;

class RecordSearchTest : public QObject {
    Q_OBJECT

  private slots:
    void findsRowsOfEveryRun_data();
    void findsRowsOfEveryRun();
};

void RecordSearchTest::findsRowsOfEveryRun_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::vector<int>>("rows");
    QTest::newRow("a name, in other letter case")
        << "NEEDLE" << std::vector<int>{5, 4095, 4096, 8999};
    QTest::newRow("a code with its zeros") << "U+00A9" << std::vector<int>{4100};
    QTest::newRow("a code without them") << "U+A9" << std::vector<int>{4100};
    QTest::newRow("the emoji itself") << "\u00A9\uFE0F" << std::vector<int>{4100};
    QTest::newRow("a name running into its code") << "gU+1F6" << std::vector<int>{};
    QTest::newRow("a name that is not UTF-8") << "fox" << std::vector<int>{7000};
    QTest::newRow("a NUL") << QStringLiteral("fo") + QChar(0) << std::vector<int>{};
}

void RecordSearchTest::findsRowsOfEveryRun() {
    QFETCH(QString, text);
    QFETCH(std::vector<int>, rows);
    std::vector<SearchedRecord> records(9000, {"U+1F600", "grinning"});
    for (int row : {5, 4095, 4096, 8999})
        records[size_t(row)].name = "a needle";
    records[4100] = {"U+00A9 U+FE0F", "copyright"};
    records[7000].name = "\xFF\xFE fox";
    const RecordSearch search(records);
    QCOMPARE(search.rowsHolding(text), rows);
    QCOMPARE(search.rowsHolding(u"  ").size(), records.size());
}

QTEST_GUILESS_MAIN(RecordSearchTest)
#include "tst_record_search.moc"
