/*
 * Tests CrossTab, a table with one row per date, or per date and bill, whose columns are key
 * columns, families of fields sharing a prefix, and single columns. Each case goes through fill,
 * which clears the table, adds the columns in a fixed order and then writes the cells. shown then
 * renders the columns and rows as text to compare with the expected lines. A second run on the
 * same table checks that clear also drops the earlier run's columns.
 */
#include "crosstab.h"
#include "testregistry.h"

#include <QTest>

namespace
{

// Two days in a row, so cases can check that rows split by date.
const QDate day1(2026, 3, 1), day2(2026, 3, 2);

// A cell written into the table: `row` false writes a value of the row as a whole (a fee).
struct Cell {
    QDate date;
    const char *bill;
    const char *field;
    const char *value;
    // fill sends a cell with this set through setNonZero, and every other cell through add.
    bool row = false;
};

// The table as text: its columns' fields, then per row "date|bill|field=value,...", the
// cells in column order.
QStringList shown(const CrossTab &table)
{
    // The first line lists the column fields, so each case checks which columns exist and their
    // order too.
    QStringList fields;
    for (const CrossTab::Column &c : table.columns())
        fields << c.field;
    QStringList out{fields.join(u',')};
    for (const CrossTab::Row &r : table.rows()) {
        QStringList cells;
        // A column with no cell in the row is skipped, so an empty cell and a written 0 look
        // different, as in "FFclmc_2=0".
        for (const CrossTab::Column &c : table.columns())
            if (r.cells.contains(c.field))
                cells << c.field + u'=' + r.cells.value(c.field).normalized().toString();
        // The bill part stays empty for rows of a table kept by date.
        out << r.date.toString(Qt::ISODate) + u'|' + r.bill + u'|' + cells.join(u',');
    }
    return out;
}

void fill(CrossTab &table, bool byBill, bool withMaterials, const QList<Cell> &cells)
{
    // Must come first: a run after clear(false) shows no column left from the earlier run by bill.
    table.clear(byBill);
    if (withMaterials) {
        // Key columns come only with materials: _Frq, plus _Fdjbh when the table is by bill, as
        // the expected column lists show.
        table.addKeyColumns(QStringLiteral("单据"));
        // Keys "2" then "1" give the columns FFclmc_2,FFclmc_1, so a family keeps the order it is
        // given rather than sorting.
        table.addFamily(QStringLiteral("FFclmc_"),
                        {{QStringLiteral("2"), QStringLiteral("扣件")},
                         {QStringLiteral("1"), QStringLiteral("钢管")}},
                        Figure::Quantity);
    }
    table.addFamily(QStringLiteral("FFxlmc_"), {{QStringLiteral("7"), QStringLiteral("丢失")}},
                    Figure::Quantity);
    table.addColumn(QStringLiteral("FFzf_yf"), QStringLiteral("运费"), Figure::Money);
    for (const Cell &c : cells) {
        const Decimal value = *Decimal::parse(QString::fromLatin1(c.value));
        if (c.row)
            table.setNonZero(c.date, QLatin1String(c.bill), QLatin1String(c.field), value);
        else
            table.add(c.date, QLatin1String(c.bill), QLatin1String(c.field), value);
    }
}

} // namespace

class TestCrossTab : public QObject
{
    Q_OBJECT

private slots:
    void rows_data();
    void rows();
    void rerunKeepsNoColumn();
};

void TestCrossTab::rows_data()
{
    QTest::addColumn<bool>("byBill");
    QTest::addColumn<bool>("withMaterials");
    QTest::addColumn<QList<Cell>>("cells");
    QTest::addColumn<QStringList>("expected");
    const QString columns = QStringLiteral("_Frq,FFclmc_2,FFclmc_1,FFxlmc_7,FFzf_yf");
    const QString byBillColumns = QStringLiteral("_Frq,_Fdjbh,FFclmc_2,FFclmc_1,FFxlmc_7,FFzf_yf");
    const QList<Cell> twoBillsOneDay = {
        {day1, "S-2", "FFzf_yf", "5", true},  {day1, "S-2", "FFclmc_1", "6"},
        {day1, "S-10", "FFzf_yf", "0", true}, {day1, "S-10", "FFclmc_1", "3"},
        {day1, "S-10", "FFclmc_2", "2.5"},
    };
    // S-2's 6 and S-10's 3 sum to FFclmc_1=9, and the fee shows as 5, not a sum with S-10's 0.
    QTest::newRow("two bills of one date, by date: one row, their sums")
        << false << true << twoBillsOneDay
        << QStringList{columns, "2026-03-01||FFclmc_2=2.5,FFclmc_1=9,FFzf_yf=5"};
    // Rows follow the bill text, so "S-10" comes before "S-2".
    QTest::newRow("two bills of one date, by bill: two rows, each with its own fee")
        << true << true << twoBillsOneDay
        << QStringList{byBillColumns, "2026-03-01|S-10|FFclmc_2=2.5,FFclmc_1=3",
                       "2026-03-01|S-2|FFclmc_1=6,FFzf_yf=5"};
    // The second setNonZero of 5 leaves 5, not 10.
    QTest::newRow("a fee repeated on every material row of its date is written once")
        << false << true
        << QList<Cell>{{day1, "", "FFzf_yf", "5", true},
                       {day1, "", "FFclmc_1", "1"},
                       {day1, "", "FFzf_yf", "5", true},
                       {day1, "", "FFclmc_2", "1"}}
        << QStringList{columns, "2026-03-01||FFclmc_2=1,FFclmc_1=1,FFzf_yf=5"};
    QTest::newRow("0 is written, a material without a value stays empty, the last row is there")
        << false << true << QList<Cell>{{day1, "", "FFclmc_1", "4"}, {day2, "", "FFclmc_2", "0"}}
        << QStringList{columns, "2026-03-01||FFclmc_1=4", "2026-03-02||FFclmc_2=0"};
    QTest::newRow("a loss before any material row of its day gets a row of its own")
        << false << true
        << QList<Cell>{{day1, "", "FFxlmc_7", "2"},
                       {day2, "", "FFclmc_1", "6"},
                       {day2, "", "FFxlmc_7", "1.5"}}
        << QStringList{columns, "2026-03-01||FFxlmc_7=2", "2026-03-02||FFclmc_1=6,FFxlmc_7=1.5"};
    QTest::newRow("a value of a column the table lacks is dropped")
        << false << true << QList<Cell>{{day1, "", "FFxlmc_9", "2"}, {day1, "", "FFclmc_1", "1"}}
        << QStringList{columns, "2026-03-01||FFclmc_1=1"};
    // The written loss appears in no row.
    QTest::newRow("without material columns there is no date column and no row")
        << false << false << QList<Cell>{{day1, "", "FFxlmc_7", "2"}}
        << QStringList{QStringLiteral("FFxlmc_7,FFzf_yf")};
}

void TestCrossTab::rows()
{
    QFETCH(bool, byBill);
    QFETCH(bool, withMaterials);
    QFETCH(QList<Cell>, cells);
    QFETCH(QStringList, expected);
    CrossTab table;
    fill(table, byBill, withMaterials, cells);
    QCOMPARE(shown(table), expected);
}

void TestCrossTab::rerunKeepsNoColumn()
{
    CrossTab table;
    fill(table, true, true, {{day1, "S-1", "FFclmc_1", "1"}});
    // Switches from by bill to by date, and the new family has only key "3".
    table.clear(false);
    table.addKeyColumns(QStringLiteral("单据"));
    table.addFamily(QStringLiteral("FFclmc_"), {{QStringLiteral("3"), QStringLiteral("模板")}},
                    Figure::Quantity);
    // FFclmc_1 is no longer a column, so this value and its day1 row are dropped.
    table.add(day1, QStringLiteral("S-1"), QStringLiteral("FFclmc_1"), 5);
    table.add(day2, QStringLiteral("S-1"), QStringLiteral("FFclmc_3"), 2);
    QCOMPARE(shown(table), (QStringList{"_Frq,FFclmc_3", "2026-03-02||FFclmc_3=2"}));
}

QINTRA_TEST(TestCrossTab)
#include "tst_crosstab.moc"
