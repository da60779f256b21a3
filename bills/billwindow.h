#pragma once

#include "billframe.h"
#include "billpickertexts.h"
#include "contractchoice.h"
#include "documentopener.h"
#include "documentwindow.h"
#include "gridcolumn.h"

#include <QWidget>
#include <array>
#include <functional>
#include <memory>

class Tdata;

class BillPickerBase;
class FieldLinks;
class QComboBox;
class QDateEdit;
class QDialog;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class TFormClhsdy;
class TFormSelectDjbh;
class TQLDBGrid;
class TQLDBLookupComboBox;

// The window every bill kind shares: the title panel, the header group, the fee panel, the
// commands, the notes and the line grid over a BillFrame, which holds every rule. A kind's
// window adds its own fields to `headerGrid()`, sets up the over-quantity list and gives the
// picker's texts, then calls `start()`.
class BillWindow : public DocumentWindow, public DocumentShower
{
    Q_OBJECT
public:
    // What a kind's window shows of the frame's controls; the defaults are the issue bill's.
    // The warehouse bills show no contract, fees or transport edits whatever these say.
    struct Parts {
        bool contractDetails = true; // "联系人", "工程名称" of the contract
        bool plate = true;           // "车号"
        bool vehiclePicker = true;   // the picker button beside "车号"
        bool calculator = true;      // "计算器"
        QStringList notes{"注：", "1.红色栏目为必填", "2.先保存后打印！", "3.车牌号后加#，",
                          "不计内部运费"};
        QList<GridColumn> columns{
            {.field = "F_clmc",
             .caption = "材料名称",
             .footer = GridColumn::Footer::Text,
             .footerText = "合计："},
            {.field = "F_clgg",
             .caption = "材料规格",
             .footer = GridColumn::Footer::Count,
             .readOnly = true},
            {.field = "sl", .caption = "数量", .footer = GridColumn::Footer::Sum},
            {.field = "F_dw", .caption = "件单位", .readOnly = true},
            {.field = "F_jssl", .caption = "结算数量", .readOnly = true}};
    };

    ~BillWindow() override;

    BillFrame &bill() { return *m_bill; }
    void LoadBill(int djBh) { m_bill->LoadBill(djBh); }
    // The bill search opens its rows here.
    void showDocument(int djBh) override { LoadBill(djBh); }

    // The commands, by the component names of the issue window.
    void cxButton1Click() { saveClick(); }      // "保存"
    void tcxbutton1Click() { modifyClick(); }   // "修改"
    void cxButton2Click() { previewClick(); }   // "打印预览"
    void cxButton7Click() { printClick(); }     // "打印"
    void cxButton3Click() { designClick(); }    // "报表设计"
    void cxButton4Click();                      // "结算车费"
    void cxButton5Click();                      // "计算器"
    void SpeedButton3Click() { find(); }        // "查询"
    void SpeedButton10Click() { newClick(); }   // "新单"
    void SpeedButton9Click() { removeClick(); } // "删除"
    void btn1Click();                           // contract picker
    void btn2Click();                           // vehicle picker
    void btn3Click();                           // person picker

    QPushButton *cxButton1 = nullptr, *tcxbutton1 = nullptr, *cxButton2 = nullptr;
    QPushButton *cxButton7 = nullptr, *cxButton3 = nullptr, *cxButton6 = nullptr;
    QPushButton *cxButton4 = nullptr, *cxButton5 = nullptr, *SpeedButton3 = nullptr;
    QPushButton *SpeedButton10 = nullptr, *SpeedButton9 = nullptr, *SpeedButton5 = nullptr;
    QPushButton *SpeedButton4 = nullptr, *btn1 = nullptr, *btn2 = nullptr, *btn3 = nullptr;
    QLineEdit *edt1 = nullptr;                // contract number
    QDateEdit *billDateEdit = nullptr;        // "日期"
    QLineEdit *internalFreightEdit = nullptr; // "内部" "运费"
    QLineEdit *weightEdit = nullptr;          // "重量"
    TQLDBGrid *QLDBGrid1 = nullptr;
    QLabel *warehouseCaption = nullptr;         // "仓库"
    TQLDBLookupComboBox *materialBox = nullptr; // "材料名称" of the lines
    TFormSelectDjbh *billPicker() const;
    BillPickerBase *picker() const { return m_picker; }

protected:
    BillWindow(std::unique_ptr<BillFrame> bill, const QString &personCaption, QWidget *parent,
               const Parts &parts);
    BillWindow(std::unique_ptr<BillFrame> bill, const QString &personCaption, QWidget *parent);

    // Where a kind puts its own header fields (a caption and an edit per row).
    QGridLayout *headerGrid() const { return m_headerGrid; }
    FieldLinks &links() { return *m_links; }
    QLabel *caption(const QString &text, bool required = false) const;
    // The "装卸队" choice over the data module's loading teams, on the header's `zxd`.
    QWidget *loadingTeamChoice();
    // "袋数" and "装卸队" on the first row of the header grid.
    void addBagsAndLoadingTeam();
    // The rows of a list (opened first when closed), as a choice of `text` on the header's
    // `field` that writes `key`.
    QComboBox *listChoice(const QString &field, Query &list, const char *key, const char *text);
    // Sets up the over-return list of a kind whose check lists specifications: its caption, its
    // message and the titles of what came in, went back before, this bill and the excess.
    static void setUpOverReturnList(TFormClhsdy &list, const QString &caption, const QString &label,
                                    const std::array<const char *, 4> &quantityTitles);
    // Opens the first bill; called last by the kind's constructor.
    void start();

    // The texts of the bill picker, which the first "查询" makes: the warehouse bills' picker
    // for the transfer and the stock count, the customer bills' for the others.
    virtual billpicker::Texts pickerTexts() = 0;
    // Whether "新单" drops the picker, so the next "查询" opens on the operator's bills of
    // today again rather than on whatever was chosen before.
    virtual bool newBillForgetsPicker() const { return false; }
    // Told after the frame's controls show a load, save or state change.
    virtual void showKindState() {}
    // The labour contracts changed: the loading teams are offered anew.
    virtual void labourContractsChanged();

    // "打印" is offered only by the kinds that show it.
    DocumentFrame::Buttons enabled() const override;
    void find() override;
    void beforeSave() override { contractTyped(); }
    void saved() override;
    void removed() override;
    void startedNew() override;
    void previewing(bool on) override;
    void showState() override;

private:
    QWidget *buildTitlePanel(const QString &personCaption, const Parts &parts);
    QWidget *buildFeePanel();
    QWidget *buildCommands(const Parts &parts);
    void buildGrid(const QList<GridColumn> &columns);
    void contractTyped();
    void reloadPicker();

    std::unique_ptr<BillFrame> m_bill;
    FieldLinks *m_links = nullptr;
    QComboBox *m_loadingTeam = nullptr;
    QGridLayout *m_headerGrid = nullptr;
    bool m_contractTyped = false;
    BillPickerBase *m_picker = nullptr;
    ContractPicking m_contracts{data(), this};
};
