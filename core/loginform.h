#pragma once

#include <QDialog>
#include <QList>

class LoginService;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The login dialog: the operator list, the password, the server's response time. A successful
// check fills the login state and accepts the dialog; "取消" rejects it, which ends the
// program. Escape does nothing, and a dialog closed any other way counts as "取消", so no
// earlier login state stays in force.
class TFormLogin : public QDialog
{
    Q_OBJECT
public:
    explicit TFormLogin(LoginService &service, QWidget *parent = nullptr);

    static QString responseTimeText(int ms); // "当前服务器响应时间:" + ms + "ms "

    QComboBox *ComboBox1 = nullptr; // "用户名"
    QLineEdit *Edit1 = nullptr;     // "密码"
    QLabel *Label3 = nullptr;       // the hint on the password
    QLabel *Label4 = nullptr;       // the response time
    QPushButton *Button1 = nullptr; // "登录"
    QPushButton *Button2 = nullptr; // "取消"

    // The operator id kept for an item of the list; 0 for the administrator (item 0).
    int operatorIdAt(int index) const;

    void Button1Click();
    void ComboBox1Change();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    bool loginAdministrator();
    void holdOffAfterFailure();

    LoginService &m_service;
    QList<int> m_ids;
    bool m_newPasswordRefused = false;
};
