#include "feebillwindow.h"

#include "dataseterror.h"
#include "feebill.h"
#include "gbk.h"
#include "grid.h"
#include "messages.h"

#include <QGridLayout>
#include <QPushButton>

namespace
{

// A fee column is as wide as its title: 8 pixels a byte of its GBK text, so a Chinese character
// takes 16.
constexpr int kPixelsPerByte = 8;

// The frame's columns, by title: the grid spreads them over its width in these proportions.
const int kFrameWidths[] = {90, 120, 60, 60, 90};
constexpr int kTeamWidth = 80;

} // namespace

BillWindow::Parts FeeBillWindow::feeParts(const char *unitTitle, bool settlementQuantity)
{
    Parts parts;
    parts.columns[3].caption = unitTitle;
    if (!settlementQuantity)
        parts.columns.removeLast();
    return parts;
}

FeeBillWindow::FeeBillWindow(std::unique_ptr<FeeBill> bill, const QString &personCaption,
                             const Parts &parts, QWidget *parent)
    : BillWindow(std::move(bill), personCaption, parent, parts)
{
    m_feeBill = static_cast<FeeBill *>(&this->bill());
    TQLDBGridColumns &columns = QLDBGrid1->Columns();
    for (int c = 0; c < columns.Count(); ++c)
        columns[c]->SetWidth(kFrameWidths[c]);
    TQLColumn *team = columns.Add(QStringLiteral("F_xld"), QStringLiteral("修理队"), kTeamWidth);
    team->SetTabStop(false);
    m_firstFeeColumn = columns.Count();

    autoFillButton = new QPushButton(QStringLiteral("自动填写杂费"));
    connect(autoFillButton, &QPushButton::clicked, this, [this] { autoFillClick(); });
    headerGrid()->addWidget(autoFillButton, 0, 6);

    std::function<void()> frameShown = m_feeBill->stateShown;
    m_feeBill->stateShown = [this, frameShown] {
        showFeeColumns();
        frameShown();
    };
}

void FeeBillWindow::labourContractsChanged()
{
    m_feeBill->ADO_XLD().close();
    m_feeBill->ADO_XLD().open();
    BillWindow::labourContractsChanged();
}

void FeeBillWindow::showFeeColumns()
{
    TQLDBGridColumns &columns = QLDBGrid1->Columns();
    const QList<ChargeType> &types = m_feeBill->feeLines().types();
    // Types met on a bill after the window was made get their columns when first shown.
    for (int i = columns.Count() - m_firstFeeColumn; i < types.size(); ++i)
        columns.Add(FeeLines::fieldName(types[i].id), types[i].name,
                    kPixelsPerByte * gbk::byteLength(types[i].name));
    for (int i = 0; i < types.size(); ++i)
        columns[m_firstFeeColumn + i]->SetVisible(
            m_feeBill->feeLines().shown(types[i], m_feeBill->ADO_mx()));
}

void FeeBillWindow::autoFillClick()
{
    try {
        m_feeBill->autoFill();
    } catch (const DataSetError &e) {
        if (!e.message().isEmpty())
            Messages::show(this, e.message(), Messages::Icon::Warning);
    }
}
