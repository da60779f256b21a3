#pragma once

#include "accountframe.h"
#include "decimal.h"
#include "memtable.h"
#include "query.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

class RemoteConnection;
class DataModule;

// The internal labour contracts (`nblwhtzl`) of the loading and repair teams, with their fee
// standards (`nblwfybz`).
namespace labourcontract
{

enum Kind { Repair = 1, Loading = 2 };

// "材料修理合同", "材料装卸合同", empty for any other kind.
QString kindText(int kind);

// "NB" and the moment as hundred-thousandths of a day since 1899-12-30, rounded, at least
// 11 digits.
QString numberAt(const QDateTime &now);
// The number after `number` in the same form: a contract started in the same 0.864 s as
// another one takes it.
QString nextNumber(const QString &number);
// The end of a term of twelve months from `start`; 29 February ends on 28 February.
QDate termEnd(const QDate &start);

// A fee item (`fy_lb`) a contract of a kind may price.
struct FeeItem {
    int id;
    QString name;
};
// A repair contract prices the active repair types; a loading contract loading onto a
// vehicle (2) and unloading (3), the codes the loading statements select lines by.
QList<FeeItem> feeItems(RemoteConnection &db, int kind);

// The prices of one material and fee item in a contract: where older data holds two lines,
// the one with the lowest `bh`, so the work is priced once.
struct FeeStandard {
    Decimal perPiece; // `fybz`
    Decimal perUnit;  // `js_fybz`
    int unit = 0;     // `dw_bh`
};
std::optional<FeeStandard> feeStandard(RemoteConnection &db, int contract, int material,
                                       int feeItem);

// Whether a bill's loading team or repair team, or a reward of a work team, names the
// contract.
bool inUse(RemoteConnection &db, int contract);

// Tells the open windows that contracts were saved or deleted: the data module's loading
// teams are read again, then the bill windows read their repair teams in their order and
// offer the loading teams anew.
void announceChanged(DataModule &data);

// What the operator hears.
QString noKind();
QString duplicateLine(const QString &material, const QString &feeItem);
QString removeQuestion();
QString removed();
QString removeFailed();
QString contractInUse();

} // namespace labourcontract

// One labour contract as its window edits it: the header row `ADO_ZZ`, the fee standards
// `ADO_mx` and the fee items `dx_sfxm` the contract's kind offers. Its number is made from the
// moment, not drawn; a save writes the header and replaces every fee line in one transaction;
// a delete removes a contract no bill or reward names.
class LabourContract : public AccountFrame
{
public:
    explicit LabourContract(DataModule &data);

    static const AccountDocument &document();

    Query &ADO_ZZ() { return m_header; }
    Query &ADO_mx() { return m_lines; }
    MemTable &dx_sfxm() { return m_feeItems; }
    Query &ADO_clmc() { return m_materials; }
    Query &ADO_dw() { return m_units; }

    // Shows contract `id`, or an empty window for a new one with 0.
    void LoadContract(int id) { Load(id); }
    int id() const { return documentId(); }
    // The kind in the header, 0 without one.
    int kind() const;
    // A saved contract keeps its kind.
    bool kindFixed() const { return isSaved(); }
    // A repair contract prices by settlement unit only.
    bool piecePriceReadOnly() const { return kind() == labourcontract::Repair; }
    // Changing the kind rebuilds the fee items (a new contract's defaults do not).
    // Told after the fee items were rebuilt, for the read-only state of "件价格".
    std::function<void()> feeItemsChanged;

    // The units list again, after the units catalogue changed.
    void reopenUnits();

private:
    void started(DataSet &row) override;
    void loaded() override;
    QVariant parameter(const SavedColumn &column) const override;
    bool readyToWriteMore() override;
    Refusal unreadableRefusal() override;
    void writing(int id) override;
    void keepStoredNumber(int id);
    void writeDetails(int id) override;
    void deleteDetails(int id) override;
    void documentVariables(bool designing) override;

    void rebuildFeeItems();
    bool duplicateLines(); // told to the operator
    bool negativePrice();  // told to the operator
    // The grid's line `row` as the operator hears it named: "卸、装、修标准第2行（钢管）".
    QString lineName(int row);

    Query m_materials, m_units;
    MemTable m_feeItems;
    bool m_fillingNew = false;
    QString m_number; // written by a new contract's save
    // The number the window showed when a new contract's save drew its own from it.
    QString m_proposed;
};
