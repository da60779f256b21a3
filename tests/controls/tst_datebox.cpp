#include "datebox.h"
#include "testregistry.h"

#include <QDateEdit>
#include <QTest>

#include <memory>

class TestDateBox : public QObject
{
    Q_OBJECT

private slots:
    void dayShownAsWritten_data();
    void dayShownAsWritten();
    void optionalBoxKeepsItsDay_data();
    void optionalBoxKeepsItsDay();
};

void TestDateBox::dayShownAsWritten_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("shown");
    QTest::newRow("the windows' way") << QString() << QStringLiteral("2024-06-01");
    QTest::newRow("a window's own")
        << QStringLiteral("yyyy年MM月dd日") << QStringLiteral("2024年06月01日");
}

void TestDateBox::dayShownAsWritten()
{
    QFETCH(QString, format);
    QFETCH(QString, shown);
    const QDate day(2024, 6, 1);
    const std::unique_ptr<QDateEdit> box(format.isEmpty() ? datebox::create(day)
                                                          : datebox::create(day, format));
    QCOMPARE(box->text(), shown);
    QCOMPARE(box->date(), day);
    QVERIFY(box->calendarPopup());
}

void TestDateBox::optionalBoxKeepsItsDay_data()
{
    QTest::addColumn<QDate>("day");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QDate>("read");
    QTest::newRow("no day") << QDate() << QStringLiteral(" ") << QDate();
    QTest::newRow("a day") << QDate(2024, 6, 1) << QStringLiteral("2024-06-01")
                           << QDate(2024, 6, 1);
    QTest::newRow("the first day after none")
        << QDate(1899, 12, 31) << QStringLiteral("1899-12-31") << QDate(1899, 12, 31);
    // The zero day the database holds for an empty date is no day either.
    QTest::newRow("the stored zero day") << QDate(1899, 12, 30) << QStringLiteral(" ") << QDate();
}

void TestDateBox::optionalBoxKeepsItsDay()
{
    QFETCH(QDate, day);
    QFETCH(QString, shown);
    QFETCH(QDate, read);
    const std::unique_ptr<QDateEdit> box(datebox::createOptional());
    datebox::setDay(box.get(), QDate(2020, 1, 1));
    datebox::setDay(box.get(), day);
    QCOMPARE(box->text(), shown);
    QCOMPARE(datebox::day(box.get()), read);
    QVERIFY(box->calendarPopup());
}

QINTRA_TEST(TestDateBox)
#include "tst_datebox.moc"
