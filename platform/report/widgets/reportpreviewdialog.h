#pragma once

#include "preparedreport.h"
#include "previewbuttons.h"

#include <QDialog>
#include <QHash>
#include <functional>

class QAction;
class QComboBox;
class QLabel;
class QToolBar;
class ReportPageView;

// The modal print preview: page navigation, zoom, printing, export and the other commands
// of the report's button set.
class ReportPreviewDialog : public QDialog
{
    Q_OBJECT
public:
    // Lays the report out anew on other paper, for the page setup command.
    using Relayout = std::function<PreparedReport(const PageSetup &)>;

    ReportPreviewDialog(const PreparedReport &report, PreviewButtons buttons,
                        QWidget *parent = nullptr);

    void setRelayout(Relayout relayout);
    ReportPageView *pageView() const { return m_view; }
    // The command of a button; nullptr when the button set leaves it out.
    QAction *action(PreviewButton button) const { return m_actions.value(button); }

protected:
    // The operator hears of a paper the report went onto in place of its own once the
    // preview stands, whichever window opened it.
    void showEvent(QShowEvent *event) override;

private:
    void tellNotice();
    QAction *addCommand(PreviewButtons buttons, PreviewButton button, const QString &caption,
                        void (ReportPreviewDialog::*slot)());
    void addZoomChoice();
    void updatePageState();
    void zoomChosen(int index);
    void zoomShown(double zoom);
    void openDocument();
    void saveDocument();
    void pageSetup();
    void exportSpreadsheet();
    void printAll();
    void printCurrentPage();
    void print(bool currentPageOnly);
    void editCell(int row, int cell);
    void firstPage();
    void priorPage();
    void nextPage();
    void lastPage();
    void zoomIn();
    void zoomOut();

    QToolBar *m_toolBar;
    ReportPageView *m_view;
    QLabel *m_pageLabel;
    QComboBox *m_zoomBox = nullptr;
    bool m_zoomChoosing = false;
    QHash<PreviewButton, QAction *> m_actions;
    Relayout m_relayout;
    bool m_noticeTold = false;
};
