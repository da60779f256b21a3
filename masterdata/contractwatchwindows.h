#pragma once

#include "contractchoice.h"
#include "decimal.h"
#include "listreportwindow.h"

#include <QDate>

#include <functional>

class QComboBox;
class QDateEdit;
class QDialog;
class QLabel;
class QLineEdit;
class QRadioButton;

// "到期合同清单": the contracts whose lease ends in the chosen month or year up to a date.
class TFormHtdq : public ListReportWindow
{
    Q_OBJECT

public:
    explicit TFormHtdq(Tdata &data, QWidget *parent = nullptr);

    QDateEdit *DateEdit1 = nullptr;       // "到期日期"
    QRadioButton *RadioButton1 = nullptr; // "本月之内到期"
    QRadioButton *RadioButton2 = nullptr; // "本年之内到期"

protected:
    std::optional<BoundStatement> prepareRun() override;
    void handReport() override;

private:
    QDate m_start, m_end; // of the last "确认"
};

// "押金未交齐合同清单": the contracts of a type whose unpaid share of the deposit reaches a
// threshold.
class TFormYjwjq : public ListReportWindow
{
    Q_OBJECT

public:
    explicit TFormYjwjq(Tdata &data, QWidget *parent = nullptr);

    QComboBox *ComboBox1 = nullptr; // "合同类型": "租入" 0, "租出" 1
    QLineEdit *Edit1 = nullptr;     // "未交比例"

    // Leaving "未交比例": its number becomes the threshold of the next "确认".
    void ThresholdEdited();

protected:
    std::optional<BoundStatement> prepareRun() override;
    void handReport() override;

private:
    Decimal m_threshold = 1;
    Decimal m_shownThreshold = 1; // of the last "确认"
    QString m_shownType;
};

// "客户车费对帐单": one contract's freight and loading charges of a period, bill by bill.
class TFormHtzl : public ListReportWindow
{
    Q_OBJECT

public:
    explicit TFormHtzl(Tdata &data, QWidget *parent = nullptr);

    QLineEdit *EditHtbh = nullptr;  // "合同编号"
    QDateEdit *DateEdit1 = nullptr; // "开始日期"
    QDateEdit *DateEdit2 = nullptr; // "结束日期"
    QLabel *LabelDwmc = nullptr;    // "单位名称："
    QLabel *LabelGcmc = nullptr;    // "工程名称："

    // The contract button: the contract picker, created on first use.
    void PickContract();
    std::function<int(QDialog &)> showModal;

protected:
    std::optional<BoundStatement> prepareRun() override;
    void handReport() override;

private:
    void showContract();

    ContractPicking m_contracts{m_data, this};
    PickedContract m_choice;
    // Of the last "统计", for the printout.
    PickedContract m_shown;
    QDate m_start, m_end;
};
