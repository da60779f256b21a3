#pragma once

#include "preparedreport.h"

#include <QImage>
#include <QScrollArea>

class QLabel;

// One page of a prepared report on screen, at a zoom or fitted to the view: the preview's
// page and the designer's live preview.
class ReportPageView : public QScrollArea
{
    Q_OBJECT
public:
    enum class Fit { None, Width, Page };

    explicit ReportPageView(QWidget *parent = nullptr);

    void setReport(const PreparedReport &report);
    const PreparedReport &report() const { return m_report; }
    // Changes one cell's text on the page shown: an edit made in the preview.
    void setCellText(int row, int cell, const QString &text);

    int page() const { return m_page; }
    void setPage(int index);
    double zoom() const { return m_zoom; }
    void setZoom(double zoom); // 1 = the paper's own size on a 96 dpi screen
    void setFit(Fit fit);
    Fit fit() const { return m_fit; }

    // The page as an image; also what the view shows.
    QImage renderPage(int index, double zoom) const;

signals:
    void pageChanged(int index);
    void zoomChanged(double zoom);
    void cellDoubleClicked(int row, int cell);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyFit();
    void render();

    PreparedReport m_report;
    QLabel *m_label;
    int m_page = 0;
    double m_zoom = 1;
    Fit m_fit = Fit::None;
};
