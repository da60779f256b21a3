#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class QDialog;
class QFormLayout;
class QLabel;
class QLineEdit;
class QToolButton;
class QWidget;
class Report;
class TFormF_print;
class TFormHtDialog;
class Tdata;

// The contract a window works on, as the contract picker answered it; id 0 for none.
struct PickedContract {
    int id = 0;
    QString htbh;
    QString khqc;
    QString gcmc;
    QString htlx; // "租出" or "转租"
};

// The contract picker of a window, made over it on first use and kept, listing only the
// contracts the window takes. A window that lays out its contract row itself picks through
// it; ContractChoice does too.
class ContractPicking
{
public:
    ContractPicking(Tdata &data, QWidget *window) : m_data(data), m_window(window) {}

    // Only contracts of kind `htlx` (1 lease-out, 0 sublease) / of class `sbht` (1 material,
    // 2 equipment); set before the first pick.
    void offerType(int htlx) { m_type = htlx; }
    void offerClass(int sbht) { m_class = sbht; }

    TFormHtDialog &picker();
    // The picker run through `run`, its list read again: the contract picked on 6, none (id 0)
    // on any other answer.
    PickedContract pick(const std::function<int(QDialog &)> &run);
    // The picker's row as picked; none when it holds no contract.
    PickedContract picked() const;
    // The picker's list read again, when it was made: a contract deleted meanwhile leaves it.
    void reload();
    // The number of the one finally settled contract (which no picker lists) whose number holds
    // `typed`, the one numbered so among several; empty when there is none.
    QString settledNumbered(const QString &typed) const;
    // What the operator hears who typed the number of a settled contract.
    static QString settledMessage(const QString &number);

private:
    Tdata &m_data;
    QWidget *m_window;
    TFormHtDialog *m_picker = nullptr;
    std::optional<int> m_type;
    std::optional<int> m_class;
};

// "合同编号" as an edit whose ellipsis opens the contract picker (made on first use and kept),
// with the customer and project labels under it. A number typed and Enter (or the window's
// command, takeTyped()) take the contract of that number or the one contract whose number holds
// it, or open the picker over the several that do.
class ContractChoice : public QObject
{
    Q_OBJECT

public:
    ContractChoice(Tdata &data, QWidget *window, QFormLayout *form, const QString &customerCaption,
                   const QString &projectCaption);

    QLineEdit *Edit = nullptr;
    QToolButton *Ellipsis = nullptr;
    QLabel *Customer = nullptr;
    QLabel *Project = nullptr;

    const PickedContract &contract() const { return m_contract; }
    void take(const PickedContract &contract);
    // The picker, when made, lists only contracts of kind `htlx` (1 lease-out, 0 sublease).
    void restrictToType(int htlx) { m_picking.offerType(htlx); }
    // The picker: a contract on 6, none on any other answer.
    void choose();
    // A number typed and not yet taken is looked up and taken, as Enter does: whether the edit
    // now shows the contract chosen (or nothing, no contract chosen). False after telling the
    // operator that no contract holds it, or when the picker over several was left.
    bool takeTyped();

signals:
    void changed();

private:
    QWidget *m_window;
    ContractPicking m_picking;
    PickedContract m_contract;
};

// The contract's report variables "单位名称", "工程名称", "合同编号" and "合同类型".
void setContractVariables(Report &report, const PickedContract &contract);
// The grid printer's contract variables "htbh", "dwmc" and "gcmc": number, customer, project.
void addContractVariables(TFormF_print &printer, const QString &htbh, const QString &dwmc,
                          const QString &gcmc);
