#pragma once

#include "updater.h"

#include <QWidget>

class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

// The updater's one window: a picture, the memo "升级信息", "升级", "停止" and the gauge.
// Every way out of an upgrade closes it, and closing it ends the program.
class TForm1 : public QWidget
{
    Q_OBJECT

public:
    explicit TForm1(UpdateSettings settings, QWidget *parent = nullptr);

    QLabel *picture;
    QGroupBox *groupBox;
    QPlainTextEdit *Memo1;
    QPushButton *BitBtn1; // "升级"
    QPushButton *BitBtn2; // "停止"
    QProgressBar *g;

    void BitBtn1Click();
    void BitBtn2Click();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void showMemo(const QStringList &lines);
    bool blockDone(int percent);

    Updater m_updater;
    bool m_upgrading = false;
    bool m_stopPressed = false;
};
