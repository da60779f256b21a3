#include "gridrows.h"

#include "dataset.h"
#include "dataseterror.h"
#include "savetypes.h"

namespace gridrows
{

namespace
{

// Whether the record read holds pick `needed`: a key, null or 0 when nothing was picked.
bool picked(DataSet &rows, const Needed &needed)
{
    const Field *f = rows.fieldByName(QLatin1String(needed.field));
    return !f->isNull() && f->asInteger() != 0;
}

// The first pick the record read lacks; null when it holds them all.
const Needed *lackOf(DataSet &rows, const Shape &shape)
{
    for (const Needed &n : shape.needed)
        if (!picked(rows, n))
            return &n;
    return nullptr;
}

// Whether the record read holds nothing the operator enters.
bool blank(DataSet &rows, const Shape &shape)
{
    for (const Needed &n : shape.needed)
        if (picked(rows, n))
            return false;
    for (const char *name : shape.entered)
        if (!rows.fieldByName(QLatin1String(name))->isNull())
            return false;
    return !shape.entered.isEmpty();
}

void dropBlank(DataSet &rows, const Shape &shape)
{
    for (int i = rows.recordCount() - 1; i >= 0; --i) {
        bool drop = false;
        {
            DataSet::RecordScope scope(rows, i);
            drop = blank(rows, shape);
        }
        if (drop) {
            rows.setRecNo(i);
            rows.deleteRecord();
        }
    }
}

} // namespace

bool dropUntouched(DataSet &rows)
{
    if (rows.state() != DataSetState::Insert || rows.modified())
        return false;
    rows.cancel();
    return true;
}

QString incomplete(const Shape &shape, int row, const Needed &needed)
{
    return QStringLiteral("对不起，%1第%2行没有%3，请正确填写后再保存！")
        .arg(QString::fromUtf8(shape.grid))
        .arg(row)
        .arg(QString::fromUtf8(needed.missing));
}

void requireWhole(DataSet &rows, const Shape &shape)
{
    if (!rows.active())
        return;
    for (int i = 0; i < rows.recordCount(); ++i) {
        DataSet::RecordScope scope(rows, i);
        if (const Needed *lacking = lackOf(rows, shape))
            throw SaveRefused(incomplete(shape, i + 1, *lacking));
    }
}

void settle(DataSet &rows, const Shape &shape)
{
    if (!rows.active())
        return;
    if (rows.state() == DataSetState::Insert && blank(rows, shape))
        rows.cancel();
    if (rows.editing() && !dropUntouched(rows)) {
        const int row = rows.recNo() + 1;
        try {
            rows.post();
        } catch (const DataSetError &) {
            // A rule of the grid's own that dropped the row leaves it out of edit.
            const Needed *lacking = rows.editing() ? lackOf(rows, shape) : nullptr;
            if (lacking)
                throw SaveRefused(incomplete(shape, row, *lacking));
            throw;
        }
    }
    dropBlank(rows, shape);
    requireWhole(rows, shape);
}

} // namespace gridrows
