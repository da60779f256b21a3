/*
 * Builds the help window, which is a text browser opened on the guide file, with back, forward,
 * contents and close buttons. It also provides a helper that finds the guide's file in the
 * program's folder.
 */
#include "helpviewer.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

HelpViewer::HelpViewer(const QString &guideFile, QWidget *parent)
    : QWidget(parent, Qt::Window), m_browser(new QTextBrowser(this))
{
    setWindowTitle(QStringLiteral("使用帮助"));
    resize(860, 640);
    m_browser->setOpenLinks(true);
    // Links are loaded inside this browser and are never handed to the desktop's own browser.
    m_browser->setOpenExternalLinks(false);
    // The search path is the guide's folder, so relative links and images resolve beside the
    // guide.
    m_browser->setSearchPaths({QFileInfo(guideFile).absolutePath()});
    m_browser->setSource(QUrl::fromLocalFile(guideFile));

    auto *back = new QPushButton(QStringLiteral("后退"), this);
    auto *forward = new QPushButton(QStringLiteral("前进"), this);
    auto *home = new QPushButton(QStringLiteral("目录"), this);
    auto *close = new QPushButton(QStringLiteral("关闭"), this);
    // Both buttons start disabled. The browser's availability signals enable them once there is
    // history to move through.
    back->setEnabled(false);
    forward->setEnabled(false);
    connect(m_browser, &QTextBrowser::backwardAvailable, back, &QWidget::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, forward, &QWidget::setEnabled);
    connect(back, &QPushButton::clicked, m_browser, &QTextBrowser::backward);
    connect(forward, &QPushButton::clicked, m_browser, &QTextBrowser::forward);
    // Home returns to the first source set, which is the guide file.
    connect(home, &QPushButton::clicked, m_browser, &QTextBrowser::home);
    connect(close, &QPushButton::clicked, this, &QWidget::close);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(back);
    buttons->addWidget(forward);
    buttons->addWidget(home);
    buttons->addStretch();
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(m_browser);
}

QString HelpViewer::guideIn(const QString &programFolder)
{
    const QString guide = QDir(programFolder).filePath(QStringLiteral("help/index.html"));
    // An empty string stands for "no guide installed", rather than a path to a file that does not
    // exist.
    return QFileInfo::exists(guide) ? guide : QString();
}
