/*
 * Keeps one editable record query, opened by a key parameter, and saves or deletes that record
 * through a document save and a statement save built on the same data module. load resets the
 * shown key and renews the save before it reads. write checks the values, then gives the save a
 * write step that reopens the record by the key the save passes in, posts the values and reads
 * back a new record's key. remove runs in a transaction of its own and tells a refusal only after
 * that transaction ends.
 */
#include "recordsave.h"

#include "datamodule.h"
#include "failuretext.h"
#include "operatorvoice.h"

namespace
{

// The values into the current record (a new one when there is none), posted.
void post(DataSet &record, const QVariantMap &values)
{
    // An empty result means no stored record for the key, so a row is appended; otherwise the row
    // read is edited in place.
    if (record.isEmpty())
        record.append();
    else
        record.edit();
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        record.fieldByName(it.key())->setValue(it.value());
    record.post();
}

} // namespace

RecordSave::RecordSave(DataModule &data, const FormRecord &spec)
    : m_data(data), m_spec(spec), m_record(&data.RADO()), m_save(data), m_removal(data)
{
    // The spec sets up the query once, before open ever sets its key parameter.
    m_spec.setUp(m_record);
}

void RecordSave::open(int key)
{
    // Closing first makes the new key parameter take effect on the next open.
    m_record.close();
    m_record.setParam(m_spec.keyParam, key);
    m_record.open();
}

bool RecordSave::load(int key)
{
    // The key is reset before the read, so a read that throws or finds nothing leaves key() at 0
    // and the next save writes a new record.
    m_key = 0;
    m_save.renew();
    open(key);
    if (m_record.isEmpty())
        return false;
    m_key = key;
    return true;
}

bool RecordSave::write(const QVariantMap &values, bool changed, OperatorVoice &voice)
{
    // Both checks run before anything is written, and only the first non-empty message is told.
    for (const QString &refused : {m_spec.refusal(values), m_spec.tooLong(values)})
        if (!refused.isEmpty()) {
            voice.tell(refused);
            return false;
        }
    // Values that passed the checks but did not change count as saved, and the database is not
    // touched.
    if (!changed)
        return true;
    int key = m_key;
    const DocumentSave::Document record{
        .table = m_spec.table,
        .key = m_spec.key,
        .write =
            [&](int &written) {
                // From the record as stored, whatever an earlier try left in the query.
                open(written);
                post(m_record, values);
                // written is 0 for a new record; after the post, the key of the appended row is
                // read back from the key column, so a row given 57 leaves written at 57.
                if (written == 0)
                    written = int(m_record.fieldByName(m_spec.key)->asInteger());
            },
        .failed = [&voice](const QString &error) { voice.tell(failureText(saveFailed(), error)); },
        .adopt = [this](int stored) { m_key = stored; }};
    if (!m_save.run(key, record, voice))
        return false;
    m_key = key;
    return true;
}

bool RecordSave::remove(const QString &failure, OperatorVoice &voice)
{
    const int key = m_key;
    RemoteConnection &rado = m_data.RADO();
    bool named = false;
    const bool removed = m_removal.run(
        failure,
        [&] {
            if (!m_spec.removeUnused) {
                m_record.deleteRecord();
                DocumentSave::forget(rado, m_spec.table, key);
                return;
            }
            // removeUnused gives false while others still name the record; `named` carries that
            // out of the lambda.
            named = !m_spec.removeUnused(rado, key);
            if (named)
                throw SaveRefused(); // told once the transaction is over
        },
        voice, Transaction::Mode::AlwaysBegin);
    if (named)
        voice.tell(failureText(failure, m_spec.inUse)); // one refusal, one box
    return removed;
}

QString RecordSave::saveFailed()
{
    return QStringLiteral("保存失败！");
}
