#pragma once

#include "reporttemplate.h"

#include <QWidget>

class QComboBox;
class QDoubleSpinBox;

// Paper, orientation and margins of a report: in the preview's page setup and in the
// designer.
class PageSetupWidget : public QWidget
{
    Q_OBJECT
public:
    explicit PageSetupWidget(QWidget *parent = nullptr);

    void setPageSetup(const PageSetup &page);
    PageSetup pageSetup() const;

signals:
    void changed();

private:
    void paperChosen();

    QComboBox *m_paper;
    QDoubleSpinBox *m_width;
    QDoubleSpinBox *m_height;
    QComboBox *m_orientation;
    QList<QDoubleSpinBox *> m_margins; // left, top, right, bottom
    bool m_updating = false;
};
