#include "contractchoice.h"

#include "contractpickers.h"
#include "report.h"
#include "tdata.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

ContractChoice::ContractChoice(Tdata &data, QWidget *window, QFormLayout *form,
                               const QString &customerCaption, const QString &projectCaption)
    : QObject(window), m_data(data), m_window(window)
{
    Edit = new QLineEdit;
    Edit->setReadOnly(true);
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
}

void ContractChoice::take(const PickedContract &contract)
{
    m_contract = contract;
    Edit->setText(contract.htbh);
    Customer->setText(contract.khqc);
    Project->setText(contract.gcmc);
    emit changed();
}

void ContractChoice::choose()
{
    if (!m_picker)
        m_picker = new TFormHtDialog(m_data, m_window);
    if (m_picker->exec() == 6 && m_picker->HtBh > 0)
        take({m_picker->HtBh, m_picker->Htbh, m_picker->Khqc, m_picker->Gcmc, m_picker->Htlx});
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
