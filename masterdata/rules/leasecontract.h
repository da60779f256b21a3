#pragma once

#include "documentsave.h"

#include "contractdocument.h"
#include "operatorvoice.h"
#include "query.h"
#include "rollback.h"
#include "statementsave.h"
#include "unreadableshown.h"

#include <QDate>
#include <QString>
#include <functional>

class DataModule;
namespace gridrows
{
struct Shape;
}

// One lease contract as the contract register edits it: the header and terms row, the rent
// rows, the loss and repair prices and their dated copies, all held in memory until save()
// writes the whole contract in one transaction. The price rules run on the data sets' own
// events, so a grid bound to them and a test calling them see the same behaviour. Messages
// and questions go to the operator through voice().
class LeaseContract : public ContractDocument
{
public:
    using Place = ContractDocument::Place;
    // Which command removes a rent row: Ctrl+D also refuses a material that has moved.
    enum class Removal { Navigator, CtrlD };

    explicit LeaseContract(DataModule &data);
    ~LeaseContract() override = default;
    LeaseContract(const LeaseContract &) = delete;
    LeaseContract &operator=(const LeaseContract &) = delete;

    // Whom the contract speaks to; the data module's voice until the window gives its own.
    void setVoice(OperatorVoice &voice) override { m_voice = &voice; }
    OperatorVoice &voice() const { return *m_voice; }

    // Header and terms as one row (`ADOhtzl`), rent rows (`ADO_zfbz`), loss and repair prices
    // (`ADO_xlbz`), dated rent rows (`ADO_fdzfbz`) and dated loss prices (`ADO_fdxlbz`).
    Query &header() override { return m_header; }
    Query &rents() { return m_rents; }
    Query &lossPrices() { return m_lossPrices; }
    Query &datedRents() { return m_datedRents; }
    Query &datedLossPrices() { return m_datedLossPrices; }
    // Lookup lists: customers, freight regions, material names, the charge catalogue.
    Query &customers() { return m_customers; }
    Query &regions() { return m_regions; }
    Query &materials() { return m_materials; }
    Query &catalogue() { return m_catalogue; }

    int contractClass() const override { return m_class; }

    // Shows contract `id` (0: a blank new contract); the lists open on first use.
    void load(int id) override;
    int id() const { return m_id; }
    bool isSaved() const override { return m_id != 0; }

    // Puts the header row in edit state; a blank contract gets its row with the defaults.
    void editHeader() override;
    // Sets the lessee (`khdabh`) or the guarantor (`db_bh`); 0 clears it.
    void setLessee(int khBh);
    void setGuarantor(int khBh);

    // Whether the operator may change or delete a saved contract.
    bool mayChangeSaved() const override;

    // Changes count while editing is on (the window's "保存" enabled).
    void setEditing(bool editing) override { m_editing = editing; }
    bool editing() const { return m_editing; }
    bool dataChanged() const override { return m_changed; }

    // Removes the current rent (dated rent) row with the loss prices of its material; false
    // when refused or when the operator answers No.
    bool removeRent(Removal removal);
    bool removeDatedRent(Removal removal);
    // Whether a line of an issue, return, sublease-in or sublease-return bill of this
    // contract holds a specification of material `clBh`.
    bool materialMoved(int clBh);

    // The save every try of this contract goes through (the window shows its waits).
    DocumentSave &saving() override { return m_save; }
    // Checks and writes the whole contract; shows its message and answers false when refused
    // or failed (then `refusedAt` says where to look). A new contract that fails stays new.
    bool save() override;
    Place refusedAt() const override { return m_refusedAt; }
    // Asks, then removes the contract with all its bills, receipts and prices; logs it.
    bool remove() override;
    // The printout's data sets: the header without the password, the rent rows, and the
    // terms of the class (the loss and repair prices here).
    void handReport() override;

    // What an operator hears who saves a contract whose lessee another operator deleted.
    static QString deletedLessee();
    // The same of its guarantor.
    static QString deletedGuarantor();

    // Three calendar months after `from`, the day clamped to the month's last day.
    static QDate defaultLeaseEnd(const QDate &from);

protected:
    // `htkzb.sbht`: a material contract, or an equipment contract with one rented device.
    enum ContractClass { MaterialClass = 1, EquipmentClass = 2 };
    // The header, terms and lists every class shares; the class adds its rows' rules.
    LeaseContract(DataModule &data, ContractClass contractClass);

    // The data sets `load` opens with the contract's key `ht_bh`.
    virtual QList<Query *> documentQueries();
    // Before the save's transaction, after the header row is posted: posts and checks the
    // rows, refusing what may not be written.
    virtual void prepareRows();
    // Inside the transaction, after the lessee and guarantor are taken and before anything is
    // written: takes the rows the class's own rows name, refusing one deleted meanwhile (a
    // material contract its rows' materials and loss price standards).
    virtual void takeNamedRows();
    // After the rollback of a refused or failed save: told why.
    virtual void rolledBack(const Rollback &rollback) { static_cast<void>(rollback); }
    // Inside the transaction, after the header and terms are written under `id()`.
    virtual void writeRows();
    // The printout's third data set: its name and rows.
    virtual std::pair<QString, Query *> printedTerms();

    void watchChanges(DataSet &dataSet);
    // Posts a row being edited; a refusal stops the save with the rule's message. The rows of
    // a grid (`shape`) are settled as every grid's are (gridrows::settle).
    void postPending(Query &rows, const gridrows::Shape *shape = nullptr);
    [[noreturn]] void refuse(const QString &message, Place place);
    // Takes row `id` of `table`, picked in the window's field `pick`, inside the save
    // (documentheader::take); one deleted meanwhile refuses the save as a row gone
    // (namedcatalogues::RowGone naming `pick`) with `deletedText`, the window at `place`.
    void takeNamed(const QString &table, const QString &key, int id, const QString &column,
                   const QString &deletedText, Place place, const QString &pick);
    // Refuses the save while a price shown empty because it is not a number (told when the
    // contract was shown) is not replaced: writing it would store 0 where the operator was told
    // the stored price is unreadable. A price typed in its place, or its row removed, lets it go.
    void refuseUnreplacedPrices();
    DataModule &data() { return m_data; }
    Query &lookupList() { return m_materials; }

private:
    void defineHeaderLookups();
    void defineRowLookups();
    void openLists();
    void fillNewHeader(DataSet &header);
    void fillNewPriceRow(DataSet &row);
    void checkHeader(DataSet &header);
    void checkRentRow(DataSet &rows);
    void checkDatedRow(DataSet &rows);
    void takeMaterialPrices(DataSet &rows);
    void followPriceRows(Query &rows, Query &lossRows);
    void copyCatalogue(DataSet &rents, Query &lossRows);
    void dropCharges(Query &rows, Query &lossRows, int material);
    static int storedMaterial(DataSet &row);
    bool removePriceRow(Query &rows, Removal removal);
    ResultSet catalogueOf(int clBh);
    bool dropEmptyRow(DataSet &rows);
    void postPending();
    void checkSingleRentPerMaterial();
    void checkDatedRows();
    void takeParties();
    void writeContract();
    // Runs a step of the save's transaction, noting why the refusal it throws stopped the save.
    void noted(const std::function<void()> &step);
    // Finds the contract's price rows holding a figure that is not a number, among the data sets
    // of its class, and tells the operator.
    void tellUnreadablePrices();

    DataModule &m_data;
    OperatorVoice *m_voice;
    ContractClass m_class;
    Query m_header, m_rents, m_lossPrices, m_datedRents, m_datedLossPrices;
    Query m_customers, m_regions, m_materials, m_catalogue;
    int m_id = 0;
    DocumentSave m_save; // its key renewed with each contract shown
    StatementSave m_removal;
    bool m_editing = false;
    bool m_changed = false;
    bool m_following = false;    // a price row being posted names a material new to it
    int m_leaving = 0;           // the material a price row being posted or deleted leaves
    bool m_leavingWhole = false; // by a delete: every charge of the material goes
    bool m_dropped = false;
    Place m_refusedAt = Place::None;
    Rollback m_rollback; // why the save under way wrote nothing

    // The prices of the contract shown that hold a figure that is not a number.
    UnreadableShown m_unreadable;
};
