#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

class QCheckBox;
class QPlainTextEdit;
class QPushButton;

// canshuValue.ini beside the program, section "FORM", key canshuValue: "1" shows the first-use
// guide by itself, "0" does not.
class FirstUseGuideSetting
{
public:
    explicit FirstUseGuideSetting(const QString &programFolder);

    static QString fileName() { return QStringLiteral("canshuValue.ini"); }
    QString path() const { return m_path; }

    // Whether the guide shows by itself. A missing file is created with "1"; a value that is
    // missing or not a number counts as "1" too, so a damaged file never hides the guide.
    bool showByItself() const;
    bool write(bool show) const;

private:
    QString m_path;
};

// The first-use guide: a page of first steps, always on top, with no close box; its button
// stores whether it is to show by itself and hides it. The main window holds it as `czxd`.
class Tczxd : public QWidget
{
    Q_OBJECT
public:
    explicit Tczxd(const QString &programFolder, QWidget *mainWindow);

    static QStringList guideLines();

    QPlainTextEdit *Memo1 = nullptr;
    QCheckBox *CheckBox1 = nullptr; // "是否每次系统运行时都显示此页面"
    QPushButton *Button1 = nullptr; // "关    闭"

    void Button1Click();

private:
    void fitText();

    FirstUseGuideSetting m_setting;
};
