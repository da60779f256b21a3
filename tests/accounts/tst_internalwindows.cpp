/*
 * Drives the reward/penalty, customer receipt and salary bill windows against a company of each
 * backend, with the clock fixed for every test and set back afterwards. Each test builds a window
 * on the data that `m_companies.without` gives for the backend and a table name, sets values
 * through its widgets or its bill, and checks the message box texts that `ShownMessages` collects
 * and the rows the save writes. Amount fields are typed key by key, so the checks fall on what is
 * shown while editing, when the field is left, and at save.
 */
#include "clock.h"
#include "field.h"
#include "internalwindows.h"
#include "labourfixture.h"
#include "lookupcombo.h"
#include "receiptwindow.h"
#include "screenshotfolder.h"
#include "shownmessages.h"
#include "testregistry.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace
{

// Item texts in index order, unsorted, so a comparison also checks the order the box lists them
// in.
QStringList entries(QComboBox *box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

// The names a lookup box offers, sorted: the lists keep the server's order.
QStringList offered(TQLDBLookupComboBox *box)
{
    DataSet *list = box->ListSource();
    QStringList out;
    for (int i = 0; i < list->recordCount(); ++i) {
        // The name is read while the scope puts the list on record `i`.
        DataSet::RecordScope scope(*list, i);
        out << list->fieldByName("mc")->asString();
    }
    // Sorting keeps duplicates: two people of the same name both appear, as the `{"刘芳", "张伟",
    // "张伟"}` check expects.
    out.sort();
    return out;
}

} // namespace

// The reward and salary bill windows as an operator uses them: the role picks the objects
// offered, a save writes what the boxes show.
class TestInternalWindows : public QObject
{
    Q_OBJECT

    AccountsCompanies m_companies;

private slots:
    // Every test runs at the same fixed moment, so a date a window fills in by itself is the same
    // on each run.
    void init() { Clock::setFixed(QDateTime(QDate(2026, 4, 20), QTime(9, 0))); }
    void cleanup() { Clock::setFixed(QDateTime()); }

    void rewardWindowOffersTheRolesObjects_data() { addBackendRows(); }
    void rewardWindowOffersTheRolesObjects()
    {
        QFETCH(TestServer::Backend, backend);
        ConnectedData &db = m_companies.without(backend, "fkd");
        ShownMessages boxes;
        const ScreenshotFolder screenshots;
        TFormNbygjfgl w(*db.data);
        // The window lives on the stack, so deleting it on close would free it a second time.
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(w.button(AccountWindow::Command::Save)->isEnabled());
        // No role is chosen when the window opens.
        QCOMPARE(w.RoleBox->currentIndex(), -1);

        w.RoleBox->setCurrentIndex(1);
        // `setCurrentIndex` does not emit `activated`, which Qt sends only on user interaction, so
        // it is emitted here to run the window's handler that relabels and refills the object box.
        emit w.RoleBox->activated(1);
        QCOMPARE(w.ObjectLabel->text(), QStringLiteral("车牌号"));
        QCOMPARE(offered(w.ObjectBox), QStringList{"苏A3D286"});
        w.RoleBox->setCurrentIndex(3);
        emit w.RoleBox->activated(3);
        QCOMPARE(w.ObjectLabel->text(), QStringLiteral("姓名"));
        QCOMPARE(offered(w.ObjectBox), (QStringList{"刘芳", "张伟", "张伟"}));
        // Picked by key, not by row; the save stores that key as `fk_id` along with the name the
        // box shows.
        w.ObjectBox->SelectKeyValue(2);
        QCOMPARE(w.ObjectBox->Text(), QStringLiteral("刘芳"));
        w.bill().setValue("fkje", QVariant::fromValue(decimal("80")));
        w.bill().setValue("fkyy", QStringLiteral("超额完成回款"));
        // The screenshot is taken before the save, while the boxes still show what is about to be
        // written.
        QVERIFY(w.grab().save(QDir(screenshots.path()).filePath("reward-bill.png")));
        w.saveClick();
        QCOMPARE(boxes.texts, QStringList{"保存成功！"});
        QCOMPARE(db.scalar("select fk_mc from fkd where fklx=4 and fk_id=2").toString(),
                 QStringLiteral("刘芳"));
    }

    // "小于0为罚": a penalty is typed as the operator writes it, minus first, and checked
    // when the field is left or the bill saved; a refusal names the field by its caption.
    void penaltyTypedWithItsMinus_data() { addBackendRows(); }
    void penaltyTypedWithItsMinus()
    {
        QFETCH(TestServer::Backend, backend);
        ConnectedData &db = m_companies.without(backend, "fkd");
        ShownMessages boxes;
        TFormNbygjfgl w(*db.data);
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        auto *amount = qobject_cast<QLineEdit *>(w.editOf(QStringLiteral("fkje")));
        auto *reason = qobject_cast<QLineEdit *>(w.editOf(QStringLiteral("fkyy")));
        amount->setFocus();
        QTest::keyClicks(amount, QStringLiteral("-"));
        // A lone minus raises no message while the field keeps focus; the check waits until the
        // field is left.
        QCOMPARE(boxes.texts, QStringList());
        QTest::keyClicks(amount, QStringLiteral("35.5"));
        QCOMPARE(amount->text(), QStringLiteral("-35.5"));
        reason->setFocus();
        QCOMPARE(boxes.texts, QStringList());
        // Leaving the field writes the typed text into the bill's header as a decimal.
        QCOMPARE(w.bill().header().fieldByName("fkje")->asDecimal(), decimal("-35.5"));
        QInputMethodEvent committed; // Chinese comes as an input method commits it
        committed.setCommitString(QStringLiteral("迟到"));
        QApplication::sendEvent(reason, &committed);

        // Changed and saved without leaving the field: the save takes what it shows.
        amount->setFocus();
        // Selecting all makes the typed `-40` replace `-35.5` instead of being appended to it.
        amount->selectAll();
        QTest::keyClicks(amount, QStringLiteral("-40"));
        w.saveClick();
        QCOMPARE(boxes.texts, QStringList{"保存成功！"});
        QCOMPARE(db.scalar("select count(*) from fkd where fkje=-40 and fkyy=:r",
                           {{"r", QStringLiteral("迟到")}})
                     .toInt(),
                 1);

        // A minus alone is no amount: said when left, in the window's words, and not kept.
        boxes.texts.clear();
        // A new bill starts with an empty amount, so a lone minus is the whole entry.
        w.newClick();
        amount->setFocus();
        QTest::keyClicks(amount, QStringLiteral("-"));
        reason->setFocus();
        QCOMPARE(boxes.texts.size(), 1);
        QVERIFY2(boxes.texts.first().contains(QStringLiteral("奖罚金额")),
                 qPrintable(boxes.texts.first()));
        QVERIFY(!boxes.texts.first().contains(QStringLiteral("fkje")));
        // The refused text is dropped from both the edit and the field, leaving the field null.
        QVERIFY(w.bill().header().fieldByName("fkje")->isNull());
        QCOMPARE(amount->text(), QString());
    }

    // The receipt's amount takes its minus too, and names itself by its caption.
    void receiptAmountTypedWhole_data() { addBackendRows(); }
    void receiptAmountTypedWhole()
    {
        QFETCH(TestServer::Backend, backend);
        ConnectedData &db = m_companies.without(backend, "fkd");
        ShownMessages boxes;
        TFormKhsfkgl w(*db.data);
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        auto *amount = qobject_cast<QLineEdit *>(w.editOf(QStringLiteral("fy")));
        auto *remark = qobject_cast<QLineEdit *>(w.editOf(QStringLiteral("bz")));
        amount->setFocus();
        QTest::keyClicks(amount, QStringLiteral("-12.5"));
        QCOMPARE(boxes.texts, QStringList());
        remark->setFocus();
        QCOMPARE(boxes.texts, QStringList());
        QCOMPARE(w.voucher().header().fieldByName("fy")->asDecimal(), decimal("-12.5"));
        amount->setFocus();
        amount->selectAll();
        // `12.5.0` is no number: unlike the lone minus above, the refused entry gives way to the
        // last accepted value, `-12.5`, in both the field and the edit.
        QTest::keyClicks(amount, QStringLiteral("12.5.0"));
        remark->setFocus();
        QCOMPARE(boxes.texts.size(), 1);
        QVERIFY2(boxes.texts.first().contains(QStringLiteral("金额")),
                 qPrintable(boxes.texts.first()));
        // The message names the field by its caption, never by its quoted column name.
        QVERIFY(!boxes.texts.first().contains(QStringLiteral("'fy'")));
        QCOMPARE(w.voucher().header().fieldByName("fy")->asDecimal(), decimal("-12.5"));
        QCOMPARE(amount->text(), QStringLiteral("-12.5"));
    }

    void salaryWindowStartsWithALoan_data() { addBackendRows(); }
    void salaryWindowStartsWithALoan()
    {
        QFETCH(TestServer::Backend, backend);
        ConnectedData &db = m_companies.without(backend, "jfk");
        ShownMessages boxes;
        TFormNbjfkgl w(*db.data);
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        // The window is never shown: its boxes are filled when it is built.
        QCOMPARE(entries(w.KindBox), (QStringList{"发工资", "借款", "还款"}));
        w.PersonBox->SelectKeyValue(2);
        QCOMPARE(w.PersonBox->Text(), QStringLiteral("刘芳"));
        // Nothing was chosen, yet the kind box already stands on its second entry.
        QCOMPARE(w.KindBox->currentText(), QStringLiteral("借款"));
        w.bill().setValue("jh", QVariant::fromValue(decimal("500")));
        w.saveClick();
        QCOMPARE(boxes.texts, QStringList{"保存成功！"});
        // The saved row is found by the person key that the bill holds after the pick.
        QCOMPARE(db.scalar("select count(*) from jfk where lx=2 and jh=500 and rs_bh=:p",
                           {{"p", w.bill().value("rs_bh")}})
                     .toInt(),
                 1);
    }
};

QINTRA_TEST(TestInternalWindows)
#include "tst_internalwindows.moc"
