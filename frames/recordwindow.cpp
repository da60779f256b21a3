#include "recordwindow.h"

#include "clock.h"
#include "messages.h"
#include "tdata.h"

#include <QCloseEvent>
#include <QLineEdit>

RecordWindow::RecordWindow(Tdata &data, const FormRecord &spec, QWidget *parent)
    : QWidget(parent), m_data(data), m_spec(spec), m_record(&data.RADO())
{
    m_spec.setUp(m_record);
    m_form = new RecordForm(m_spec.fields, this);
    m_code = new QLineEdit;
    m_code->setReadOnly(true);
    m_code->setFocusPolicy(Qt::NoFocus);
    connect(m_form, &RecordForm::changedByOperator, this, &RecordWindow::startNewRecord);
}

void RecordWindow::loadRecord(int key)
{
    m_key = key;
    try {
        m_record.close();
        m_record.setParam(m_spec.keyParam, key);
        m_record.open();
    } catch (const std::exception &e) {
        Messages::error(this, QString::fromStdString(e.what()));
    }
    if (m_record.active() && !m_record.isEmpty()) {
        m_form->fill(m_record);
        m_code->setText(m_record.fieldByName(m_spec.codeColumn)->asString());
        return;
    }
    m_key = 0;
    m_form->fill(m_spec.newValues);
    m_code->clear();
}

void RecordWindow::startNewRecord()
{
    if (m_key == 0 && m_code->text().isEmpty())
        m_code->setText(m_spec.newCode(Clock::now()));
}

bool RecordWindow::writeRecord()
{
    const QString refused = m_spec.refusal(m_form->values());
    if (!refused.isEmpty()) {
        Messages::warning(this, refused);
        return false;
    }
    const QString tooLong = m_form->tooLong(m_form->values());
    if (!tooLong.isEmpty()) {
        Messages::warning(this, tooLong);
        return false;
    }
    if (!m_form->edited())
        return true;
    // A new record's code, drawn from the clock, finds it when the commit's answer was lost.
    int foundKey = 0;
    const bool written = m_data.RunSave(
        [&] {
            m_form->writeTo(m_record, {{m_spec.codeColumn, m_code->text()}});
            m_record.applyUpdates();
        },
        [](const QString &) {}, Transaction::Mode::JoinOpen, this,
        [&] {
            if (m_key != 0)
                return DataModule::SaveFound::Unknown;
            const ResultSet r =
                m_data.RADO().query(QStringLiteral("select %1 from %2 where %3=:_code")
                                        .arg(m_spec.key, m_spec.table, m_spec.codeColumn),
                                    {{QStringLiteral("_code"), m_code->text()}});
            if (r.rows.isEmpty())
                return DataModule::SaveFound::NotSaved;
            foundKey = r.rows[0][0].toInt();
            return DataModule::SaveFound::Saved;
        });
    if (!written)
        return false;
    if (foundKey != 0)
        loadRecord(foundKey);
    else // a new record now has its key
        m_key = int(m_record.fieldByName(m_spec.key)->asInteger());
    m_form->setEdited(false);
    return true;
}

void RecordWindow::closeEvent(QCloseEvent *event)
{
    event->setAccepted(!holdsUnsavedInput() || mayDropUnsavedInput(this));
}
