#include "loginform.h"
#include "loginservice.h"
#include "operatordialog.h"
#include "popups.h"
#include "rightsadmin.h"
#include "serverfixture.h"
#include "shownmessages.h"
#include "testregistry.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>

class TestLoginForm : public QObject
{
    Q_OBJECT

private slots:
    void dialog_data() { addBackendRows(); }
    void dialog();
    void firstLoginSetsNewPassword_data() { addBackendRows(); }
    void firstLoginSetsNewPassword();
    void centredWhereTheOperatorLooks_data();
    void centredWhereTheOperatorLooks();
};

// Where the main window stands when the login comes up.
enum class MainWindow { None, Placed, Maximised };
Q_DECLARE_METATYPE(MainWindow)

void TestLoginForm::centredWhereTheOperatorLooks_data()
{
    QTest::addColumn<TestServer::Backend>("backend");
    QTest::addColumn<MainWindow>("main");
    for (TestServer::Backend b : TestServer::backends()) {
        const QByteArray name = TestServer::backendName(b).toUtf8();
        QTest::newRow((name + "/before the main window").constData()) << b << MainWindow::None;
        QTest::newRow((name + "/over a placed main window").constData()) << b << MainWindow::Placed;
        QTest::newRow((name + "/over a maximised main window").constData())
            << b << MainWindow::Maximised;
    }
}

// The dialog comes up in the middle of the main window, or of the screen when there is none
// yet, never at a corner.
void TestLoginForm::centredWhereTheOperatorLooks()
{
    QFETCH(TestServer::Backend, backend);
    QFETCH(MainWindow, main);
    ConnectedData db(backend, false);
    LoginDialogThrottle throttle(1000, 30000);
    LoginService service(*db.data, LoginSettings(), throttle);
    QWidget window;
    QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    if (main == MainWindow::Placed) {
        window.setGeometry(area.left() + 40, area.top() + 30, area.width() / 2, area.height() / 2);
        window.show();
    } else if (main == MainWindow::Maximised) {
        window.showMaximized();
    }
    if (main != MainWindow::None) {
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        area =
            main == MainWindow::Placed ? window.geometry() : window.screen()->availableGeometry();
    }
    TFormLogin form(service, main == MainWindow::None ? nullptr : &window);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const QPoint off = form.frameGeometry().center() - area.center();
    QVERIFY2(off.manhattanLength() <= 4,
             qPrintable(QStringLiteral("%1,%2").arg(off.x()).arg(off.y())));
    form.Button2->click();
}

void TestLoginForm::dialog()
{
    QFETCH(TestServer::Backend, backend);
    ConnectedData db(backend, false);
    const int op = db.rado()
                       .exec("insert into password(name,pass) values('王磊',:p)",
                             {{"p", PasswordHash::make("wl")}})
                       .newId.toInt();
    LoginDialogThrottle throttle(1000, 30000);
    LoginService service(*db.data, LoginSettings(), throttle);
    ShownMessages log;
    TFormLogin form(service);

    QCOMPARE(form.windowTitle(), QStringLiteral("登录"));
    QVERIFY(!(form.windowFlags() & Qt::WindowCloseButtonHint));
    QCOMPARE(form.ComboBox1->count(), 2);
    QCOMPARE(form.ComboBox1->itemText(0), QStringLiteral("系统管理员"));
    QCOMPARE(form.ComboBox1->itemText(1), QStringLiteral("王磊"));
    QCOMPARE(form.operatorIdAt(1), op);
    QCOMPARE(form.ComboBox1->currentIndex(), 0);
    QCOMPARE(form.Edit1->echoMode(), QLineEdit::Password);
    QVERIFY(form.Label4->text().startsWith(QStringLiteral("当前服务器响应时间:")));
    QVERIFY(form.Label4->text().endsWith(QStringLiteral("ms ")));
    QCOMPARE(TFormLogin::responseTimeText(-1), QStringLiteral("当前服务器响应时间:-1ms "));
    // The default administrator password is a setting and never shown.
    QVERIFY(!form.Label3->text().contains(QStringLiteral("wub")));

    // Choosing another name empties the password.
    form.Edit1->setText("typed");
    form.ComboBox1->setCurrentIndex(1);
    QCOMPARE(form.Edit1->text(), QString());

    // Escape does not close the dialog.
    form.show();
    QTest::keyClick(&form, Qt::Key_Escape);
    QVERIFY(form.isVisible());
    QVERIFY(log.texts.isEmpty());

    // A wrong password: the message, and no new attempt for a while.
    form.Edit1->setText("wrong");
    form.Button1->click();
    QCOMPARE(log.texts, QStringList{QStringLiteral("对不起，你输入的密码错误,请重新输入!")});
    QVERIFY(!form.Button1->isEnabled());
    QVERIFY(!form.Edit1->isEnabled());
    form.Button1Click(); // even when called directly
    QCOMPARE(log.texts.size(), 1);
    QCOMPARE(throttle.failures(), 1);
    // A dialog made meanwhile (a logout) keeps the wait.
    TFormLogin next(service);
    QVERIFY(!next.Button1->isEnabled());

    // Once the wait is over, the right password logs in.
    form.Button1->setEnabled(true);
    form.Edit1->setEnabled(true);
    form.Edit1->setText("wl");
    form.Button1->click();
    QCOMPARE(form.result(), int(QDialog::Accepted));
    QVERIFY(!form.isVisible());
    QCOMPARE(db.data->loginState().CurUserName, QStringLiteral("王磊"));
    QCOMPARE(throttle.failures(), 0);
}

// The administrator of a new company logs in with the first password: the program asks for a
// new one and goes on only once it is stored.
void TestLoginForm::firstLoginSetsNewPassword()
{
    QFETCH(TestServer::Backend, backend);
    ConnectedData db(backend, false);
    LoginDialogThrottle throttle(0, 0);
    LoginService service(*db.data, LoginSettings(), throttle);
    ShownMessages log;
    QList<QPair<QString, QString>> typed; // new password, repeated; then the dialog is left
    int asked = 0;
    ModalRun::setRunner([&](QDialog &d) {
        auto *dialog = qobject_cast<TFormAppend_user *>(&d);
        if (!dialog)
            return int(QDialog::Rejected);
        ++asked;
        if (dialog->mode() != TFormAppend_user::Mode::FirstPassword ||
            dialog->Edit1->isVisibleTo(dialog))
            return int(QDialog::Rejected);
        while (!typed.isEmpty()) {
            const auto [password, repeated] = typed.takeFirst();
            dialog->Edit2->setText(password);
            dialog->Edit3->setText(repeated);
            dialog->Button1->click();
            if (dialog->result() == QDialog::Accepted)
                return int(QDialog::Accepted);
        }
        dialog->Button2->click();
        return dialog->result();
    });
    TFormLogin form(service);
    form.show();

    // The first password itself, an empty one and two that differ are refused; leaving the
    // dialog leaves the login dialog open, nobody logged in and nothing stored.
    typed = {{"wub", "wub"}, {"", ""}, {"Neu#1", "Neu#2"}};
    form.Edit1->setText("wub");
    form.Button1->click();
    QCOMPARE(asked, 1);
    QCOMPARE(log.texts, (QStringList{TFormAppend_user::firstPasswordRefused(),
                                     TFormAppend_user::firstPasswordRefused(),
                                     RightsAdmin::passwordsDifferMessage()}));
    QVERIFY(form.isVisible());
    QCOMPARE(form.Edit1->text(), QString());
    QCOMPARE(db.data->loginState().CurUserName, QString());
    QVERIFY(db.scalar("select pass from gs_tz").isNull());

    typed = {{"Neu#1", "Neu#1"}};
    form.Edit1->setText("wub");
    form.Button1->click();
    QCOMPARE(asked, 2);
    QCOMPARE(form.result(), int(QDialog::Accepted));
    QCOMPARE(db.data->loginState().CurUserName, QStringLiteral("系统管理员"));
    QVERIFY(PasswordHash::verify(db.scalar("select pass from gs_tz").toString(), "Neu#1"));
    QCOMPARE(service.checkAdministrator("wub"), LoginService::AdministratorLogin::Wrong);
    ModalRun::setRunner({});
}

QINTRA_TEST(TestLoginForm)
#include "tst_loginform.moc"
