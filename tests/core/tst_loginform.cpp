#include "loginform.h"
#include "loginservice.h"
#include "shownmessages.h"
#include "serverfixture.h"
#include "testregistry.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

class TestLoginForm : public QObject
{
    Q_OBJECT

private slots:
    void dialog_data() { addBackendRows(); }
    void dialog();
};

void TestLoginForm::dialog()
{
    QFETCH(TestServer::Backend, backend);
    ConnectedData db(backend, false);
    const int op = db.rado()
                       .exec("insert into password(name,pass) values('王磊',:p)",
                             {{"p", PasswordHash::make("wl")}})
                       .newId.toInt();
    LoginThrottle throttle(1000, 30000);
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

QINTRA_TEST(TestLoginForm)
#include "tst_loginform.moc"
