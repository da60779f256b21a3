#include "operatordialog.h"

#include "failuretext.h"
#include "messageboxvoice.h"
#include "messages.h"
#include "rightsadmin.h"
#include "tdata.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TFormAppend_user::TFormAppend_user(Tdata &data, Mode mode, const LoginSettings &settings,
                                   QWidget *parent)
    : QDialog(parent), m_data(data), m_mode(mode), m_settings(settings), m_save(data),
      m_passwordSave(data)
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
    m_id = id;
    m_save.renew();
    m_triedNewPasswords.clear();
    Edit1->clear();
    Edit2->clear();
    Edit3->clear();
    if (m_mode != Mode::Administration || id < 1)
        return;
    try {
        Edit1->setText(RightsAdmin(m_data.RADO()).binding(id).name);
    } catch (const RemoteError &e) {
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
    if (problem.isEmpty() && m_mode == Mode::FirstPassword &&
        (Edit2->text().isEmpty() || Edit2->text() == m_settings.administratorPassword))
        problem = firstPasswordRefused();
    if (!problem.isEmpty()) {
        Messages::warning(this, problem);
        return;
    }
    const bool saved = m_mode == Mode::Administration ? saveAdministration() : saveOwnPassword();
    if (saved)
        accept();
}

// A failed write is rolled back and told, and the dialog stays so the operator can retry; a
// new operator whose answer was lost is stored once however often "确认" is pressed again.
bool TFormAppend_user::saveAdministration()
{
    MessageBoxVoice voice(this);
    RightsAdmin admin(m_data.RADO());
    const QString name = Edit1->text();
    const NewPassword password(Edit2->text());
    int id = m_id;
    const DocumentSave::Document operatorRow{
        .table = QStringLiteral("password"),
        .key = QStringLiteral("bh"),
        .write =
            [&](int &written) {
                if (written == 0)
                    written = admin.addOperator(name, password);
                else
                    admin.rewriteOperator(written, name, password);
            },
        .failed =
            [&voice](const QString &error) {
                voice.tell(failureText(QStringLiteral("保存用户失败！"), error));
            },
        .adopt = [this](int stored) { m_id = stored; },
    };
    if (!m_save.run(id, operatorRow, voice))
        return false;
    m_id = id;
    return true;
}

// A try whose answer was lost may have stored its new password: pressed again, the old
// password typed no longer matches, and that new one proves it instead.
bool TFormAppend_user::saveOwnPassword()
{
    MessageBoxVoice voice(this);
    const QStringList proofs = QStringList{Edit1->text()} + m_triedNewPasswords;
    m_triedNewPasswords << Edit2->text();
    RightsAdmin admin(m_data.RADO());
    const LegacyPasswordCipher legacy(m_settings.passwordKey);
    const RightsAdmin::OwnPasswordChange change = admin.proveOwnPassword(
        m_id, proofs, Edit2->text(), legacy, m_settings.administratorPassword);
    return m_passwordSave.run(
        QStringLiteral("修改密码失败！"),
        [&] {
            if (!admin.changeOwnPassword(change, legacy, m_settings.administratorPassword))
                throw SaveRefused(RightsAdmin::wrongOldPasswordMessage());
        },
        voice);
}
