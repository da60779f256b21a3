#include "recordwindow.h"

#include "clock.h"
#include "failuretext.h"
#include "messageboxvoice.h"
#include "messages.h"
#include "tdata.h"

#include <QCloseEvent>
#include <QLineEdit>

RecordWindow::RecordWindow(Tdata &data, const FormRecord &spec, QWidget *parent)
    : QWidget(parent), m_data(data), m_spec(spec), m_record(&data.RADO()), m_save(data),
      m_removal(data)
{
    m_spec.setUp(m_record);
    m_form = new RecordForm(m_spec.fields, this);
    m_code = new QLineEdit;
    m_code->setReadOnly(true);
    m_code->setFocusPolicy(Qt::NoFocus);
    connect(m_form, &RecordForm::changedByOperator, this, &RecordWindow::startNewRecord);
}

void RecordWindow::openRecord(int key)
{
    m_record.close();
    m_record.setParam(m_spec.keyParam, key);
    m_record.open();
}

void RecordWindow::loadRecord(int key)
{
    m_key = key;
    m_save.renew();
    try {
        openRecord(key);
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
    MessageBoxVoice voice(this);
    int key = m_key;
    const DocumentSave::Document record{
        .table = m_spec.table,
        .key = m_spec.key,
        .write =
            [this](int &written) {
                // From the record as stored, whatever an earlier try left in the query.
                openRecord(written);
                m_form->writeTo(m_record, {{m_spec.codeColumn, m_code->text()}});
                if (written == 0)
                    written = int(m_record.fieldByName(m_spec.key)->asInteger());
            },
        .failed = [&voice](const QString &error) { voice.tell(failureText(saveFailed(), error)); },
        .adopt = [this](int stored) { m_key = stored; }};
    if (!m_save.run(key, record, voice))
        return false;
    loadRecord(key); // the record as stored
    return true;
}

bool RecordWindow::removeRecord(const QString &failure, const SaveStatements &statements)
{
    MessageBoxVoice voice(this);
    return m_removal.run(failure, statements, voice, Transaction::Mode::AlwaysBegin);
}

QString RecordWindow::saveFailed()
{
    return QStringLiteral("保存失败！");
}

void RecordWindow::closeEvent(QCloseEvent *event)
{
    event->setAccepted(!holdsUnsavedInput() || mayDropUnsavedInput(this));
}
