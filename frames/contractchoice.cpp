#include "contractchoice.h"

#include "contractpickers.h"
#include "messages.h"
#include "popups.h"
#include "report.h"
#include "tdata.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace
{

PickedContract pickedOf(const TFormHtDialog &picker)
{
    return {picker.HtBh, picker.Htbh, picker.Khqc, picker.Gcmc, picker.Htlx};
}

} // namespace

ContractChoice::ContractChoice(Tdata &data, QWidget *window, QFormLayout *form,
                               const QString &customerCaption, const QString &projectCaption)
    : QObject(window), m_data(data), m_window(window)
{
    Edit = new QLineEdit;
    Ellipsis = new QToolButton;
    Ellipsis->setText(QStringLiteral("..."));
    auto *row = new QHBoxLayout;
    row->addWidget(Edit);
    row->addWidget(Ellipsis);
    form->addRow(QStringLiteral("合同编号"), row);
    Customer = new QLabel;
    Project = new QLabel;
    form->addRow(customerCaption, Customer);
    form->addRow(projectCaption, Project);
    connect(Ellipsis, &QToolButton::clicked, this, &ContractChoice::choose);
    // A number typed and Enter: the one contract whose number holds it, or the picker over
    // the several that do.
    connect(Edit, &QLineEdit::returnPressed, this, [this] {
        const QString typed = Edit->text().trimmed();
        if (typed.isEmpty() || typed == m_contract.htbh)
            return;
        picker();
        for (QLineEdit *edit : {m_picker->EditKhmc, m_picker->EditGcmc, m_picker->EditLxr})
            edit->clear();
        m_picker->EditHtbh->setText(typed);
        m_picker->FindClick();
        const Query &found = m_picker->ADO_ht();
        if (found.active() && found.recordCount() == 1) {
            m_picker->Pick();
            take(pickedOf(*m_picker));
        } else if (found.active() && !found.isEmpty()) {
            choose();
        } else {
            Messages::show(m_window,
                           QStringLiteral("对不起，你输入的合同编号，系统中不存在！请重新输入！"),
                           Messages::Icon::Warning);
            Edit->setText(m_contract.htbh);
            Edit->selectAll();
        }
    });
}

void ContractChoice::take(const PickedContract &contract)
{
    m_contract = contract;
    Edit->setText(contract.htbh);
    Customer->setText(contract.khqc);
    Project->setText(contract.gcmc);
    emit changed();
}

TFormHtDialog &ContractChoice::picker()
{
    if (!m_picker) {
        m_picker = new TFormHtDialog(m_data, m_window);
        if (m_type)
            m_picker->OpenForType(*m_type);
    }
    return *m_picker;
}

void ContractChoice::choose()
{
    if (ModalRun::exec(picker()) == PickerDialog::Picked && m_picker->HtBh > 0)
        take(pickedOf(*m_picker));
    else
        take({});
}

void setContractVariables(Report &report, const PickedContract &contract)
{
    report.setVariable(QStringLiteral("单位名称"), contract.khqc);
    report.setVariable(QStringLiteral("工程名称"), contract.gcmc);
    report.setVariable(QStringLiteral("合同编号"), contract.htbh);
    report.setVariable(QStringLiteral("合同类型"), contract.htlx);
}
