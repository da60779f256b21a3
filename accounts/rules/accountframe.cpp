/*
 * Runs one kind of internal accounts document from its AccountDocument row. kindOf turns the row
 * into the DocumentFrame's DocumentKind, the header query reads the one row by key, and startRow
 * fills a new row. A save posts the pending edit, then checks unreadable figures, required fields
 * and the kind's own checks. Inside the transaction it runs writing(), takes the named rows,
 * updates or inserts the saved columns, then writeDetails(). Pick lists are cached per column and
 * dropped when a by-name column changes or a rollback names a gone pick.
 */
#include "accountframe.h"

#include "clock.h"
#include "datamodule.h"
#include "decimal.h"
#include "documentheader.h"
#include "field.h"

#include <QStringList>

namespace
{

DocumentKind kindOf(const AccountDocument &d)
{
    DocumentKind k;
    k.header = QLatin1String(d.table);
    k.key = QLatin1String(d.key);
    k.contract = d.contract ? QLatin1String(d.contract) : QString();
    k.takenColumn = QLatin1String(d.numberColumn);
    const auto text = [](const char *t) { return t ? QString::fromUtf8(t) : QString(); };
    k.reportHeader = text(d.reportDataSet);
    k.reportLines = text(d.reportLines);
    // With saysSaved false the saved text stays empty.
    k.saved = d.saysSaved ? savedText() : QString();
    k.saveFailed = text(d.saveFailed);
    // Without asksBeforeRemove the question stays empty.
    if (d.asksBeforeRemove)
        k.removeQuestion = text(d.removeQuestion);
    k.removed = text(d.removed);
    k.removedAfterClearing = d.removedAfterClearing;
    k.removeFailed = text(d.removeFailed);
    k.removeClearsNew = d.removeClearsNew;
    if (d.deleted)
        k.deleted = d.deleted();
    // Both refusals use the same words.
    k.noRightToSave = QStringLiteral("对不起，你没有权限修改这张单据！");
    k.noRightToRemove = k.noRightToSave;
    k.editRight = d.editRight;
    k.maker = d.makerColumn ? QLatin1String(d.makerColumn) : QString();
    k.commandsFollowMaker = true;
    return k;
}

} // namespace

AccountFrame::AccountFrame(DataModule &data, const AccountDocument &document)
    : DocumentFrame(data, kindOf(document)), m_document(document)
{
    // With table "fkd", key "dj_bh" and keyParam "_dj_bh", the default reads "select * from fkd
    // where dj_bh=:_dj_bh".
    m_header.setSql(document.selectSql
                        ? QString::fromUtf8(document.selectSql)
                        : QStringLiteral("select * from %1 where %2=:%3")
                              .arg(QLatin1String(document.table), QLatin1String(document.key),
                                   QLatin1String(document.keyParam)));
    // However the empty document is first edited: a keystroke in any field or a pick.
    m_header.events().newRecord.add([this](DataSet &row) { startRow(row); });
    // A name given is looked up in the list as it is then, before anyone deletes what it names.
    m_header.events().fieldChanged.add([this](DataSet &, Field &field) {
        // For a named row kept by name whose column changed (names compared without case), the
        // cached list is dropped and read at once. offersName then checks against the list as it
        // stood when the name was given.
        for (const NamedRow &row : m_document.namedRows) {
            if (!row.byName ||
                field.name().compare(QLatin1String(row.column), Qt::CaseInsensitive) != 0)
                continue;
            m_pickLists.remove(QByteArray(row.column));
            pickList(row.column);
        }
    });
}

void AccountFrame::startRow(DataSet &row)
{
    const auto set = [&row](const char *column, const QVariant &value) {
        row.fieldByName(QLatin1String(column))->setValue(value);
    };
    // Number, date and maker are set only when the kind names a column. The defaults come after
    // them, so a default for the same column wins; the kind's started() runs last.
    if (m_document.numberType)
        set(m_document.numberColumn, drawNumber(QLatin1String(m_document.numberType)));
    if (m_document.dateColumn)
        set(m_document.dateColumn, Clock::today());
    if (m_document.makerColumn)
        set(m_document.makerColumn, m_data.loginState().CurUserName);
    for (const auto &[column, value] : m_document.defaults)
        set(column, value);
    started(row);
}

void AccountFrame::load(int id)
{
    // The row is read and its unreadable figures found before loaded() and shown(); the warning
    // comes only after the document is on screen.
    setDocumentId(id);
    m_header.close();
    m_header.setParam(QLatin1String(m_document.keyParam), id);
    m_header.open();
    findUnreadableFigures(id);
    loaded();
    shown();
    tellUnreadableFigures();
}

// The appserver sends such a figure as none: the box would show it as an amount never entered,
// and a save would put that in its place. A document whose figures are in its lines (the labour
// contract's fee standards) finds them when it reads its lines.
void AccountFrame::findUnreadableFigures(int id)
{
    m_unreadable.clear();
    // Checked only for kinds that check figures in their own table, and only when a row was read.
    if (m_document.checksFigures && !m_document.figureTable && hasHeaderRow())
        m_unreadable.find(m_data.RADO(), m_header, QLatin1String(m_document.table),
                          QLatin1String(m_document.key), id);
}

void AccountFrame::tellUnreadableFigures()
{
    // Nothing is said when no figure was found.
    if (const QString told = m_unreadable.shownText(); !told.isEmpty())
        voice().tell(told, OperatorVoice::Tone::Error);
}

Refusal AccountFrame::unreadableRefusal()
{
    // The refusal points at the first figure still not typed.
    const QList<UnreadableShown::Figure> left = m_unreadable.unreplaced();
    if (left.isEmpty())
        return {};
    return {.message = m_unreadable.refusal(), .column = left.first().figure};
}

AccountFrame::Commands AccountFrame::commands() const
{
    // A read-only document leaves only the preview. A kind without "修改" enables everything;
    // otherwise the base's buttons decide.
    if (readOnly())
        return {false, false, false, false, true};
    if (!m_document.hasModify)
        return {true, true, true, true, true};
    const Buttons b = buttons();
    return {b.headerEditable, b.save, b.modify, b.remove, b.preview};
}

QVariant AccountFrame::value(const char *column) const
{
    // A null value when no row exists yet.
    return hasHeaderRow() ? m_header.fieldByName(QLatin1String(column))->value() : QVariant();
}

void AccountFrame::setValue(const char *column, const QVariant &value)
{
    setHeaderValue(QLatin1String(column), value);
}

bool AccountFrame::readyToSave()
{
    // A pending edit is posted so the checks read the values typed; this step never refuses.
    if (m_header.editing())
        m_header.post();
    return true;
}

// The required fields are checked before the transaction: a refused save writes nothing and
// the document keeps its key. A figure shown empty because the stored one is not a number is
// named as such first, not as a field left empty.
bool AccountFrame::readyToWrite()
{
    // Unreadable figures are refused first, then the required fields in list order, then the
    // kind's own checks. With zeroIsEmpty a contract of 0 is refused as empty.
    if (const Refusal unreadable = unreadableRefusal(); !unreadable.message.isEmpty())
        return stopSave(unreadable, OperatorVoice::Tone::Error);
    for (const RequiredField &r : m_document.required) {
        const QVariant v = value(r.column);
        if (v.isNull() || (r.zeroIsEmpty && v.toLongLong() == 0))
            return stopSave({.message = QString::fromUtf8(r.caption) + QStringLiteral("不能为空！"),
                             .column = QLatin1String(r.column)});
    }
    return readyToWriteMore();
}

QVariant AccountFrame::parameter(const SavedColumn &column) const
{
    const Field *f = m_header.fieldByName(QLatin1String(column.name));
    // An empty field binds as null whatever its type.
    if (f->isNull())
        return QVariant();
    switch (column.type) {
    case ParamType::Date:
        return f->asDate();
    case ParamType::Money:
        // Money is rounded to 2 decimal places.
        return QVariant::fromValue(f->asDecimal().rounded(2));
    case ParamType::Flag:
        // Flags bind as 1 or 0.
        return f->asBoolean() ? 1 : 0;
    case ParamType::Integer:
        return f->asInteger();
    case ParamType::Text:
        return f->asString();
    }
    return QVariant();
}

void AccountFrame::writeDocument(int &id)
{
    writing(id);
    takeNamedRows();
    SqlParams params;
    QStringList columns, sets;
    // Saved columns a and b give "update T set a=:_a,b=:_b where key=:_dj_bh" or "insert into
    // T(a,b) values(:_a,:_b)". Joining with ",:_" after "values(:_" puts the prefix on every name.
    for (const SavedColumn &c : m_document.saved) {
        const QString name = QLatin1String(c.name);
        columns << name;
        sets << name + QStringLiteral("=:_") + name;
        params.insert(QLatin1Char('_') + name, parameter(c));
    }
    const QString table = QLatin1String(m_document.table);
    // A nonzero id updates that row; 0 inserts and takes the new key from the result.
    if (id != 0) {
        params.insert(QStringLiteral("_dj_bh"), id);
        m_data.RADO().exec(
            QStringLiteral("update %1 set %2 where %3=:_dj_bh")
                .arg(table, sets.join(QLatin1Char(',')), QLatin1String(m_document.key)),
            params);
    } else {
        const ExecResult inserted = m_data.RADO().exec(
            QStringLiteral("insert into %1(%2) values(:_%3)")
                .arg(table, columns.join(QLatin1Char(',')), columns.join(QStringLiteral(",:_"))),
            params);
        id = inserted.newId.toInt();
    }
    // Details are written after the row, with its key.
    writeDetails(id);
}

void AccountFrame::takeNamedRows()
{
    for (const NamedRow &row : m_document.namedRows) {
        const QVariant named = value(row.column);
        // A row is skipped when nothing is named (an empty name, or a key of 0 or less) or when
        // its kind column holds another kind.
        if ((row.byName ? named.toString().isEmpty() : named.toLongLong() <= 0) ||
            (row.kindColumn && value(row.kindColumn).toInt() != row.kind))
            continue;
        // The refusal's words are made before the take, while the lists still hold the picked
        // name.
        const QString deleted =
            documentheader::deletedPick(QString::fromUtf8(row.named), pickedName(row));
        const bool taken =
            documentheader::takeIfStored(m_data.RADO(), QLatin1String(row.table),
                                         QLatin1String(row.byName ? row.byName : row.key), named,
                                         QLatin1String(row.takenColumn));
        // A key that is gone always stops the save. A name that is gone stops it only where the
        // list offered it, so a typed name no list held passes.
        if (!taken && (!row.byName || offersName(row)))
            throw namedcatalogues::RowGone(deleted, QLatin1String(row.column));
    }
}

bool AccountFrame::offersName(const NamedRow &row)
{
    return pickList(row.column).names.contains(value(row.column).toString());
}

const PickList &AccountFrame::pickList(const char *column)
{
    const QByteArray name(column);
    // A cached list is returned as is. Otherwise the list comes from the named row of this column
    // that has a list; a column with none caches an empty list.
    if (const auto read = m_pickLists.constFind(name); read != m_pickLists.cend())
        return *read;
    PickList list;
    for (const NamedRow &row : m_document.namedRows)
        if (row.list && name == row.column)
            list = row.list(m_data.RADO());
    return *m_pickLists.insert(name, list);
}

QString AccountFrame::pickedName(const NamedRow &row)
{
    // By name, the name shows only when the list offers it. By key, it is the name at the key's
    // index; a key not in the list gives an empty name.
    if (row.byName)
        return offersName(row) ? value(row.column).toString() : QString();
    const PickList &list = pickList(row.column);
    return list.names.value(list.keys.indexOf(value(row.column).toInt()));
}

void AccountFrame::rolledBack(const Rollback &rollback)
{
    const QString &gone = rollback.gonePick();
    // An empty column means the rollback was not for a deleted pick, so the picks stay.
    if (gone.isEmpty())
        return;
    // Only the refused column is cleared and its list dropped; readPicks and then picksRead let
    // the window offer the fresh lists.
    setHeaderValue(gone, QVariant());
    m_pickLists.remove(gone.toLatin1());
    readPicks();
    if (picksRead)
        picksRead();
}

void AccountFrame::deleteDocument(int id)
{
    // The document's other rows are deleted before its own row.
    deleteDetails(id);
    m_data.RADO().exec(QStringLiteral("delete from %1 where %2=:_dj_bh")
                           .arg(QLatin1String(m_document.table), QLatin1String(m_document.key)),
                       {{QStringLiteral("_dj_bh"), id}});
}
