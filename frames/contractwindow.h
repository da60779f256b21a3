#pragma once

#include "contractchoice.h"
#include "contractdocument.h"
#include "documentwindow.h"
#include "messageboxvoice.h"
#include "messages.h"

#include <QList>
#include <QMap>
#include <QSize>
#include <QWidget>
#include <functional>

class FieldLinks;
class QDialog;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QVBoxLayout;
class Tdata;

// The window of one contract, material or equipment, edited on pages and written whole by
// "保存": the number and the lessee over the pages with "查询", "订合同" and "删除" beside them,
// "保存", "修改", the printouts and "关闭" at the right. It keeps what the contract windows
// share: the controls each state enables (a new contract open, a saved one locked with "修改"
// and "删除" by the contract edit right, open again after "修改"), the page and edit a refused
// save sends the operator to, the printouts, and the question before a changed contract is
// closed, asked by the bill edit right as the settings promise. The contract's rules, behind
// ContractDocument, keep its data, its changed flag and its save. A contract window derives
// it, adds its pages to `pages` and its hints to `commandColumn()`, names the parts the state
// enables and the places of a refusal, and calls start() last.
class ContractWindow : public QWidget, public UnsavedInput
{
    Q_OBJECT
public:
    // A printout of the contract: the captions of its preview and design and its template.
    struct Printout {
        QString preview, design;
        int reportTemplate;
    };
    // What a save leaves open: everything locked as on a saved contract loaded, or the pages
    // as they are with only "保存" and the parts that follow it shut.
    enum class AfterSave { Locked, PagesOpen };
    struct Setup {
        QString title;
        QSize size;
        QString lesseeCaption; // the caption of the lessee's name beside the number
        bool lesseeRequired;   // in red
        QList<Printout> printouts;
        AfterSave afterSave;
        DocumentWindow::CloseQuestion closeQuestion;
    };

    ~ContractWindow() override;

    // A changed contract the operator may edit.
    bool holdsUnsavedInput() const override;

    FieldLinks &links() { return *m_links; }
    // The contract's rules behind the window.
    ContractDocument &contract() const { return m_contract; }

    // Shows contract `id` (0: a blank new one): a saved one locked, a new one open.
    void LoadContract(int id);

    void QueryClick();  // "查询"
    void NewClick();    // "订合同"
    void DeleteClick(); // "删除"
    void SaveClick();   // "保存"
    void ModifyClick(); // "修改"
    void CloseClick();  // "关闭"
    // The preview and design of template `reportTemplate`.
    void Preview(int reportTemplate);
    void Design(int reportTemplate);
    // Hands the printout the contract's data sets.
    void handReport();

    // How the pickers are shown; tests answer them in place of an operator.
    std::function<int(QDialog &)> showModal;

    QTabWidget *pages = nullptr;
    QLineEdit *editHtbh = nullptr;
    QPushButton *btnQuery = nullptr, *btnNew = nullptr, *btnDelete = nullptr;
    QPushButton *btnSave = nullptr, *btnModify = nullptr, *btnClose = nullptr;
    // The printouts' buttons, in the order of the setup's printouts.
    QList<QPushButton *> previewButtons, designButtons;

protected:
    ContractWindow(Tdata &data, ContractDocument &contract, const Setup &setup, QWidget *parent);

    // The column under the commands, for the window's hints.
    QVBoxLayout *commandColumn() { return m_commandColumn; }
    // A part enabled while the contract is open for entry (new, or after "修改").
    void addEditablePart(QWidget *part) { m_editableParts << part; }
    // A part enabled only while "保存" is (a grid's own row commands).
    void addSavingPart(QWidget *part) { m_savingParts << part; }
    // Where a save refused at `place` sends the operator: the page and, when given, the edit.
    void setPlace(ContractDocument::Place place, int page, QWidget *edit = nullptr);
    // Shows the blank contract; the window calls it last.
    void start() { LoadContract(0); }

    // Told when the contract opens for entry or locks, for what the parts do not say (a
    // grid's read-only state).
    virtual void opened(bool open) { static_cast<void>(open); }
    // Told after a load, a save or a refused save, for the window's displays.
    virtual void showState() {}

    void closeEvent(QCloseEvent *event) override;

    Tdata &m_data;

private:
    void open(bool on);
    void allowSave(bool on);
    void showLocked();
    void showRefusal();

    ContractDocument &m_contract;
    const Setup m_setup;
    ContractPicking m_contracts;
    MessageBoxVoice m_voice{this};
    FieldLinks *m_links = nullptr;
    QVBoxLayout *m_commandColumn = nullptr;
    QList<QWidget *> m_editableParts, m_savingParts;
    QMap<ContractDocument::Place, std::pair<int, QWidget *>> m_places;
};
