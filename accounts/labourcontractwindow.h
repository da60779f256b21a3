#pragma once

#include "labourcontract.h"
#include "messageboxvoice.h"
#include "pickerdialog.h"

#include <QWidget>
#include <functional>

class Tdata;
class FieldLinks;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TQLColumn;
class TQLDBGrid;

// "查找内部劳务合同": every labour contract with its work team, kind and dates, read once;
// the contract window reads it again after a delete.
class TFormNblwhtList : public PickerDialog
{
    Q_OBJECT
public:
    TFormNblwhtList(Tdata &data, QWidget *parent);

    int NbhtBh = 0;
    QString Cbf;

protected:
    bool takeCurrentRow() override;
    void clearResult() override;
};

// "内部劳务合同": one labour contract with its fee standards; a save closes the window, and
// its going tells the bill windows that the teams changed.
class TFormNblwht : public QWidget
{
    Q_OBJECT
public:
    explicit TFormNblwht(Tdata &data, QWidget *parent = nullptr);
    ~TFormNblwht() override;

    LabourContract &contract() { return m_contract; }

    void findClick();    // "查询"
    void newClick();     // "订合同"
    void removeClick();  // "删除"
    void saveClick();    // "保存"
    void previewClick(); // "打印预览"
    void designClick();  // "报表设计"

    QTabWidget *Pages = nullptr; // "基本资料", "卸、装、修标准"
    QLineEdit *NumberEdit = nullptr;
    QComboBox *KindBox = nullptr; // "内部合同类型"
    TQLDBGrid *QLDBGrid1 = nullptr;
    TFormNblwhtList *finder() const { return m_finder; }

    // How dialogs are shown; tests answer them in place of an operator.
    std::function<int(QDialog &)> showModal;

private:
    void showKind();

    MessageBoxVoice m_voice{this};
    Tdata &m_data;
    LabourContract m_contract;
    FieldLinks *m_links = nullptr;
    TQLColumn *m_piecePrice = nullptr;
    TFormNblwhtList *m_finder = nullptr;
    int m_unitsSubscription = 0;
};
