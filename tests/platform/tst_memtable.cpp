/*
 * Tests an in-memory table that takes its fields and rows from a ResultSet of columns and value
 * rows, or from fields defined before loading. Each test builds a MemTable, fills it by loading or
 * appending, moves the cursor with first, next and last, and reads fields by index or by name.
 * Fields defined before loading keep their own type but take their values from the column of the
 * same name, and a defined field with no matching column makes the load throw and leaves the table
 * inactive. The other tests cover repeated edits and posts of texts, memory used per row, and
 * emptying a table that has a view attached.
 */
#include "dataseterror.h"
#include "datasetfixtures.h"
#include "resultset.h"
#include "testregistry.h"

#include <QTest>

using namespace fixtures;

namespace
{

// Builds a ResultSet from columns and rows, so each test can feed loadFrom without a server.
ResultSet result(const QList<ColumnInfo> &columns, const QList<QVariantList> &rows)
{
    ResultSet r;
    r.columns = columns;
    r.rows = rows;
    return r;
}

} // namespace

class TestMemTable : public QObject
{
    Q_OBJECT

private slots:
    void fieldsComeFromTheColumns()
    {
        MemTable t;
        // Two columns share the name je, and the second row gives only two of the four values.
        t.loadFrom(result(
            {{"bh", ColumnType::Integer, 0},
             {"je", ColumnType::Decimal, 2},
             {"je", ColumnType::Text, 0},
             {"rq", ColumnType::Date, 0}},
            {{1, QVariant::fromValue(dec("1.5")), "a", QDate(2012, 1, 2)}, {2, QVariant()}}));
        QCOMPARE(t.fieldCount(), 4);
        // Index 2 is the second je column, so the duplicate name is given the _1 suffix, while
        // fieldByName("je") below finds the first column, the Decimal one.
        QCOMPARE(t.field(2)->name(), QStringLiteral("je_1"));
        QCOMPARE(t.fieldByName(QStringLiteral("je"))->type(), FieldType::Decimal);
        QCOMPARE(t.recordCount(), 2);
        t.last();
        // The last row holds only bh and an invalid QVariant, so je reads as null.
        QVERIFY(t.fieldByName(QStringLiteral("je"))->isNull());
        QVERIFY(t.fieldByName(QStringLiteral("rq"))->isNull()); // a short row ends in nulls
    }

    void definedFieldsTakeTheirOwnType()
    {
        MemTable t;
        // A field defined before loading takes Money instead of the column's Decimal, and
        // setCurrency gives its display text the currency sign checked below.
        t.addDataField(QStringLiteral("je"), FieldType::Money)->setCurrency(true);
        t.addCalculatedField(QStringLiteral("double"), FieldType::Money);
        // The handler fills the calculated field from je on the current record, so on the first
        // row 12.34 becomes 24.68.
        t.events().calcFields.add([](DataSet &ds) {
            const Money je = ds.fieldByName(QStringLiteral("je"))->asMoney();
            ds.fieldByName(QStringLiteral("double"))->setMoney(je + je);
        });
        t.loadFrom(result({{"bh", ColumnType::Integer, 0}, {"je", ColumnType::Decimal, 2}},
                          {{1, QVariant::fromValue(dec("12.34"))}, {2, QVariant(3)}}));
        // Two columns plus one calculated field: the defined je is matched to its column and not
        // added again.
        QCOMPARE(t.fieldCount(), 3);
        QCOMPARE(t.field(0)->name(), QStringLiteral("bh"));
        // Money counts in ten-thousandths here, so 12.34 is 123400 units.
        QCOMPARE(t.fieldByName(QStringLiteral("je"))->value(),
                 QVariant::fromValue(Money::fromUnits(123400)));
        // 12.34 + 12.34 = 24.68, which is 246800 units.
        QCOMPARE(t.fieldByName(QStringLiteral("double"))->asMoney(), Money::fromUnits(246800));
        t.last();
        // The integer 3 from the second row is converted to Money and shown with two places and
        // the currency sign.
        QCOMPARE(t.fieldByName(QStringLiteral("je"))->displayText(), QStringLiteral("¥3.00"));

        // A defined field whose name matches no column of the result.
        MemTable missing;
        missing.addDataField(QStringLiteral("nosuch"), FieldType::Integer);
        QVERIFY_THROWS_EXCEPTION(DataSetError,
                                 missing.loadFrom(result({{"bh", ColumnType::Integer, 0}}, {})));
        // The failed load leaves the table closed.
        QVERIFY(!missing.active());
    }

    // Each row lists decimal texts for a column declared with 2 places; in the last row,
    // 123456789012.5 held at the scale of 0.000000000001 needs 25 digits, more than a 64-bit
    // integer holds.
    void decimalsKeepMorePlacesThanDeclared_data()
    {
        QTest::addColumn<QStringList>("values");
        QTest::newRow("declared places") << QStringList{"1.25", "2", "-3.5"};
        QTest::newRow("more places later") << QStringList{"1.25", "0.0001234", "-7"};
        QTest::newRow("beyond 64 bits") << QStringList{"123456789012.5", "0.000000000001"};
    }

    void decimalsKeepMorePlacesThanDeclared()
    {
        QFETCH(QStringList, values);
        QList<QVariantList> rows;
        for (const QString &v : values)
            rows.append({QVariant::fromValue(*Decimal::parse(v))});
        // A trailing null row checks that a null loads after decimals of any scale.
        rows.append({QVariant()});
        MemTable t;
        t.loadFrom(result({{"x", ColumnType::Decimal, 2}}, rows));
        int i = 0;
        // i counts the rows visited; the last one must be the null row.
        for (t.first(); !t.eof(); t.next(), ++i) {
            if (i == values.size())
                QVERIFY(t.field(0)->isNull());
            else
                QCOMPARE(t.field(0)->asDecimal(), *Decimal::parse(values[i]));
        }
        // Every value plus the null row must have been visited, so a loop that ends early cannot
        // pass with some comparisons skipped.
        QCOMPARE(i, values.size() + 1);
    }

    void textsSurviveManyRewrites()
    {
        MemTable t;
        t.addDataField(QStringLiteral("k"), FieldType::Integer);
        t.addDataField(QStringLiteral("s"), FieldType::Text);
        t.open();
        // 50 rows keyed 0 to 49, each with a short text.
        for (int i = 0; i < 50; ++i)
            t.appendRecord({i, QStringLiteral("钢管%1").arg(i)});
        // Longer and shorter texts, nulls and empties, many times over.
        for (int round = 0; round < 40; ++round) {
            // Each round clears a row when k + round is a multiple of 7; otherwise it writes (k +
            // round) % 13 copies of one character followed by k, so texts grow, shrink and reach
            // length zero. For example, k = 5 in round 0 gets five characters and "5", and k = 3
            // in round 4 is cleared.
            for (t.first(); !t.eof(); t.next()) {
                const int k = int(t.field(0)->asInteger());
                // Each edit is posted before the cursor moves on, so every round rewrites every
                // stored text.
                t.edit();
                if ((k + round) % 7 == 0)
                    t.field(1)->clear();
                else
                    t.field(1)->setString(QString((k + round) % 13, QChar(u'扣')) +
                                          QString::number(k));
                t.post();
            }
        }
        // Only the last round, 39, decides what each row ends with: for k = 3, 42 % 7 == 0 gives
        // null; for k = 1, 40 % 13 == 1 gives one character and "1".
        for (t.first(); !t.eof(); t.next()) {
            const int k = int(t.field(0)->asInteger());
            if ((k + 39) % 7 == 0)
                QVERIFY(t.field(1)->isNull());
            else
                QCOMPARE(t.field(1)->asString(),
                         QString((k + 39) % 13, QChar(u'扣')) + QString::number(k));
        }
    }

    void rowsHoldLittleMoreThanTheirValues()
    {
        MemTable t;
        t.addDataField(QStringLiteral("bh"), FieldType::Integer);
        t.addDataField(QStringLiteral("sl"), FieldType::Decimal, 4);
        t.addDataField(QStringLiteral("clmc"), FieldType::Text);
        t.addDataField(QStringLiteral("rq"), FieldType::Date);
        const int rows = 20000;
        QList<QVariantList> data;
        std::size_t raw = 0;
        for (int i = 0; i < rows; ++i) {
            const QString name = i % 2 ? QStringLiteral("钢管") : QStringLiteral("钢模板");
            data.append({i, QVariant::fromValue(Decimal::fromUnits(i, 4)), name,
                         QDate(2012, 1, 1).addDays(i % 100)});
            // Raw size of a row: 8 bytes each for the integer and the decimal, 2 per UTF-16
            // character of the name and 4 for the date; a three-character name gives 8 + 8 + 6 + 4
            // = 26 bytes.
            raw += 8 + 8 + 2 * std::size_t(name.size()) + 4;
        }
        t.loadFrom(result({{"bh", ColumnType::Integer, 0},
                           {"sl", ColumnType::Decimal, 4},
                           {"clmc", ColumnType::Text, 0},
                           {"rq", ColumnType::Date, 0}},
                          data));
        QCOMPARE(t.recordCount(), rows);
        // The whole table may use at most twice the raw total, and the failure message prints both
        // numbers.
        QVERIFY2(t.memoryUsage() <= 2 * raw,
                 qPrintable(QStringLiteral("%1 bytes for %2").arg(t.memoryUsage()).arg(raw)));
    }

    void emptyTableKeepsItOpen()
    {
        auto list = materialList();
        int resets = 0;
        // A view that counts reset calls, so the test can check that emptyTable notifies an
        // attached view exactly once.
        struct Counter : DataSetView {
            int *count;
            void reset() override { ++*count; }
        } counter;
        counter.count = &resets;
        list->attachView(&counter);
        // The table is in edit state when emptied, yet it must come back in Browse.
        list->edit();
        list->emptyTable();
        QVERIFY(list->active());
        QVERIFY(list->isEmpty());
        QCOMPARE(list->state(), DataSetState::Browse);
        QCOMPARE(resets, 1);
        // The emptied table still accepts records, and lookup finds the new one by its key.
        list->appendRecord({9, QStringLiteral("顶托")});
        QCOMPARE(list->recordCount(), 1);
        QCOMPARE(list->lookup(QStringLiteral("clgg_bh"), {9}, QStringLiteral("clmc")),
                 QVariant(QStringLiteral("顶托")));
        // Detached before counter goes out of scope, so the table keeps no pointer to it.
        list->detachView(&counter);
    }
};

QINTRA_TEST(TestMemTable)
#include "tst_memtable.moc"
