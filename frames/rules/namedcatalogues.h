#pragma once

#include "resultset.h"
#include "savetypes.h"

#include <QString>
#include <QVariantMap>
#include <QtGlobal>
#include <functional>
#include <map>
#include <utility>

class RemoteConnection;

// The catalogue rows records name and another operator may delete. A save takes each row it
// names, so that a delete of the row (which takes the row alone, then looks for the records
// naming it) either waits for the save and then finds the row named, or comes first and the save
// is refused by the row's name. Every save takes them in one order, by catalogue in the order
// below and then by ascending key, after its contracts, its own header row and its teams; a
// catalogue row's own save takes the rows it names before it writes its own, so each catalogue
// stands after every catalogue its rows name.
namespace namedcatalogues
{

enum class Catalogue {
    Unit,           // `dw`, deleted by marking it so
    ChargeCategory, // `zflb`
    ChargeType,     // `zflx`
    Material,       // `clmc`
    Specification,  // `clbz`
    PriceStandard,  // `xlbz`
    Warehouse,      // `ck`
};

// The refusal of a save naming a catalogue row deleted since it was picked: the window may hold
// lists read while the row was there. `pick` is the window's field holding the pick, where the
// window clears that pick alone and reads its list again; empty where a row of a line names it.
class RowGone : public SaveRefused
{
public:
    explicit RowGone(const QString &message, QString pick = {})
        : SaveRefused(message), m_pick(std::move(pick))
    {
    }
    const QString &pick() const { return m_pick; }

private:
    QString m_pick;
};

// A catalogue's row as a save or a delete takes it: by setting a column to itself.
struct Row {
    const char *table;
    const char *key;
    const char *takenColumn;
};
Row rowOf(Catalogue catalogue);

// What an operator hears who saves a record naming a row of `catalogue` deleted since it was
// picked, named as the window showed it (`shown`; empty: by its catalogue alone).
QString deleted(Catalogue catalogue, const QString &shown = QString());
// The same of a row the window does not show, held by the record's row `holder` as it shows it:
// the operator removes that row and enters it again.
QString deletedIn(Catalogue catalogue, const QString &holder);

// The rows a save names, taken together in the one order.
class Takes
{
public:
    // A key below 1 names nothing. `shown` is the row as the window showed it, for the refusal.
    Takes &add(Catalogue catalogue, qint64 key, const QString &shown = QString());
    // A row the record carries without showing it (a line's specification where the window
    // shows the line's material alone): refused by the record's row that holds it, `holder` as
    // the window shows that row ("卸、装、修标准第2行（钢管）"), unless it is also named itself.
    Takes &addHeldBy(Catalogue catalogue, qint64 key, const QString &holder);
    // Materials name their units by text: the units not deleted that bear `name`, or, where
    // only deleted ones bear it, one of those, which refuses the save. A name no unit bears
    // (typed by hand) names none.
    Takes &addUnitsNamed(RemoteConnection &db, const QString &name);
    // Inside the save's transaction: takes every row, refusing the save (RowGone with
    // deleted()) at the first one that is gone.
    void take(RemoteConnection &db) const;
    // The same for a save that runs its statements through `exec`.
    void take(const std::function<ExecResult(const BoundStatement &)> &exec) const;

private:
    struct Named {
        QString shown;  // the row's name as the window shows it
        QString holder; // the record's row holding it, where the window shows no name
    };
    std::map<std::pair<Catalogue, qint64>, Named> m_rows;
};

// Inside the save of a row of `catalogue` holding `values`, before it writes the row: takes the
// catalogue rows the row names (a material its units by name, a specification its material, a
// charge type its category, a loss price standard its type, material and unit), refusing as
// Takes::take() does; `shown` gives the text of a field of the window's row (a lookup naming what
// the row names), for the refusal.
void takeNamedBy(RemoteConnection &db, Catalogue catalogue, const QVariantMap &values,
                 const std::function<QString(const QString &field)> &shown = {});

} // namespace namedcatalogues
