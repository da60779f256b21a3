/*
 * Binds Qt edits to the fields of one DataSet. Each creator makes a widget, connects its user
 * signal to write(), and records a Link whose show function redisplays the field. The data set's
 * events drop pending state and refresh every link. The refresh skips the edit being written from
 * and any edit whose typed text is not yet committed. Number text that does not parse yet waits in
 * m_typed until the edit is left or the row is posted, and a refused write brings back the value
 * remembered in m_before. Amount fields show money format while not focused; the switch follows
 * queued focus changes.
 */
#include "fieldlinks.h"

#include "dataset.h"
#include "dataseterror.h"
#include "datebox.h"
#include "displayformat.h"
#include "field.h"
#include "fieldvalue.h"
#include "figureformat.h"
#include "messages.h"
#include "moneycolumn.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace
{

// Searches nested layouts recursively, so an edit inside a sub-layout counts as held.
bool holds(QLayout *layout, QWidget *widget)
{
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        if (item->widget() == widget || (item->layout() && holds(item->layout(), widget)))
            return true;
    }
    return false;
}

// Returns empty unless the item is a QLabel. Trailing full-width or ASCII colons and asterisks are
// stripped, so "Amount*:" becomes "Amount".
QString labelText(QLayoutItem *item)
{
    const auto *label = item ? qobject_cast<QLabel *>(item->widget()) : nullptr;
    if (!label)
        return QString();
    QString text = label->text().trimmed();
    while (text.endsWith(u'：') || text.endsWith(u':') || text.endsWith(u'*'))
        text.chop(1);
    return text.trimmed();
}

// The caption an operator reads beside an edit: the label before it in its row, in the
// innermost layout that has one.
QString captionIn(QLayout *layout, QWidget *edit)
{
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        if (item->widget() != edit && !(item->layout() && holds(item->layout(), edit)))
            continue;
        // A nested layout is searched first, so the innermost label wins; when it has none, the
        // caption is sought at this level.
        if (item->layout()) {
            const QString inner = captionIn(item->layout(), edit);
            if (!inner.isEmpty())
                return inner;
        }
        // In a grid, the caption is the cell to the left in the same row, and an edit in column 0
        // has none.
        if (auto *grid = qobject_cast<QGridLayout *>(layout)) {
            int row = 0, column = 0, rows = 0, columns = 0;
            grid->getItemPosition(i, &row, &column, &rows, &columns);
            return column > 0 ? labelText(grid->itemAtPosition(row, column - 1)) : QString();
        }
        // In a form, the caption is the row's label, whether the row holds a widget or a layout.
        if (auto *form = qobject_cast<QFormLayout *>(layout)) {
            QWidget *label = item->widget() ? form->labelForField(item->widget())
                                            : form->labelForField(item->layout());
            return label ? labelText(form->itemAt(form->indexOf(label))) : QString();
        }
        // Any other layout takes the item just before the edit.
        return i > 0 ? labelText(layout->itemAt(i - 1)) : QString();
    }
    return QString();
}

QString captionOf(QWidget *edit)
{
    // Walks up from the edit's parent to the first widget whose layout holds the edit.
    for (QWidget *w = edit->parentWidget(); w; w = w->parentWidget())
        if (w->layout() && holds(w->layout(), edit))
            return captionIn(w->layout(), edit);
    return QString();
}

} // namespace

static QString shown(DataSet &d, const QString &field, bool edit)
{
    // Empty when the data set is closed, or is browsing with no rows, or lacks the field. Edit
    // text is used for edits, display text otherwise.
    if (!d.active() || (d.isEmpty() && d.state() == DataSetState::Browse))
        return QString();
    const Field *f = d.findField(field);
    return f ? (edit ? f->editText() : f->displayText()) : QString();
}

FieldLinks::FieldLinks(DataSet &dataSet, const QStringList &tables, std::function<void()> beginEdit,
                       QObject *parent)
    : QObject(parent), m_dataSet(dataSet), m_tables(tables), m_beginEdit(std::move(beginEdit))
{
    DataSetEvents &e = dataSet.events();
    // After open, close, post, cancel, scroll or insert, pending typed text and remembered values
    // are dropped, unless write itself raised the event. Every link is refreshed either way.
    for (auto *event : {&e.afterOpen, &e.afterClose, &e.afterPost, &e.afterCancel, &e.afterScroll,
                        &e.afterInsert})
        event->add([this](DataSet &) {
            if (!m_writing) {
                m_typed.clear();
                m_before.clear();
            }
            refresh();
        });
    // Before a post, numbers still held back are written, so the post carries them.
    e.beforePost.add([this](DataSet &) {
        if (!m_writing)
            commitTyped();
    });
    // A field change caused by write is not refreshed here; write refreshes once at its end.
    e.fieldChanged.add([this](DataSet &, Field &) {
        if (!m_writing)
            refresh();
    });
}

void FieldLinks::refresh()
{
    for (const Link &link : std::as_const(m_links))
        if (link.widget != m_source && !m_typed.contains(qobject_cast<QLineEdit *>(link.widget)))
            link.show();
}

QWidget *FieldLinks::editOf(const QString &field) const
{
    // Matches case-insensitively and returns the first link's widget.
    for (const Link &link : m_links)
        if (link.field.compare(field, Qt::CaseInsensitive) == 0)
            return link.widget;
    return nullptr;
}

bool FieldLinks::write(QWidget *source, const QString &field, const QVariant &value)
{
    // m_writing silences the data-set handlers during the write, so they neither drop pending
    // state nor refresh. m_source keeps the final refresh from overwriting the edit being typed
    // in.
    m_writing = true;
    m_source = source;
    bool written = true;
    try {
        m_beginEdit();
        Field *f = m_dataSet.fieldByName(field);
        // A field whose label is still its name takes the caption beside the edit as its label.
        if (f->displayLabel() == f->name()) {
            const QString caption = captionOf(source);
            if (!caption.isEmpty())
                f->setDisplayLabel(caption);
        }
        // Strings go through setText after money rounding; other values go through setValue.
        if (value.metaType().id() == QMetaType::QString)
            f->setText(typedAmount(source, *f, value.toString()));
        else
            f->setValue(value);
    } catch (const DataSetError &e) {
        // A DataSetError is shown as a warning and reported as false; m_writing is cleared
        // afterwards in both cases.
        written = false;
        Messages::warning(qobject_cast<QWidget *>(parent()), e.message());
    }
    m_writing = false;
    // Lookup fields that follow this one show their new values; the edit keeps its cursor.
    refresh();
    m_source = nullptr;
    return written;
}

// Money is stored as it is shown: an amount typed with parts of a fen is rounded to the fen
// (ties to even) as it is written, so the edit left shows what the row holds.
QString FieldLinks::typedAmount(const QWidget *source, const Field &field,
                                const QString &text) const
{
    // Only money edits, or fields that showsMoney says hold money, are rounded.
    if (!m_moneyEdits.contains(source) && !showsMoney(field))
        return text;
    try {
        const std::optional<Decimal> typed = Decimal::parse(text.trimmed(), 2);
        // With ties to even, 1.005 would become 1.00 and 1.015 would become 1.02. Text that does
        // not parse passes unchanged.
        return typed ? typed->rounded(2).toString() : text;
    } catch (const DecimalOverflow &) {
        return text; // the field refuses it in its own words
    }
}

// A number field's text is written as it is typed while it reads as a number; a text on its
// way to one ("-", "1e") waits for the edit to be left or the row posted, and is checked then.
bool FieldLinks::readsAsNumber(const QString &field, const QString &text) const
{
    const Field *f = m_dataSet.active() ? m_dataSet.findField(field) : nullptr;
    // A missing field, or one that is not numeric, never holds text back.
    if (!f)
        return true;
    switch (f->type()) {
    case FieldType::Integer:
    case FieldType::Decimal:
    case FieldType::Money:
    case FieldType::Float:
        break;
    default:
        return true;
    }
    try {
        // The parse result is discarded; only whether it throws matters.
        fieldvalue::parseText(text, f->type(), f->scale());
        return true;
    } catch (const OperatorError &) {
        return false;
    }
}

// The first keystroke still gives an empty window its row, as every other edit does.
void FieldLinks::typedNumber(QLineEdit *edit, const QString &field)
{
    // The edit is marked as holding typed text, and nothing is written to the field. beginEdit
    // runs under write's guards, so the events it raises neither refresh nor drop state.
    m_typed.insert(edit, field);
    m_writing = true;
    m_source = edit;
    try {
        m_beginEdit();
    } catch (const DataSetError &e) {
        Messages::warning(qobject_cast<QWidget *>(parent()), e.message());
    }
    m_writing = false;
    m_source = nullptr;
}

bool FieldLinks::commitTyped(QLineEdit *edit)
{
    const auto typed = m_typed.constFind(edit);
    // An edit with nothing held back counts as written.
    if (typed == m_typed.constEnd())
        return true;
    const QString field = *typed;
    m_typed.erase(typed);
    const bool written = write(edit, field, edit->text().trimmed());
    // A refused number leaves the field as it was before the edit was typed into, and the
    // edit shows that.
    if (!written) {
        // The remembered value is taken out and written back, then the edit shows the field's edit
        // text.
        if (m_before.contains(edit))
            write(edit, field, m_before.take(edit));
        edit->setText(shown(m_dataSet, field, true));
    }
    return written;
}

bool FieldLinks::commitTyped()
{
    bool written = true;
    // Every held edit is tried even after a failure. The loop runs over a key list taken first, so
    // the entries each commit erases do not disturb it.
    for (QLineEdit *edit : m_typed.keys())
        written = commitTyped(edit) && written;
    return written;
}

QLineEdit *FieldLinks::text(const QString &field, bool password)
{
    return lineEdit(field, password, false);
}

QLineEdit *FieldLinks::money(const QString &field)
{
    return lineEdit(field, false, true);
}

QString FieldLinks::shownIn(const QLineEdit *edit, const QString &field, bool money) const
{
    const Field *f = m_dataSet.active() ? m_dataSet.findField(field) : nullptr;
    const QString plain = shown(m_dataSet, field, true);
    // A missing field, an empty value, a focused edit, or a field that is not money shows plain
    // edit text. Any other field shows the formatted amount.
    if (!f || plain.isEmpty() || edit->hasFocus() || !(money || showsMoney(*f)))
        return plain;
    return amount(*f);
}

bool FieldLinks::showsMoney(const Field &field) const
{
    return moneycolumn::holdsMoney(field, m_tables);
}

QString FieldLinks::amount(const Field &field)
{
    // The field's value is converted to a Decimal and formatted with the money pattern.
    return displayformat::formatNumber(fieldvalue::toDecimal(field.value()),
                                       figureformat::patternOf(Figure::Money));
}

// An amount edit changes between its two forms as the operator enters and leaves it. The
// change waits for the event loop: a window being freed moves the focus while its data sets are
// gone already, and the edit goes with it before the change is due.
bool FieldLinks::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        // Only lineEdit installs this filter, so the watched object is one of its edits.
        auto *edit = static_cast<QLineEdit *>(watched);
        const auto line = m_lineShows.constFind(watched);
        if (line != m_lineShows.constEnd())
            QMetaObject::invokeMethod(
                edit,
                [this, edit, show = *line] {
                    // An edit with text still held back is not redisplayed.
                    if (!m_typed.contains(edit))
                        show();
                },
                Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

QLineEdit *FieldLinks::lineEdit(const QString &field, bool password, bool money)
{
    auto *edit = new QLineEdit;
    if (password)
        edit->setEchoMode(QLineEdit::Password);
    if (money) {
        // The money set and the show map are cleaned when an edit is destroyed, so they never keep
        // a freed pointer.
        m_moneyEdits.insert(edit);
        connect(edit, &QObject::destroyed, this, [this, edit] { m_moneyEdits.remove(edit); });
    }
    connect(edit, &QLineEdit::textEdited, this, [this, edit, field](const QString &typed) {
        // The first keystroke of an edit remembers the field's value; it is null when there is no
        // field or no row.
        if (!m_before.contains(edit)) {
            const Field *f = m_dataSet.active() ? m_dataSet.findField(field) : nullptr;
            const bool hasRow = !m_dataSet.isEmpty() || m_dataSet.state() != DataSetState::Browse;
            m_before.insert(edit, f && hasRow ? f->value() : QVariant());
        }
        // Text that does not read as a number is held back and is not written.
        if (!readsAsNumber(field, typed)) {
            typedNumber(edit, field);
            return;
        }
        // Text that reads as a number is written at once, and drops any text held back for this
        // edit.
        m_typed.remove(edit);
        write(edit, field, typed);
    });
    // Leaving the edit commits held text and forgets the remembered value.
    connect(edit, &QLineEdit::editingFinished, this, [this, edit] {
        commitTyped(edit);
        m_before.remove(edit);
    });
    const auto show = [this, edit, field, money] { edit->setText(shownIn(edit, field, money)); };
    m_links << Link{field, edit, show};
    // Password edits get no focus filter, so their text never switches to the amount form.
    if (!password) {
        m_lineShows.insert(edit, show);
        edit->installEventFilter(this);
        connect(edit, &QObject::destroyed, this, [this, edit] { m_lineShows.remove(edit); });
    }
    return edit;
}

QLineEdit *FieldLinks::display(const QString &field)
{
    auto *edit = new QLineEdit;
    edit->setReadOnly(true);
    // A read-only display uses display text, and shows money fields in amount form.
    m_links << Link{field, edit, [this, edit, field] {
                        const QString text = shown(m_dataSet, field, false);
                        const Field *f = m_dataSet.findField(field);
                        edit->setText(text.isEmpty() || !f || !showsMoney(*f) ? text : amount(*f));
                    }};
    return edit;
}

QDateEdit *FieldLinks::date(const QString &field)
{
    // The box changes its day only when the operator has written a whole one, so the record
    // gets whole days; a record without one shows blank.
    QDateEdit *edit = datebox::createOptional();
    connect(edit, &QDateEdit::userDateChanged, this, [this, edit, field] {
        const QDate d = datebox::day(edit);
        write(edit, field, d.isValid() ? QVariant(d) : QVariant());
    });
    m_links << Link{field, edit, [this, edit, field] {
                        // Signals are blocked while the link sets the day, so showing a record
                        // writes nothing back.
                        const QSignalBlocker quiet(edit);
                        const Field *f = m_dataSet.active() ? m_dataSet.findField(field) : nullptr;
                        const QDate d =
                            f && !shown(m_dataSet, field, true).isEmpty() ? f->asDate() : QDate();
                        datebox::setDay(edit, d);
                    }};
    return edit;
}

QComboBox *FieldLinks::choice(const QString &field, const QStringList &items,
                              const QList<int> &values)
{
    auto *box = new QComboBox;
    box->addItems(items);
    // values maps each item's index to its stored value; empty values stores the index itself. The
    // list is shared, so setChoices can replace it under lambdas that already exist.
    const auto shared = std::make_shared<QList<int>>(values);
    m_choiceValues.insert(box, shared);
    const auto valueAt = [shared](int index) {
        return shared->isEmpty() ? index : shared->at(index);
    };
    connect(box, &QComboBox::activated, this,
            [this, box, field, valueAt](int index) { write(box, field, valueAt(index)); });
    m_links << Link{field, box, [this, box, field, valueAt] {
                        const QSignalBlocker quiet(box);
                        const QString text = shown(m_dataSet, field, true);
                        int index = -1;
                        // The last item whose value equals the field text as an integer is
                        // selected. No match or empty text gives -1, which means no selection. For
                        // example, values {10, 20} with field text "20" selects index 1.
                        for (int i = 0; !text.isEmpty() && i < box->count(); ++i)
                            if (valueAt(i) == text.toInt())
                                index = i;
                        box->setCurrentIndex(index);
                    }};
    return box;
}

void FieldLinks::setChoices(QComboBox *box, const QStringList &items, const QList<int> &values)
{
    // Boxes not made by choice() are ignored.
    const auto held = m_choiceValues.constFind(box);
    if (held == m_choiceValues.constEnd())
        return;
    **held = values;
    {
        const QSignalBlocker quiet(box);
        box->clear();
        box->addItems(items);
    }
    // The refresh selects the item that matches the field's value among the new items.
    refresh();
}
