#pragma once

#include "besidedocuments.h"
#include "catalogueframe.h"
#include "editablequery.h"
#include "fieldvalue.h"
#include "heldcommits.h"
#include "menuwindows.h"
#include "recordform.h"
#include "recordwindow.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <map>
#include <memory>

// A new row of a catalogue window and a new record of a record window, filled as the operator
// fills them: the saving tests try them after a lost answer, the walk of the menu's windows
// sees each of them commit a save.
namespace windowforms
{

// A row for the pages the demonstration company leaves empty, to copy a new row from.
inline const std::map<QString, QString> seeds{
    {QStringLiteral("xlbz"),
     QStringLiteral("insert into xlbz (cl_bh,lx_bh,xljg,dw_bh) select min(cl_bh),(select min(bh) "
                    "from zflx),10,(select min(bh) from dw) from clmc where sbht=1")}};

// Gives the pages the demonstration company leaves empty a row to copy from.
inline void seedEmptyPages(RemoteConnection &counter)
{
    for (const auto &[table, seed] : seeds)
        if (integer(counter, QStringLiteral("select count(*) from %1").arg(table)) == 0)
            counter.exec(seed);
}

// The value a page's rows are told apart by: the first text column of its grid the operator
// types into, else the first figure.
inline QString nameField(CatalogueFrame &frame, int page)
{
    TQLDBGrid *grid = frame.grid(page);
    for (const bool text : {true, false})
        for (int c = 0; c < grid->Columns().Count(); ++c) {
            TQLColumn *column = grid->Columns().GetColumn(c);
            const Field *f = frame.rows(page).findField(column->FieldName());
            if (!column->ReadOnly() && f && f->kind() == FieldKind::Data &&
                (f->type() == FieldType::Text) == text)
                return f->name();
        }
    return {};
}

// Types text into an editor as an input method commits it, Chinese included.
inline void typeText(QWidget *editor, const QString &text)
{
    QInputMethodEvent event;
    event.setCommitString(text);
    QApplication::sendEvent(editor, &event);
}

inline QPushButton *button(QWidget &window, const QString &caption)
{
    for (QPushButton *b : window.findChildren<QPushButton *>())
        if (b->text() == caption)
            return b;
    return nullptr;
}

// A value as text, a figure the same however many places it is shown with.
inline QString comparable(const QString &text)
{
    bool figure = false;
    const double value = text.toDouble(&figure);
    return figure ? QString::number(value) : text.trimmed();
}

struct WritingPage {
    QString windowClass;
    int page;
    QString table;
};

// A page of a catalogue window on a program, with a new row the operator filled as the
// first stored row is, under a name of its own.
class NewCatalogueRow
{
public:
    // On page `page` of `frame`, a window its caller keeps.
    NewCatalogueRow(CatalogueFrame &frame, int page, RemoteConnection &counter)
        : m_frame(&frame), m_page(page), m_rows(*frame.writtenRows(page)),
          m_name(nameField(frame, page)), m_counter(counter)
    {
        m_before = integer(counter, QStringLiteral("select coalesce(max(%1),0) from %2")
                                        .arg(m_rows.keyField(), m_rows.updateTable()));
    }
    // On a page of a window it opens on `data`.
    NewCatalogueRow(Tdata &data, const WritingPage &page, RemoteConnection &counter)
        : NewCatalogueRow(openWindow(page.windowClass, data), page.page, counter)
    {
    }

    bool usable() const { return !m_name.isEmpty() && !m_rows.isEmpty(); }
    // A name of its own for a row: a text, or a figure where the rows are told apart by one.
    QString nameFor(int serial) const
    {
        return m_rows.fieldByName(m_name)->type() == FieldType::Text
                   ? QStringLiteral("失答%1").arg(serial)
                   : QString::number(100 + serial);
    }

    // The new row, filled from the first stored row but for the key and the columns the
    // window fills itself.
    void fill(const QString &name)
    {
        m_rows.first();
        QVariantMap values;
        TQLDBGrid *grid = m_frame->grid(m_page);
        QStringList readOnly;
        for (int c = 0; c < grid->Columns().Count(); ++c)
            if (grid->Columns().GetColumn(c)->ReadOnly())
                readOnly << grid->Columns().GetColumn(c)->FieldName().toLower();
        for (int i = 0; i < m_rows.fieldCount(); ++i) {
            const Field *f = m_rows.field(i);
            if (f->kind() == FieldKind::Data && !readOnly.contains(f->name().toLower()) &&
                f->name().compare(m_rows.keyField(), Qt::CaseInsensitive) != 0)
                values.insert(f->name(), f->value());
        }
        m_frame->appendRow(m_page);
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            m_rows.fieldByName(it.key())->setValue(it.value());
        // A copied plate would leave the new vehicle named by the first one's freight bills,
        // so its delete would be refused as in use.
        if (m_rows.updateTable() == QStringLiteral("yscl"))
            m_rows.fieldByName(QStringLiteral("cph"))->setString(name);
        type(name);
    }
    void type(const QString &name)
    {
        if (m_rows.state() == DataSetState::Browse)
            m_rows.edit();
        m_rows.fieldByName(m_name)->setString(name);
    }
    // "保存" as every catalogue window runs it: the row posted through the frame's guard, and
    // written where the list keeps its changes until then.
    bool post()
    {
        return m_frame->guarded([this] {
            m_rows.post();
            m_rows.applyUpdates();
        });
    }
    bool remove()
    {
        return m_frame->guarded([this] {
            m_rows.deleteRecord();
            m_rows.applyUpdates();
        });
    }
    QString shown() const { return comparable(m_rows.fieldByName(m_name)->asString()); }
    QVariant shownKey() const { return m_rows.fieldByName(m_rows.keyField())->value(); }

    // The rows stored since the window opened: their names, and their keys.
    QStringList storedNames() const { return stored(m_name); }
    QStringList storedKeys() const { return stored(m_rows.keyField()); }
    void editElsewhere(const QString &name) const
    {
        m_counter.exec(QStringLiteral("update %1 set %2=:n where %3>:b")
                           .arg(m_rows.updateTable(), m_name, m_rows.keyField()),
                       {{"n", name}, {"b", m_before}});
    }
    void deleteElsewhere() const
    {
        m_counter.exec(QStringLiteral("delete from %1 where %2>:b")
                           .arg(m_rows.updateTable(), m_rows.keyField()),
                       {{"b", m_before}});
    }

private:
    NewCatalogueRow(std::unique_ptr<QWidget> window, int page, RemoteConnection &counter)
        : NewCatalogueRow(*qobject_cast<CatalogueFrame *>(window.get()), page, counter)
    {
        m_window = std::move(window);
    }
    QStringList stored(const QString &column) const
    {
        const ResultSet r =
            m_counter.query(QStringLiteral("select %1 from %2 where %3>:b order "
                                           "by %3")
                                .arg(column, m_rows.updateTable(), m_rows.keyField()),
                            {{"b", m_before}});
        QStringList texts;
        for (const QVariantList &row : r.rows)
            texts << comparable(fieldvalue::toText(row.value(0)));
        return texts;
    }

    std::unique_ptr<QWidget> m_window;
    CatalogueFrame *m_frame;
    int m_page;
    EditableQuery &m_rows;
    QString m_name;
    RemoteConnection &m_counter;
    qint64 m_before = 0;
};

// A record window's new record, its text fields typed with a name of its own, which the
// operator corrects to another. What is compared: the first text field of each record stored.
class NewFormRecord : public NewDocument
{
public:
    NewFormRecord(QWidget &window, const QString &name)
        : m_window(window), m_record(qobject_cast<RecordWindow *>(&window)),
          m_table(m_record->record().updateTable().toLatin1()),
          m_key(m_record->record().keyField().toLatin1())
    {
        for (const FormField &f : m_record->form()->fields())
            if (f.kind == FormField::Kind::Text)
                m_texts << QLatin1String(f.column);
        type(name);
    }
    bool save() override
    {
        button(m_window, QStringLiteral("保存"))->click();
        return true; // what it was told is what counts
    }
    const char *headerTable() const override { return m_table.constData(); }
    const char *headerKey() const override { return m_key.constData(); }
    void change() override { type(m_typed + QStringLiteral("改")); }
    // A window may empty its form once it saved: what it held is what was typed.
    QString shown() override { return m_typed; }
    QString stored(RemoteConnection &rado, qint64 before) const override
    {
        return textOf(
            rado.query(QStringLiteral("select %1 from %2 where %3>:b order by %3")
                           .arg(m_texts.value(0), QLatin1String(m_table), QLatin1String(m_key)),
                       {{"b", before}}));
    }

private:
    void type(const QString &text)
    {
        for (const QString &column : std::as_const(m_texts)) {
            auto *edit = qobject_cast<QLineEdit *>(m_record->form()->editor(column));
            if (edit)
                edit->clear();
            typeText(m_record->form()->editor(column), text);
        }
        m_typed = text;
    }

    QWidget &m_window;
    RecordWindow *m_record;
    const QByteArray m_table, m_key;
    QStringList m_texts;
    QString m_typed;
};

} // namespace windowforms
