#pragma once

#include "loginpassword.h"
#include "operatorsave.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class DataModule;

// The small password dialog. In administration mode it adds an operator (id 0) or sets a new
// password for one (the name edit disabled); in own-password mode the logged-in operator
// changes the own password, proving the old one; in first-password mode the administrator who
// logged in with the first password of a new company must replace it (the old password is the
// one just typed, not asked again). A stored password is never read into an edit: both password
// edits start empty and only ever take a new one.
class TFormAppend_user : public QDialog
{
    Q_OBJECT
public:
    enum class Mode { Administration, OwnPassword, FirstPassword };

    TFormAppend_user(DataModule &data, Mode mode, const LoginSettings &settings,
                     QWidget *parent = nullptr);

    // Remembers the operator. Administration mode: below 1 clears the edits, otherwise shows
    // the operator's trimmed name; own-password mode leaves the edits empty.
    void LoadUser(int id);
    // First-password mode: the administrator's first password, proven at the login.
    void setFirstPassword(const QString &password);
    int userId() const { return m_save.id(); }
    Mode mode() const { return m_mode; }

    QLabel *Label1 = nullptr;       // "用户名", or "原密码" in own-password mode
    QLineEdit *Edit1 = nullptr;     // the name, or the old password
    QLineEdit *Edit2 = nullptr;     // "新密码"
    QLineEdit *Edit3 = nullptr;     // "重复新密码"
    QPushButton *Button1 = nullptr; // "确认"
    QPushButton *Button2 = nullptr; // "取消"

    void Button1Click();

    static QString firstPasswordNote(); // "首次登录，请为系统管理员设置新密码。"
    static QString firstPasswordRefused(); // the new one empty or the first one again

private:
    DataModule &m_data;
    Mode m_mode;
    LoginSettings m_settings;
    OperatorSave m_save; // its key renewed with each operator shown
};
