/*
 * Drives the receipt windows through their widgets. These are the voucher window TFormKhsfkgl with
 * its contract picker and finder, the list TFormKhsfkqd opened from Tmain under menu grants, and
 * the summary TFormKHsfkhzb. ShownMessages collects the message boxes each test compares, and the
 * windows' showModal hooks run the picker and finder dialogs in place and return their result.
 * Printouts 99903 and 7002 are exported to PDF and searched for expected texts. Amounts stored as
 * non-finite numbers must be named in a message and never shown or counted as 0. Screenshots go to
 * a ScreenshotFolder.
 */
#include "accountfinder.h"
#include "accountregistration.h"
#include "billfigures.h"
#include "clock.h"
#include "companysettings.h"
#include "contractpickers.h"
#include "cutfigures.h"
#include "dataset.h"
#include "field.h"
#include "fieldlinks.h"
#include "grid.h"
#include "loginpassword.h"
#include "menutable.h"
#include "pdftext.h"
#include "receiptfixture.h"
#include "receiptreportwindows.h"
#include "receiptwindow.h"
#include "report.h"
#include "screenshotfolder.h"
#include "shownmessages.h"
#include "shownreports.h"
#include "testregistry.h"
#include "tmain.h"
#include "unreadablefigures.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace
{

// init() fixes the Clock here. The summary's end date defaults to this day, so its printed period
// ends 2024-03-20.
const QDate receiptDay(2024, 3, 20);

// The program's main window on a fixture, the account windows registered, an operator logged
// in with the grants of `commands`.
struct MainOnFixture {
    // Members build in declaration order and are destroyed in reverse, so main goes before the
    // folder and database it uses.
    ReceiptServer db;
    QTemporaryDir folder;
    std::unique_ptr<Tmain> main;

    MainOnFixture(TestServer::Backend backend, const QStringList &commands) : db(backend)
    {
        registerAccountWindows();
        main = std::make_unique<Tmain>(*db.data, folder.path());
        // The new password row's id becomes the operator number that the grants and the login use.
        const int bh = db.rado()
                           .exec("insert into password(name,pass) values('王磊',:p)",
                                 {{"p", PasswordHash::make("x")}})
                           .newId.toInt();
        for (const QString &command : commands) {
            // Each granted command is looked up by name for the x,y of its menu entry, which is
            // what user_grant stores.
            const MenuEntry *entry = MenuTable::instance().find(command);
            db.rado().exec("insert into user_grant(user_no,x,y) values(:u,:x,:y)",
                           {{"u", bh}, {"x", entry->x}, {"y", entry->y}});
        }
        db.data->loginState().setOperator(bh, QStringLiteral("王磊"), -1, QString(), QString(),
                                          QString());
        // All menu rights are cleared before the grants are applied, so only the listed commands
        // are allowed; listNeedsTheVoucherRight relies on this.
        main->SetAllMenuRights(false);
        main->ApplyUserGrants();
    }
};

// Flushes objects queued with deleteLater. The loop repeats so that deletions queued while earlier
// ones are handled, such as a window closing the voucher it opened, are also carried out.
void settle()
{
    for (int round = 0; round < 4; ++round)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

class TestReceiptWindows : public QObject
{
    Q_OBJECT

private slots:
    void init() { Clock::setFixed(receiptDay.startOfDay()); }
    void cleanup() { Clock::setFixed({}); }

    // Typing starts the voucher; the pick fills the contract; the save keeps it on show.
    void voucherWindow()
    {
        ReceiptServer db(TestServer::Backend::Sqlite);
        db.data->loginState().setOperator(5, QStringLiteral("王磊"), -1, QString(), QString(),
                                          QString());
        // The contract picker lists contracts with their terms.
        db.rado().exec("insert into htzl(ht_bh) values(1)");
        ShownMessages boxes;
        TFormKhsfkgl w(*db.data);
        // A fresh window has no number, a disabled preview and a hidden design button.
        QVERIFY(w.numberEdit()->text().isEmpty());
        QVERIFY(!w.button(AccountWindow::Command::Preview)->isEnabled());
        QVERIFY(!w.button(AccountWindow::Command::Design)->isVisible());
        auto *remark = qobject_cast<QLineEdit *>(w.editOf(QStringLiteral("bz")));
        QVERIFY(remark);
        // Typing into bz draws the number, as setValue does on the voucher.
        QTest::keyClicks(remark, QStringLiteral("first"));
        QVERIFY(w.numberEdit()->text().startsWith(QStringLiteral("JF")));

        // A cancelled pick leaves no contract; a pick takes the contract's texts.
        w.showModal = [](QDialog &) { return int(PickerDialog::NotPicked); };
        // The hook returns NotPicked without showing the dialog, which is how a cancelled pick
        // reaches the window.
        w.pickContractClick();
        QCOMPARE(w.contractEdit->text(), QString());
        // Searches, moves to HT001, picks and returns the picker's result, so the window takes
        // that contract's texts.
        w.showModal = [](QDialog &d) {
            auto &picker = static_cast<TFormHtDialog &>(d);
            picker.FindClick();
            picker.ADO_ht().locate(QStringLiteral("htbh"), {QStringLiteral("HT001")});
            picker.Pick();
            return picker.result();
        };
        w.pickContractClick();
        QCOMPARE(w.contractEdit->text(), QStringLiteral("HT001"));
        QCOMPARE(w.customerLabel->text(), QStringLiteral("鼓楼建设"));
        w.methodBox->setCurrentIndex(1);
        // setCurrentIndex alone does not emit activated, so the signal is sent by hand to reach
        // the window's handler.
        Q_EMIT w.methodBox->activated(1);
        w.voucher().setValue("fy", QStringLiteral("880"));
        w.saveClick();
        QCOMPARE(boxes.texts, QStringList{QStringLiteral("保存成功！")});
        QCOMPARE(db.receipts(), 1);
        // After saving, the contract stays shown, preview turns on, and save and the contract pick
        // turn off.
        QCOMPARE(w.contractEdit->text(), QStringLiteral("HT001"));
        QVERIFY(w.button(AccountWindow::Command::Preview)->isEnabled());
        QVERIFY(!w.button(AccountWindow::Command::Save)->isEnabled());
        QVERIFY(!w.pickButton->isEnabled());

        // The finder chooses it again after a new voucher.
        w.newClick();
        QCOMPARE(w.contractEdit->text(), QString());
        ScreenshotFolder shots;
        bool grabbed = false;
        // The finder is shown and grabbed before Pick, so the screenshot has its list; grabbed is
        // checked after the dialog returns.
        w.showModal = [&shots, &grabbed](QDialog &d) {
            auto &finder = static_cast<AccountFinder &>(d);
            finder.resize(900, 420);
            finder.show();
            grabbed = finder.grab().save(shots.path() + QStringLiteral("/receipt-finder.png"));
            finder.Pick();
            return finder.result();
        };
        w.findClick();
        QVERIFY(grabbed);
        QCOMPARE(w.contractEdit->text(), QStringLiteral("HT001"));
        QCOMPARE(w.projectLabel->text(), QStringLiteral("江北工地"));
        w.show();
        QVERIFY(w.grab().save(shots.path() + QStringLiteral("/receipt-voucher.png")));
    }

    // 99903 with the shown voucher, read back from the PDF.
    void voucherPrintout()
    {
        ReceiptServer db(TestServer::Backend::Sqlite);
        const int id = db.receipt(ReceiptServer::Leased, receiptDay, 2, 10, "260");
        TFormKhsfkgl w(*db.data);
        w.LoadVoucher(id);
        // Fills the report's variables from the loaded voucher before the template is loaded and
        // exported.
        w.voucher().handReport();
        Report &report = db.data->ACReport();
        report.setFileName(QStringLiteral(QINTRA_REPORT_DIR "/99903.apt"));
        QVERIFY2(report.load(), qPrintable(report.lastError()));
        QTemporaryDir out;
        const QString pdf = out.filePath(QStringLiteral("99903.pdf"));
        QString error;
        QVERIFY2(report.exportPdf(pdf, &error), qPrintable(error));
        const QString text = pdfText(pdf);
        QVERIFY2(!text.contains(QStringLiteral("戶")), qPrintable(text));
        // The stored amount 260 must appear with two decimals as 260.00.
        for (const char *expected : {"客户收、付款凭证", "HT001", "鼓楼建设", "江北工地",
                                     "进出场费", "260.00", "支出", "现金", "租出"})
            QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
    }

    // The list opens the row's voucher, which goes when the list closes.
    void listOpensItsVoucher_data() { addBackendRows(); }
    void listOpensItsVoucher()
    {
        QFETCH(TestServer::Backend, backend);
        // Both the list and the voucher window are granted; listNeedsTheVoucherRight grants only
        // the list.
        MainOnFixture f(backend, {QStringLiteral("TFormKhsfkqd"), QStringLiteral("TFormKhsfkgl")});
        const int id = f.db.receipt(ReceiptServer::Leased, receiptDay, 1, 2, "1000");
        ShownMessages boxes;
        f.main->show();
        auto *list = qobject_cast<TFormKhsfkqd *>(f.main->OpenChild(u"TFormKhsfkqd"));
        QVERIFY(list);
        // Running without a contract is refused with a message and runs nothing.
        list->Run();
        QCOMPARE(boxes.texts, QStringList{QStringLiteral("对不起，你没有输入合同编号！")});
        list->Contract->take({ReceiptServer::Leased, QStringLiteral("HT001"),
                              QStringLiteral("鼓楼建设"), QStringLiteral("江北工地"),
                              QStringLiteral("租出")});
        list->Run();
        // The footer counts the one row and totals 1000 with grouping and two decimals.
        QCOMPARE(list->FooterTexts(), (QStringList{"笔数：1", "合计:1,000.00"}));
        // Opens the voucher window for the current row; WindowRegistry finds it by class name.
        list->OpenVoucher();
        auto *voucher = WindowRegistry::current<TFormKhsfkgl>(QStringLiteral("TFormKhsfkgl"));
        QVERIFY(voucher);
        QCOMPARE(voucher->voucher().documentId(), id);
        // Closing the list deletes the voucher it opened once the queued deletions are flushed.
        list->close();
        settle();
        QVERIFY(!WindowRegistry::current(QStringLiteral("TFormKhsfkgl")));
    }

    void listNeedsTheVoucherRight()
    {
        MainOnFixture f(TestServer::Backend::Sqlite, {QStringLiteral("TFormKhsfkqd")});
        f.db.receipt(ReceiptServer::Leased, receiptDay, 1, 2, "1000");
        ShownMessages boxes;
        auto *list = qobject_cast<TFormKhsfkqd *>(f.main->OpenChild(u"TFormKhsfkqd"));
        list->Contract->take({ReceiptServer::Leased, QStringLiteral("HT001"), {}, {}, {}});
        list->Run();
        list->OpenVoucher();
        // Without the voucher grant, OpenVoucher only tells the user, and no voucher window
        // exists.
        QCOMPARE(boxes.texts,
                 QStringList{QStringLiteral("对不起，你没有这个功能权限，无法操作本功能")});
        QVERIFY(!WindowRegistry::current(QStringLiteral("TFormKhsfkgl")));
    }

    // A receipt whose amount is not a finite number (typed into the database by hand, as each
    // backend keeps one): the contract's list and the summary name it and show no row, where
    // their totals would have counted it as 0.
    void unreadableAmountStopsTheLists_data() { unreadablefigures::addRows(); }

    void unreadableAmountStopsTheLists()
    {
        QFETCH(TestServer::Backend, backend);
        QFETCH(int, kind);
        ReceiptServer db(backend);
        db.receipt(ReceiptServer::Leased, QDate(2024, 3, 5), 1, 2, "1000");
        db.receipt(ReceiptServer::Leased, QDate(2024, 3, 6), 1, 1, "300");
        const unreadablefigures::Kind &k = unreadablefigures::kinds[kind];
        // Writes a non-finite value into fy of the rows matching the filter. Whether a backend can
        // hold such a value is checked against unreadablefigures::held, and the test stops early
        // where it cannot.
        const bool held = unreadablefigures::write(*db.server, k, QStringLiteral("jf"),
                                                   QStringLiteral("fy"), QStringLiteral("fy_lx=2"));
        QCOMPARE(held, unreadablefigures::held(backend, k));
        if (!held)
            return;
        // The message names the spoiled receipt by its number.
        const QString message = billfigures::unreadableMessage({QStringLiteral("JF-20240305")},
                                                               billfigures::Stops::Count);
        TFormKhsfkqd list(*db.data, nullptr);
        list.Contract->take({ReceiptServer::Leased, QStringLiteral("HT001"), {}, {}, {}});
        TFormKHsfkhzb summary(*db.data);
        // Each window's run must show the message and list no rows; an inactive query counts as
        // zero rows.
        for (ReportWindow *w : std::initializer_list<ReportWindow *>{&list, &summary}) {
            ShownMessages boxes;
            w->Run();
            QCOMPARE(boxes.texts, QStringList{message});
            QCOMPARE(w->ListQuery().active() ? w->ListQuery().recordCount() : 0, 0);
        }
    }

    // A receipt whose amount is not a finite number (typed into the database by hand, as each
    // backend keeps one) reaches the finder and the voucher as no amount, never as 0.00: the
    // finder's list names it when read and the voucher names it when picked there, its amount
    // box empty; a save that does not give an amount is refused naming it, and the stored one
    // stays.
    void unreadableAmountToldInTheVoucher_data() { unreadablefigures::addRows(); }

    void unreadableAmountToldInTheVoucher()
    {
        QFETCH(TestServer::Backend, backend);
        QFETCH(int, kind);
        ReceiptServer db(backend);
        db.data->loginState().setOperator(5, QStringLiteral("王磊"), -1, QString(), QString(),
                                          QString());
        // Needed so that modifyClick and saveClick below reach the amount check instead of a
        // rights refusal.
        db.data->companySettings().BillEditRight = 1; // the maker may change his vouchers
        const int spoiled = db.receipt(ReceiptServer::Leased, receiptDay, 1, 2, "1000");
        const int readable = db.receipt(ReceiptServer::Leased, receiptDay, 1, 1, "300");
        const unreadablefigures::Kind &k = unreadablefigures::kinds[kind];
        // Only the first receipt is spoiled; the 300 one stays readable to show the message names
        // just the spoiled one.
        const bool held =
            unreadablefigures::write(*db.server, k, QStringLiteral("jf"), QStringLiteral("fy"),
                                     QStringLiteral("jf_bh=%1").arg(spoiled));
        QCOMPARE(held, unreadablefigures::held(backend, k));
        if (!held)
            return;
        const QStringList named{QStringLiteral("JF-20240320")};
        const QString message = billfigures::unreadableMessage(named, billfigures::Stops::Show);

        ShownMessages boxes;
        TFormKhsfkgl w(*db.data);
        QStringList toldOnList;
        QMap<qint64, QString> listedAmounts;
        // Runs inside the finder. It first keeps the messages shown while the finder read its
        // list, then maps each row's jf_bh to its amount cell text. The column is found by header
        // text and the dataset is moved to each row through RecordScope. Finally it locates and
        // picks the spoiled receipt.
        w.showModal = [&](QDialog &d) {
            auto &finder = static_cast<AccountFinder &>(d);
            toldOnList = boxes.texts;
            boxes.texts.clear();
            const QAbstractItemModel *model = finder.grid()->model();
            int amountColumn = -1;
            for (int c = 0; c < model->columnCount(); ++c)
                if (model->headerData(c, Qt::Horizontal).toString() == QStringLiteral("金额"))
                    amountColumn = c;
            for (int r = 0; r < model->rowCount(); ++r) {
                const DataSet::RecordScope row(finder.ADO_mx(), r);
                listedAmounts.insert(
                    finder.ADO_mx().fieldByName(QStringLiteral("jf_bh"))->value().toLongLong(),
                    model->index(r, amountColumn).data().toString());
            }
            finder.ADO_mx().locate(QStringLiteral("jf_bh"), {spoiled});
            finder.Pick();
            return finder.result();
        };
        w.findClick();
        QCOMPARE(toldOnList, QStringList{message});
        // The spoiled amount lists as an empty cell, never 0.00, while the readable one shows
        // 300.00.
        QCOMPARE(listedAmounts, (QMap<qint64, QString>{{spoiled, QString()},
                                                       {readable, QStringLiteral("300.00")}}));
        QCOMPARE(boxes.texts, QStringList{message});
        QCOMPARE(w.voucher().documentId(), spoiled);
        auto *amount = qobject_cast<QLineEdit *>(w.editOf(QStringLiteral("fy")));
        QVERIFY(amount);
        QCOMPARE(amount->text(), QString());

        boxes.texts.clear();
        // Editing only the remark leaves the amount unreadable, so the save is refused with the
        // Save message and the stored value stays unreadable.
        w.modifyClick();
        QTest::keyClicks(qobject_cast<QLineEdit *>(w.editOf(QStringLiteral("bz"))),
                         QStringLiteral("paid"));
        w.saveClick();
        QCOMPARE(boxes.texts,
                 QStringList{billfigures::unreadableMessage(named, billfigures::Stops::Save)});
        QCOMPARE(billfigures::unreadableBills(db.rado(), {{QStringLiteral("jf")}}), named);

        // The readable voucher beside it is shown untold.
        boxes.texts.clear();
        // A second window on the readable receipt shows no message and its amount as 300.00.
        TFormKhsfkgl other(*db.data);
        other.LoadVoucher(readable);
        QCOMPARE(boxes.texts, QStringList());
        QCOMPARE(qobject_cast<QLineEdit *>(other.editOf(QStringLiteral("fy")))->text(),
                 QStringLiteral("300.00"));
    }

    // 7002 names the payment method of the run shown; the summary's own words for the period.
    void summaryWindow()
    {
        ReceiptServer db(TestServer::Backend::Sqlite);
        db.receipt(ReceiptServer::Leased, QDate(2024, 3, 1), 1, 2, "1000", QStringLiteral("王磊"),
                   2);
        db.receipt(ReceiptServer::Leased, QDate(2024, 3, 2), 2, 3, "1000", QStringLiteral("王磊"),
                   2);
        db.receipt(ReceiptServer::Subleased, QDate(2024, 3, 3), 1, 1, "300");
        ShownMessages boxes;
        QTemporaryDir noTemplates;
        // An empty report folder, so Print finds no layout file of its own and ShownReports takes
        // the preview.
        db.data->setReportDir(noTemplates.path() + u'/');
        ShownReports previews; // stands in for the preview of the shipped layout
        TFormKHsfkhzb w(*db.data);
        QStringList methods;
        for (int i = 0; i < w.MethodBox->count(); ++i)
            methods << w.MethodBox->itemText(i);
        QCOMPARE(methods, (QStringList{"全部", "现金", "银行转账"}));
        // The end date defaults to receiptDay (2024-03-20); a start of 2024-03-21 lies after it
        // and the run is refused.
        w.StartBox->setDate(QDate(2024, 3, 21));
        w.Run();
        QCOMPARE(boxes.texts,
                 QStringList{QStringLiteral("对不起，你输入的开始时间大于结束时间，请重新输入！")});
        w.StartBox->setDate(QDate(2024, 3, 1));
        w.MethodBox->setCurrentIndex(2);
        // Index 2 filters on the third method, leaving one matching receipt.
        w.Run();
        QCOMPARE(w.ListQuery().recordCount(), 1);
        ScreenshotFolder shots;
        w.show();
        QVERIFY(w.grab().save(shots.path() + QStringLiteral("/receipt-summary.png")));
        // The combo is reset before Print, yet the PDF must still name the method of the run shown
        // at index 2.
        w.MethodBox->setCurrentIndex(0);
        boxes.texts.clear();
        w.Print();
        Report &report = db.data->ACReport();
        report.setFileName(QStringLiteral(QINTRA_REPORT_DIR "/7002.apt"));
        QVERIFY2(report.load(), qPrintable(report.lastError()));
        QTemporaryDir out;
        const QString pdf = out.filePath(QStringLiteral("7002.pdf"));
        QString error;
        QVERIFY2(report.exportPdf(pdf, &error), qPrintable(error));
        const QString text = pdfText(pdf);
        for (const char *expected : {"收、付款汇总表", "2024-03-01 至 2024-03-20",
                                     "缴费方式：银行转账", "HT001", "1,000.00", "-1,000.00"})
            QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
        // The HT002 receipt does not match the method filter of the run shown, so it must not be
        // printed.
        QVERIFY(!text.contains(QStringLiteral("HT002")));
    }

    // Sums in the millions show whole in the summary's cells and footer, whatever width its
    // columns were declared with.
    void summaryFiguresWhole_data() { addBackendRows(); }
    void summaryFiguresWhole()
    {
        QFETCH(TestServer::Backend, backend);
        ReceiptServer db(backend);
        // Sums in the millions, to check that no figure is cut in a narrow window.
        db.receipt(ReceiptServer::Leased, QDate(2024, 3, 1), 2, 2, "3707833.45");
        db.receipt(ReceiptServer::Subleased, QDate(2024, 3, 2), 2, 1, "1234567.89");
        db.receipt(ReceiptServer::Leased, QDate(2024, 3, 3), 1, 2, "800");
        ShownMessages boxes;
        TFormKHsfkhzb w(*db.data);
        w.resize(500, 300);
        w.show();
        // Waits for the window to be laid out, so the grid's real column widths are measured.
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.StartBox->setDate(QDate(2024, 3, 1));
        w.Run();
        QCOMPARE(boxes.texts, QStringList());
        QVERIFY(w.ListQuery().recordCount() > 0);
        // An empty list from cutFigures means every figure in the grid shows whole.
        QCOMPARE(cutFigures(*w.QLDBGrid1), QStringList());
    }
};

QINTRA_TEST(TestReceiptWindows)
#include "tst_receiptwindows.moc"
