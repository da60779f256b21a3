/*
 * Keeps one record on a RecordForm with a read-only code box beside it, reading and writing it
 * through a RecordSave. Loading fills the form from the stored row or from the spec's new values.
 * The operator's first change to a new record without a code stamps one from the clock. A write
 * sends the form's values plus that code, then reloads the record after a changed save.
 */
#include "recordwindow.h"

#include "clock.h"
#include "messageboxvoice.h"
#include "messages.h"
#include "tdata.h"

#include <QCloseEvent>
#include <QLineEdit>

RecordWindow::RecordWindow(Tdata &data, const FormRecord &spec, QWidget *parent)
    : QWidget(parent), m_data(data), m_save(data, spec)
{
    m_form = new RecordForm(spec.fields, this);
    m_code = new QLineEdit;
    m_code->setReadOnly(true);
    m_code->setFocusPolicy(Qt::NoFocus);
    connect(m_form, &RecordForm::changedByOperator, this, &RecordWindow::startNewRecord);
}

void RecordWindow::loadRecord(int key)
{
    bool found = false;
    try {
        // A thrown load is shown to the operator and counts as not found, which gives the
        // new-record form.
        found = m_save.load(key);
    } catch (const std::exception &e) {
        Messages::error(this, QString::fromStdString(e.what()));
    }
    if (found) {
        m_form->fill(record());
        m_code->setText(record().fieldByName(m_save.spec().codeColumn)->asString());
        return;
    }
    m_form->fill(m_save.spec().newValues);
    m_code->clear();
}

void RecordWindow::startNewRecord()
{
    // Later changes keep the code already stamped, since the code box is no longer empty.
    if (recordKey() == 0 && m_code->text().isEmpty())
        m_code->setText(m_save.spec().newCode(Clock::now()));
}

bool RecordWindow::writeRecord()
{
    QVariantMap values = m_form->values();
    values.insert(m_save.spec().codeColumn, m_code->text());
    MessageBoxVoice voice(this);
    if (!m_save.write(values, m_form->edited(), voice))
        return false;
    if (m_form->edited())
        loadRecord(recordKey()); // the record as stored
    return true;
}

bool RecordWindow::removeRecord(const QString &failure)
{
    MessageBoxVoice voice(this);
    return m_save.remove(failure, voice);
}

void RecordWindow::closeEvent(QCloseEvent *event)
{
    event->setAccepted(!holdsUnsavedInput() || mayDropUnsavedInput(this));
}
