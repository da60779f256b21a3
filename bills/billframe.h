#pragma once

#include "billkind.h"
#include "query.h"

#include <QList>
#include <QString>
#include <functional>

class Tdata;
class QWidget;

// One bill of a kind as its window edits it: the header row with its lookups into the data
// module's contract, warehouse and loading-team lists, the lines with the material list's
// lookups, the internal transport row's two edits, the window state and the commands that
// write. Every save and delete runs in one transaction and is written whole or not at all.
// A kind configures the frame by its entry in the kind table and by overriding the hooks
// below; messages go through Messages with the window as parent.
class BillFrame
{
public:
    enum class State { New, Saved, Editing };
    // Where a refused save wants the operator to look.
    enum class Place { None, Contract, InternalFreight, Weight, Counterpart, Warehouse };

    // Which commands and controls a state enables.
    struct Buttons {
        bool save, modify, remove, preview, print;
        bool headerEditable; // header group, number, fee panel, "结算车费", line commands
        bool gridEditable;
    };

    BillFrame(Tdata &data, BillKind::Id kind);
    virtual ~BillFrame();
    BillFrame(const BillFrame &) = delete;
    BillFrame &operator=(const BillFrame &) = delete;

    const BillKind &kind() const { return m_kind; }
    Tdata &data() { return m_data; }
    void setMessageParent(QWidget *parent) { m_parent = parent; }

    Query &ADO_zz() { return m_header; } // the header
    Query &ADO_mx() { return m_lines; }  // the lines
    Query &ADO_Clgg() { return m_materials; }
    Query &ADO_CL() { return m_check; } // the kind's quantity check

    int CurDjBh() const { return m_curDjBh; }
    QString drawnNumber() const { return m_drawnNumber; }
    bool DataChanged() const { return m_changed; }
    State state() const { return m_state; }
    Buttons buttons() const;
    // Whether the operator may change or delete the bill shown (the administrator always; the
    // bill's maker when the company allows changes to saved bills).
    bool mayChange() const;
    // Whether the bill has its header row, saved or being started.
    bool hasHeaderRow() const;
    // Whether the close question is asked of this operator.
    bool asksBeforeClosing() const;

    // The "内部" "运费" and "重量" edits, which the internal transport row keeps.
    QString internalFreight;
    QString weightText;
    // The "合同编号" edit as the operator left it: a bill whose contract is optional refuses a
    // number that found no contract.
    QString contractText;

    // Shows bill `djBh`, or a new bill for 0.
    void LoadBill(int djBh);
    void newBill();         // "新单"
    void beginEditing();    // "修改"
    void editHeader();      // the header in edit state, a new bill's row started first
    void reloadMaterials(); // the material list read again
    void openLists();       // the lists the lookups read, opened once

    // The contract: a typed number (0 when none was found; answers whether one was), or the
    // picker's choice (0 when it was cancelled).
    bool enterContractNumber(const QString &text);
    void setContract(int htBh);

    void addLine();      // "增加明细"
    void removeLine();   // "删除明细"
    void priceFreight(); // "结算车费"

    // Hands the shared report the variable "重量" and the header and lines as the kind's data
    // sets, for the preview, the print and the design of its template.
    void handReport(bool designing = false);

    bool save();   // "保存"
    bool remove(); // "删除", after the question
    Place refusedAt() const { return m_refusedAt; }

    // Shows the over-quantity list on the check query after a failed check; set by the window.
    std::function<void(Query &)> showOverQuantity;
    // Told after every load, save and state change, for the window's controls.
    std::function<void()> stateShown;

    // Sum of a numeric field over all rows, keeping the current row, which is left in edit (an
    // empty data set with a new row, which its post drops again).
    static Decimal SumField(DataSet &dataSet, const QString &fieldName);

protected:
    // A freight fee the "结算车费" sets: the contract's rate (a header lookup) and the column.
    struct FreightFee {
        const char *rateField;
        const char *column;
    };
    virtual QList<FreightFee> freightFees() const = 0;
    // The fees of the kinds whose freight prices both the loading and the unloading fee.
    static QList<FreightFee> loadingAndUnloadingFees()
    {
        return {{"F_Ht_scf", "scf"}, {"F_ht_xcf", "xcf"}};
    }
    // Shows the lines' weight in tonnes in the "重量" edit, for the kinds that never keep one.
    void showLinesWeight();
    // A new header row's kind-specific defaults.
    virtual void fillNewHeader(DataSet &header) { Q_UNUSED(header); }
    // The value the save writes into a header column; the default reads the header row.
    virtual QVariant savedValue(const QString &column);
    // Whether the save writes the internal transport row when no internal freight is typed.
    virtual bool alwaysWritesTransport() const { return false; }
    // Deletes what a saved bill's save replaces besides its lines (fee lines).
    virtual void deleteFeeLines(int djBh) { Q_UNUSED(djBh); }
    // Writes the lines (and fee lines) of bill `djBh`.
    virtual void writeLines(int djBh);
    // The kind's check after the writes: fills ADO_CL and answers false when it fails.
    virtual bool checkQuantities(int djBh, int htBh)
    {
        Q_UNUSED(djBh);
        Q_UNUSED(htBh);
        return true;
    }
    // Opens the lines of bill `djBh`, or none for 0.
    virtual void openLines(int djBh);
    // Whether a line holds nothing worth keeping, none of the columns the operator fills: it is
    // dropped when posted.
    virtual bool lineIsEmpty(const DataSet &lines) const;
    // What the save tells before it drops an empty current line; empty: nothing.
    virtual QString emptyLineNotice() const { return QString(); }
    // The kind's own report variables, beside "重量"; `designing` when the template is opened
    // for design.
    virtual void addReportVariables(bool designing) { Q_UNUSED(designing); }
    // The material list: every specification, or those not deleted.
    static QString materialListSql(bool withDeleted);

    // Checks a kind makes before anything else of the save; false stops it after its message.
    virtual bool readyToSave() { return true; }
    // Checks of the posted header a kind makes before the frame's own; refuse() stops the save.
    virtual void checkHeader() {}
    // Whether a new bill takes the employee and warehouse the operator is bound to.
    virtual bool takesOperatorDefaults() const { return true; }
    // Whether "打印预览" serves a bill not saved yet.
    virtual bool previewsNewBill() const { return true; }
    // Told after a bill is shown, before it counts as unchanged.
    virtual void loaded() {}
    // Whether "结算车费" weighs a material by the contract's pieces per tonne.
    virtual bool weighsByContract() const { return true; }
    // Where the internal transport row says the trip went.
    virtual QString transportDestination() const { return headerText("F_gcdz"); }
    // The value the save writes into a line column of bill `djBh`; the default reads the line.
    virtual QVariant lineValue(const QString &column, int djBh);
    // What the save of bill `djBh` writes with it after its lines, and what its delete removes
    // with it first: the bills it keeps in step.
    virtual void writeCompanion(int djBh, bool wasSaved)
    {
        Q_UNUSED(djBh);
        Q_UNUSED(wasSaved);
    }
    virtual void deleteCompanion(int djBh) { Q_UNUSED(djBh); }

    // A message in the kind's own marks: the issue bill ends its first line with an ASCII "!",
    // the other kinds with a full-width "！".
    QString marked(QString text) const;
    // Stops the save with the message, the operator sent to `place`.
    [[noreturn]] void refuse(const QString &message, Place place);

    // Runs a statement of the save or delete and adds it to the operation log: with its text,
    // with its parameters only, or not at all.
    enum class Log { Text, ParamsOnly, None };
    QVariant run(const QString &sql, const QList<std::pair<QString, QVariant>> &params, Log log);
    // Whether a line may hold `pieces`: at least one when rounded to a whole number.
    virtual bool piecesAccepted(const Decimal &pieces) const;
    // Pieces the kind does not accept fail the save.
    void requirePieces(const Decimal &pieces) const;
    QString headerText(const char *field) const;
    QString table(const char *name) const { return QString::fromLatin1(name); }
    // The number a header or line field holds; an empty field counts as 0.
    static Decimal decimalOf(const Field *f);

    Tdata &m_data;
    const BillKind &m_kind;
    QWidget *m_parent = nullptr;
    Query m_header, m_lines, m_materials, m_check, m_scratch;

private:
    void defineFields();
    void watchChanges(DataSet &dataSet);
    void startHeader(DataSet &header);
    void checkLine(DataSet &lines);
    bool dropEmptyLine(DataSet &lines) const;
    QStringList lineColumns() const;
    // The trip's weight in tonnes from the lines, unrounded.
    Decimal tripWeight();
    void setState(State state);
    bool warehouseShown() const;
    void writeBill(int &djBh);
    void checkEntries();
    void postLines();
    void writeHeader(int &djBh, bool saved);
    // Removes the internal transport row of bill `djBh`; the warehouse bills keep none.
    void deleteTransport(int djBh);
    void writeTransport(int djBh);
    // Why a contract takes no more bills (deleted or settled); empty while it is open.
    QString contractClosed(int htBh);
    // The refusal of a contract of another kind than the bill takes; empty when it fits.
    QString wrongContractKind(int htBh);

    int m_curDjBh = 0;
    QString m_drawnNumber;
    bool m_changed = false;
    State m_state = State::New;
    Place m_refusedAt = Place::None;
    bool m_overQuantity = false;
};
