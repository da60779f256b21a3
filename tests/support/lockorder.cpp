#include "lockorder.h"

#include "writecheck.h"

#include <QFile>
#include <QMutex>
#include <QRegularExpression>
#include <algorithm>
#include <memory>

namespace lockorder
{

namespace
{

// The places, in tens by the paragraph's numbered steps and in ones within a step.
const QHash<QString, QList<int>> &places()
{
    static const QHash<QString, QList<int>> table = [] {
        QHash<QString, QList<int>> t;
        const auto at = [&t](int place, std::initializer_list<const char *> tables) {
            for (const char *name : tables)
                t[QLatin1String(name)].append(place);
        };
        // (1) the lease contracts a document names
        at(10, {"htkzb"});
        // (2) the document's own header row; a contract's its row, then its parties, then an
        // equipment contract's device and payment method; a device's its own row
        at(20, {"fldzz", "sldzz", "zcdzz", "zcthdzz",   "zrdzz",    "zrghdzz", "gmrkd",
                "csdzz", "dbdzz", "pcdzz", "tpdzz",     "clzsgl",   "ptdzz",   "jf",
                "jfk",   "fkd",   "nbys",  "device_cf", "nblwhtzl", "htkzb"});
        at(21, {"khda"});
        at(22, {"device_hao"});
        at(23, {"sffs"});
        // (3) the company row; the rights' operator after it
        at(30, {"gs_tz"});
        at(31, {"password"});
        // (4) the number lock
        at(40, {"djbh_lock"});
        // (5) the labour contracts of the teams
        at(50, {"nblwhtzl"});
        // (6) the rows an account document names beside
        at(60, {"device_hao"});
        at(61, {"device_cflx"});
        at(62, {"rsda", "sffs", "yscl"});
        // (7) the catalogue rows, by catalogue in one order; a contract's number lock after them
        at(71, {"dw"});
        at(72, {"zflb"});
        at(73, {"zflx"});
        at(74, {"clmc"});
        at(75, {"clbz"});
        at(76, {"xlbz"});
        at(77, {"ck"});
        at(79, {"djbh_lock"});
        // last, the key row of a new document
        at(90, {"save_key"});
        for (QList<int> &p : t)
            std::sort(p.begin(), p.end());
        return t;
    }();
    return table;
}

} // namespace

QSet<QString> listedTables()
{
    QFile file(QStringLiteral(QINTRA_LOCK_ORDER_TEXT));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("the order of takes cannot be read from %s", QINTRA_LOCK_ORDER_TEXT);
    const QString text = QString::fromUtf8(file.readAll());
    const qsizetype from = text.indexOf(QStringLiteral("**The rows a save and a delete take"));
    const qsizetype to = text.indexOf(QStringLiteral("\n\n"), from);
    if (from < 0)
        qFatal("%s holds no paragraph on the order of takes", QINTRA_LOCK_ORDER_TEXT);
    static const QRegularExpression table(QStringLiteral("`([a-z][a-z0-9_]*)`"));
    QSet<QString> tables;
    for (const QRegularExpressionMatch &m : table.globalMatch(text.mid(from, to - from)))
        tables.insert(m.captured(1));
    return tables;
}

QList<int> placesOf(const QString &table)
{
    return places().value(table);
}

QSet<QString> placedTables()
{
    const QList<QString> keys = places().keys();
    return {keys.begin(), keys.end()};
}

QString Judge::take(quint64 save, const QString &table)
{
    Reached &reached = m_saves[save];
    const QList<int> at = placesOf(table);
    if (at.isEmpty())
        return QStringLiteral("a save takes a row of %1, which the order of takes in "
                              "frames/README.md does not name")
            .arg(table);
    // The first place not before the last take's leaves every later place open.
    const auto place = std::lower_bound(at.begin(), at.end(), reached.place);
    if (place == at.end())
        return QStringLiteral("a save takes a row of %1 after one of %2, before its place in "
                              "the order of takes in frames/README.md")
            .arg(table, reached.table);
    reached = {*place, table};
    return {};
}

void holdTakesToTheList()
{
    if (listedTables() != placedTables())
        qFatal("the tables of the order of takes in frames/README.md are not the tables "
               "tests/support/lockorder.cpp gives places");
    writecheck::setTakeHeard([judge = std::make_shared<Judge>(),
                              lock = std::make_shared<QMutex>()](const writecheck::Take &taken) {
        const QMutexLocker locker(lock.get());
        if (const QString refusal = judge->take(taken.save, taken.table); !refusal.isEmpty())
            qFatal("%s", qPrintable(refusal));
    });
}

} // namespace lockorder
