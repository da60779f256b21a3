/*
 * Builds in-memory data sets shaped like a bill window's: a four-row material list, and an empty
 * table of bill lines. The bill lines' lookup fields match clgg_bh against that list, and their
 * calculated fields derive weight and settlement quantity from it. billLines is handed the list as
 * a plain pointer, while the caller holds the unique_ptr returned by materialList. EventLog
 * attaches a listener to each data set event and records the event names in the order they fire.
 */
#pragma once

#include "dataset.h"
#include "decimal.h"
#include "decimaltext.h"
#include "memtable.h"

#include <QStringList>
#include <memory>

// Data sets shaped like a bill window's: the material list and the bill lines
// that look their material up in it.
namespace fixtures
{

// The material list: clgg_bh, clmc, clgg, fldw, cs, zl, jsdw.
inline std::unique_ptr<MemTable> materialList()
{
    auto list = std::make_unique<MemTable>();
    list->addDataField(QStringLiteral("clgg_bh"), FieldType::Integer);
    list->addDataField(QStringLiteral("clmc"), FieldType::Text, 40);
    list->addDataField(QStringLiteral("clgg"), FieldType::Text, 40);
    list->addDataField(QStringLiteral("fldw"), FieldType::Text, 10);
    list->addDataField(QStringLiteral("cs"), FieldType::Decimal, 7);
    list->addDataField(QStringLiteral("zl"), FieldType::Decimal, 7);
    list->addDataField(QStringLiteral("jsdw"), FieldType::Text, 10);
    list->open();
    // Values follow the field order above: id, name, spec, unit, cs, zl, settlement unit.
    const QList<QVariantList> rows = {
        {1, QStringLiteral("钢管"), QStringLiteral("6m"), QStringLiteral("根"),
         QVariant::fromValue(dec("6")), QVariant::fromValue(dec("3.84")), QStringLiteral("米")},
        {2, QStringLiteral("钢管"), QStringLiteral("3m"), QStringLiteral("根"),
         QVariant::fromValue(dec("3")), QVariant::fromValue(dec("3.84")), QStringLiteral("米")},
        {3, QStringLiteral("扣件"), QStringLiteral("直角"), QStringLiteral("套"),
         QVariant::fromValue(dec("1")), QVariant::fromValue(dec("1.25")), QStringLiteral("套")},
        {4, QStringLiteral("钢模板"), QStringLiteral("P3015"), QStringLiteral("块"),
         QVariant::fromValue(dec("0.45")), QVariant::fromValue(dec("39.5")),
         QStringLiteral("平方米")},
    };
    for (const QVariantList &row : rows)
        list->appendRecord(row);
    // Leaves the cursor on the first material, so the list starts positioned like a freshly opened
    // one.
    list->first();
    return list;
}

// Bill lines: bh, dj_bh, clgg_bh, sl; lookups F_clmc, F_clgg, F_dw, F_cs, F_zl,
// F_jsdw from the list; calculated F_CL_ZL = sl × cs × zl and F_jssl = the text
// of sl × cs followed by the settlement unit.
inline std::unique_ptr<MemTable> billLines(DataSet *list)
{
    auto lines = std::make_unique<MemTable>();
    lines->addDataField(QStringLiteral("bh"), FieldType::Integer);
    lines->addDataField(QStringLiteral("dj_bh"), FieldType::Integer);
    lines->addDataField(QStringLiteral("clgg_bh"), FieldType::Integer);
    lines->addDataField(QStringLiteral("sl"), FieldType::Decimal, 4);
    // Each entry names the lookup field, its type, and the list column it copies from the row
    // whose clgg_bh matches the line's clgg_bh.
    const struct {
        const char *name;
        FieldType type;
        const char *result;
    } lookups[] = {{"F_clmc", FieldType::Text, "clmc"}, {"F_clgg", FieldType::Text, "clgg"},
                   {"F_dw", FieldType::Text, "fldw"},   {"F_cs", FieldType::Decimal, "cs"},
                   {"F_zl", FieldType::Decimal, "zl"},  {"F_jsdw", FieldType::Text, "jsdw"}};
    for (const auto &l : lookups)
        lines->addLookupField(QLatin1String(l.name), l.type, QStringLiteral("clgg_bh"), list,
                              QStringLiteral("clgg_bh"), QLatin1String(l.result));
    lines->addCalculatedField(QStringLiteral("F_CL_ZL"), FieldType::Decimal, 8);
    lines->addCalculatedField(QStringLiteral("F_jssl"), FieldType::Text);
    // For example, a line with sl 10 for material 1 (cs 6, zl 3.84) gets F_CL_ZL 10 × 6 × 3.84 =
    // 230.4, and F_jssl is the general text of 60 followed by 米.
    lines->events().calcFields.add([](DataSet &ds) {
        const Decimal sl = ds.fieldByName(QStringLiteral("sl"))->asDecimal();
        const Decimal cs = ds.fieldByName(QStringLiteral("F_cs"))->asDecimal();
        const Decimal zl = ds.fieldByName(QStringLiteral("F_zl"))->asDecimal();
        ds.fieldByName(QStringLiteral("F_CL_ZL"))->setDecimal(sl * cs * zl);
        ds.fieldByName(QStringLiteral("F_jssl"))
            ->setString((sl * cs).toGeneralString() +
                        ds.fieldByName(QStringLiteral("F_jsdw"))->asString());
    });
    // Opened with no lines; tests append their own records.
    lines->open();
    return lines;
}

// Every event of a data set, by name, in the order they came.
class EventLog
{
public:
    explicit EventLog(DataSet &ds)
    {
        DataSetEvents &e = ds.events();
        const struct {
            Listeners<DataSet &> *event;
            const char *name;
        } all[] = {
            {&e.beforeOpen, "beforeOpen"},     {&e.afterOpen, "afterOpen"},
            {&e.beforeClose, "beforeClose"},   {&e.afterClose, "afterClose"},
            {&e.beforeInsert, "beforeInsert"}, {&e.afterInsert, "afterInsert"},
            {&e.beforeEdit, "beforeEdit"},     {&e.afterEdit, "afterEdit"},
            {&e.beforePost, "beforePost"},     {&e.afterPost, "afterPost"},
            {&e.beforeCancel, "beforeCancel"}, {&e.afterCancel, "afterCancel"},
            {&e.beforeDelete, "beforeDelete"}, {&e.afterDelete, "afterDelete"},
            {&e.beforeScroll, "beforeScroll"}, {&e.afterScroll, "afterScroll"},
            {&e.newRecord, "newRecord"},
        };
        // One listener per event appends that event's name, so a single call produces one entry
        // per firing, in order.
        for (const auto &entry : all) {
            const QString name = QLatin1String(entry.name);
            entry.event->add([this, name](DataSet &) { m_names.append(name); });
        }
    }
    // Returns the names gathered so far and empties the log, so each step of a test checks only
    // the events it caused.
    QStringList take() { return std::exchange(m_names, {}); }

private:
    QStringList m_names;
};

} // namespace fixtures
