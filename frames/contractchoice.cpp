/*
 * Ties a contract-number edit and an ellipsis button to a contract picker dialog built on first
 * use, and fills the customer and project labels from the chosen contract. ContractPicking owns
 * the dialog and turns its result into a PickedContract. ContractChoice either opens the dialog or
 * runs the dialog's own search on the typed number. Every choice goes through take, which updates
 * the edit and the labels and emits changed. Two free helpers copy a contract's fields into report
 * or printer variables.
 */
#include "contractchoice.h"

#include "contractpickers.h"
#include "gridprinter.h"
#include "messages.h"
#include "popups.h"
#include "report.h"
#include "searchpattern.h"
#include "tdata.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

TFormHtDialog &ContractPicking::picker()
{
    // Built on first use and narrowed to m_type and m_class when they are set; later calls reuse
    // the same dialog.
    if (!m_picker) {
        m_picker = new TFormHtDialog(m_data, m_window);
        if (m_type)
            m_picker->OpenForType(*m_type);
        if (m_class)
            m_picker->OpenForKind(*m_class);
    }
    return *m_picker;
}

PickedContract ContractPicking::pick(const std::function<int(QDialog &)> &run)
{
    // Read again at every opening but the first: a contract another operator deleted since
    // the last one is not offered.
    reload();
    // Only a Picked result yields a contract; any other result gives an empty PickedContract.
    return run(picker()) == PickerDialog::Picked ? picked() : PickedContract();
}

void ContractPicking::reload()
{
    if (m_picker)
        m_picker->Reload();
}

PickedContract ContractPicking::picked() const
{
    // A key of 0 or less means nothing is picked.
    if (!m_picker || m_picker->HtBh <= 0)
        return {};
    return {m_picker->HtBh, m_picker->Htbh, m_picker->Khqc, m_picker->Gcmc, m_picker->Htlx};
}

QString ContractPicking::settledNumbered(const QString &typed) const
{
    // Searches settled (zjs=1), undeleted contracts whose number contains the typed text, which is
    // bound as a parameter.
    const ResultSet rows = m_data.RADO().query(
        QStringLiteral("select htbh from htkzb where htbh like :_htbh%1 and zjs=1 and "
                       "is_delete<>1 order by htbh")
            .arg(SearchPattern::escapeClause()),
        {{QStringLiteral("_htbh"), SearchPattern::contains(typed)}});
    QStringList numbers;
    for (int row = 0; row < rows.rows.size(); ++row)
        numbers << rows.value(row, QStringLiteral("htbh")).toString().trimmed();
    // Answers the only match when exactly one number contains the text, else the typed text when
    // it is itself among several, else empty. For example, typing 12 gives empty when the matches
    // are 012 and 120, and gives 12 when they are 12 and 120.
    if (numbers.size() == 1 || numbers.contains(typed))
        return numbers.size() == 1 ? numbers.first() : typed;
    return {};
}

QString ContractPicking::settledMessage(const QString &number)
{
    return QStringLiteral("对不起，合同“%1”已经做过总结帐，不能再选用！").arg(number);
}

ContractChoice::ContractChoice(Tdata &data, QWidget *window, QFormLayout *form,
                               const QString &customerCaption, const QString &projectCaption)
    : QObject(window), m_window(window), m_picking(data, window)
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
    connect(Edit, &QLineEdit::returnPressed, this, [this] { takeTyped(); });
}

bool ContractChoice::takeTyped()
{
    const QString typed = Edit->text().trimmed();
    // Unchanged text keeps the current contract and succeeds without a search.
    if (typed == m_contract.htbh.trimmed())
        return true;
    if (typed.isEmpty()) {
        // An emptied edit clears the choice.
        take({});
        return true;
    }
    // The number is looked up as the picker's search does, bound, never part of a statement.
    TFormHtDialog &picker = m_picking.picker();
    // The other search fields are cleared, so only the number filters the picker's search.
    for (QLineEdit *edit : {picker.EditKhmc, picker.EditGcmc, picker.EditLxr})
        edit->clear();
    picker.EditHtbh->setText(typed);
    picker.FindClick();
    Query &found = picker.ADO_ht();
    // The contract is taken directly when the search finds one row, or when locate lands on the
    // exact number among several.
    if (found.active() &&
        (found.recordCount() == 1 || found.locate(QStringLiteral("htbh"), {typed}))) {
        picker.Pick();
        take(m_picking.picked());
    } else if (found.active() && !found.isEmpty()) {
        // With several candidates and no exact one, the operator picks in the dialog.
        choose();
    } else {
        // A settled contract is listed by no picker, but it is there: it is told as settled.
        const QString settled = found.active() ? m_picking.settledNumbered(typed) : QString();
        Messages::show(m_window,
                       settled.isEmpty()
                           ? QStringLiteral("对不起，你输入的合同编号，系统中不存在！请重新输入！")
                           : ContractPicking::settledMessage(settled),
                       Messages::Icon::Warning);
        // Restores the previous number, so the edit agrees with the labels again.
        Edit->setText(m_contract.htbh);
        Edit->selectAll();
        return false;
    }
    // Answers true only when a contract with a positive key is held; cancelling the dialog clears
    // the choice and answers false.
    return m_contract.id > 0;
}

void ContractChoice::take(const PickedContract &contract)
{
    m_contract = contract;
    Edit->setText(contract.htbh);
    Customer->setText(contract.khqc);
    Project->setText(contract.gcmc);
    // Emitted on every take, including a clear.
    emit changed();
}

void ContractChoice::choose()
{
    // The dialog runs modally, and its result decides what is taken.
    take(m_picking.pick(ModalRun::exec));
}

void setContractVariables(Report &report, const PickedContract &contract)
{
    // The report's variables are named by their captions and filled from the contract's text
    // fields.
    report.setVariable(QStringLiteral("单位名称"), contract.khqc);
    report.setVariable(QStringLiteral("工程名称"), contract.gcmc);
    report.setVariable(QStringLiteral("合同编号"), contract.htbh);
    report.setVariable(QStringLiteral("合同类型"), contract.htlx);
}

void addContractVariables(TFormF_print &printer, const QString &htbh, const QString &dwmc,
                          const QString &gcmc)
{
    printer.AddVariable(QStringLiteral("htbh"), htbh);
    printer.AddVariable(QStringLiteral("dwmc"), dwmc);
    printer.AddVariable(QStringLiteral("gcmc"), gcmc);
}
