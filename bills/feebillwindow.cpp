#include "feebillwindow.h"

#include "dataseterror.h"
#include "feebill.h"
#include "grid.h"
#include "messages.h"

#include <QGridLayout>
#include <QPushButton>

namespace
{

// A fee column is as wide as its title: 8 pixels a character.
constexpr int kPixelsPerCharacter = 8;

} // namespace

FeeBillWindow::FeeBillWindow(std::unique_ptr<FeeBill> bill, const QString &personCaption,
                             const QString &unitTitle, bool settlementQuantity, QWidget *parent)
    : BillWindow(std::move(bill), personCaption, parent)
{
    m_feeBill = static_cast<FeeBill *>(&this->bill());
    TQLDBGridColumns &columns = QLDBGrid1->Columns();
    columns[3]->SetTitleCaption(unitTitle);
    if (!settlementQuantity)
        columns.Delete(4);
    TQLColumn *team = columns.Add(QStringLiteral("F_xld"), QStringLiteral("修理队"));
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

void FeeBillWindow::showFeeColumns()
{
    TQLDBGridColumns &columns = QLDBGrid1->Columns();
    const QList<ChargeType> &types = m_feeBill->feeLines().types();
    // Types met on a bill after the window was made get their columns when first shown.
    for (int i = columns.Count() - m_firstFeeColumn; i < types.size(); ++i)
        columns.Add(FeeLines::fieldName(types[i].id), types[i].name,
                    kPixelsPerCharacter * int(types[i].name.size()));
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
