/*
 * Checks grouping of a grid's records by one field. gridgroups::groupsOf reads a data set in place
 * into ordered groups, each with its text, zero-based record positions and exact Decimal sums of
 * the requested fields. The grid's GroupBy shows these groups in a tree view, with a caption row
 * per group, a child per record and a sum row, and keeps that view and the data set's current
 * record in step; Ungroup hides it. The title context menu and band captions over the titles are
 * checked too.
 */
#include "dataset.h"
#include "decimal.h"
#include "decimaltext.h"
#include "grid.h"
#include "gridgroups.h"
#include "groupedrowsview.h"
#include "memtable.h"
#include "testregistry.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QMenu>
#include <QTest>
#include <QTreeView>
#include <QVBoxLayout>

namespace
{

// Penalty and credit rows of a contract, as the penalty window lists them.
struct PenaltyRows {
    // The credit record sits between the two penalty records, so a group's records are not
    // adjacent in the data set. The window is shown so the grouped view can report itself visible.
    PenaltyRows()
    {
        table.addDataField(QStringLiteral("szlx"), FieldType::Text, 30);
        table.addDataField(QStringLiteral("ts"), FieldType::Integer);
        // With this format, a sum such as 12.3456 + 7.0001 = 19.3457 shows as 19.35.
        table.addDataField(QStringLiteral("fy"), FieldType::Money)
            ->setDisplayFormat(QStringLiteral("#,##0.00"));
        table.open();
        table.appendRecord({QStringLiteral("欠违约金"), 82, decimalValue("12.3456")});
        table.appendRecord({QStringLiteral("冲违约金"), 5, decimalValue("-2.5")});
        table.appendRecord({QStringLiteral("欠违约金"), 52, decimalValue("7.0001")});
        table.first();
        auto *layout = new QVBoxLayout(&window);
        grid = new TQLDBGrid(&window);
        layout->addWidget(grid);
        grid->SetDataSet(&table);
        grid->Columns().Add(QStringLiteral("szlx"), QStringLiteral("收支类型"), 90);
        grid->Columns().Add(QStringLiteral("ts"), QStringLiteral("违约天数"), 70);
        grid->Columns()
            .Add(QStringLiteral("fy"), QStringLiteral("应计违约金"), 100)
            ->Footer()
            ->SetValueType(fvtSum);
        grid->SetFooterRowCount(1);
        window.resize(420, 300);
        window.show();
    }

    // Each shown row of the grouped view as its cells' texts joined by "|".
    QStringList shownRows() const
    {
        QStringList out;
        // Top-level rows are group captions; a caption's children are its records followed by its
        // sum row.
        const QAbstractItemModel *m = grid->GroupedRows()->model();
        for (int g = 0; g < m->rowCount(); ++g) {
            const QModelIndex caption = m->index(g, 0);
            out.append(caption.data().toString());
            for (int r = 0; r < m->rowCount(caption); ++r) {
                QStringList cells;
                for (int c = 0; c < m->columnCount(caption); ++c)
                    cells.append(m->index(r, c, caption).data().toString());
                out.append(cells.join(u'|'));
            }
        }
        return out;
    }

    QWidget window;
    MemTable table;
    TQLDBGrid *grid = nullptr;
};

} // namespace

class TestGridGroups : public QObject
{
    Q_OBJECT

private slots:
    // Groups meet as the database compares texts and sort in its pinyin order; numbers by
    // value; records keep the data set's order inside a group.
    void groupsMeetAndSort_data()
    {
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<bool>("descending");
        QTest::addColumn<QStringList>("groups");
        QTest::addColumn<QString>("records");

        // records gives each group's record positions, with groups split by ";". Here 应收 holds
        // record 1 and 收入 holds records 0 and 2. 收 (shōu) sorts before 应 (yīng), so descending
        // puts 应收 first.
        QTest::newRow("pinyin order, descending") << QVariantList{"收入", "应收", "收入"} << true
                                                  << QStringList{"应收", "收入"} << "1;0,2";
        QTest::newRow("pinyin order, ascending")
            << QVariantList{"应收", "收入"} << false << QStringList{"收入", "应收"} << "1;0";
        // The three texts meet as one group, captioned with the first record's text.
        QTest::newRow("case and trailing blanks aside")
            << QVariantList{"Ab", "aB  ", "ab"} << false << QStringList{"Ab"} << "0,1,2";
        // Read as text, "10" would sort before "9".
        QTest::newRow("numbers by value")
            << QVariantList{10, 9, 10} << false << QStringList{"9", "10"} << "1;0,2";
        QTest::newRow("empty values first")
            << QVariantList{"钢管", QVariant()} << false << QStringList{"", "钢管"} << "1;0";
    }
    void groupsMeetAndSort()
    {
        QFETCH(QVariantList, values);
        QFETCH(bool, descending);
        QFETCH(QStringList, groups);
        QFETCH(QString, records);
        MemTable t;
        // The field type follows the first value: a row starting with an int gets an Integer
        // field, any other a Text field.
        const bool numbers = values.first().typeId() == QMetaType::Int;
        t.addDataField(QStringLiteral("k"), numbers ? FieldType::Integer : FieldType::Text, 20);
        t.open();
        for (const QVariant &v : values)
            t.appendRecord({v});
        // Leaving record 0 lets the last check show that groupsOf does not move the cursor.
        t.setRecNo(1);
        const auto got = gridgroups::groupsOf(t, QStringLiteral("k"), descending, {});
        QStringList texts, lists;
        for (const gridgroups::Group &g : got) {
            texts.append(g.text);
            QStringList rows;
            for (int r : g.records)
                rows.append(QString::number(r));
            lists.append(rows.join(u','));
        }
        QCOMPARE(texts, groups);
        QCOMPARE(lists.join(u';'), records);
        QCOMPARE(t.recNo(), 1); // read in place
    }

    void groupSumsAreExact()
    {
        MemTable t;
        t.addDataField(QStringLiteral("k"), FieldType::Text, 10);
        t.addDataField(QStringLiteral("je"), FieldType::Decimal, 4);
        t.open();
        // In Decimal, 0.1 + 0.2 + 0.0001 is exactly 0.3001, and the record with no amount adds
        // nothing.
        for (const char *amount : {"0.1", "0.2", "0.0001"})
            t.appendRecord({QStringLiteral("a"), decimalValue(amount)});
        t.appendRecord({QStringLiteral("a"), QVariant()});
        const auto got =
            gridgroups::groupsOf(t, QStringLiteral("k"), false, {QStringLiteral("je"), "none"});
        QCOMPARE(got.size(), 1);
        QCOMPARE(got[0].sums[0], *Decimal::parse(u"0.3001"));
        QCOMPARE(got[0].sums[1], Decimal());
    }

    void gridShowsGroupsWithTheirSums()
    {
        PenaltyRows rows;
        // Each pair names a field to sum and the text set before its sum, so ts sums show as "小计："
        // plus the number and fy sums carry no label.
        rows.grid->SetGroupSums(
            {{QStringLiteral("fy"), QString()}, {QStringLiteral("ts"), QStringLiteral("小计：")}});
        rows.grid->GroupBy(QStringLiteral("szlx"));
        QVERIFY(rows.grid->GroupedRows()->isVisible());
        // Groups come in pinyin order, 冲 (chōng) before 欠 (qiàn). Each caption is the column
        // title, a full-width colon and the value. For the second group, 82 + 52 = 134 and 12.3456
        // + 7.0001 rounds to 19.35. The footer's 12.3456 - 2.5 + 7.0001 = 16.8457 gives 16.85.
        QCOMPARE(rows.shownRows(),
                 (QStringList{"收支类型：冲违约金", "冲违约金|5|-2.50", "|小计：5|-2.50",
                              "收支类型：欠违约金", "欠违约金|82|12.35", "欠违约金|52|7.00",
                              "|小计：134|19.35"}));
        // The footer keeps the total of every record.
        QCOMPARE(rows.grid->GetFooterText(0, rows.grid->Columns()[2]), QStringLiteral("16.85"));
        // While grouped, the ts column cannot be edited.
        QVERIFY(!rows.grid->CanEditColumn(1));

        // A record added later joins its group.
        rows.table.appendRecord({QStringLiteral("冲违约金"), 1, decimalValue("-1")});
        // The new record follows the older one in its group, and the sum row is recomputed: 5 + 1
        // = 6 and -2.50 - 1.00 = -3.50.
        QCOMPARE(rows.shownRows().mid(0, 4), (QStringList{"收支类型：冲违约金", "冲违约金|5|-2.50",
                                                          "冲违约金|1|-1.00", "|小计：6|-3.50"}));

        rows.grid->Ungroup();
        QVERIFY(!rows.grid->GroupedRows()->isVisible());
    }

    // Picking a record in the grouped rows makes it the data set's current record, and
    // moving the data set selects its row.
    void groupedRowsFollowTheCurrentRecord()
    {
        PenaltyRows rows;
        rows.grid->GroupBy(QStringLiteral("szlx"));
        QTreeView *view = rows.grid->GroupedRows();
        // Row 0 is the 冲违约金 group, which holds only record 1.
        const QModelIndex owed = view->model()->index(0, 0);
        // Child 1 of group 1 is the second 欠违约金 record, at data-set position 2, so picking it sets
        // recNo to 2. Positions and recNo are both zero-based here.
        view->setCurrentIndex(view->model()->index(1, 0, view->model()->index(1, 0)));
        QCOMPARE(rows.table.recNo(), 2);
        rows.table.setRecNo(1);
        QCOMPARE(view->currentIndex().parent(), owed);
        // RecordRole carries the record's position in the data set.
        QCOMPARE(view->currentIndex().data(gridparts::GroupedRowsView::RecordRole).toInt(), 1);
    }

    // The operator groups and ungroups from the titles' context menu, where the window
    // allows it.
    void titleMenuGroups()
    {
        PenaltyRows rows;
        // Without dgGroupByColumn the titles offer no menu.
        QCOMPARE(rows.grid->TitleMenu(0), nullptr);
        rows.grid->SetOptionsEx(rows.grid->OptionsEx() | dgGroupByColumn);
        QMenu *menu = rows.grid->TitleMenu(0);
        QCOMPARE(menu->actions()[0]->text(), QStringLiteral("按“收支类型”分组"));
        // Action 1 ungroups, and it is disabled while nothing is grouped.
        QVERIFY(!menu->actions()[1]->isEnabled());
        menu->actions()[0]->trigger();
        QCOMPARE(rows.grid->GroupFieldName(), QStringLiteral("szlx"));
        // Any column's menu can ungroup, not only the grouped field's.
        rows.grid->TitleMenu(1)->actions()[1]->trigger();
        QVERIFY(!rows.grid->Grouped());
    }

    // Band captions take a row above the titles, and the columns under them stay in place.
    void bandsOverTheTitles()
    {
        PenaltyRows rows;
        QHeaderView *titles = rows.grid->horizontalHeader();
        const int plain = titles->height();
        QVERIFY(titles->sectionsMovable());
        // Bands add a caption row above the titles and stop sections from being dragged, so
        // columns stay under their band. An empty list restores the plain header.
        rows.grid->SetBands({{QStringLiteral("合同信息"), 1}, {QStringLiteral("汇总"), 2}});
        QVERIFY(titles->height() > plain);
        QVERIFY(!titles->sectionsMovable());
        rows.grid->SetBands({});
        QCOMPARE(titles->height(), plain);
    }
};

QINTRA_TEST(TestGridGroups)
#include "tst_gridgroups.moc"
