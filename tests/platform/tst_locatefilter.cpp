/*
 * Tests locating, bookmarks and filtering on the material list fixture. By the expectations, that
 * list holds clgg_bh 1 to 4 in order: 1 and 2 are 钢管 (6m and 3m), 3 is 扣件 and 4 is 钢模板 with clgg
 * P3015. Each slot builds its own list with materialList(), and data-driven slots run one row of
 * their _data table at a time. shownKeys reports which records a filter lets through, and
 * currentKey reads where the cursor stands after a locate or a bookmark jump.
 */
#include "dataseterror.h"
#include "datasetfixtures.h"
#include "testregistry.h"

#include <QTest>

using namespace fixtures;

namespace
{

// Leaves the cursor at eof rather than where it was, so a caller that goes on using the position
// must move it again.
QList<qint64> shownKeys(DataSet &ds)
{
    QList<qint64> keys;
    for (ds.first(); !ds.eof(); ds.next())
        keys.append(ds.fieldByName(QStringLiteral("clgg_bh"))->asInteger());
    return keys;
}

qint64 currentKey(DataSet &ds)
{
    return ds.fieldByName(QStringLiteral("clgg_bh"))->asInteger();
}

} // namespace

class TestLocateFilter : public QObject
{
    Q_OBJECT

private slots:
    void locate_data()
    {
        QTest::addColumn<QString>("fields");
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<bool>("caseInsensitive");
        QTest::addColumn<bool>("partial");
        QTest::addColumn<int>("found"); // clgg_bh, or 0 for none
        QTest::newRow("integer") << "clgg_bh" << QVariantList{3} << false << false << 3;
        // Keys 1 and 2 both hold 钢管, and 1 wins although the cursor starts on key 3, so locate
        // searches from the first record, not from the current one.
        QTest::newRow("first of equal texts")
            << "clmc" << QVariantList{QStringLiteral("钢管")} << false << false << 1;
        QTest::newRow("two fields")
            << "clmc;clgg" << QVariantList{QStringLiteral("钢管"), QStringLiteral("3m")} << false
            << false << 2;
        // Without partial, 钢 must equal the whole text, so nothing is found; with partial, 钢模
        // matches the start of 钢模板, key 4.
        QTest::newRow("part of a text, exact")
            << "clmc" << QVariantList{QStringLiteral("钢")} << false << false << 0;
        QTest::newRow("part of a text, partial")
            << "clmc" << QVariantList{QStringLiteral("钢模")} << false << true << 4;
        // p30 matches P3015 only when caseInsensitive and partial are both set; the next row drops
        // caseInsensitive and finds nothing.
        QTest::newRow("other case, insensitive")
            << "clgg" << QVariantList{QStringLiteral("p30")} << true << true << 4;
        QTest::newRow("other case, sensitive")
            << "clgg" << QVariantList{QStringLiteral("p30")} << false << true << 0;
        // The text 0.45 is converted to the decimal field cs before comparing; 3.8400 equals key
        // 1's zl whatever its scale; text that no decimal can hold just fails the search, with no
        // exception.
        QTest::newRow("decimal from text")
            << "cs" << QVariantList{QStringLiteral("0.45")} << false << false << 4;
        QTest::newRow("decimal of other scale")
            << "zl" << QVariantList{QVariant::fromValue(dec("3.8400"))} << false << false << 1;
        QTest::newRow("value the field cannot hold")
            << "cs" << QVariantList{QStringLiteral("abc")} << false << false << 0;
    }

    void locate()
    {
        QFETCH(QString, fields);
        QFETCH(QVariantList, values);
        QFETCH(bool, caseInsensitive);
        QFETCH(bool, partial);
        QFETCH(int, found);
        auto list = materialList();
        // Starting on key 3 lets a miss be told apart, because a failed locate leaves the cursor
        // where it was, which the last check relies on.
        list->setRecNo(2);
        // The braces give the options as case-insensitive, then partial.
        const bool hit = list->locate(fields, values, {caseInsensitive, partial});
        QCOMPARE(hit, found != 0);
        QCOMPARE(currentKey(*list), found != 0 ? found : 3);
    }

    void bookmarksAcrossFilters()
    {
        auto list = materialList();
        list->last();
        const Bookmark formwork = list->bookmark();
        list->first();
        const Bookmark tube = list->bookmark();
        // compareBookmarks orders by position and answers -1, 0 or 1; tube is the first record and
        // formwork the last.
        QCOMPARE(list->compareBookmarks(tube, formwork), -1);
        QCOMPARE(list->compareBookmarks(formwork, formwork), 0);

        list->setFilter(QStringLiteral("clmc = '钢管'"));
        list->setFiltered(true);
        // With only 钢管 shown, key 4's bookmark is invalid, jumping to it throws DataSetError and
        // locate cannot reach it, yet it still compares against the full order.
        QVERIFY(!list->bookmarkValid(formwork));
        QVERIFY_THROWS_EXCEPTION(DataSetError, list->gotoBookmark(formwork));
        QVERIFY(!list->locate(QStringLiteral("clgg_bh"), {4}));
        QCOMPARE(list->compareBookmarks(formwork, tube), 1);

        list->setFiltered(false);
        list->first();
        list->insert(); // a record before them moves them on, not their bookmarks
        list->fieldByName(QStringLiteral("clgg_bh"))->setInteger(9);
        list->post();
        // After the insert at the front, the bookmark still finds key 4, now at zero-based
        // position 4 instead of 3.
        list->gotoBookmark(formwork);
        QCOMPARE(currentKey(*list), 4);
        QCOMPARE(list->recNo(), 4);
        list->gotoBookmark(tube);
        QCOMPARE(currentKey(*list), 1);
        // Deleting a record invalidates only its own bookmark.
        list->deleteRecord();
        QVERIFY(!list->bookmarkValid(tube));
        QVERIFY(list->bookmarkValid(formwork));
    }

    void filterText_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<bool>("caseInsensitive");
        QTest::addColumn<QList<qint64>>("shown");
        QTest::newRow("equal text") << "clmc = '钢管'" << false << QList<qint64>{1, 2};
        // A trailing * inside the quotes makes = a prefix test and <> its negation, so 钢管 and 钢模板
        // pass the first and only 扣件 passes the second.
        QTest::newRow("text prefix") << "clmc = '钢*'" << false << QList<qint64>{1, 2, 4};
        QTest::newRow("not prefix") << "clmc <> '钢*'" << false << QList<qint64>{3};
        QTest::newRow("number") << "cs > 1" << false << QList<qint64>{1, 2};
        // Implied by the weights in the lookup tests: 6 × 3.84 = 23.04 for key 1, 11.52 for key 2,
        // 1.25 for key 3 and 0.45 × 39.5 = 17.775 for key 4, so only key 1 reaches 20.
        QTest::newRow("arithmetic") << "cs * zl >= 20" << false << QList<qint64>{1};
        QTest::newRow("not, and") << "not (clmc = '钢管') and zl < 10" << false << QList<qint64>{3};
        QTest::newRow("like") << "clgg like '%m'" << false << QList<qint64>{1, 2};
        QTest::newRow("in") << "clgg_bh in (2, 4)" << false << QList<qint64>{2, 4};
        QTest::newRow("or") << "jsdw <> '米' or clgg_bh = 1" << false << QList<qint64>{1, 3, 4};
        // No record has a null clgg, so is null shows nothing and is not null shows all four.
        QTest::newRow("is null") << "clgg is null" << false << QList<qint64>{};
        QTest::newRow("is not null") << "clgg is not null" << false << QList<qint64>{1, 2, 3, 4};
        QTest::newRow("bracketed name") << "[clmc] = '扣件'" << false << QList<qint64>{3};
        // Case sensitivity comes from setFilterOptions, not from the filter text.
        QTest::newRow("case sensitive") << "clgg = 'p3015'" << false << QList<qint64>{};
        QTest::newRow("case insensitive") << "clgg = 'p3015'" << true << QList<qint64>{4};
        // A quoted number compared with a decimal field is read as a number.
        QTest::newRow("numeric text literal") << "cs = '0.45'" << false << QList<qint64>{4};
    }

    void filterText()
    {
        QFETCH(QString, filter);
        QFETCH(bool, caseInsensitive);
        QFETCH(QList<qint64>, shown);
        auto list = materialList();
        // Options are set before the filter text; the braces hold case-insensitive, then partial,
        // with partial left off.
        list->setFilterOptions({caseInsensitive, false});
        list->setFilter(filter);
        QCOMPARE(shownKeys(*list), (QList<qint64>{1, 2, 3, 4})); // not filtered yet
        // Only setFiltered(true) applies the text; recordCount then counts visible records only.
        list->setFiltered(true);
        QCOMPARE(shownKeys(*list), shown);
        QCOMPARE(list->recordCount(), shown.size());
    }

    void filterOnDatesAndCalculatedFields()
    {
        auto list = materialList();
        auto lines = billLines(list.get());
        lines->appendRecord({1, 10, 1, QVariant::fromValue(dec("100"))}); // 2304 kg
        lines->appendRecord({2, 10, 3, QVariant::fromValue(dec("100"))}); // 125 kg
        // A calculated field can be filtered on: the two lines weigh 2304 and 125, so one passes.
        lines->setFilter(QStringLiteral("F_CL_ZL > 1000"));
        lines->setFiltered(true);
        QCOMPARE(lines->recordCount(), 1);
        QCOMPARE(lines->fieldByName(QStringLiteral("bh"))->asInteger(), 1);

        MemTable bills;
        bills.addDataField(QStringLiteral("rq"), FieldType::Date);
        bills.open();
        for (int day : {30, 31})
            bills.appendRecord({QDate(2012, 12, day)});
        bills.appendRecord({QDate(2013, 1, 1)});
        // Both date spellings are read as dates; with the half-open range only 31 December passes.
        bills.setFilter(QStringLiteral("rq >= '2012-12-31' and rq < '2013/1/1'"));
        bills.setFiltered(true);
        QCOMPARE(bills.recordCount(), 1);
        QCOMPARE(bills.fieldByName(QStringLiteral("rq"))->asDate(), QDate(2012, 12, 31));
    }

    void handlerAndTextBothApply()
    {
        auto list = materialList();
        int wanted = 0;
        list->setFilter(QStringLiteral("clmc = '钢*'"));
        // The handler captures wanted by reference, so a change to it takes effect only at
        // refilter(); a record shows only when both the text and the handler accept it.
        list->setFilterHandler(
            [&wanted](DataSet &ds) { return wanted == 0 || currentKey(ds) % 2 == wanted % 2; });
        list->setFiltered(true);
        QCOMPARE(shownKeys(*list), (QList<qint64>{1, 2, 4}));
        wanted = 2;
        list->refilter();
        QCOMPARE(shownKeys(*list), (QList<qint64>{2, 4}));
        // Clearing the text while filtered leaves the handler alone in force, still showing keys 2
        // and 4.
        list->setFilter(QString());
        QCOMPARE(shownKeys(*list), (QList<qint64>{2, 4}));
        list->setFiltered(false);
        QCOMPARE(shownKeys(*list), (QList<qint64>{1, 2, 3, 4}));
    }

    void postedRecordLeavingTheFilterDisappears()
    {
        auto list = materialList();
        list->setFilter(QStringLiteral("clmc = '钢管'"));
        list->setFiltered(true);
        list->edit();
        list->fieldByName(QStringLiteral("clmc"))->setString(QStringLiteral("扣件"));
        QCOMPARE(list->recordCount(), 2); // still shown while being edited
        // Posting rechecks the filter: key 1 drops out and the cursor lands on key 2, the one
        // record still shown.
        list->post();
        QCOMPARE(list->recordCount(), 1);
        QCOMPARE(currentKey(*list), 2);
        list->append();
        list->fieldByName(QStringLiteral("clmc"))->setString(QStringLiteral("钢模板"));
        // The pending appended row counts in viewRowCount though 钢模板 fails the filter; after post
        // it is hidden but kept, making five records unfiltered.
        QCOMPARE(list->viewRowCount(), 2);
        list->post();
        QCOMPARE(shownKeys(*list), (QList<qint64>{2}));
        list->setFiltered(false);
        QCOMPARE(list->recordCount(), 5);
    }

    void badFilterTextIsRefused()
    {
        auto list = materialList();
        list->setFilter(QStringLiteral("clgg_bh > 2"));
        list->setFiltered(true);
        for (const char *bad : {"clgg_bh >", "nosuch = 1", "clmc = '钢", "(clgg_bh = 1"})
            QVERIFY_THROWS_EXCEPTION(DataSetError, list->setFilter(QLatin1String(bad)));
        QCOMPARE(list->filter(), QStringLiteral("clgg_bh > 2"));
        QCOMPARE(shownKeys(*list), (QList<qint64>{3, 4}));
    }
};

QINTRA_TEST(TestLocateFilter)
#include "tst_locatefilter.moc"
