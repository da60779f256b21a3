/*
 * Tests the receipt finder. They cover the range of each date choice, how the list follows the
 * date and operator choices, number and advanced searches, the fee type and direction texts, the
 * refusal of a start after the end, and what a pick returns. Each test builds its own
 * ReceiptServer and most fix the clock; cleanup clears it so a fixed day does not reach the next
 * test.
 */
#include "accountfinder.h"
#include "clock.h"
#include "findermembers.h"
#include "receiptfixture.h"
#include "shownmessages.h"
#include "testregistry.h"

#include <QButtonGroup>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace
{

// The same name as ReceiptServer::receipt's default maker, so receipts written without a maker
// belong to the logged-in operator.
const QString maker = QStringLiteral("王磊");

// The numbers the finder lists, in its order.
QStringList listed(AccountFinder &finder)
{
    QStringList numbers;
    Query &q = finder.ADO_mx();
    for (q.first(); !q.eof(); q.next())
        numbers << q.fieldByName(QStringLiteral("bzh"))->asString();
    return numbers;
}

struct Finder {
    AccountFinder finder;
    // The list is opened at once, so it first shows the default choices: date item 0 and the
    // operator's own vouchers.
    explicit Finder(Tdata &data) : finder(data, findermembers::receipts(), nullptr)
    {
        finder.OpenList();
    }
    // In rgDate, item 0 is 当天, 1 本月, 2 本年 and 3 全部, as the data rows show.
    void clickDate(int item) { finder.rgDate->button(item)->click(); }
};

} // namespace

class TestAccountFinder : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { Clock::setFixed({}); }

    // Each choice's range around a month's and a year's last day, and a leap day.
    void dateChoices_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<int>("item");
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("end");
        // 本月 ends on today rather than at month end, 本年 ends on 31 December, and 全部 starts on
        // 1985-01-01.
        const QDate leap(2024, 2, 29), yearEnd(2025, 12, 31);
        QTest::newRow("leap day 当天") << leap << 0 << leap << leap;
        QTest::newRow("leap day 本月") << leap << 1 << QDate(2024, 2, 1) << leap;
        QTest::newRow("leap day 本年") << leap << 2 << QDate(2024, 1, 1) << QDate(2024, 12, 31);
        QTest::newRow("leap day 全部") << leap << 3 << QDate(1985, 1, 1) << leap;
        QTest::newRow("31 December 本月") << yearEnd << 1 << QDate(2025, 12, 1) << yearEnd;
        QTest::newRow("31 December 本年") << yearEnd << 2 << QDate(2025, 1, 1) << yearEnd;
    }
    void dateChoices()
    {
        QFETCH(QDate, today);
        QFETCH(int, item);
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        ReceiptServer db(TestServer::Backend::Sqlite);
        Finder f(*db.data);
        // dateRange takes today as an argument, so this test needs no fixed clock.
        QCOMPARE(f.finder.dateRange(item, today), std::make_pair(start, end));
    }

    // The operator's own vouchers of the chosen range, end day included; none dated after today.
    void listFollowsTheChoices_data() { addBackendRows(); }
    void listFollowsTheChoices()
    {
        QFETCH(TestServer::Backend, backend);
        ReceiptServer db(backend);
        const QDate today(2025, 12, 31);
        // The clock reads 15:00 on 2025-12-31. Receipt numbers come from their dates, so the last
        // receipt shares JF-20251231 with the first.
        Clock::setFixed(today.startOfDay().addSecs(3600 * 15));
        db.data->loginState().setOperator(5, maker, -1, QString(), QString(), QString());
        db.receipt(ReceiptServer::Leased, today, 1, 1, "100");                // JF-20251231
        db.receipt(ReceiptServer::Leased, QDate(2025, 12, 1), 1, 1, "100");   // JF-20251201
        db.receipt(ReceiptServer::Leased, QDate(2025, 1, 1), 2, 3, "100");    // JF-20250101
        db.receipt(ReceiptServer::Subleased, QDate(1990, 5, 1), 1, 2, "100"); // JF-19900501
        db.receipt(ReceiptServer::Leased, today.addDays(1), 1, 1, "100");     // JF-20260101
        db.receipt(ReceiptServer::Leased, today, 1, 1, "100", QStringLiteral("杨静")); // other
        Finder f(*db.data);
        // By default only today's own voucher is listed: the other maker's and tomorrow's are left
        // out.
        QCOMPARE(listed(f.finder), QStringList{"JF-20251231"});
        f.clickDate(1);
        QCOMPARE(listed(f.finder), (QStringList{"JF-20251231", "JF-20251201"}));
        f.clickDate(2);
        QCOMPARE(listed(f.finder), (QStringList{"JF-20251231", "JF-20251201", "JF-20250101"}));
        f.clickDate(3);
        QCOMPARE(listed(f.finder),
                 (QStringList{"JF-20251231", "JF-20251201", "JF-20250101", "JF-19900501"}));
        // Operator item 1 takes every maker: the four own vouchers up to today plus the other
        // maker's make 5, and tomorrow's is still excluded.
        f.finder.rgOperator->button(1)->click();
        QCOMPARE(listed(f.finder).size(), 5);

        // A number search, then another date: the list again with the operator choice kept.
        f.finder.EditNumber->setText(QStringLiteral("2026"));
        f.finder.NumberFindClick();
        // The number search ignores the date choice and finds tomorrow's voucher.
        QCOMPARE(listed(f.finder), QStringList{"JF-20260101"});
        QCOMPARE(f.finder.mode(), BillPickerBase::Mode::Search);
        f.clickDate(0);
        QCOMPARE(f.finder.mode(), BillPickerBase::Mode::List);
        // Both of today's vouchers appear, the own one and the other maker's, because the
        // all-operators choice survived the search.
        QCOMPARE(listed(f.finder), (QStringList{"JF-20251231", "JF-20251231"}));

        // Only a search that reaches its date finds the voucher dated tomorrow.
        f.finder.DateEnd->setDate(today.addDays(1));
        f.finder.AdvancedFindClick();
        // The list runs newest first, so tomorrow's voucher leads once the end date reaches it.
        QCOMPARE(listed(f.finder).first(), QStringLiteral("JF-20260101"));
    }

    void advancedSearch_data()
    {
        QTest::addColumn<TestServer::Backend>("backend");
        QTest::addColumn<QString>("customer");
        QTest::addColumn<QString>("contact");
        QTest::addColumn<QStringList>("found");
        for (TestServer::Backend b : TestServer::backends()) {
            const char *name = qPrintable(TestServer::backendName(b));
            // The sublease's contract has no contact person: an empty box finds it too.
            QTest::addRow("%s all", name) << b << ""
                                          << "" << QStringList{"JF-20240302", "JF-20240301"};
            QTest::addRow("%s contact", name) << b << ""
                                              << "陈" << QStringList{"JF-20240301"};
            // A customer name containing a quote, O'Brien工贸, is matched by text that includes the
            // quote.
            QTest::addRow("%s quote", name) << b << "O'B"
                                            << "" << QStringList{"JF-20240302"};
            // "%" finds nothing, since no customer name contains a literal percent sign.
            QTest::addRow("%s wildcard", name) << b << "%"
                                               << "" << QStringList{};
        }
    }
    void advancedSearch()
    {
        QFETCH(TestServer::Backend, backend);
        QFETCH(QString, customer);
        QFETCH(QString, contact);
        QFETCH(QStringList, found);
        ReceiptServer db(backend);
        Clock::setFixed(QDate(2024, 3, 5).startOfDay());
        // One receipt for each contract, on 1 and 2 March; the expected lists put the later one
        // first.
        db.receipt(ReceiptServer::Leased, QDate(2024, 3, 1), 1, 1, "100");
        db.receipt(ReceiptServer::Subleased, QDate(2024, 3, 2), 1, 1, "100");
        Finder f(*db.data);
        f.finder.EditKhqc->setText(customer);
        f.finder.EditLxr->setText(contact);
        f.finder.AdvancedFindClick();
        QCOMPARE(listed(f.finder), found);
    }

    // The list names the fee types and directions; a direction other than 1 or 2 is "其它".
    void typeAndDirectionTexts_data() { addBackendRows(); }
    void typeAndDirectionTexts()
    {
        QFETCH(TestServer::Backend, backend);
        ReceiptServer db(backend);
        Clock::setFixed(QDate(2024, 3, 5).startOfDay());
        // Direction 2 reads as 支出 and 3 as 其它; fee types 9 and 10 read as the expected names.
        db.receipt(ReceiptServer::Leased, QDate(2024, 3, 2), 2, 9, "100");
        db.receipt(ReceiptServer::Leased, QDate(2024, 3, 1), 3, 10, "100");
        Finder f(*db.data);
        // A number search on "JF" takes both receipts whatever the date and operator.
        f.finder.EditNumber->setText(QStringLiteral("JF"));
        f.finder.NumberFindClick();
        QStringList texts;
        Query &q = f.finder.ADO_mx();
        for (q.first(); !q.eof(); q.next())
            texts << q.fieldByName(QStringLiteral("fy_lx"))->asString() + QLatin1Char(' ') +
                         q.fieldByName(QStringLiteral("szfs"))->asString();
        QCOMPARE(texts, (QStringList{"人工费 支出", "进出场费 其它"}));
    }

    void startAfterEndIsRefused()
    {
        ReceiptServer db(TestServer::Backend::Sqlite);
        Clock::setFixed(QDate(2024, 3, 5).startOfDay());
        db.data->loginState().setOperator(5, maker, -1, QString(), QString(), QString());
        db.receipt(ReceiptServer::Leased, QDate(2024, 3, 5), 1, 1, "100");
        Finder f(*db.data);
        ShownMessages boxes;
        f.finder.DateStart->setDate(QDate(2024, 3, 6));
        f.finder.AdvancedFindClick();
        QCOMPARE(boxes.texts,
                 QStringList{QStringLiteral("对不起，你输入开始时间大于结束时间，请重新输入！")});
        // After the refusal, the list still shows the earlier list of today's own voucher.
        QCOMPARE(listed(f.finder), QStringList{"JF-20240305"});
    }

    // A chosen row gives its key and contract; no row gives 7.
    void choice_data() { addBackendRows(); }
    void choice()
    {
        QFETCH(TestServer::Backend, backend);
        ReceiptServer db(backend);
        Clock::setFixed(QDate(2024, 3, 5).startOfDay());
        db.data->loginState().setOperator(5, maker, -1, QString(), QString(), QString());
        Finder f(*db.data);
        // Picking from an empty list leaves the finder unpicked with a key of 0.
        f.finder.Pick();
        QCOMPARE(f.finder.result(), PickerDialog::NotPicked);
        QCOMPARE(f.finder.SelectedDjBh, 0);
        // This receipt is written after the finder opened, so Reload is needed before it can be
        // picked.
        const int id = db.receipt(ReceiptServer::Subleased, QDate(2024, 3, 5), 1, 1, "100");
        f.finder.Reload();
        f.finder.Pick();
        QCOMPARE(f.finder.result(), PickerDialog::Picked);
        QCOMPARE(f.finder.SelectedDjBh, id);
        // chosen reads columns of the picked voucher's contract, here the sublease HT002.
        QCOMPARE(f.finder.chosen(QStringLiteral("htbh")).toString(), QStringLiteral("HT002"));
        QCOMPARE(f.finder.chosen(QStringLiteral("gcmc")).toString(), QStringLiteral("浦口工地"));
    }
};

QINTRA_TEST(TestAccountFinder)
#include "tst_accountfinder.moc"
