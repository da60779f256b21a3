/*
 * Builds a fixed-size about dialog: the program's banner over a grid that holds the version label
 * and text. The default button closes the dialog through accept, so Enter closes it too.
 */
#include "about.h"

#include "splash.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

QString TFormabout::versionText()
{
    return QStringLiteral("v2012.06   (最后一次更新时间：2012年4月10日)");
}

TFormabout::TFormabout(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint)
{
    setWindowTitle(QStringLiteral("关于"));
    // The width matches the 436-pixel banner, which fills the top 150 pixels.
    setFixedSize(436, 275);

    Image1 = new QLabel(this);
    Image1->setPixmap(ProgramPictures::aboutBanner(QSize(436, 150)));
    Image1->setFixedSize(436, 150);
    Label1 = new QLabel(QStringLiteral("版本信息："), this);
    Label2 = new QLabel(versionText(), this);
    Button1 = new QPushButton(QStringLiteral("确认"), this);
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);

    auto *info = new QGridLayout;
    info->setContentsMargins(16, 12, 16, 12);
    info->addWidget(Label1, 0, 0);
    info->addWidget(Label2, 0, 1);
    info->setColumnStretch(1, 1);
    // The empty stretching row 1 pushes the button to the bottom right.
    info->setRowStretch(1, 1);
    info->addWidget(Button1, 2, 1, Qt::AlignRight);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Image1);
    layout->addLayout(info, 1);
}
