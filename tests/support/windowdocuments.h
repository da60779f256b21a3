#pragma once

#include "contractwindow.h"
#include "documentopener.h"
#include "documentwindow.h"
#include "equipmentcontract.h"
#include "fieldlinks.h"
#include "fieldvalue.h"
#include "grid.h"
#include "heldcommits.h"
#include "leasecontract.h"
#include "menuwindows.h"

#include <QRegularExpression>
#include <algorithm>
#include <map>
#include <memory>

// A new document or contract in a registered window that edits one, filled by copying a stored
// one of its kind: the saving tests try it after a lost answer, the walk of the menu's windows
// sees each such window commit a save.
// Named: its types are registered with the meta-type system beside the catalogue rows' own.
namespace documentrows
{

// What the contract windows say after a committed save.
inline const QString contractSaved = QStringLiteral("保存成功！");

// What a document hangs on, deleted by another operator before the window saves again: the
// column naming it (with the value another column must hold for it to name one), the table
// and key of the row it names, and what the refusal names. One a stored document names is not
// deleted (its delete is refused): the operator picks one of its own after the lost answer,
// made by `seed` (a name as `n`), which another operator deletes by `remove` (its key as `t`).
// A contract goes with its documents instead.
struct HangsOn {
    const char *name;
    const char *column;
    const char *roleColumn;
    int role;
    const char *table;
    const char *key;
    const char *named;
    const char *seed;
    const char *remove;
    // Only where a list box of the window picks it (a column a kind keeps unseen is no row).
    bool picked = false;
};

// The contract, a bill's loading team, a reward of the team role (a labour contract either
// way), a contract's lessee and guarantor.
inline const HangsOn hangsOnKinds[]{
    {"contract", "ht_bh", nullptr, 0, "htkzb", "ht_bh", "合同", nullptr, nullptr},
    {"team", "zxd", nullptr, 0, "nblwhtzl", "nbht_bh", "队",
     "insert into nblwhtzl (nblwhtbh,cbf,ht_lx) values (:n,:n,1)",
     "delete from nblwhtzl where nbht_bh=:t"},
    {"team", "fk_id", "fklx", 3, "nblwhtzl", "nbht_bh", "队",
     "insert into nblwhtzl (nblwhtbh,cbf,ht_lx) values (:n,:n,1)",
     "delete from nblwhtzl where nbht_bh=:t"},
    {"lessee", "khdabh", nullptr, 0, "khda", "kh_bh", "单位",
     "insert into khda (khdm,khqc,khjc,khlx) values (:n,:n,:n,0)",
     "delete from khda where kh_bh=:t"},
    {"guarantor", "db_bh", nullptr, 0, "khda", "kh_bh", "单位",
     "insert into khda (khdm,khqc,khjc,khlx) values (:n,:n,:n,0)",
     "delete from khda where kh_bh=:t"},
    {"device", "device_bh", nullptr, 0, "device_hao", "device_bh", "设备",
     "insert into device_hao (device_no,cl_bh) values (:n,4)",
     "delete from device_hao where device_bh=:t"},
    {"person", "rs_bh", nullptr, 0, "rsda", "rs_bh", "职员",
     "insert into rsda (rydm,xm) values (:n,:n)", "delete from rsda where rs_bh=:t", true}};
inline const HangsOn &contractColumn = hangsOnKinds[0];

// Which stored documents of a table are what an operator makes in its window, where not every
// one is: a transfer's out bill (its in bill is made with it), a trip of its own (not one a bill
// wrote).
inline const std::map<QString, QString> ownDocuments{
    {QStringLiteral("dbdzz"), QStringLiteral("db_lx=1")},
    {QStringLiteral("nbys"), QStringLiteral("dj_bh is null")}};

// What the operator enters that a stored document does not keep in its header: a transfer's
// destination (its in bill keeps it), another warehouse than the one it leaves. The statement
// takes the copied document as `d`.
struct Entered {
    const char *table;
    const char *column;
    const char *sql;
};
inline const Entered enteredBeside[]{
    {"dbdzz", "ckck_bh",
     "select min(ck_bh) from ck where ck_bh<>(select ck_bh from dbdzz where dj_bh=:d)"}};

// A value as text, a figure the same however many places it is shown with, a day as a day.
inline QString comparable(const QVariant &value)
{
    if (value.isNull())
        return {};
    const QString text = fieldvalue::toText(value).trimmed();
    bool figure = false;
    const double number = text.toDouble(&figure);
    if (figure)
        return QString::number(number, 'g', 15);
    static const QRegularExpression day(QStringLiteral("^(\\d{4}-\\d{2}-\\d{2})[T ]00:00:00"));
    const QRegularExpressionMatch m = day.match(text);
    return m.hasMatch() ? m.captured(1) : text;
}

inline bool isFigure(const Field &f)
{
    return f.type() == FieldType::Decimal || f.type() == FieldType::Money ||
           f.type() == FieldType::Float;
}

inline bool filled(const QVariant &value)
{
    return !value.isNull() && !fieldvalue::toText(value).trimmed().isEmpty() &&
           comparable(value) != u"0";
}

// The columns a stored table has.
inline QStringList columnsOf(RemoteConnection &rado, const QString &table)
{
    QStringList names;
    for (const ColumnInfo &c :
         rado.query(QStringLiteral("select * from %1 where 1=0").arg(table)).columns)
        names << c.name.toLower();
    return names;
}

// The parts of a registered window that edits one document: a DocumentWindow's frame, or a
// contract window's contract.
struct DocumentParts {
    Query *header = nullptr;
    Query *lines = nullptr;
    // Rows the window keeps beside its header and lines, written by the same save.
    QList<Query *> beside;
    QString table, key;
    std::function<void(int)> show;    // shows stored document `id`
    std::function<void()> startNew;   // "新单" / a blank contract
    std::function<void()> editHeader; // the new document's header row in edit
    std::function<void()> save;       // the window's "保存"
    std::function<bool()> saved;      // whether the window edits a stored document
    std::function<void()> remove;     // the window's "删除" of the document shown
    QString savedText;
    QString ofKind = QStringLiteral("1=1"); // which stored documents are the window's own
};

inline DocumentParts partsOf(QWidget *window)
{
    DocumentParts p;
    if (auto *w = qobject_cast<DocumentWindow *>(window)) {
        DocumentFrame &frame = w->document();
        auto *shower = dynamic_cast<DocumentShower *>(window);
        p.header = &frame.header();
        p.lines = &frame.lines();
        p.table = frame.documentKind().header;
        p.key = frame.documentKind().key;
        p.show = [shower](int id) { shower->showDocument(id); };
        p.startNew = [w] { w->newClick(); };
        p.editHeader = [&frame] { frame.editHeader(); };
        p.save = [w] { w->saveClick(); };
        p.saved = [&frame] { return frame.isSaved(); };
        p.remove = [w] { w->removeClick(); };
        p.savedText = frame.documentKind().saved;
        if (const auto own = ownDocuments.find(p.table); own != ownDocuments.end())
            p.ofKind = own->second;
    } else if (auto *w = qobject_cast<ContractWindow *>(window)) {
        auto &contract = dynamic_cast<LeaseContract &>(w->contract());
        p.header = &contract.header();
        p.lines = &contract.rents();
        p.ofKind = QStringLiteral("sbht=%1").arg(contract.contractClass());
        if (auto *equipment = dynamic_cast<EquipmentContract *>(&contract))
            p.beside << &equipment->deviceTerms();
        p.table = QStringLiteral("htkzb");
        p.key = QStringLiteral("ht_bh");
        p.show = [w](int id) { w->LoadContract(id); };
        p.startNew = [w] { w->LoadContract(0); };
        p.editHeader = [&contract] { contract.editHeader(); };
        p.save = [w] { w->SaveClick(); };
        p.saved = [&contract] { return contract.isSaved(); };
        p.remove = [w] { w->DeleteClick(); };
        p.savedText = contractSaved;
    }
    return p;
}

// The table a data set's rows are read from.
inline QString tableOf(const Query &rows)
{
    static const QRegularExpression from(QStringLiteral("\\bfrom\\s+(\\w+)"),
                                         QRegularExpression::CaseInsensitiveOption);
    return from.match(rows.sql()).captured(1).toLower();
}

// A new document in a registered window, filled by copying a stored document of its kind:
// the header and its first line, but for the keys and what the window fills itself, the
// line's figure at 1. What the window shows and what the server stores are read as one text
// each, by the columns copied.
class NewWindowDocument
{
public:
    // In `window`, which its caller keeps.
    NewWindowDocument(QWidget &window, RemoteConnection &counter)
        : m_window(&window), m_parts(partsOf(&window)), m_counter(counter)
    {
        m_linesTable = tableOf(*m_parts.lines);
        m_before = integer(
            counter,
            QStringLiteral("select coalesce(max(%1),0) from %2").arg(m_parts.key, m_parts.table));
    }
    // In window `windowClass`, which it opens on `data`.
    NewWindowDocument(Tdata &data, const QString &windowClass, RemoteConnection &counter)
        : NewWindowDocument(openWindow(windowClass, data), counter)
    {
    }

    bool usable() const { return m_parts.header != nullptr; }
    const DocumentParts &parts() const { return m_parts; }
    qint64 before() const { return m_before; }
    QString figureColumn() const { return m_figure; }

    // The header's value of a column, null where it has none.
    QVariant headerValue(const QString &column) const
    {
        const Field *f = m_parts.header->findField(column);
        return f ? f->value() : QVariant();
    }

    // Copies stored document `id`; false when it cannot.
    bool fill(int id)
    {
        m_parts.show(id);
        Query &header = *m_parts.header;
        Query &lines = *m_parts.lines;
        if (header.isEmpty())
            return false;
        const QVariantMap storedHeader = dataOf(header);
        const QVariantMap storedLine = firstRow(lines);
        QList<QVariantMap> storedBeside;
        for (Query *rows : std::as_const(m_parts.beside))
            storedBeside << firstRow(*rows);
        m_parts.startNew();
        m_parts.editHeader();
        const QStringList headerColumns = columnsOf(m_counter, m_parts.table);
        QStringList copied;
        for (auto it = storedHeader.cbegin(); it != storedHeader.cend(); ++it) {
            const Field *f = header.findField(it.key());
            if (f && it.key().compare(m_parts.key, Qt::CaseInsensitive) != 0 && !filled(f->value()))
                copied << it.key();
        }
        // Twice: a value the window clears when another one changes (a reward's object when
        // its role is chosen) is entered again after it, as the operator would.
        for (int pass = 0; pass < 2; ++pass)
            for (const QString &column : std::as_const(copied))
                if (comparable(header.fieldByName(column)->value()) !=
                    comparable(storedHeader.value(column)))
                    setValue(header, column, storedHeader.value(column));
        for (const QString &column : std::as_const(copied))
            if (headerColumns.contains(column.toLower()) && shownInWindow(column))
                m_headerColumns << column;
        for (int i = 0; i < m_parts.beside.size(); ++i) {
            m_besideColumns << shownOf(tableOf(*m_parts.beside[i]),
                                       copyRow(*m_parts.beside[i], storedBeside[i]));
            m_parts.beside[i]->post();
        }
        for (const Entered &e : enteredBeside)
            if (m_parts.table == QLatin1String(e.table))
                setValue(header, QLatin1String(e.column),
                         integer(m_counter, QLatin1String(e.sql), {{"d", id}}));
        if (!storedLine.isEmpty()) {
            m_lineColumns = shownOf(m_linesTable, copyRow(lines, storedLine));
            m_figure = figureOf(lines, m_lineColumns);
            m_figureInLines = true;
            if (!m_figure.isEmpty())
                setValue(lines, m_figure, 1);
            lines.post();
        }
        if (m_figure.isEmpty()) {
            m_figure = figureOf(header, m_headerColumns);
            m_figureInLines = false;
        }
        m_headerColumns.sort();
        return !m_figure.isEmpty();
    }

    // The figure the operator corrects: one more.
    void change()
    {
        Query &rows = m_figureInLines ? *m_parts.lines : *m_parts.header;
        if (m_figureInLines)
            rows.first();
        const QVariant now = rows.fieldByName(m_figure)->value();
        setValue(rows, m_figure, fieldvalue::toText(now).toDouble() + 1);
        if (m_figureInLines)
            rows.post();
    }
    void setHeader(const QString &column, const QVariant &value)
    {
        m_parts.editHeader();
        setValue(*m_parts.header, column, value);
    }

    // What the window shows, as stored() reads it back; `without` left out.
    QString shown(const QString &without = {}) const
    {
        QString text = rowText(*m_parts.header, m_headerColumns, without);
        for (int i = 0; i < m_parts.lines->recordCount(); ++i) {
            DataSet::RecordScope line(*m_parts.lines, i);
            text += u'|' + rowText(*m_parts.lines, m_lineColumns, without);
        }
        for (int b = 0; b < m_parts.beside.size(); ++b)
            for (int i = 0; i < m_parts.beside[b]->recordCount(); ++i) {
                DataSet::RecordScope row(*m_parts.beside[b], i);
                text += u'|' + rowText(*m_parts.beside[b], m_besideColumns[b], without);
            }
        return text;
    }
    // The documents stored since the window opened, one text each.
    QStringList stored(const QString &without = {}) const
    {
        QStringList documents;
        const ResultSet headers = m_counter.query(
            QStringLiteral("select %1,%2 from %3 where %1>:b and %4 order by %1")
                .arg(m_parts.key, m_headerColumns.join(u','), m_parts.table, m_parts.ofKind),
            {{"b", m_before}});
        for (const QVariantList &h : headers.rows) {
            QString text = valuesText(m_headerColumns, h.mid(1), without);
            text += storedRows(m_linesTable, m_lineColumns, h.value(0), without);
            for (int b = 0; b < m_parts.beside.size(); ++b)
                text += storedRows(tableOf(*m_parts.beside[b]), m_besideColumns[b], h.value(0),
                                   without);
            documents << text;
        }
        return documents;
    }
    // The first document stored since the window opened.
    int storedKey() const
    {
        return int(integer(m_counter,
                           QStringLiteral("select min(%1) from %2 where %1>:b and %3")
                               .arg(m_parts.key, m_parts.table, m_parts.ofKind),
                           {{"b", m_before}}));
    }
    qint64 documents() const
    {
        return integer(m_counter,
                       QStringLiteral("select count(*) from %1 where %2>:b and %3")
                           .arg(m_parts.table, m_parts.key, m_parts.ofKind),
                       {{"b", m_before}});
    }
    // Another operator corrects the figure of what the first try stored.
    void editElsewhere() const
    {
        m_counter.exec(
            QStringLiteral("update %1 set %2=%2+5 where %3>:b")
                .arg(m_figureInLines ? m_linesTable : m_parts.table, m_figure, m_parts.key),
            {{"b", m_before}});
    }

private:
    NewWindowDocument(std::unique_ptr<QWidget> window, RemoteConnection &counter)
        : NewWindowDocument(*window, counter)
    {
        m_opened = std::move(window);
    }
    // The rows of `table` of stored document `id`, by `columns`, each after a "|".
    QString storedRows(const QString &table, const QStringList &columns, const QVariant &id,
                       const QString &without) const
    {
        QString text;
        if (columns.isEmpty())
            return text;
        for (const QVariantList &row : m_counter
                                           .query(QStringLiteral("select %1 from %2 where %3=:d")
                                                      .arg(columns.join(u','), table, m_parts.key),
                                                  {{"d", id}})
                                           .rows)
            text += u'|' + valuesText(columns, row, without);
        return text;
    }
    // Of the columns copied into rows of `table`, those stored that the window shows: in a grid,
    // in an edit, or by name (a reference, "..._bh").
    QStringList shownOf(const QString &table, const QStringList &copied) const
    {
        const QStringList stored = columnsOf(m_counter, table);
        const QStringList gridColumns = gridColumnsOf(*m_window);
        QStringList columns;
        for (const QString &column : copied)
            if (stored.contains(column.toLower()) &&
                (gridColumns.contains(column.toLower()) || shownInWindow(column) ||
                 column.endsWith(QLatin1String("_bh"), Qt::CaseInsensitive)))
                columns << column;
        columns.sort();
        return columns;
    }
    static QVariantMap firstRow(Query &rows)
    {
        if (rows.isEmpty())
            return {};
        rows.first();
        return dataOf(rows);
    }
    // Copies a row into a new row of `rows`, but for its keys; answers the columns copied.
    QStringList copyRow(Query &rows, const QVariantMap &row) const
    {
        QStringList copied;
        if (row.isEmpty())
            return copied;
        if (rows.isEmpty())
            rows.append();
        else
            rows.edit();
        for (auto it = row.cbegin(); it != row.cend(); ++it) {
            const QString name = it.key().toLower();
            if (name == m_parts.key.toLower() || name == u"bh" || name == u"id")
                continue;
            setValue(rows, it.key(), it.value());
            copied << it.key();
        }
        return copied;
    }
    // Whether the window shows a header column in an edit of its own, or names it as what the
    // document hangs on.
    bool shownInWindow(const QString &column) const
    {
        for (const HangsOn &h : hangsOnKinds)
            if (column.compare(QLatin1String(h.column), Qt::CaseInsensitive) == 0)
                return true;
        const auto links = m_window->findChildren<FieldLinks *>();
        return std::any_of(links.cbegin(), links.cend(),
                           [&](const FieldLinks *l) { return l->editOf(column) != nullptr; });
    }
    // The columns the window's grids show.
    static QStringList gridColumnsOf(QWidget &window)
    {
        QStringList columns;
        for (TQLDBGrid *grid : window.findChildren<TQLDBGrid *>())
            for (int c = 0; c < grid->Columns().Count(); ++c)
                columns << grid->Columns().GetColumn(c)->FieldName().toLower();
        return columns;
    }
    static QVariantMap dataOf(const DataSet &rows)
    {
        QVariantMap values;
        for (int i = 0; i < rows.fieldCount(); ++i) {
            const Field *f = rows.field(i);
            if (f->kind() == FieldKind::Data && !f->isNull())
                values.insert(f->name(), f->value());
        }
        return values;
    }
    static void setValue(DataSet &rows, const QString &column, const QVariant &value)
    {
        if (rows.state() == DataSetState::Browse)
            rows.edit();
        rows.fieldByName(column)->setValue(value);
    }
    // The figure of a line (a quantity where there is one) or of the header.
    static QString figureOf(const DataSet &rows, const QStringList &copied)
    {
        for (const QString &quantity : {QStringLiteral("sl"), QStringLiteral("js")})
            if (copied.contains(quantity, Qt::CaseInsensitive))
                return quantity;
        for (const QString &column : copied) {
            const Field *f = rows.findField(column);
            if (f && isFigure(*f) && !column.endsWith(QLatin1String("_bh"), Qt::CaseInsensitive))
                return column;
        }
        return {};
    }
    static QString rowText(const DataSet &rows, const QStringList &columns, const QString &without)
    {
        QVariantList values;
        for (const QString &c : columns)
            values << rows.fieldByName(c)->value();
        return valuesText(columns, values, without);
    }
    static QString valuesText(const QStringList &columns, const QVariantList &values,
                              const QString &without)
    {
        QStringList texts;
        for (int i = 0; i < columns.size(); ++i)
            if (columns[i].compare(without, Qt::CaseInsensitive) != 0)
                texts << columns[i] + u'=' + comparable(values.value(i));
        return texts.join(u';');
    }

    std::unique_ptr<QWidget> m_opened;
    QWidget *m_window;
    DocumentParts m_parts;
    RemoteConnection &m_counter;
    QString m_linesTable;
    qint64 m_before = 0;
    QStringList m_headerColumns, m_lineColumns;
    QList<QStringList> m_besideColumns;
    QString m_figure;
    bool m_figureInLines = false;
};

// The first stored document a window's kind copies from: one the demonstration company made.
inline int storedToCopy(RemoteConnection &counter, const DocumentParts &parts)
{
    return int(integer(counter, QStringLiteral("select coalesce(min(%1),0) from %2 where %3")
                                    .arg(parts.key, parts.table, parts.ofKind)));
}

} // namespace documentrows
