#include "decimal.h"
#include "grid.h"
#include "gridcolumnsetup.h"
#include "memtable.h"
#include "testregistry.h"

#include <QTest>

namespace
{

QVariant amount(const char *text)
{
    return QVariant::fromValue(*Decimal::parse(QString::fromLatin1(text)));
}

// Two lines of a window's own table, `hj` kept for the printout only.
const QList<TableColumn> lineColumns = {
    {FieldType::Text, 20, {"clmc", "材料名称", GridColumn::Footer::Text, "合计："}},
    {FieldType::Text,
     20,
     {.field = "clgg",
      .caption = "规格",
      .footer = GridColumn::Footer::Count,
      .width = 90,
      .readOnly = true}},
    {FieldType::Decimal, 4,
     GridColumn{"sl", "数量", GridColumn::Footer::Sum}.holding(Figure::Quantity).labelled("共")},
    {FieldType::Decimal,
     4,
     {.field = "je", .caption = "金额", .footer = GridColumn::Footer::Sum, .sumField = "hj"}},
    {FieldType::Decimal, 4, {.field = "hj", .kind = Figure::Money}},
};

} // namespace

// What every family's description of a column turns into on the grid: the caption, the
// width, the columns the operator may not edit, and each kind of footer.
class TestGridColumns : public QObject
{
    Q_OBJECT

private slots:
    void theGridShowsWhatTheColumnsDescribe()
    {
        MemTable lines;
        addTableFields(lines, lineColumns);
        lines.open();
        lines.appendRecord({QStringLiteral("钢管"), QStringLiteral("3m"), amount("2.25"),
                            amount("1"), amount("10")});
        lines.appendRecord({QStringLiteral("扣件"), QStringLiteral("直角"), amount("1.5"),
                            amount("2"), amount("20.5")});
        TQLDBGrid grid;
        grid.SetDataSet(&lines);
        addTableColumns(grid, lineColumns);
        grid.SetFooterRowCount(1);

        QCOMPARE(grid.Columns().Count(), 4);
        const auto footer = [&grid](int c) { return grid.GetFooterText(0, grid.Columns()[c]); };
        // The quantities show every place they hold, their footer after its label; the amounts'
        // footer sums `hj`, shown as money.
        const struct {
            const char *field, *caption, *footer;
            bool readOnly;
        } shown[] = {{"clmc", "材料名称", "合计：", false},
                     {"clgg", "规格", "2", true},
                     {"sl", "数量", "共3.75", false},
                     {"je", "金额", "30.50", false}};
        for (int c = 0; c < 4; ++c) {
            QCOMPARE(grid.Columns()[c]->FieldName(), QLatin1String(shown[c].field));
            QCOMPARE(grid.Columns()[c]->TitleCaption(), QString::fromUtf8(shown[c].caption));
            QCOMPARE(footer(c), QString::fromUtf8(shown[c].footer));
            QCOMPARE(grid.Columns()[c]->ReadOnly(), shown[c].readOnly);
        }
        QCOMPARE(grid.Columns()[1]->Width(), 90);
        QCOMPARE(lines.fieldByName(QStringLiteral("sl"))->displayText(), QStringLiteral("1.5"));
    }

    // Amounts held with a third decimal: the cells show them to the fen (ties to the even
    // fen) without the footer's label, and the footer adds them as shown, also after an edit:
    // 33.34 × 3 + 0.12 + 1,234.50 where the figures held add up to 1,334.63.
    void aFooterAddsTheFiguresAsShown()
    {
        const QList<TableColumn> columns = {
            {FieldType::Decimal, 4,
             GridColumn{"je", "金额", GridColumn::Footer::Sum}
                 .holding(Figure::Money)
                 .labelled("合计：")},
        };
        MemTable lines;
        addTableFields(lines, columns);
        lines.open();
        for (const char *je : {"33.335", "33.335", "33.335", "0.125", "1234.5"})
            lines.appendRecord({amount(je)});
        TQLDBGrid grid;
        grid.SetDataSet(&lines);
        addTableColumns(grid, columns);
        grid.SetFooterRowCount(1);
        const auto cells = [&lines] {
            QStringList shown;
            for (int i = 0; i < lines.recordCount(); ++i) {
                DataSet::RecordScope row(lines, i);
                shown << lines.fieldByName(QStringLiteral("je"))->displayText();
            }
            return shown;
        };
        QCOMPARE(cells(), (QStringList{"33.34", "33.34", "33.34", "0.12", "1,234.50"}));
        QCOMPARE(grid.GetFooterText(0, grid.Columns()[0]), QStringLiteral("合计：1,334.64"));

        lines.setRecNo(3);
        lines.edit();
        lines.fieldByName(QStringLiteral("je"))->setValue(amount("0.135"));
        lines.post();
        QCOMPARE(cells().at(3), QStringLiteral("0.14"));
        QCOMPARE(grid.GetFooterText(0, grid.Columns()[0]), QStringLiteral("合计：1,334.66"));
    }
};

QINTRA_TEST(TestGridColumns)
#include "tst_gridcolumns.moc"
