#include "operatordialog.h"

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
    : QDialog(parent), m_data(data), m_mode(mode), m_settings(settings)
{
    setWindowTitle(mode == Mode::OwnPassword ? QStringLiteral("修改密码")
                                             : QStringLiteral("添加用户"));
    auto *grid = new QGridLayout(this);
    Label1 = new QLabel(mode == Mode::OwnPassword ? QStringLiteral("原密码")
                                                  : QStringLiteral("用户名"));
    Edit1 = new QLineEdit;
    Edit2 = new QLineEdit;
    Edit3 = new QLineEdit;
    for (QLineEdit *edit : {Edit2, Edit3})
        edit->setEchoMode(QLineEdit::Password);
    if (mode == Mode::OwnPassword)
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
    connect(Button1, &QPushButton::clicked, this, &TFormAppend_user::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

void TFormAppend_user::LoadUser(int id)
{
    m_id = id;
    Edit1->clear();
    Edit2->clear();
    Edit3->clear();
    if (m_mode == Mode::OwnPassword || id < 1)
        return;
    try {
        Edit1->setText(RightsAdmin(m_data.RADO()).binding(id).name);
    } catch (const RemoteError &e) {
        Messages::error(this, e.message());
    }
}

void TFormAppend_user::Button1Click()
{
    const QString problem = RightsAdmin::checkEntry(Edit1->text(), Edit2->text(), Edit3->text());
    if (!problem.isEmpty()) {
        Messages::warning(this, problem);
        return;
    }
    const bool saved = m_mode == Mode::OwnPassword ? saveOwnPassword() : saveAdministration();
    if (saved)
        accept();
}

// A failed write is rolled back and told, and the dialog stays so the operator can retry.
bool TFormAppend_user::saveAdministration()
{
    RightsAdmin admin(m_data.RADO());
    try {
        if (m_id != 0)
            admin.setPassword(m_id, Edit2->text());
        else
            m_id = admin.addOperator(Edit1->text(), Edit2->text());
        return true;
    } catch (const std::exception &e) {
        Messages::warning(this, QString::fromStdString(e.what()));
        return false;
    }
}

bool TFormAppend_user::saveOwnPassword()
{
    RightsAdmin admin(m_data.RADO());
    try {
        const LegacyPasswordCipher legacy(m_settings.passwordKey);
        if (!admin.changeOwnPassword(m_id, Edit1->text(), Edit2->text(), legacy,
                                     m_settings.administratorPassword)) {
            Messages::warning(this, RightsAdmin::wrongOldPasswordMessage());
            return false;
        }
        return true;
    } catch (const std::exception &e) {
        Messages::warning(this, QString::fromStdString(e.what()));
        return false;
    }
}
