#include "accountreportwindows.h"
#include "devicewindows.h"
#include "documentopener.h"
#include "documentwindow.h"
#include "everywindow.h"
#include "fieldlinks.h"
#include "grid.h"
#include "issuebillwindow.h"
#include "lookupcombo.h"
#include "memtable.h"
#include "menuregistry.h"
#include "menuwindows.h"
#include "popups.h"
#include "receiptwindow.h"
#include "screenshotfolder.h"
#include "serverfixture.h"
#include "shownmessages.h"
#include "startup.h"
#include "testregistry.h"
#include "tmain.h"
#include "typedremark.h"
#include "unsavedinput.h"

#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace
{

const QString CloseQuestion = QStringLiteral("数据已改变，是否不保存直接退出？");

QMdiSubWindow *frameOf(QWidget *form)
{
    return qobject_cast<QMdiSubWindow *>(form->parentWidget());
}

} // namespace

// What the operator typed and did not save is let go only after the shared close question,
// whose Enter keeps it: on closing the window that holds it, and on leaving the program.
class TestUnsavedInput : public QObject
{
    Q_OBJECT

private slots:
    void init() { start(TestServer::Backend::Sqlite); }
    void cleanup()
    {
        ModalRun::setRunner({});
        m_main.reset();
        m_db.reset();
    }

    // The device list below the models: a manager typed into a device being changed.
    void deviceGridAsksBeforeClosing()
    {
        auto *window = qobject_cast<TFormSBgl *>(m_main->OpenChild(u"TFormSBgl"));
        QVERIFY(window);
        DataSet &devices = window->devices().devices();
        QVERIFY(!devices.isEmpty());
        {
            // Nothing typed yet: the window closes without a word.
            ShownMessages boxes;
            window->ChangeDeviceClick();
            QVERIFY(frameOf(window)->close());
            QVERIFY(boxes.texts.isEmpty());
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        window = qobject_cast<TFormSBgl *>(m_main->OpenChild(u"TFormSBgl"));
        QVERIFY(window);
        window->ChangeDeviceClick();
        window->devices()
            .devices()
            .fieldByName(QStringLiteral("deice_glr"))
            ->setString(QStringLiteral("周新"));
        ShownMessages boxes;
        boxes.answer = Messages::Answer::No;
        QVERIFY(!frameOf(window)->close());
        QCOMPARE(boxes.texts, QStringList{CloseQuestion});
        // Asked as every window asks it: a question, with the question icon.
        QCOMPARE(boxes.shown.first().icon, Messages::Icon::Question);
        QCOMPARE(window->devices().devices().fieldByName(QStringLiteral("deice_glr"))->asString(),
                 QStringLiteral("周新"));
        boxes.answer = Messages::Answer::Yes;
        QVERIFY(frameOf(window)->close());
        QCOMPARE(boxes.texts, (QStringList{CloseQuestion, CloseQuestion}));
    }

    // "退出系统" with a receipt typed and not saved: the close question comes first, and No
    // keeps the program and every window open.
    void exitAsksForTypedInput()
    {
        auto *receipt = qobject_cast<TFormKhsfkgl *>(m_main->OpenChild(u"TFormKhsfkgl"));
        QVERIFY(receipt);
        auto *amount = qobject_cast<QLineEdit *>(receipt->editOf(QStringLiteral("fy")));
        QVERIFY(amount);
        QTest::keyClicks(amount, QStringLiteral("300"));
        QVERIFY(receipt->holdsUnsavedInput());

        ShownMessages boxes;
        boxes.answer = Messages::Answer::No;
        m_main->RunCommand(u"exit");
        QCOMPARE(m_terminated, 0);
        QCOMPARE(boxes.texts, QStringList{CloseQuestion});
        QVERIFY(!frameOf(receipt)->isHidden());
        boxes.answer = Messages::Answer::Yes;
        m_main->RunCommand(u"exit");
        QCOMPARE(m_terminated, 1);
        QCOMPARE(boxes.texts, (QStringList{CloseQuestion, CloseQuestion, Startup::exitQuestion()}));
    }

    // "注销" asks the question of the program's end before any window closes: No keeps every
    // window open, the navigation chart too, and no login comes; Yes lets the input go, and no
    // window asks a second time as it closes.
    void logoutAsksBeforeAnyWindowCloses_data()
    {
        QTest::addColumn<TestServer::Backend>("backend");
        QTest::addColumn<QString>("windowClass");
        for (TestServer::Backend b : TestServer::backends()) {
            const QString name = TestServer::backendName(b);
            QTest::newRow(qPrintable(name + "/typed receipt")) << b << "TFormKhsfkgl";
            QTest::newRow(qPrintable(name + "/issue bill holding input")) << b << "TFormFld";
        }
    }
    void logoutAsksBeforeAnyWindowCloses()
    {
        QFETCH(TestServer::Backend, backend);
        QFETCH(QString, windowClass);
        if (backend != TestServer::Backend::Sqlite)
            start(backend);
        QVERIFY(m_main->OpenChild(u"TFormDht"));
        QWidget *form = m_main->OpenChild(windowClass);
        QVERIFY(form);
        if (auto *receipt = qobject_cast<TFormKhsfkgl *>(form)) {
            QTest::keyClicks(receipt->editOf(QStringLiteral("fy")), QStringLiteral("300"));
        } else {
            auto *bill = qobject_cast<TFormFld *>(form);
            QVERIFY(bill);
            bill->bill().editHeader();
            bill->bill().ADO_zz().fieldByName("bz")->setString(QStringLiteral("改动"));
        }
        QVERIFY(holdsUnsavedInput(*form));
        const QList<QMdiSubWindow *> open = m_main->childWindows();
        QCOMPARE(open.size(), 2);

        ShownMessages boxes;
        boxes.answer = Messages::Answer::No;
        m_main->RunCommand(u"logout");
        QCOMPARE(boxes.texts, QStringList{CloseQuestion});
        QCOMPARE(m_main->childWindows(), open);
        for (QMdiSubWindow *sub : open)
            QVERIFY(!sub->isHidden());
        QVERIFY(holdsUnsavedInput(*form));
        QVERIFY(!m_main->FirstActivate);
        QCOMPARE(m_terminated, 0);

        boxes.answer = Messages::Answer::Yes;
        m_main->RunCommand(u"logout");
        QCOMPARE(boxes.texts, (QStringList{CloseQuestion, CloseQuestion}));
        QVERIFY(m_main->childWindows().isEmpty());
        QCOMPARE(m_terminated, 1); // the login dialog was turned down
    }

    // Every window of a document asks before "关闭" drops a change of a document it shows (and
    // may save) as it asks for a new one: the window's "保存" offered, not the document being
    // new, is what makes a change count (a window without "修改" offers it for a document it
    // shows too).
    void changedShownDocumentAsksAsANewOne_data() { addBackendRows(); }
    void changedShownDocumentAsksAsANewOne()
    {
        QFETCH(TestServer::Backend, backend);
        if (backend != TestServer::Backend::Sqlite)
            start(backend);
        QStringList tried;
        for (const QString &windowClass : menuWindowClasses(false)) {
            const std::unique_ptr<QWidget> window = openWindow(windowClass, *m_db->data);
            auto *documentWindow = qobject_cast<DocumentWindow *>(window.get());
            auto *shower = dynamic_cast<DocumentShower *>(window.get());
            if (!documentWindow || !shower)
                continue;
            DocumentFrame &frame = documentWindow->document();
            const DocumentKind &kind = frame.documentKind();
            const int stored =
                m_db->scalar(QStringLiteral("select min(%1) from %2").arg(kind.key, kind.header))
                    .toInt();
            if (stored == 0)
                continue;
            const bool asksForNew = asksAfterAChange(*documentWindow);
            shower->showDocument(stored);
            QCOMPARE(frame.documentId(), stored);
            if (frame.buttons().modify)
                documentWindow->modifyClick();
            // One it shows only to read (a trip a bill wrote) has nothing to lose.
            const QPushButton *save = documentWindow->button(DocumentWindow::Command::Save);
            const bool editable = save && save->isEnabled();
            QVERIFY2(asksAfterAChange(*documentWindow) == (asksForNew && editable),
                     qPrintable(windowClass));
            tried << windowClass;
        }
        qInfo("tried: %s", qPrintable(tried.join(u' ')));
        QVERIFY(tried.contains(QStringLiteral("TFormNbjfkgl")));
    }

    // Without typed input the program asks only its own question.
    void exitWithoutTypedInput()
    {
        QVERIFY(m_main->OpenChild(u"TFormKhsfkgl"));
        QVERIFY(m_main->OpenChild(u"TFormSBgl"));
        ShownMessages boxes;
        boxes.answer = Messages::Answer::Yes;
        m_main->RunCommand(u"exit");
        QCOMPARE(m_terminated, 1);
        QCOMPARE(boxes.texts, QStringList{Startup::exitQuestion()});
    }

    // The windows as an operator sees them on a 1366 x 768 screen, for a look by eye.
    void screenshots()
    {
        m_main->resize(1366, 740);
        m_main->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
        ScreenshotFolder folder;
        ShownMessages boxes;
        const auto shoot = [&](const QString &name) {
            QCoreApplication::processEvents();
            QTest::qWait(50);
            const QPixmap screen = m_main->screen()->grabWindow(0);
            QVERIFY(!screen.isNull());
            QVERIFY(screen.save(QDir(folder.path()).filePath(name + QStringLiteral(".png"))));
        };
        for (const char16_t *id : {u"TFormKhsfkqd", u"TFormNbjfkQd", u"TFormNbygjfQd", u"TFormSBgl",
                                   u"TFormDxsbxyb", u"TClkc", u"TFormNbzxfdzd", u"TFormNbxlfdzd"}) {
            QWidget *form = m_main->OpenChild(id);
            QVERIFY(form);
            shoot(QString::fromUtf16(id));
            if (auto *team = qobject_cast<AccountReportWindow *>(form);
                team && team->ObjectBox && team->ObjectBox->ListActive()) {
                team->ObjectBox->DropDown();
                shoot(QString::fromUtf16(id) + QStringLiteral("-list"));
                team->ObjectBox->CloseUp(false);
            }
            frameOf(form)->close();
        }
        auto *receipt = qobject_cast<TFormKhsfkgl *>(m_main->OpenChild(u"TFormKhsfkgl"));
        QVERIFY(receipt);
        auto *amount = qobject_cast<QLineEdit *>(receipt->editOf(QStringLiteral("fy")));
        amount->setFocus();
        QTest::keyClicks(amount, QStringLiteral("1500"));
        receipt->contractEdit->setFocus();
        shoot(QStringLiteral("TFormKhsfkgl-amount"));
    }

    // An amount shows with two decimals and its thousands grouped, and as the plain number
    // while the operator is in its edit.
    void amountEditShowsMoney()
    {
        MemTable table;
        table.addDataField(QStringLiteral("fy"), FieldType::Money, 0);
        table.addDataField(QStringLiteral("zjjg"), FieldType::Decimal, 7);
        table.addDataField(QStringLiteral("rs"), FieldType::Integer, 0);
        table.open();
        table.append();
        table.fieldByName(QStringLiteral("fy"))->setText(QStringLiteral("1500"));
        table.fieldByName(QStringLiteral("zjjg"))->setText(QStringLiteral("600.5"));
        table.fieldByName(QStringLiteral("rs"))->setText(QStringLiteral("3"));
        table.post();
        QWidget form;
        FieldLinks links(table, {}, [&table] { table.edit(); });
        QLineEdit *money = links.text(QStringLiteral("fy"));
        QLineEdit *price = links.money(QStringLiteral("zjjg"));
        QLineEdit *count = links.text(QStringLiteral("rs"));
        auto *other = new QLineEdit(&form);
        for (QLineEdit *e : {money, price, count})
            e->setParent(&form);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        links.refresh();
        QCOMPARE(money->text(), QStringLiteral("1,500.00"));
        QCOMPARE(price->text(), QStringLiteral("600.50"));
        QCOMPARE(count->text(), QStringLiteral("3"));
        money->setFocus();
        QTRY_COMPARE(money->text(), QStringLiteral("1500"));
        money->selectAll();
        QTest::keyClicks(money, QStringLiteral("2345678.5"));
        other->setFocus();
        QTRY_COMPARE(money->text(), QStringLiteral("2,345,678.50"));
        QCOMPARE(table.fieldByName(QStringLiteral("fy"))->asDecimal(),
                 Decimal::parse(u"2345678.5").value());
    }

private:
    // A remark typed into the document the window shows: whether "关闭" then asks (and, told
    // No, keeps the window).
    static bool asksAfterAChange(DocumentWindow &window)
    {
        DocumentFrame &frame = window.document();
        frame.editHeader();
        if (!typeRemark(frame.header()))
            return false;
        ShownMessages boxes;
        boxes.answer = Messages::Answer::No;
        window.closeClick();
        return boxes.texts.contains(CloseQuestion);
    }

    // The program on a fresh server of `backend`, logged in as the administrator.
    void start(TestServer::Backend backend)
    {
        m_main.reset();
        m_db = std::make_unique<ConnectedData>(backend);
        m_db->data->loginState().setAdministrator();
        registerEveryWindow(*m_db->data);
        ModalRun::setRunner([](QDialog &) { return int(QDialog::Rejected); });
        m_main = std::make_unique<Tmain>(*m_db->data, m_folder.path());
        m_main->SetAllMenuRights(true);
        m_main->setTerminate([this] { ++m_terminated; });
        m_terminated = 0;
    }

    std::unique_ptr<ConnectedData> m_db;
    QTemporaryDir m_folder;
    std::unique_ptr<Tmain> m_main;
    int m_terminated = 0;
};

QINTRA_TEST(TestUnsavedInput)
#include "tst_unsavedinput.moc"
