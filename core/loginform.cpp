/*
 * Builds the login dialog: a list holding the administrator and then the operators, a password
 * box, and the server's response time. m_ids runs in parallel with the combo box's items, so an
 * item index maps to an operator id. Item 0 takes the administrator path, which may first demand a
 * new password through TFormAppend_user. After each failure, and once when the dialog opens, the
 * service's throttle decides how long new attempts are held off.
 */
#include "loginform.h"

#include "loginservice.h"
#include "loginstate.h"
#include "messages.h"
#include "operatordialog.h"
#include "popups.h"
#include "remoteconnection.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

TFormLogin::TFormLogin(LoginService &service, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_service(service)
{
    setWindowTitle(QStringLiteral("登录"));
    setModal(true);

    ComboBox1 = new QComboBox(this);
    ComboBox1->setEditable(false);
    Edit1 = new QLineEdit(this);
    Edit1->setEchoMode(QLineEdit::Password);
    Edit1->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    // The administrator's first password is a setting and never shown here, so a screen
    // seen over a shoulder gives nothing away.
    Label3 = new QLabel(QStringLiteral("区分大小写"), this);
    Label4 = new QLabel(this);
    Button1 = new QPushButton(QStringLiteral("登录"), this);
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("取消"), this);

    auto *form = new QGridLayout;
    form->addWidget(new QLabel(QStringLiteral("用户名"), this), 0, 0);
    form->addWidget(ComboBox1, 0, 1);
    form->addWidget(new QLabel(QStringLiteral("密码"), this), 1, 0);
    form->addWidget(Edit1, 1, 1);
    form->addWidget(Label3, 2, 1);
    form->setColumnMinimumWidth(1, 200);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(Label4, 1);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    Label4->setText(responseTimeText(m_service.responseTime()));
    // The administrator is always added first, along with its id, which keeps m_ids index-aligned
    // with the combo box.
    ComboBox1->addItem(LoginState::administratorName());
    m_ids.append(LoginState::AdministratorId);
    for (const LoginOperator &op : m_service.operators()) {
        ComboBox1->addItem(op.name);
        m_ids.append(op.bh);
    }
    ComboBox1->setCurrentIndex(0);

    connect(ComboBox1, &QComboBox::currentIndexChanged, this, &TFormLogin::ComboBox1Change);
    connect(Button1, &QPushButton::clicked, this, &TFormLogin::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    Edit1->setFocus();
    holdOffAfterFailure(); // an earlier dialog's failures still count
}

QString TFormLogin::responseTimeText(int ms)
{
    return QStringLiteral("当前服务器响应时间:%1ms ").arg(ms);
}

int TFormLogin::operatorIdAt(int index) const
{
    // An index outside the list gives -1, never a valid id.
    return m_ids.value(index, -1);
}

void TFormLogin::ComboBox1Change()
{
    // The password is cleared when the user changes, so one typed for another name is never sent.
    Edit1->clear();
}

void TFormLogin::Button1Click()
{
    // A disabled button emits no click, so this check stops direct calls to Button1Click while a
    // hold-off is running.
    if (!Button1->isEnabled())
        return;
    const int index = ComboBox1->currentIndex();
    bool success = false;
    try {
        // Only item 0 goes through loginAdministrator. Every other item logs in by its operator
        // id.
        success = index == 0 ? loginAdministrator()
                             : m_service.loginOperator(operatorIdAt(index), Edit1->text());
    } catch (const RemoteError &e) {
        Messages::error(this, e.message());
        return;
    }
    if (success) {
        accept();
        return;
    }
    // If the administrator refused to set a new password, no wrong-password warning is shown, but
    // the hold-off still applies.
    if (!m_newPasswordRefused)
        Messages::warning(this, LoginService::wrongPasswordMessage());
    holdOffAfterFailure();
}

// The first password of a new company is known to everyone who has read the manual: it only
// leads to setting the administrator's own password, and nothing goes on until that is done.
bool TFormLogin::loginAdministrator()
{
    // The flag is reset on every attempt, so an earlier refusal does not silence a later wrong
    // password.
    m_newPasswordRefused = false;
    const QString typed = Edit1->text();
    const auto result = m_service.checkAdministrator(typed);
    if (result != LoginService::AdministratorLogin::NewPasswordRequired)
        return result == LoginService::AdministratorLogin::LoggedIn;
    TFormAppend_user dialog(m_service.data(), TFormAppend_user::Mode::FirstPassword,
                            m_service.settings(), this);
    dialog.LoadUser(LoginState::AdministratorId);
    dialog.setFirstPassword(typed);
    // Cancelling the new-password dialog clears the typed password, and the attempt counts as
    // failed.
    if (ModalRun::exec(dialog) != QDialog::Accepted) {
        m_newPasswordRefused = true;
        Edit1->clear();
        return false;
    }
    // The login uses the new password from the dialog's Edit2, not the first password that was
    // typed.
    return m_service.loginAdministrator(dialog.Edit2->text());
}

// After a wrong password the dialog takes no new attempt for a while, longer with every
// further failure, so that passwords cannot be tried quickly one after another.
void TFormLogin::holdOffAfterFailure()
{
    const int delay = m_service.throttle().delayMs();
    if (delay <= 0)
        return;
    Button1->setEnabled(false);
    Edit1->setEnabled(false);
    // The timer is bound to this dialog and self is checked again inside the callback, so the
    // callback never touches a destroyed dialog.
    QPointer<TFormLogin> self(this);
    QTimer::singleShot(delay, this, [self] {
        if (!self)
            return;
        self->Button1->setEnabled(true);
        self->Edit1->setEnabled(true);
        // The old text is selected so that the next attempt types over it.
        self->Edit1->selectAll();
        self->Edit1->setFocus();
    });
}

void TFormLogin::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Centring happens on show, when the dialog's final size is known.
    centreOnMainWindow(this, parentWidget());
}

void TFormLogin::keyPressEvent(QKeyEvent *event)
{
    // Escape is swallowed so that QDialog's default handling cannot reject the dialog and cancel
    // the login.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
