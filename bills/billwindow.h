#pragma once

#include "billframe.h"

#include <QWidget>
#include <array>
#include <functional>
#include <memory>

class FieldLinks;
class QDialog;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class TFormClhsdy;
class TFormHtDialog;
class TFormSelectDjbh;
class TQLDBGrid;
class TQLDBLookupComboBox;

// The window every bill kind shares: the title panel, the header group, the fee panel, the
// commands, the notes and the line grid over a BillFrame, which holds every rule. A kind's
// window adds its own fields to `headerGrid()`, sets up the over-quantity list and the
// picker's texts, then calls `start()`.
class BillWindow : public QWidget
{
    Q_OBJECT
public:
    ~BillWindow() override;

    BillFrame &bill() { return *m_bill; }
    void LoadBill(int djBh) { m_bill->LoadBill(djBh); }

    // The commands, by the component names of the issue window.
    void cxButton1Click();     // "保存"
    void tcxbutton1Click();    // "修改"
    void cxButton2Click();     // "打印预览"
    void cxButton7Click();     // "打印"
    void cxButton3Click();     // "报表设计"
    void cxButton4Click();     // "结算车费"
    void cxButton5Click();     // "计算器"
    void SpeedButton3Click();  // "查询"
    void SpeedButton10Click(); // "新单"
    void SpeedButton9Click();  // "删除"
    void btn1Click();          // contract picker
    void btn2Click();          // vehicle picker
    void btn3Click();          // person picker

    // How dialogs are shown; tests answer them in place of an operator.
    std::function<int(QDialog &)> showModal;

    QPushButton *cxButton1 = nullptr, *tcxbutton1 = nullptr, *cxButton2 = nullptr;
    QPushButton *cxButton7 = nullptr, *cxButton3 = nullptr, *cxButton6 = nullptr;
    QPushButton *cxButton4 = nullptr, *cxButton5 = nullptr, *SpeedButton3 = nullptr;
    QPushButton *SpeedButton10 = nullptr, *SpeedButton9 = nullptr, *SpeedButton5 = nullptr;
    QPushButton *SpeedButton4 = nullptr, *btn1 = nullptr, *btn2 = nullptr, *btn3 = nullptr;
    QLineEdit *edt1 = nullptr;                // contract number
    QLineEdit *internalFreightEdit = nullptr; // "内部" "运费"
    QLineEdit *weightEdit = nullptr;          // "重量"
    TQLDBGrid *QLDBGrid1 = nullptr;
    TQLDBLookupComboBox *materialBox = nullptr; // "材料名称" of the lines
    TFormClhsdy *overQuantityList() const { return m_overQuantity; }
    TFormSelectDjbh *billPicker() const { return m_picker; }

protected:
    BillWindow(std::unique_ptr<BillFrame> bill, const QString &personCaption, QWidget *parent);

    // Where a kind puts its own header fields (a caption and an edit per row).
    QGridLayout *headerGrid() const { return m_headerGrid; }
    FieldLinks &links() { return *m_links; }
    QLabel *caption(const QString &text, bool required = false) const;
    // The "装卸队" choice over the data module's loading teams.
    QWidget *loadingTeamChoice();
    // "袋数" and "装卸队" on the first row of the header grid.
    void addBagsAndLoadingTeam();
    // Sets up the over-return list of a kind whose check lists specifications: its caption, its
    // message and the titles of what came in, went back before, this bill and the excess.
    static void setUpOverReturnList(TFormClhsdy &list, const QString &caption, const QString &label,
                                    const std::array<const char *, 4> &quantityTitles);
    // Opens the first bill; called last by the kind's constructor.
    void start();

    // The kind's over-quantity list settings and picker texts.
    virtual void setUpOverQuantityList(TFormClhsdy &list) = 0;
    virtual void setUpBillPicker(TFormSelectDjbh &picker) = 0;

    void closeEvent(QCloseEvent *event) override;

private:
    QWidget *buildTitlePanel(const QString &personCaption);
    QWidget *buildFeePanel();
    QWidget *buildCommands();
    void buildGrid();
    void showState();
    void contractTyped();
    void showOverQuantity(Query &check);
    int modal(QDialog &dialog) { return showModal(dialog); }

    std::unique_ptr<BillFrame> m_bill;
    FieldLinks *m_links = nullptr;
    QGridLayout *m_headerGrid = nullptr;
    QList<QWidget *> m_editableParts;
    bool m_contractTyped = false;
    TFormClhsdy *m_overQuantity = nullptr;
    TFormSelectDjbh *m_picker = nullptr;
    TFormHtDialog *m_contractPicker = nullptr;
};
