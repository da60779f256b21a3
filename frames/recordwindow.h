#pragma once

#include "documentsave.h"
#include "editablequery.h"
#include "recordform.h"
#include "statementsave.h"
#include "unsavedinput.h"

#include <QWidget>

class QLineEdit;
class Tdata;

// What the customer and staff windows share: one record on a form, read and written through an
// editable query that the form's values reach at "保存". Typing into the empty form starts a
// new record, which gets its code from the clock. A save writes the record in one transaction
// through the window's DocumentSave; a failure is rolled back and told with its reason, and the
// form keeps the operator's changes for another try, which rewrites the record an earlier try
// stored (a delete takes the record's key row: DocumentSave::forget). Closing a changed form asks
// the close question every window shares.
class RecordWindow : public QWidget, public UnsavedInput
{
    Q_OBJECT
public:
    bool holdsUnsavedInput() const override { return m_form->edited(); }

    RecordForm *form() const { return m_form; }
    EditableQuery &record() { return m_record; }
    int recordKey() const { return m_key; }
    static QString saveFailed(); // "保存失败！", the reason under it

protected:
    RecordWindow(Tdata &data, const FormRecord &spec, QWidget *parent);

    // Shows record `key`; 0, or a key without a record, gives the empty form of a new one.
    void loadRecord(int key);
    // Writes the form when the operator changed it; answers false when a text is too long (told
    // to the operator) or the write failed.
    bool writeRecord();
    // Deletes through the window's own save, in a transaction of its own: `failure` with the
    // reason under it when it fails (nothing more where `statements` threw an empty refusal).
    bool removeRecord(const QString &failure, const SaveStatements &statements);

    Tdata &data() { return m_data; }
    QLineEdit *codeEdit() const { return m_code; }
    void closeEvent(QCloseEvent *event) override;

private:
    void startNewRecord();
    // Reads record `key` into the query; none for 0.
    void openRecord(int key);

    Tdata &m_data;
    FormRecord m_spec;
    EditableQuery m_record;
    RecordForm *m_form = nullptr;
    QLineEdit *m_code = nullptr;
    int m_key = 0;
    DocumentSave m_save; // its key renewed with each record shown
    StatementSave m_removal;
};
