#pragma once

#include <QObject>
#include <QString>
#include <optional>

class QFormLayout;
class QLabel;
class QLineEdit;
class QToolButton;
class QWidget;
class Report;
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

// "合同编号" as an edit whose ellipsis opens the contract picker (made on first use and kept),
// with the customer and project labels under it. A number typed and Enter take the contract
// whose number holds it, or open the picker over the several that do.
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
    void restrictToType(int htlx) { m_type = htlx; }
    // The picker: a contract on 6, none on any other answer.
    void choose();

signals:
    void changed();

private:
    // The picker, made on first use (offering only the restricted kind) and kept.
    TFormHtDialog &picker();
    Tdata &m_data;
    QWidget *m_window;
    TFormHtDialog *m_picker = nullptr;
    PickedContract m_contract;
    std::optional<int> m_type;
};

// The contract's report variables "单位名称", "工程名称", "合同编号" and "合同类型".
void setContractVariables(Report &report, const PickedContract &contract);
