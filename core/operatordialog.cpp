/*
 * Lays out and runs the password dialog in its three modes. The constructor builds a top row (name
 * or old password) and two new-password edits. LoadUser hands the operator id to OperatorSave and,
 * in administration mode, fills in the name. Button1Click checks the entry and saves through
 * OperatorSave, closing the dialog only on success. First-password mode hides the top row, but
 * setFirstPassword still fills its edit, so the check and the save see an old password.
 */
#include "operatordialog.h"

#include "datamodule.h"
#include "messageboxvoice.h"
#include "messages.h"
#include "rightsadmin.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TFormAppend_user::TFormAppend_user(DataModule &data, Mode mode, const LoginSettings &settings,
                                   QWidget *parent)
    : QDialog(parent), m_data(data), m_mode(mode), m_settings(settings), m_save(data)
{
    const bool administration = mode == Mode::Administration;
    setWindowTitle(administration ? QStringLiteral("添加用户") : QStringLiteral("修改密码"));
    auto *grid = new QGridLayout(this);
    Label1 = new QLabel(administration ? QStringLiteral("用户名") : QStringLiteral("原密码"));
    Edit1 = new QLineEdit;
    Edit2 = new QLineEdit;
    Edit3 = new QLineEdit;
    for (QLineEdit *edit : {Edit2, Edit3})
        edit->setEchoMode(QLineEdit::Password);
    // The top edit is masked whenever it holds the old password rather than a name.
    if (!administration)
        Edit1->setEchoMode(QLineEdit::Password);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(Edit1, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("新密码")), 1, 0);
    grid->addWidget(Edit2, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("重复新密码")), 2, 0);
    grid->addWidget(Edit3, 2, 1);
    auto *buttons = new QHBoxLayout;
    Button1 = new QPushButton(QStringLiteral("确认"));
    Button2 = new QPushButton(QStringLiteral("取消"));
    Button1->setDefault(true);
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    grid->addLayout(buttons, 3, 0, 1, 2);
    // The hidden label and edit keep their grid cells; the note spans both columns of row 0 above
    // them, and the cancel button, relabelled, still rejects.
    if (mode == Mode::FirstPassword) {
        Label1->hide();
        Edit1->hide();
        grid->addWidget(new QLabel(firstPasswordNote()), 0, 0, 1, 2);
        Button2->setText(QStringLiteral("退出"));
    }
    connect(Button1, &QPushButton::clicked, this, &TFormAppend_user::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

void TFormAppend_user::LoadUser(int id)
{
    // The id is handed to OperatorSave in every mode, before the edits are cleared.
    m_save.load(id);
    Edit1->clear();
    Edit2->clear();
    Edit3->clear();
    // Outside administration mode, or for an id below 1, all three edits are left empty.
    if (m_mode != Mode::Administration || id < 1)
        return;
    try {
        Edit1->setText(RightsAdmin(m_data.RADO()).binding(id).name);
    } catch (const RemoteError &e) {
        // When the name cannot be read, the message is shown and the name edit stays empty.
        Messages::error(this, e.message());
    }
}

void TFormAppend_user::setFirstPassword(const QString &password)
{
    Edit1->setText(password);
}

QString TFormAppend_user::firstPasswordNote()
{
    return QStringLiteral("首次登录，请为系统管理员设置新密码。");
}

QString TFormAppend_user::firstPasswordRefused()
{
    return QStringLiteral("新密码不能为空，也不能与初始密码相同，请重新输入");
}

void TFormAppend_user::Button1Click()
{
    QString problem = RightsAdmin::checkEntry(Edit1->text(), Edit2->text(), Edit3->text());
    // The first-password rule is checked only when checkEntry found nothing. It refuses an empty
    // new password or the administratorPassword from the settings.
    if (problem.isEmpty() && m_mode == Mode::FirstPassword &&
        (Edit2->text().isEmpty() || Edit2->text() == m_settings.administratorPassword))
        problem = firstPasswordRefused();
    if (!problem.isEmpty()) {
        Messages::warning(this, problem);
        return;
    }
    MessageBoxVoice voice(this);
    // Administration mode saves the operator under the typed name; the other modes change the
    // password, proving the old one from the top edit.
    const bool saved =
        m_mode == Mode::Administration
            ? m_save.saveOperator(Edit1->text(), Edit2->text(), voice)
            : m_save.changeOwnPassword(Edit1->text(), Edit2->text(), m_settings, voice);
    // On a failed save the dialog stays open with its entries.
    if (saved)
        accept();
}
