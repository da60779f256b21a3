#pragma once

#include "documentsave.h"
#include "editablequery.h"
#include "formrecord.h"
#include "statementsave.h"

#include <QString>
#include <QVariantMap>

class DataModule;
class OperatorVoice;

// The record a record window shows and its saves. A save writes the record in one transaction
// through the one save; a failure is rolled back and told with its reason, and the window keeps
// the operator's values for another try, which rewrites the record an earlier try stored. A
// delete runs in a transaction of its own and takes the record's key row with it.
class RecordSave
{
public:
    RecordSave(DataModule &data, const FormRecord &spec);
    RecordSave(const RecordSave &) = delete;
    RecordSave &operator=(const RecordSave &) = delete;

    const FormRecord &spec() const { return m_spec; }
    EditableQuery &record() { return m_record; }
    // The record shown; 0 for a new one.
    int key() const { return m_key; }

    // Reads record `key`, whose saves carry a key of their own from now on; false when it is
    // not there (the window then starts a new record under key 0). Throws what the read throws.
    bool load(int key);
    // Checks the values (the code among them) and writes them when `changed`; false after
    // telling the operator why. A saved record is read again as stored and key() is its key.
    bool write(const QVariantMap &values, bool changed, OperatorVoice &voice);
    // Deletes the record shown and its key row, in a transaction of its own; false after
    // telling `failure`, with the reason under it or, for a record others name, the record's
    // `inUse` after it.
    bool remove(const QString &failure, OperatorVoice &voice);

    static QString saveFailed(); // "保存失败！", the reason under it

private:
    void open(int key);

    DataModule &m_data;
    FormRecord m_spec;
    EditableQuery m_record;
    int m_key = 0;
    DocumentSave m_save; // its key renewed with each record shown
    StatementSave m_removal;
};
