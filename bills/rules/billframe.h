#pragma once

#include "billkind.h"
#include "documentframe.h"
#include "namedcatalogues.h"
#include "query.h"

#include <QList>
#include <QString>
#include <functional>

class DataModule;

// One material bill of a kind as its window edits it: the document frame with the header's
// lookups into the data module's contract, warehouse and loading-team lists, the lines with the
// material list's lookups, and the internal transport row's two edits. A kind configures the
// frame by its entry in the kind table and by overriding the hooks below.
class BillFrame : public DocumentFrame
{
public:
    using Place = ::Place;

    BillFrame(DataModule &data, BillKind::Id kind);
    ~BillFrame() override;

    const BillKind &kind() const { return m_kind; }

    Query &ADO_zz() { return m_header; } // the header
    Query &ADO_mx() { return m_lines; }  // the lines
    Query &ADO_Clgg() { return m_materials; }
    Query &ADO_CL() { return m_check; } // the kind's quantity check

    int CurDjBh() const { return documentId(); }
    bool DataChanged() const { return changed(); }

    // The "内部" "运费" and "重量" edits, which the internal transport row keeps.
    QString internalFreight;
    QString weightText;
    // The "合同编号" edit as the operator left it: a bill whose contract is optional refuses a
    // number that found no contract.
    QString contractText;

    // Shows bill `djBh`, or a new bill for 0.
    void LoadBill(int djBh);
    void newBill() { newDocument(); } // "新单"
    void reloadMaterials();           // the material list read again
    void openLists();                 // the lists the lookups read, opened once

    // The contract: a typed number (0 when none was found; answers whether one was), or the
    // picker's choice (0 when it was cancelled).
    bool enterContractNumber(const QString &text);
    void setContract(int htBh);

    void addLine();      // "增加明细"
    void removeLine();   // "删除明细"
    void priceFreight(); // "结算车费"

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
    // The material list: every specification, or those not deleted, by name and entry code.
    static QString materialListSql(bool withDeleted);

    // Checks of the posted header a kind makes before the frame's own; refuse() stops the save.
    virtual void checkHeader() {}
    // Whether a new bill takes the employee and warehouse the operator is bound to.
    virtual bool takesOperatorDefaults() const { return true; }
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
    // The catalogue rows a kind's save names beside the warehouse and the lines'
    // specifications, which the frame adds.
    virtual void addNamedRows(namedcatalogues::Takes &takes) { Q_UNUSED(takes); }
    // Whether every figure of `table` (the header, the lines or a kind's own table) shown empty
    // because it was not a number is replaced by the operator's; a table the bill does not show
    // counts as replaced.
    virtual bool figuresReplaced(const QString &table);

    // A message in the kind's own marks: the issue bill ends its first line with an ASCII "!",
    // the other kinds with a full-width "！".
    QString marked(QString text) const override;

    // Runs a statement of the save or delete and adds it to the operation log: with its text,
    // with its parameters only, or not at all.
    enum class Log { Text, ParamsOnly, None };
    QVariant run(const QString &sql, const QList<std::pair<QString, QVariant>> &params, Log log);
    // Whether a line may hold `pieces`: at least one when rounded to a whole number.
    virtual bool piecesAccepted(const Decimal &pieces) const;
    // Pieces the kind does not accept fail the save.
    void requirePieces(const Decimal &pieces) const;
    static QString table(const char *name) { return QString::fromLatin1(name); }
    // The number a header or line field holds; an empty field counts as 0.
    static Decimal decimalOf(const Field *f);
    // The places a figure worked out of a line keeps where nothing rounds it.
    static constexpr int WorkedPlaces = 8;
    // The line's pieces × its material's factor, exact; none while either is none (not typed
    // yet, or a stored figure that is not a number). Shown, it keeps every place up to eight.
    static std::optional<Decimal> settlementQuantity(const DataSet &lines);

    const BillKind &m_kind;
    Query m_materials, m_check, m_scratch;

private:
    void load(int id) override { LoadBill(id); }
    bool readyToWrite() override;
    void writeDocument(int &id) override { writeBill(id); }
    void deleteDocument(int id) override;
    void rolledBack(const Rollback &rollback) override;
    void documentVariables(bool designing) override;

    void defineFields();
    // Whether the operator lets the save store cut the figures of the bill's lines that hold
    // more places than their columns keep and that he did not change (asked; true when none).
    bool cutFiguresAccepted();
    // Finds what of bill `djBh`, or of its internal transport row `transport` (0: none), holds
    // a figure that is not a number.
    void findUnreadableFigures(int djBh, qint64 transport);
    // Tells the operator that the bill shown holds such a figure.
    void tellUnreadableFigures();
    // Refuses the save while a figure shown empty because it is not a number is not replaced:
    // the save would write it as none or 0 where the operator saw it was unreadable.
    void refuseUnreplacedFigures();
    // Whether `rows` hold no empty figure among the check's `figures`.
    static bool figuresFilled(DataSet &rows, const QStringList &figures);
    void startHeader(DataSet &header);
    void checkLine(DataSet &lines);
    bool dropEmptyLine(DataSet &lines) const;
    QStringList lineColumns() const;
    // The trip's weight in tonnes from the lines, unrounded.
    Decimal tripWeight();
    bool warehouseShown() const;
    void writeBill(int &djBh);
    void checkEntries();
    void postLines();
    void writeHeader(int &djBh, bool saved);
    // Removes the internal transport row of bill `djBh`; the warehouse bills keep none.
    void deleteTransport(int djBh);
    void writeTransport(int djBh);
    // Takes the labour contract row of every team the bill names, in ascending order.
    void takeTeams();
    // Takes the catalogue rows the bill names: its warehouse, its lines' specifications and
    // what the kind adds.
    void takeCatalogues();
    // Why a contract takes no more bills (deleted or settled); empty while it is open.
    QString contractClosed(int htBh);
    // The refusal of a contract of another kind than the bill takes; empty when it fits.
    QString wrongContractKind(int htBh);
    bool numberTaken();
    static QString numberRepeated();

    // What the bill shown holds that is not a number: the bills named, its tables holding one
    // (header, lines, fee lines), and whether its internal freight does.
    struct Unreadable {
        QStringList named;
        QStringList tables;
        bool freight = false;
    } m_unreadable;
};
