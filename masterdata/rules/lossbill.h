#pragma once

#include "decimal.h"
#include "documentframe.h"
#include "memtable.h"
#include "query.h"

#include <QDate>
#include <QList>
#include <QString>
#include <functional>

class DataModule;

// A loss and compensation bill ("丢赔单") of one contract: per specification the pieces lost
// (negative when the company compensates) and the price per settlement unit. Its save also
// writes a receipt under the same number, of kind 1, into the contract's return tables (a
// sublease's sublease-in tables), so the lost pieces stop counting as out. Header, receipt and
// lines are written or deleted in one transaction.
class LossBill : public DocumentFrame
{
public:
    explicit LossBill(DataModule &data);

    // The header row `ADO_zz` with the contract's number, customer, project and kind beside
    // the bill's own columns; empty until a new bill is first edited.
    Query &ADO_zz() { return m_header; }
    // One row per specification out on the contract or on the bill, with the bill's pieces and
    // price, the contract's unit value `xtpjg` and the amount `hj`.
    Query &ADO_mxz_x() { return m_lines; }

    // 0: a new bill.
    void LoadBill(int djBh);
    int billId() const { return documentId(); }
    int receiptId() const { return m_sldDjBh; }
    bool isSublease() const { return m_sublease; }

    // The bill's date; today until a new bill is first edited.
    QDate shownDay() const;

    // A contract taken from the picker (0: none); the lines follow the contract's kind.
    void setContract(int htBh, const QString &htbh, const QString &khmc, const QString &gcmc);
    // "全部赔偿": every line's pieces to its quantity out, rounded, or all to 0.
    void compensateAll(bool all);
    // The warehouse as the window shows it, for a save refused for naming a deleted one.
    void takeShownWarehouse(const QString &name) { m_shownWarehouse = name; }
    // Told after a save refused for a row another operator deleted, for the window to read the
    // lists it offers again: a deleted warehouse is offered and chosen no more.
    std::function<void()> picksRead;

    // The contract's loss lines of all its loss bills, for "丢赔清单"; false when the bill
    // shows none or the contract has none (told).
    bool openLossList();
    Query &lossList() { return m_lossList; }

    // The bill picker's statements: every loss bill of the chosen dates and contract texts,
    // one number, or the operator's own bills of a period.
    struct PickerSql {
        QString advanced, number, list;
    };
    static PickerSql pickerSql();

private:
    void load(int id) override { LoadBill(id); }
    bool previewsNewBill() const override { return false; }
    bool readyToWrite() override;
    void writeDocument(int &id) override;
    // After a save refused for naming a row another operator deleted: the lines and the window's
    // lists (picksRead) read again. Not after other refusals: the lines read again drop those
    // whose quantity out came back to 0 meanwhile, with the pieces typed on them, which a refusal
    // for over-quantity shows.
    void rolledBack(const Rollback &rollback) override;
    void deleteDocument(int id) override;

    void startHeader(DataSet &header);
    QString linesSql() const;
    void openLines();
    // The lines read again as the contract now has them, the pieces and prices typed kept on
    // the specifications still there.
    void rereadLines();
    void takeUnitValues();
    void postPending();
    int field(const char *name) const;
    // The receipt a save of bill `djBh` wrote beside it, and whether it lives in a sublease's
    // tables, as the database holds them now: the window's may be another try's, or none where
    // the save took up what an earlier try stored.
    struct StoredReceipt {
        int id = 0;
        bool sublease = false;
    };
    StoredReceipt storedReceipt(int djBh);
    // Lists in m_overRows the lines whose pieces exceed the quantity out in the same direction,
    // the stored bill `djBh` and its receipt left out of it; false when none does.
    bool listOverQuantities(int djBh, const StoredReceipt &receipt);
    // The lines of pieces other than 0, with their position in the grid.
    void
    forEachLoss(const std::function<void(int position, qint64 js, const QVariant &spec)> &write);
    void writeBill(int &djBh, const StoredReceipt &stored);
    void dropReceipt(bool sublease, int sldDjBh);

    MemTable m_overRows;
    Query m_lossList;
    int m_sldDjBh = 0;
    bool m_sublease = false;
    QString m_shownWarehouse;
};
