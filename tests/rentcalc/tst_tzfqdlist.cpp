/*
 * Checks Tzfqd_jsc, a doubly linked list of Tzfqd_c records with a cursor, together with the
 * reading and writing of record fields by name. Records are built with Append followed by
 * SetValue, which writes to the record just appended. chain walks the list both ways, so any
 * insert or delete that leaves the links inconsistent shows up as a mismatch. The slots cover
 * inserting before the cursor, deleting at the cursor, conversion of values per field, and how the
 * list behaves with no record, a wrong name or bad text.
 */
#include "operatorerror.h"
#include "testregistry.h"
#include "tzfqd_jsc.h"

#include <QTest>

namespace
{

// The material names of the chain, first to last, checked against the links back.
QStringList chain(const Tzfqd_jsc &list)
{
    QStringList forward;
    for (const Tzfqd_c *r = list.firstRecord(); r; r = r->next)
        forward << r->_clmc;
    QStringList backward;
    for (const Tzfqd_c *r = list.lastRecord(); r; r = r->previous)
        backward.prepend(r->_clmc);
    // The result is "broken links" whenever the forward and backward walks differ, or either
    // disagrees with count().
    return forward == backward && forward.size() == list.count() ? forward
                                                                 : QStringList{"broken links"};
}

void appendNamed(Tzfqd_jsc &list, const QStringList &names)
{
    for (const QString &name : names) {
        // Append leaves the cursor on the new record, which is why SetValue names it.
        list.Append();
        list.SetValue(QStringLiteral("_clmc"), name);
    }
}

} // namespace

// The batch list: its chain and cursor after every change, and the access by field name.
class TestTzfqdList : public QObject
{
    Q_OBJECT

private slots:
    void insertBefore_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<int>("cursorAt"); // -1: past the last record
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("before the first")
            << QStringList{"a", "b"} << 0 << QStringList{"new", "a", "b"};
        QTest::newRow("in the middle")
            << QStringList{"a", "b"} << 1 << QStringList{"a", "new", "b"};
        QTest::newRow("empty list") << QStringList{} << -1 << QStringList{"new"};
        QTest::newRow("past the last: appended")
            << QStringList{"a", "b"} << -1 << QStringList{"a", "b", "new"};
    }
    void insertBefore()
    {
        QFETCH(QStringList, names);
        QFETCH(int, cursorAt);
        QFETCH(QStringList, expected);
        Tzfqd_jsc list;
        appendNamed(list, names);
        list.First();
        // A cursorAt of -1 never equals i, so the loop walks the cursor past the last record.
        for (int i = 0; i != cursorAt && !list.Eof(); ++i)
            list.Next();
        QCOMPARE(list.Eof(), cursorAt < 0);
        // With the cursor past the end, including on an empty list, InsertBefore appends. The new
        // record becomes current in every case.
        list.InsertBefore();
        QVERIFY(list.SetValue(QStringLiteral("_clmc"), QStringLiteral("new")));
        QCOMPARE(chain(list), expected);
        QCOMPARE(list.GetCursor()->_clmc, QStringLiteral("new"));
    }

    void deleteCurrent_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<int>("deleteAt");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("current"); // empty: no cursor
        QTest::newRow("the first: its successor current")
            << QStringList{"a", "b", "c"} << 0 << QStringList{"b", "c"} << "b";
        QTest::newRow("the last: the new last current")
            << QStringList{"a", "b", "c"} << 2 << QStringList{"a", "b"} << "b";
        QTest::newRow("the only one: an empty list")
            << QStringList{"a"} << 0 << QStringList{} << QString();
    }
    void deleteCurrent()
    {
        QFETCH(QStringList, names);
        QFETCH(int, deleteAt);
        QFETCH(QStringList, expected);
        QFETCH(QString, current);
        Tzfqd_jsc list;
        appendNamed(list, names);
        list.First();
        for (int i = 0; i < deleteAt; ++i)
            list.Next();
        // Deleting moves the cursor to the successor; when the last record is deleted, the cursor
        // moves to the new last record. Deleting the only record leaves the cursor at the end.
        list.DeleteCurrent();
        QCOMPARE(chain(list), expected);
        QCOMPARE(list.Eof(), current.isEmpty());
        if (!current.isEmpty())
            QCOMPARE(list.GetValue(QStringLiteral("_clmc")).toString(), current);
        list.First();
        while (!list.Eof())
            list.DeleteCurrent();
        QCOMPARE(list.count(), 0);
        // DeleteCurrent on an empty list leaves the chain empty and consistent.
        list.DeleteCurrent();
        QCOMPARE(chain(list), QStringList{});
    }

    void fieldsByName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QVariant>("stored");
        QTest::newRow("text") << "s_flrq" << QVariant("2024-03-05") << QVariant("2024-03-05");
        // Quantities and amounts are stored as Decimal, whether given as text or as a double. For
        // example, 0.1 becomes 1 unit at one decimal place.
        QTest::newRow("quantity from a text")
            << "_flsl" << QVariant("12.5") << QVariant::fromValue(Decimal::fromUnits(125, 1));
        QTest::newRow("amount from a double")
            << "_fy" << QVariant(0.1) << QVariant::fromValue(Decimal::fromUnits(1, 1));
        QTest::newRow("days") << "_ts" << QVariant(-3) << QVariant(-3);
        QTest::newRow("date") << "_flrq" << QVariant(QDate(2024, 3, 5))
                              << QVariant(QDate(2024, 3, 5));
        // An integer given to a date field counts days from 1899-12-30, the date that day 0 reads
        // back as; 45356 is 2024-03-05.
        QTest::newRow("date from a day number")
            << "_zcrq" << QVariant(45356) << QVariant(QDate(2024, 3, 5));
        // The flag field stores the text "1" as the integer 1.
        QTest::newRow("flag") << "flag" << QVariant("1") << QVariant(1);
    }
    void fieldsByName()
    {
        QFETCH(QString, name);
        QFETCH(QVariant, value);
        QFETCH(QVariant, stored);
        Tzfqd_jsc list;
        list.Append();
        QVERIFY(list.SetValue(name, value));
        QCOMPARE(list.GetValue(name), stored);
    }

    // A new record holds zeros and day 0; a name not in the table, a name in other capitals
    // or no current record read as an empty text and store nothing.
    void unknownNamesAndNoCursor()
    {
        Tzfqd_jsc list;
        // With no record in the list, reads give an empty text and writes return false.
        QCOMPARE(list.GetValue(QStringLiteral("_clmc")), QVariant(QString()));
        QVERIFY(!list.SetValue(QStringLiteral("_clmc"), QStringLiteral("x")));
        list.Append();
        QCOMPARE(list.GetValue(QStringLiteral("_slrq")), QVariant(QDate(1899, 12, 30)));
        QCOMPARE(list.GetValue(QStringLiteral("dj_lx")), QVariant(0));
        // Field names match case-sensitively; "_CLMC" reads as empty and is refused on write.
        QCOMPARE(list.GetValue(QStringLiteral("_CLMC")), QVariant(QString()));
        QVERIFY(!list.SetValue(QStringLiteral("_CLMC"), QStringLiteral("x")));
        // A null cursor is refused and the cursor stays on the record, so Eof remains false.
        QVERIFY(!list.SetCursor(nullptr));
        QVERIFY(!list.Eof());
        // Text that is not a number throws OperatorError for a Decimal field and leaves the stored
        // value at zero.
        QVERIFY_THROWS_EXCEPTION(OperatorError,
                                 list.SetValue(QStringLiteral("_zjjg"), QStringLiteral("abc")));
        QCOMPARE(list.GetValue(QStringLiteral("_zjjg")), QVariant::fromValue(Decimal()));
    }
};

QINTRA_TEST(TestTzfqdList)
#include "tst_tzfqdlist.moc"
