/*
 * Edits a PageSetup through a paper combo, width and height boxes, an orientation combo and four
 * margin boxes, and emits changed() when the user alters any of them. setPageSetup() fills the
 * controls and pageSetup() reads them back, with the last paper entry standing for a custom size.
 * m_updating is raised while the widget moves its own controls. During that time the value
 * handlers neither emit changed() nor switch the paper to custom.
 */
#include "pagesetupwidget.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>

namespace
{

// Range in millimetres with one decimal, so a size is shown and kept to 0.1 mm.
QDoubleSpinBox *millimetres(double min, double max, QWidget *parent)
{
    auto *box = new QDoubleSpinBox(parent);
    box->setRange(min, max);
    box->setDecimals(1);
    box->setSuffix(QStringLiteral(" 毫米"));
    return box;
}

} // namespace

// The controls start from a default PageSetup through setPageSetup(), which raises m_updating, so
// no changed() is emitted while constructing.
PageSetupWidget::PageSetupWidget(QWidget *parent)
    : QWidget(parent), m_paper(new QComboBox(this)), m_width(millimetres(20, 2000, this)),
      m_height(millimetres(20, 2000, this)), m_orientation(new QComboBox(this))
{
    m_paper->addItems(PageSetup::paperNames());
    // Added after every named paper, so it is always the last item; pageSetup() and setPageSetup()
    // both treat index count() - 1 as the custom size.
    m_paper->addItem(QStringLiteral("自定义"));
    // Orientation is kept as item data so that setPageSetup() can find an enum value's row with
    // findData.
    m_orientation->addItem(QStringLiteral("纵向"), int(QPageLayout::Portrait));
    m_orientation->addItem(QStringLiteral("横向"), int(QPageLayout::Landscape));
    auto *form = new QFormLayout(this);
    form->addRow(QStringLiteral("纸张"), m_paper);
    auto *size = new QHBoxLayout;
    size->addWidget(m_width);
    size->addWidget(m_height);
    form->addRow(QStringLiteral("宽 × 高"), size);
    form->addRow(QStringLiteral("方向"), m_orientation);
    const QStringList sides{QStringLiteral("左边距"), QStringLiteral("上边距"),
                            QStringLiteral("右边距"), QStringLiteral("下边距")};
    for (const QString &side : sides) {
        // Appended in left, top, right, bottom order, the order setPageSetup() and pageSetup()
        // index m_margins by.
        m_margins.append(millimetres(0, 100, this));
        form->addRow(side, m_margins.last());
        connect(m_margins.last(), &QDoubleSpinBox::valueChanged, this, [this] {
            if (!m_updating)
                emit changed();
        });
    }
    connect(m_paper, &QComboBox::currentIndexChanged, this, &PageSetupWidget::paperChosen);
    for (QDoubleSpinBox *box : {m_width, m_height}) {
        connect(box, &QDoubleSpinBox::valueChanged, this, [this] {
            if (m_updating)
                return;
            m_updating = true;
            // Setting the index would call paperChosen(), which would overwrite the typed size
            // with the paper's; with m_updating raised it returns at once.
            m_paper->setCurrentIndex(m_paper->count() - 1); // a typed size is a custom one
            m_updating = false;
            emit changed();
        });
    }
    connect(m_orientation, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_updating)
            emit changed();
    });
    setPageSetup(PageSetup());
}

// A named paper copies its size into the width and height boxes; m_updating keeps those changes
// from switching the combo to the custom entry. When paperSize() gives no size, the boxes keep
// their values, but changed() is still emitted.
void PageSetupWidget::paperChosen()
{
    if (m_updating)
        return;
    if (auto size = PageSetup::paperSize(m_paper->currentText())) {
        m_updating = true;
        m_width->setValue(size->width());
        m_height->setValue(size->height());
        m_updating = false;
    }
    emit changed();
}

void PageSetupWidget::setPageSetup(const PageSetup &page)
{
    m_updating = true;
    // A paper name not in paperNames() gives -1 and selects the custom entry, with the size then
    // taken from page.size.
    const int paper = int(PageSetup::paperNames().indexOf(page.paper));
    m_paper->setCurrentIndex(paper >= 0 ? paper : m_paper->count() - 1);
    m_width->setValue(page.size.width());
    m_height->setValue(page.size.height());
    // findData returns -1 for an orientation with no item, which leaves the combo with no row
    // selected.
    m_orientation->setCurrentIndex(m_orientation->findData(int(page.orientation)));
    const double margins[] = {page.margins.left(), page.margins.top(), page.margins.right(),
                              page.margins.bottom()};
    for (int i = 0; i < 4; ++i)
        m_margins[i]->setValue(margins[i]);
    m_updating = false;
}

PageSetup PageSetupWidget::pageSetup() const
{
    PageSetup page;
    // The custom entry yields an empty paper name, so the page is described by its width and
    // height alone.
    const bool custom = m_paper->currentIndex() == m_paper->count() - 1;
    page.paper = custom ? QString() : m_paper->currentText();
    page.size = QSizeF(m_width->value(), m_height->value());
    page.orientation = QPageLayout::Orientation(m_orientation->currentData().toInt());
    page.margins = QMarginsF(m_margins[0]->value(), m_margins[1]->value(), m_margins[2]->value(),
                             m_margins[3]->value());
    return page;
}
