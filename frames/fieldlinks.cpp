#include "fieldlinks.h"

#include "dataset.h"
#include "dataseterror.h"
#include "datebox.h"
#include "messages.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>

FieldLinks::FieldLinks(DataSet &dataSet, std::function<void()> beginEdit, QObject *parent)
    : QObject(parent), m_dataSet(dataSet), m_beginEdit(std::move(beginEdit))
{
    DataSetEvents &e = dataSet.events();
    for (auto *event : {&e.afterOpen, &e.afterClose, &e.afterPost, &e.afterCancel, &e.afterScroll,
                        &e.afterInsert})
        event->add([this](DataSet &) { refresh(); });
    e.fieldChanged.add([this](DataSet &, Field &) {
        if (!m_writing)
            refresh();
    });
}

void FieldLinks::refresh()
{
    for (const Link &link : std::as_const(m_links))
        if (link.widget != m_source)
            link.show();
}

QWidget *FieldLinks::editOf(const QString &field) const
{
    for (const Link &link : m_links)
        if (link.field.compare(field, Qt::CaseInsensitive) == 0)
            return link.widget;
    return nullptr;
}

void FieldLinks::write(QWidget *source, const QString &field, const QVariant &value)
{
    m_writing = true;
    m_source = source;
    try {
        m_beginEdit();
        Field *f = m_dataSet.fieldByName(field);
        if (value.metaType().id() == QMetaType::QString)
            f->setText(value.toString());
        else
            f->setValue(value);
    } catch (const DataSetError &e) {
        Messages::warning(qobject_cast<QWidget *>(parent()), e.message());
    }
    m_writing = false;
    // Lookup fields that follow this one show their new values; the edit keeps its cursor.
    refresh();
    m_source = nullptr;
}

static QString shown(DataSet &d, const QString &field, bool edit)
{
    if (!d.active() || (d.isEmpty() && d.state() == DataSetState::Browse))
        return QString();
    const Field *f = d.findField(field);
    return f ? (edit ? f->editText() : f->displayText()) : QString();
}

QLineEdit *FieldLinks::text(const QString &field, bool password)
{
    auto *edit = new QLineEdit;
    if (password)
        edit->setEchoMode(QLineEdit::Password);
    connect(edit, &QLineEdit::textEdited, this,
            [this, edit, field](const QString &typed) { write(edit, field, typed); });
    m_links << Link{field, edit,
                    [this, edit, field] { edit->setText(shown(m_dataSet, field, true)); }};
    return edit;
}

QLineEdit *FieldLinks::display(const QString &field)
{
    auto *edit = new QLineEdit;
    edit->setReadOnly(true);
    m_links << Link{field, edit,
                    [this, edit, field] { edit->setText(shown(m_dataSet, field, false)); }};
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
                        for (int i = 0; !text.isEmpty() && i < box->count(); ++i)
                            if (valueAt(i) == text.toInt())
                                index = i;
                        box->setCurrentIndex(index);
                    }};
    return box;
}

void FieldLinks::setChoices(QComboBox *box, const QStringList &items, const QList<int> &values)
{
    const auto held = m_choiceValues.constFind(box);
    if (held == m_choiceValues.constEnd())
        return;
    **held = values;
    {
        const QSignalBlocker quiet(box);
        box->clear();
        box->addItems(items);
    }
    refresh();
}
