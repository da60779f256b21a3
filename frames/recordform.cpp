/*
 * Builds one editor widget per FormField and moves values between those editors and a map keyed by
 * column name. The constructor creates the editors in field order and connects each one's change
 * signal. page lays a range of editors out in captioned pairs. fill loads a map or a data set's
 * current row, and values reads the editors back. m_edited and changedByOperator report only the
 * operator's changes.
 */
#include "recordform.h"

#include "dataset.h"
#include "datebox.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace
{

QWidget *makeEditor(const FormField &field)
{
    switch (field.kind) {
    case FormField::Kind::Choice:
    case FormField::Kind::TextChoice: {
        auto *combo = new QComboBox;
        combo->addItems(field.items);
        return combo;
    }
    case FormField::Kind::Date:
        return datebox::createOptional();
    case FormField::Kind::Memo:
        return new QPlainTextEdit;
    case FormField::Kind::Text:
        break;
    }
    return new QLineEdit;
}

} // namespace

RecordForm::RecordForm(std::vector<FormField> fields, QObject *parent)
    : QObject(parent), m_fields(std::move(fields))
{
    for (const FormField &field : m_fields) {
        QWidget *editor = makeEditor(field);
        editor->setObjectName(QString::fromLatin1(field.column));
        m_editors.push_back(editor);
        connectEditor(editor);
    }
}

void RecordForm::connectEditor(QWidget *editor)
{
    // m_filling is true only while fill runs, so loading values neither sets m_edited nor emits
    // changedByOperator.
    auto changed = [this] {
        if (m_filling)
            return;
        m_edited = true;
        emit changedByOperator();
    };
    // textEdited fires only when the operator types. The combo, date and memo signals also fire
    // when fill changes them, so they rely on m_filling.
    if (auto *line = qobject_cast<QLineEdit *>(editor))
        connect(line, &QLineEdit::textEdited, this, changed);
    else if (auto *combo = qobject_cast<QComboBox *>(editor))
        connect(combo, &QComboBox::currentIndexChanged, this, changed);
    else if (auto *date = qobject_cast<QDateEdit *>(editor))
        connect(date, &QDateEdit::dateChanged, this, changed);
    else if (auto *memo = qobject_cast<QPlainTextEdit *>(editor))
        connect(memo, &QPlainTextEdit::textChanged, this, changed);
}

// Matches case-insensitively and returns m_fields.size() when no field matches; editor() and
// page() treat that as past the end.
std::size_t RecordForm::indexOf(const QString &column) const
{
    for (std::size_t i = 0; i < m_fields.size(); ++i)
        if (column.compare(QLatin1String(m_fields[i].column), Qt::CaseInsensitive) == 0)
            return i;
    return m_fields.size();
}

QWidget *RecordForm::editor(const QString &column) const
{
    const std::size_t i = indexOf(column);
    return i < m_editors.size() ? m_editors[i] : nullptr;
}

QWidget *RecordForm::page(const QString &first, const QString &last, int pairs) const
{
    auto *page = new QWidget;
    auto *grid = new QGridLayout(page);
    const std::size_t from = indexOf(first);
    const std::size_t to = indexOf(last);
    int cell = 0;
    // Places the fields from first through last left to right, with pairs label-and-editor pairs
    // per row. With pairs 2, the fifth field (cell 4) lands on row 2, columns 0 and 1. An unknown
    // first lays out nothing, and an unknown last runs to the final field.
    for (std::size_t i = from; i <= to && i < m_fields.size(); ++i, ++cell) {
        const int row = cell / pairs;
        const int column = (cell % pairs) * 2;
        grid->addWidget(new QLabel(QString::fromUtf8(m_fields[i].caption)), row, column);
        grid->addWidget(m_editors[i], row, column + 1);
    }
    // The stretch on a row below the last filled one keeps the fields at the top of the page.
    grid->setRowStretch(cell / pairs + 1, 1);
    return page;
}

void RecordForm::fill(const QVariantMap &values)
{
    m_filling = true;
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        const FormField &field = m_fields[i];
        const QVariant value = values.value(QString::fromLatin1(field.column));
        QWidget *editor = m_editors[i];
        switch (field.kind) {
        case FormField::Kind::Choice:
            static_cast<QComboBox *>(editor)->setCurrentIndex(
                value.isNull() ? -1 : value.toInt() - field.base);
            break;
        case FormField::Kind::TextChoice:
            static_cast<QComboBox *>(editor)->setCurrentIndex(
                field.items.indexOf(value.toString().trimmed()));
            break;
        case FormField::Kind::Date:
            datebox::setDay(static_cast<QDateEdit *>(editor), value.toDate());
            break;
        case FormField::Kind::Memo:
            static_cast<QPlainTextEdit *>(editor)->setPlainText(value.toString());
            break;
        case FormField::Kind::Text:
            static_cast<QLineEdit *>(editor)->setText(value.toString());
            break;
        }
    }
    m_filling = false;
    m_edited = false;
}

void RecordForm::fill(DataSet &record)
{
    QVariantMap values;
    if (record.active() && !record.isEmpty())
        for (int i = 0; i < record.fieldCount(); ++i)
            values.insert(record.field(i)->name().toLower(), record.field(i)->value());
    fill(values);
}

QVariantMap RecordForm::values() const
{
    QVariantMap out;
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        const FormField &field = m_fields[i];
        QWidget *editor = m_editors[i];
        QVariant value;
        switch (field.kind) {
        case FormField::Kind::Choice: {
            const int index = static_cast<QComboBox *>(editor)->currentIndex();
            // With no entry selected, the value stays null rather than becoming base - 1.
            if (index >= 0)
                value = index + field.base;
            break;
        }
        case FormField::Kind::TextChoice:
            value = static_cast<QComboBox *>(editor)->currentText();
            break;
        case FormField::Kind::Date: {
            const QDate date = datebox::day(static_cast<QDateEdit *>(editor));
            if (date.isValid())
                value = date;
            break;
        }
        case FormField::Kind::Memo:
            value = static_cast<QPlainTextEdit *>(editor)->toPlainText();
            break;
        case FormField::Kind::Text:
            value = static_cast<QLineEdit *>(editor)->text();
            break;
        }
        out.insert(QString::fromLatin1(field.column), value);
    }
    return out;
}
