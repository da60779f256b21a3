#pragma once

#include "decimal.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariantMap>

class RemoteConnection;

// The kinds of bill a contract's statements read.
enum class StatementBill {
    Issue,          // fldzz / fldmxz
    Return,         // sldzz / sldmxz
    Storage,        // zcdzz / zcdmxz
    StorageReturn,  // zcthdzz / zcthdmxz
    SubleaseIn,     // zrdzz / zrdmxz
    SubleaseReturn, // zrghdzz / zrghdmxz
    Purchase,       // gmrkd / gmrkdmxz
    Sale,           // csdzz / csdmxz
};

struct BillLine {
    int clgg_bh = 0;
    Decimal sl; // pieces
    Decimal dj; // unit price (purchases and sales)
};

// The fees a bill header carries.
struct BillFees {
    Decimal yf;  // freight
    Decimal scf; // loading
    Decimal xcf; // unloading
    int cld = 0; // bags
};

// Writes a leasing company's records through a real appserver: customers, materials,
// contracts with their prices, and bills. Every value is bound; ids come back from the
// inserts.
class RentCompany
{
public:
    explicit RentCompany(RemoteConnection &connection) : m_c(connection) {}

    RemoteConnection &connection() { return m_c; }

    int insert(const QString &table, const QVariantMap &values);
    int customer(const QString &khqc);
    int material(const QString &clmc, const QString &jsdw = QStringLiteral("米"));
    int specification(int cl_bh, const QString &clgg, const Decimal &cs);
    // A contract of the customer: lease-out (htlx 1) or sublease (0), with its day-count
    // rule and bag price.
    int contract(int kh_bh, const QString &htbh, bool sublease, int jsfs,
                 const Decimal &bagPrice = Decimal());
    int price(int ht_bh, int cl_bh, const Decimal &zjjg);
    int bill(StatementBill kind, int ht_bh, const QDate &rq, const QList<BillLine> &lines,
             const BillFees &fees = {}, int dj_lx = 0);

    // The warehouse a bill was written in.
    void setWarehouse(StatementBill kind, int dj_bh, int ck_bh);

    // A loss or repair charge type of a category with the contract's price for a material;
    // answers the charge type's id (the lines' xlbz_bh).
    int chargeType(const QString &category, const QString &type);
    void chargePrice(int ht_bh, int cl_bh, int chargeType, const Decimal &xljg);
    // A loss or repair line on a return, storage, sublease-in or sublease-return bill.
    void chargeLine(StatementBill kind, int dj_bh, int clgg_bh, int chargeType, const Decimal &sl);
    // A lost-material bill, a write-off with one fee line, a suspension with one line.
    int lostMaterial(int ht_bh, const QDate &rq, int clgg_bh, int pieces, const Decimal &tpjg);
    int writeOff(int ht_bh, const QDate &rq, const Decimal &fy);
    int suspension(int ht_bh, const QDate &rq, int cl_bh, const Decimal &ptfy);

private:
    RemoteConnection &m_c;
    int m_lineNo = 0;
};
