#include "takeorder.h"

#include <QHash>
#include <algorithm>

namespace takeorder
{

namespace
{

// The places, in tens by the numbered steps and in ones within a step.
const QHash<QString, QList<int>> &places()
{
    static const QHash<QString, QList<int>> table = [] {
        QHash<QString, QList<int>> t;
        const auto at = [&t](int place, std::initializer_list<const char *> tables) {
            for (const char *name : tables)
                t[QLatin1String(name)].append(place);
        };
        // (1) The lease contracts the document names, the window's (a kind that keeps it
        // beside its data sets answers `DocumentFrame::chosenContract()`) and the stored
        // document's, in ascending order (`documentheader::takeContracts`).
        at(10, {"htkzb"});
        // (2) The document's own header row, on a saved document (`documentheader::take`): a
        // bill's, a loss bill's, a write-off's, a suspension's, an account document's, a labour
        // contract's. A contract's save takes its `htkzb` row here, then its lessee's and its
        // guarantor's `khda` rows in ascending order of their keys
        // (`LeaseContract::takeParties`), then an equipment contract's rented device's
        // `device_hao` row and its payment method's `sffs` row
        // (`EquipmentContract::takeNamedRows`); a device's save its own `device_hao` row.
        at(20, {"fldzz", "sldzz", "zcdzz", "zcthdzz",   "zrdzz",    "zrghdzz", "gmrkd",
                "csdzz", "dbdzz", "pcdzz", "tpdzz",     "clzsgl",   "ptdzz",   "jf",
                "jfk",   "fkd",   "nbys",  "device_cf", "nblwhtzl", "htkzb"});
        at(21, {"khda"});
        at(22, {"device_hao"});
        at(23, {"sffs"});
        // (3) The company row, where a labour contract draws its number and where operators
        // and rights are saved or deleted; a save of the rights takes the operator's
        // `password` row after it (and the bound warehouse's `ck` row among the catalogues).
        at(30, {"gs_tz"});
        at(31, {"password"});
        // (4) The number lock of the document's table (`documentnumber::lock`), where a typed
        // or drawn number is checked.
        at(40, {"djbh_lock"});
        // (5) The labour contracts of the teams a bill names, in ascending order
        // (`BillFrame::takeTeams`).
        at(50, {"nblwhtzl"});
        // (6) The rows an account document names beside, in the order of its
        // `AccountDocument::namedRows`, the one table of what each kind names: an expense's
        // device, then its type; a salary bill's employee; a receipt's payment method; a
        // reward its role object by its role (`internalaccounts::roleKinds()`); a trip of the
        // internal freight its vehicle's rows by the plate it keeps (`NamedRow::byName`).
        at(60, {"device_hao"});
        at(61, {"device_cflx"});
        at(62, {"rsda", "sffs", "yscl"});
        // (7) The catalogue rows the record names (`namedcatalogues::Takes`), by catalogue in
        // this order and each catalogue's rows in ascending order of their keys: a bill its
        // warehouse (a transfer's destination too), its lines' specifications and its fee
        // lines' charge types (`BillFrame::takeCatalogues`); a loss bill and a write-off their
        // warehouse and the specifications they write (`WriteOffBook::save`); a suspension its
        // lines' materials; a labour contract its freight prices' units, materials and
        // specifications (`LabourContract::writeDetails`); a material contract its rent rows'
        // materials and its loss prices' standards (`LeaseContract::takeNamedRows`), and an
        // equipment contract its model's `clmc` row after its device and payment method, as a
        // device's save takes its model after its own row. A catalogue row's own save takes
        // what the row names before it writes the row (`CatalogueFrame::setTake`), so each
        // catalogue stands after every catalogue its rows name; a vehicle's save takes every
        // `yscl` row before it looks whether another vehicle bears its plate
        // (`vehicleplates::refuseTaken`).
        at(71, {"dw"});
        at(72, {"zflb"});
        at(73, {"zflx"});
        at(74, {"clmc"});
        at(75, {"clbz"});
        at(76, {"xlbz"});
        at(77, {"ck"});
        // A contract takes its number lock after its catalogue rows: no other save takes the
        // number lock of `htkzb`, so the two never wait for each other in a circle.
        at(79, {"djbh_lock"});
        // Then the document's lines and other rows, and last the key row of a new document.
        at(90, {"save_key"});
        for (QList<int> &p : t)
            std::sort(p.begin(), p.end());
        return t;
    }();
    return table;
}

} // namespace

QList<int> placesOf(const QString &table)
{
    return places().value(table);
}

QSet<QString> tables()
{
    const QList<QString> keys = places().keys();
    return {keys.begin(), keys.end()};
}

} // namespace takeorder
