/*
 * Tests how DataSetModel mirrors a MemTable of bill lines that looks up materials in a second data
 * set. Each test builds the material list and the lines from the fixtures, wraps the lines in a
 * model and then changes the data set directly or through the model. It checks row counts, the
 * signals the model emits, the roles of each cell and the record state that results. Where
 * QAbstractItemModelTester is attached, every change is also checked against Qt's model rules, and
 * a broken rule fails the test.
 */
#include "dataseterror.h"
#include "datasetfixtures.h"
#include "datasetmodel.h"
#include "testregistry.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace fixtures;

namespace
{

// Appends count lines whose values are read back elsewhere as bh = i, clgg_bh cycling 1..4 and sl
// = i * 10. For count 4 that gives clgg_bh 1, 2, 3, 4 and sl 10, 20, 30, 40. The set is left on
// the first record.
std::unique_ptr<MemTable> linesWith(DataSet *list, int count)
{
    auto lines = billLines(list);
    for (int i = 1; i <= count; ++i)
        lines->appendRecord({i, 10, (i - 1) % 4 + 1, QVariant::fromValue(Decimal(i * 10))});
    lines->first();
    return lines;
}

// Looks the column up by field name, so the helper still works after setFieldNames reorders or
// drops columns.
QString cell(const DataSetModel &model, int row, const char *field, int role = Qt::DisplayRole)
{
    return model.data(model.index(row, model.columnOf(QLatin1String(field))), role).toString();
}

} // namespace

class TestDataSetModel : public QObject
{
    Q_OBJECT

private slots:
    void staysConsistentThroughEveryChange()
    {
        auto list = materialList();
        auto lines = linesWith(list.get(), 4);
        DataSetModel model(lines.get());
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QCOMPARE(model.rowCount(), 4);

        // Inserting at record 2 must show up as one rowsInserted whose first row is 2, and
        // cancelling must remove that row again.
        lines->setRecNo(2);
        lines->insert();
        QCOMPARE(model.rowCount(), 5);
        QCOMPARE(inserted.size(), 1);
        QCOMPARE(inserted.first().at(1).toInt(), 2);
        lines->cancel();
        QCOMPARE(model.rowCount(), 4);
        QCOMPARE(removed.size(), 1);

        // The appended row sits below the four existing ones, so it is row 4. Setting clgg_bh
        // before posting lets the F_clmc lookup resolve a name for it.
        lines->append();
        lines->fieldByName(QStringLiteral("clgg_bh"))->setInteger(3);
        QVERIFY(model.setData(model.index(4, model.columnOf(QStringLiteral("sl"))),
                              QStringLiteral("7")));
        lines->post();
        QCOMPARE(cell(model, 4, "F_clmc"), QStringLiteral("扣件"));
        lines->first();
        lines->deleteRecord();
        QCOMPARE(model.rowCount(), 4);

        // After the first record is deleted the clgg_bh values are 2, 3, 4, 3, so the filter keeps
        // one row.
        lines->setFilter(QStringLiteral("clgg_bh <= 2"));
        lines->setFiltered(true);
        QCOMPARE(model.rowCount(), lines->recordCount());
        // While controls are disabled the model ignores changes. Dropping the filter and the
        // append/cancel leave it at the filtered count of 1 until enableControls resyncs it to 4.
        lines->disableControls();
        lines->setFiltered(false);
        lines->append();
        lines->cancel();
        QCOMPARE(model.rowCount(), 1); // held while disabled
        lines->enableControls();
        QCOMPARE(model.rowCount(), 4);
        lines->close();
        QCOMPARE(model.rowCount(), 0);
        lines->open();
        QCOMPARE(model.columnCount(), lines->fieldCount());
    }

    void rolesFollowTheFields()
    {
        auto list = materialList();
        auto lines = linesWith(list.get(), 2);
        lines->fieldByName(QStringLiteral("F_CL_ZL"))->setDisplayFormat(QStringLiteral("0,0.00"));
        lines->fieldByName(QStringLiteral("sl"))->setDisplayLabel(QStringLiteral("数量"));
        DataSetModel model(lines.get());
        // "nosuch" is not a field, so only three columns appear. Column 1 is sl and column 2 is
        // F_CL_ZL.
        model.setFieldNames({QStringLiteral("F_clmc"), QStringLiteral("sl"),
                             QStringLiteral("F_CL_ZL"), QStringLiteral("nosuch")});
        QCOMPARE(model.columnCount(), 3);
        QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("数量"));
        // DisplayRole applies the field's display format, while EditRole and ValueRole give the
        // unformatted value and the Decimal itself.
        QCOMPARE(cell(model, 0, "F_CL_ZL"), QStringLiteral("230.40"));
        QCOMPARE(cell(model, 1, "F_clmc"), QStringLiteral("钢管"));
        QCOMPARE(cell(model, 1, "sl", Qt::EditRole), QStringLiteral("20"));
        QCOMPARE(model.data(model.index(1, 1), Qt::TextAlignmentRole).toInt(),
                 int(Qt::AlignRight | Qt::AlignVCenter));
        QCOMPARE(model.data(model.index(1, 1), DataSetModel::ValueRole).value<Decimal>(),
                 dec("20"));
        QCOMPARE(lines->recNo(), 0); // painting reads rows without moving

        // F_CL_ZL is calculated, so its column is never editable. The F_clmc column follows
        // clgg_bh: once clgg_bh is read-only, column 0 loses ItemIsEditable, and a read-only data
        // set makes every column read-only.
        QCOMPARE(model.flags(model.index(0, 2)) & Qt::ItemIsEditable, Qt::NoItemFlags);
        QVERIFY(model.flags(model.index(0, 0)) & Qt::ItemIsEditable);
        lines->fieldByName(QStringLiteral("clgg_bh"))->setReadOnly(true);
        QCOMPARE(model.flags(model.index(0, 0)) & Qt::ItemIsEditable, Qt::NoItemFlags);
        lines->setReadOnly(true);
        QCOMPARE(model.flags(model.index(0, 1)) & Qt::ItemIsEditable, Qt::NoItemFlags);
    }

    void editingACellEditsTheRecord()
    {
        auto list = materialList();
        auto lines = linesWith(list.get(), 3);
        DataSetModel model(lines.get());
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        const int sl = model.columnOf(QStringLiteral("sl"));
        // setData first moves the data set to the target row and puts it in Edit, so the edit
        // happens on that record.
        QVERIFY(model.setData(model.index(1, sl), QStringLiteral("12.5")));
        QCOMPARE(lines->recNo(), 1);
        QCOMPARE(lines->state(), DataSetState::Edit);
        QVERIFY(!changed.isEmpty());
        QCOMPARE(cell(model, 1, "F_CL_ZL"), QStringLiteral("144"));

        // Writing text into the F_clgg lookup column stores the matching key (3) in clgg_bh.
        // Moving to row 0 also posts the pending edit of row 1.
        QVERIFY(model.setData(model.index(0, model.columnOf(QStringLiteral("F_clgg"))),
                              QStringLiteral("直角")));
        QCOMPARE(lines->recNo(), 0);
        QCOMPARE(cell(model, 0, "clgg_bh"), QStringLiteral("3"));
        QCOMPARE(cell(model, 1, "sl"), QStringLiteral("12.5")); // posted on leaving

        // Any post is now refused. Moving from row 0 to row 2 needs a post, so setData fails,
        // emits editRefused with the thrown message and leaves row 0 in Edit.
        lines->events().beforePost.add(
            [](DataSet &) { throw DataSetError(QStringLiteral("材料数量不能为空!")); });
        QSignalSpy refused(&model, &DataSetModel::editRefused);
        QVERIFY(!model.setData(model.index(2, sl), QStringLiteral("1")));
        QCOMPARE(refused.size(), 1);
        QCOMPARE(model.lastError(), QStringLiteral("材料数量不能为空!"));
        QCOMPARE(lines->recNo(), 0);
        QCOMPARE(lines->state(), DataSetState::Edit);
        // Text that is not a number is refused by the sl field, and setData returns false.
        QVERIFY(!model.setData(model.index(0, sl), QStringLiteral("x")));
    }

    void lookupListChangesRepaint()
    {
        auto list = materialList();
        auto lines = linesWith(list.get(), 4);
        DataSetModel model(lines.get());
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        // Changing a material name in the list must repaint the lookup column. The last
        // dataChanged covers rows down to 3, the last row.
        list->edit();
        list->fieldByName(QStringLiteral("clmc"))->setString(QStringLiteral("焊管"));
        list->post();
        QVERIFY(!changed.isEmpty());
        QCOMPARE(changed.last().at(1).toModelIndex().row(), 3);
        QCOMPARE(cell(model, 0, "F_clmc"), QStringLiteral("焊管"));
    }
};

QINTRA_TEST(TestDataSetModel)
#include "tst_datasetmodel.moc"
