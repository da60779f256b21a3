/*
 * Tests lookup and calculated fields of the bill lines against the material list. By these
 * expectations, F_clmc and F_clgg take name and specification from the list record whose clgg_bh a
 * line holds, F_CL_ZL is sl × cs × zl of that record, and F_jssl is sl × cs with a unit appended.
 * The values follow an unposted edit on the line and posts, deletions or a close on the list.
 * Writing a lookup field writes back the key, lookup reads several fields without moving the list,
 * and a table can get its fields one by one before it opens.
 */
#include "dataseterror.h"
#include "datasetfixtures.h"
#include "testregistry.h"

#include <QTest>

using namespace fixtures;

namespace
{

QString text(DataSet &ds, const char *field)
{
    return ds.fieldByName(QLatin1String(field))->asString();
}

} // namespace

class TestLookupCalculated : public QObject
{
    Q_OBJECT

private slots:
    void followTheirSourcesWhileEditing_data()
    {
        QTest::addColumn<int>("clgg");
        QTest::addColumn<QString>("sl");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("weight");
        QTest::addColumn<QString>("settled");
        QTest::newRow("tube 6m") << 1 << "100"
                                 << "钢管"
                                 << "2304"
                                 << "600米";
        QTest::newRow("tube 3m") << 2 << "100"
                                 << "钢管"
                                 << "1152"
                                 << "300米";
        QTest::newRow("coupler") << 3 << "8"
                                 << "扣件"
                                 << "10"
                                 << "8套";
        // 2.5 × 0.45 × 39.5 = 44.4375 and 2.5 × 0.45 = 1.125; whole results print without
        // decimals, fractions with their digits.
        QTest::newRow("formwork, fraction") << 4 << "2.5"
                                            << "钢模板"
                                            << "44.4375"
                                            << "1.125平方米";
        // No list record has key 99: the name lookup is null and both calculations give 0 instead
        // of failing.
        QTest::newRow("unknown specification") << 99 << "5"
                                               << ""
                                               << "0"
                                               << "0";
    }

    void followTheirSourcesWhileEditing()
    {
        QFETCH(int, clgg);
        QFETCH(QString, sl);
        QFETCH(QString, name);
        QFETCH(QString, weight);
        QFETCH(QString, settled);
        auto list = materialList();
        auto lines = billLines(list.get());
        // Appended as a coupler with quantity 1, then edited to the row's key and quantity.
        lines->appendRecord({1, 10, 3, QVariant::fromValue(dec("1"))});
        QCOMPARE(text(*lines, "F_clmc"), QStringLiteral("扣件"));
        lines->edit();
        lines->fieldByName(QStringLiteral("clgg_bh"))->setInteger(clgg);
        lines->fieldByName(QStringLiteral("sl"))->setText(sl);
        // Read before post: lookup and calculated values follow the edit buffer at once.
        QCOMPARE(text(*lines, "F_clmc"), name);
        QCOMPARE(lines->fieldByName(QStringLiteral("F_clmc"))->isNull(), name.isEmpty());
        QCOMPARE(text(*lines, "F_CL_ZL"), weight);
        QCOMPARE(text(*lines, "F_jssl"), settled);
        lines->post();
        QCOMPARE(text(*lines, "F_CL_ZL"), weight);
    }

    void followTheListData()
    {
        auto list = materialList();
        auto lines = billLines(list.get());
        lines->appendRecord({1, 10, 1, QVariant::fromValue(dec("10"))});
        lines->appendRecord({2, 10, 4, QVariant::fromValue(dec("10"))});
        QCOMPARE(text(*lines, "F_clmc"), QStringLiteral("钢模板"));

        QVERIFY(list->locate(QStringLiteral("clgg_bh"), {4}));
        list->edit();
        list->fieldByName(QStringLiteral("clmc"))->setString(QStringLiteral("组合钢模板"));
        list->fieldByName(QStringLiteral("zl"))->setDecimal(dec("40"));
        list->post();
        // The list's post reaches the lines at once: 10 × 0.45 × 40 = 180.
        QCOMPARE(text(*lines, "F_clmc"), QStringLiteral("组合钢模板"));
        QCOMPARE(text(*lines, "F_CL_ZL"), QStringLiteral("180"));

        // Deleting the list record nulls the name of the current line, key 4, while a line whose
        // key still exists keeps its value; closing the list nulls the lookup too.
        list->deleteRecord();
        QVERIFY(lines->fieldByName(QStringLiteral("F_clmc"))->isNull());
        lines->first();
        QCOMPARE(text(*lines, "F_clmc"), QStringLiteral("钢管"));
        list->close();
        QVERIFY(lines->fieldByName(QStringLiteral("F_clmc"))->isNull());
    }

    void eachRecordGetsItsOwnValues()
    {
        auto list = materialList();
        auto lines = billLines(list.get());
        const QList<int> specs = {1, 2, 3, 4, 1};
        // Line i gets quantity i+1 and keys 1, 2, 3, 4, 1, so the repeated key 1 must still give a
        // weight of its own, 5 × 6 × 3.84.
        for (int i = 0; i < specs.size(); ++i)
            lines->appendRecord({i, 10, specs[i], QVariant::fromValue(Decimal(i + 1))});
        int walked = 0;
        for (lines->first(); !lines->eof(); lines->next()) {
            const Decimal sl = lines->fieldByName(QStringLiteral("sl"))->asDecimal();
            // locate moves the list to the line's key, so the expectation is computed from that
            // record's cs and zl.
            QVERIFY(list->locate(QStringLiteral("clgg_bh"),
                                 {lines->fieldByName(QStringLiteral("clgg_bh"))->value()}));
            const Decimal expected = sl * list->fieldByName(QStringLiteral("cs"))->asDecimal() *
                                     list->fieldByName(QStringLiteral("zl"))->asDecimal();
            QCOMPARE(lines->fieldByName(QStringLiteral("F_CL_ZL"))->asDecimal(), expected);
            ++walked;
        }
        QCOMPARE(walked, specs.size());
        // Positions the lines on index 2, which holds key 3, whose name is checked next.
        DataSet::RecordScope third(*lines, 2);
        QCOMPARE(text(*lines, "F_clmc"), QStringLiteral("扣件"));
    }

    void writingALookupFieldWritesItsKey()
    {
        auto list = materialList();
        auto lines = billLines(list.get());
        lines->append();
        // Writing F_clgg's text finds the list record by specification and stores its key; text
        // that matches no record throws and leaves the key as it was, and clear() nulls the key.
        lines->fieldByName(QStringLiteral("F_clgg"))->setText(QStringLiteral("P3015"));
        QCOMPARE(lines->fieldByName(QStringLiteral("clgg_bh"))->asInteger(), 4);
        QVERIFY_THROWS_EXCEPTION(
            DataSetError,
            lines->fieldByName(QStringLiteral("F_clgg"))->setText(QStringLiteral("9m")));
        QCOMPARE(lines->fieldByName(QStringLiteral("clgg_bh"))->asInteger(), 4);
        lines->fieldByName(QStringLiteral("F_clgg"))->clear();
        QVERIFY(lines->fieldByName(QStringLiteral("clgg_bh"))->isNull());
    }

    void lookupOnSeveralFields()
    {
        auto list = materialList();
        // Field names are separated by semicolons and values are matched in that order; several
        // result fields come back as a list in the same order, and a miss gives an invalid
        // QVariant.
        const QVariant found = list->lookup(QStringLiteral("clmc;clgg"),
                                            {QStringLiteral("钢管"), QStringLiteral("3m")},
                                            QStringLiteral("clgg_bh;fldw"));
        QCOMPARE(found.toList(),
                 (QVariantList{QVariant::fromValue(qint64(2)), QStringLiteral("根")}));
        QVERIFY(!list->lookup(QStringLiteral("clmc;clgg"),
                              {QStringLiteral("钢管"), QStringLiteral("9m")},
                              QStringLiteral("clgg_bh"))
                     .isValid());
        QCOMPARE(list->recNo(), 0); // a lookup does not move the list
    }

    void fieldsMadeAtRunTime()
    {
        // The return bill's line grid: one decimal column per active charge type.
        const QList<QPair<int, QString>> charges = {{3, QStringLiteral(" 丢失 ")},
                                                    {7, QStringLiteral("维修")}};
        MemTable grid;
        grid.addDataField(QStringLiteral("clgg_bh"), FieldType::Integer);
        grid.addDataField(QStringLiteral("sl"), FieldType::Decimal, 4);
        for (const auto &[id, name] : charges) {
            // Fields must be added before open(); adding one afterwards throws DataSetError.
            Field *f = grid.addDataField(QStringLiteral("Fxl_%1").arg(id), FieldType::Decimal, 4);
            f->setDisplayLabel(name.trimmed());
            f->setTag(id);
        }
        grid.open();
        QVERIFY_THROWS_EXCEPTION(DataSetError,
                                 grid.addDataField(QStringLiteral("late"), FieldType::Integer));
        // Values go in field order; the empty QVariant leaves Fxl_7 null.
        grid.appendRecord(
            {1, QVariant::fromValue(dec("10")), QVariant::fromValue(dec("2")), QVariant()});
        QCOMPARE(grid.fieldCount(), 4);
        // fieldByName matches names without regard to case; field(3) is the fourth added, Fxl_7.
        QCOMPARE(grid.fieldByName(QStringLiteral("fxl_3"))->displayLabel(), QStringLiteral("丢失"));
        QCOMPARE(grid.field(3)->tag(), 7);
        QCOMPARE(grid.fieldByName(QStringLiteral("Fxl_3"))->asDecimal(), dec("2"));
        QVERIFY(grid.fieldByName(QStringLiteral("Fxl_7"))->isNull());
    }
};

QINTRA_TEST(TestLookupCalculated)
#include "tst_lookupcalc.moc"
