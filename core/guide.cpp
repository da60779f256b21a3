/*
 * Stores whether the first-use guide appears by itself, in an ini file beside the program, and
 * builds the guide window. FirstUseGuideSetting reads and writes that single key. Tczxd owns a
 * FirstUseGuideSetting and fills a read-only box with guideLines. It then shrinks the font until
 * the text fits the fixed box, and its button writes the check box's state before closing the
 * window.
 */
#include "guide.h"

#include "inifile.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QFontInfo>
#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

FirstUseGuideSetting::FirstUseGuideSetting(const QString &programFolder)
    : m_path(QDir(programFolder).filePath(fileName()))
{
}

bool FirstUseGuideSetting::showByItself() const
{
    // On a first run there is no file yet, so one is written with "1" at once and the guide shows.
    // The result of that write is ignored, so the guide shows even if the file cannot be saved.
    if (!QFileInfo::exists(m_path)) {
        write(true);
        return true;
    }
    const IniFile ini(m_path);
    // The default of 1 makes a missing key read as "show". Any other number, for example 2, reads
    // as "do not show".
    return ini.readInteger(u"FORM", u"canshuValue", 1) == 1;
}

bool FirstUseGuideSetting::write(bool show) const
{
    IniFile ini(m_path);
    ini.writeString(u"FORM", u"canshuValue", show ? QStringLiteral("1") : QStringLiteral("0"));
    // Returns whether the save succeeded. Neither caller in this file looks at the result.
    return ini.save();
}

QStringList Tczxd::guideLines()
{
    return {
        QStringLiteral("             Qintra建筑租赁管理系统（使用指南）"),
        QString(),
        QStringLiteral("（本指南只是大概的介绍一些基础的步骤，具体的步骤和详细"),
        QStringLiteral("的设置，请参照本软件“帮助”菜单下的“使用帮助”子菜单）"),
        QString(),
        QStringLiteral("第一步：打开“客户管理”，建立客户资料"),
        QString(),
        QStringLiteral("第二步：打开“合同管理”，建立新合同"),
        QString(),
        QStringLiteral("第三步：打开“单据管理”中的“发料单”或者“收料单”进行收料"),
        QStringLiteral("或者发料"),
        QString(),
        QStringLiteral("第四步：打开“结算中心”中的任意一种结算方式进行租费结算"),
        QStringLiteral(" "),
        QStringLiteral("    到这一步，您就完全学会了本软件基本的事务处理操作，感"),
        QStringLiteral("谢您使用本软件！愿贵公司的业绩蒸蒸日上！"),
    };
}

Tczxd::Tczxd(const QString &programFolder, QWidget *mainWindow)
    : QWidget(mainWindow, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowMinimizeButtonHint | Qt::WindowStaysOnTopHint),
      m_setting(programFolder)
{
    setWindowTitle(QStringLiteral("第一次使用"));
    // The size is fixed because fitText measures the box only once, in the constructor.
    setFixedSize(464, 320);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setReadOnly(true);
    Memo1->setPlainText(guideLines().join(u'\n'));
    CheckBox1 = new QCheckBox(QStringLiteral("是否每次系统运行时都显示此页面"), this);
    CheckBox1->setChecked(true);
    Button1 = new QPushButton(QStringLiteral("关    闭"), this);
    connect(Button1, &QPushButton::clicked, this, &Tczxd::Button1Click);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(CheckBox1);
    bottom->addStretch();
    bottom->addWidget(Button1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Memo1);
    layout->addLayout(bottom);
    // The layout is activated before fitText so that Memo1 already has its final size. Otherwise
    // the font would be fitted to Memo1's default size.
    layout->activate();
    fitText();

    // The window is centred on the main window. With no main window, the window system places it.
    if (mainWindow)
        move(mainWindow->geometry().center() - rect().center());
    show();
}

// The guide's lines keep their own breaks and the box its size: the font shrinks until every
// line fits the width and all of them the height, so nothing wraps or scrolls.
void Tczxd::fitText()
{
    const QStringList lines = guideLines();
    // The frame width, the document margin and 2 pixels of slack are counted on each side, then
    // doubled for both sides.
    const int frame = 2 * (Memo1->frameWidth() + int(Memo1->document()->documentMargin()) + 2);
    const int width = Memo1->width() - frame;
    const int height = Memo1->height() - frame;
    QFont font = Memo1->font();
    // The loop steps down one pixel at a time from the current size. If nothing fits, the loop
    // stops after trying 9 pixels, and the font keeps that size.
    for (int pixels = QFontInfo(font).pixelSize(); pixels > 8; --pixels) {
        font.setPixelSize(pixels);
        const QFontMetrics metrics(font);
        int widest = 0;
        for (const QString &line : lines)
            widest = qMax(widest, metrics.horizontalAdvance(line));
        // One line to spare: the text layout rounds each line's height up.
        if (widest <= width && (metrics.lineSpacing() + 1) * (lines.size() + 1) <= height)
            break;
    }
    Memo1->setFont(font);
}

void Tczxd::Button1Click()
{
    // The check box's current state is stored, so unticking it is what stops the guide from
    // showing on the next run.
    m_setting.write(CheckBox1->isChecked());
    close();
}
