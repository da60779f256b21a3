/*
 * A line edit bound to one field of a data set. The set calls back through the DataSetView
 * overrides, and each of them redraws through showValue. Text the operator types goes the other
 * way through typed, which puts the record in edit and writes the field. While that write runs,
 * m_writing makes showValue return at once, so notifications raised by the write never overwrite
 * the text being typed.
 */
#include "dbedit.h"

#include "dataset.h"
#include "dataseterror.h"
#include "messages.h"

TDBEdit::TDBEdit(QWidget *parent) : QLineEdit(parent)
{
    connect(this, &QLineEdit::textEdited, this, &TDBEdit::typed);
}

TDBEdit::~TDBEdit()
{
    if (m_dataSet)
        m_dataSet->detachView(this);
}

void TDBEdit::SetField(DataSet *dataSet, const QString &fieldName)
{
    if (m_dataSet)
        m_dataSet->detachView(this);
    m_dataSet = dataSet;
    m_fieldName = fieldName;
    if (m_dataSet)
        m_dataSet->attachView(this);
    showValue();
}

void TDBEdit::showValue()
{
    if (m_writing)
        return;
    // An inactive set or an unknown field name gives no field: the box then shows empty text and
    // is disabled, and read-only fields are disabled too.
    const Field *f = m_dataSet && m_dataSet->active() ? m_dataSet->findField(m_fieldName) : nullptr;
    setEnabled(f != nullptr && !f->readOnly());
    const QString text = f ? f->asString() : QString();
    // Setting the text only when it differs keeps the caret and selection in place when an
    // unchanged value comes back.
    if (text != this->text())
        setText(text);
}

void TDBEdit::typed(const QString &text)
{
    // With no active set the typed text stays in the box and is never written.
    if (!m_dataSet || !m_dataSet->active())
        return;
    m_writing = true;
    try {
        m_dataSet->edit();
        m_dataSet->fieldByName(m_fieldName)->setString(text);
    } catch (const DataSetError &e) {
        // The box goes back to what the record holds, so it never shows a value not kept.
        m_writing = false;
        showValue();
        Messages::warning(this, e.message());
        return;
    }
    m_writing = false;
}
