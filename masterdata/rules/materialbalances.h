#pragma once

#include "decimal.h"
#include "resultset.h"

#include <QList>
#include <QString>
#include <optional>

class RemoteConnection;

// What the contract's bills hold per material name, for the lines of its final settlement.
namespace finalsettlement
{

// Pieces of one factor (and price) of a material, as the grouped queries answer them: the
// products are worked out here, exactly, never by the server in binary floating point.
struct PieceRow {
    QString clmc;
    qint64 clBh = 0;
    Decimal cs;
    Decimal dj;
    Decimal sl;
};

QList<PieceRow> pieceRows(const ResultSet &r);

// Per material name in the order first met (names as the database compares them): the
// quantity in settlement units, the value at the rows' own prices and the material's price.
struct MaterialSum {
    QString clmc;
    Decimal quantity;
    Decimal value;
    Decimal dj;
};

// The value of the rows at their own prices.
Decimal totalValue(const QList<PieceRow> &rows);

// Per material name whose quantity is not 0: what is out (issued less returned), or in
// storage (stored less taken back), with its unit value `zfbz.jz`.
QList<MaterialSum> outstanding(RemoteConnection &c, int htBh, bool storage);
// Sales or purchases per material name: pieces per factor and unit price.
QList<MaterialSum> trade(RemoteConnection &c, int htBh, const char *header, const char *lines);
// The single money figure a sum query answers; 0 when it answers nothing.
Decimal sumOf(RemoteConnection &c, const QString &sql, const SqlParams &params);
// The takeover fee: the pieces in storage beyond what the stored quantity makes in pieces of
// the average size still out, at the configured fee per piece.
std::optional<Decimal> takeoverFee(RemoteConnection &c, int htBh, const QString &clmc,
                                   const Decimal &rate);

} // namespace finalsettlement
