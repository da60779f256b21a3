#pragma once

#include "billsearch.h"
#include "listreportwindow.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QRadioButton;
class QTabWidget;
class Tmain;

// "材料单据高级查找": the lines of the eight customer and trade bill kinds found by contract,
// bill and material conditions; a double click opens the line's bill in the window of its
// kind, as that kind's menu command would, after the operator's right to it is checked.
class TFormcldjgjcao : public ListReportWindow
{
    Q_OBJECT

public:
    // `main` opens the bills; without it a double click does nothing.
    TFormcldjgjcao(Tdata &data, Tmain *main, QWidget *parent = nullptr);

    void Find() { Run(); } // "查找"
    // The double click on a result row: its bill in its own window.
    void OpenCurrentBill();

    Query &Results;

    // "合同信息"
    QLineEdit *EditDwmc = nullptr; // "单位名称"
    QLineEdit *EditHtbh = nullptr; // "合同编号"
    QLineEdit *EditGcmc = nullptr; // "工程名称"
    QLineEdit *EditGcdz = nullptr; // "工程地址"
    QLineEdit *EditLxr = nullptr;  // "工程负责人"
    // "单据信息"
    QComboBox *ComboDjlx = nullptr; // "单据类型", each item with its code (0 "全部")
    QLineEdit *EditDjbh = nullptr;  // "单据编号"
    QLineEdit *EditCph = nullptr;   // "车牌号"
    QLineEdit *EditKpr = nullptr;   // "开票人"
    QCheckBox *CheckDate = nullptr; // "选中" of "开票时间"
    QDateEdit *DateStart = nullptr;
    QDateEdit *DateEnd = nullptr;
    // "材料规格"
    QComboBox *ComboClmc = nullptr;    // "材料名称"
    QComboBox *ComboClgg = nullptr;    // "材料规格"
    QCheckBox *CheckSl = nullptr;      // "选中" of "材料数量"
    QGroupBox *GroupSl = nullptr;      // "材料数量"
    QRadioButton *RadioDy = nullptr;   // "大于"
    QRadioButton *RadioXy = nullptr;   // "小于"
    QRadioButton *RadioDeng = nullptr; // "等于"
    QLineEdit *EditDy = nullptr;
    QLineEdit *EditXy = nullptr;
    QLineEdit *EditDeng = nullptr;

protected:
    std::optional<BoundStatement> prepareRun() override;
    void handReport() override;
    void afterRun() override;

private:
    QWidget *buildContractTab();
    QWidget *buildBillTab();
    QWidget *buildMaterialTab();
    void followChecks();
    void loadSpecifications(const QString &material);
    billsearch::Conditions conditions() const;
    QWidget *controlOf(billsearch::Refusal::Control control) const;

    // "材料数量": each comparison with its button and number.
    struct QuantityChoice {
        billsearch::Comparison comparison;
        QRadioButton *radio;
        QLineEdit *number;
    };
    const QuantityChoice &chosenQuantity() const;

    QList<QuantityChoice> m_quantityChoices;
    Tmain *m_main;
    QTabWidget *m_tabs = nullptr;
};
