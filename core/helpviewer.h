#pragma once

#include <QWidget>

class QTextBrowser;

// "使用帮助": the user guide shipped beside the program (help/index.html), read in a window of
// the program itself, so it needs neither a browser nor a network. Links within the guide
// are followed; anything pointing outside it is not.
class HelpViewer : public QWidget
{
    Q_OBJECT
public:
    HelpViewer(const QString &guideFile, QWidget *parent = nullptr);

    // The guide's file beside the program, empty when this installation has none.
    static QString guideIn(const QString &programFolder);

    QTextBrowser *browser() const { return m_browser; }

private:
    QTextBrowser *m_browser = nullptr;
};
