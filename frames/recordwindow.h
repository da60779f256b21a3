#pragma once

#include "recordform.h"
#include "recordsave.h"
#include "unsavedinput.h"

#include <QWidget>

class QLineEdit;
class Tdata;

// What the customer and staff windows share: one record on a form, read and written through an
// editable query that the form's values reach at "保存". Typing into the empty form starts a
// new record, which gets its code from the clock. Its RecordSave reads and saves the record; on a
// failure the form keeps the operator's changes for another try. Closing a changed form asks
// the close question every window shares.
class RecordWindow : public QWidget, public UnsavedInput
{
    Q_OBJECT
public:
    bool holdsUnsavedInput() const override { return m_form->edited(); }

    RecordForm *form() const { return m_form; }
    EditableQuery &record() { return m_save.record(); }
    int recordKey() const { return m_save.key(); }
    static QString saveFailed() { return RecordSave::saveFailed(); }

protected:
    RecordWindow(Tdata &data, const FormRecord &spec, QWidget *parent);

    // Shows record `key`; 0, or a key without a record, gives the empty form of a new one.
    void loadRecord(int key);
    // Writes the form when the operator changed it; answers false when a text is too long (told
    // to the operator) or the write failed.
    bool writeRecord();
    // Deletes the record shown, in a transaction of its own; false after telling `failure`
    // and why.
    bool removeRecord(const QString &failure);

    Tdata &data() { return m_data; }
    QLineEdit *codeEdit() const { return m_code; }
    void closeEvent(QCloseEvent *event) override;

private:
    void startNewRecord();

    Tdata &m_data;
    RecordSave m_save;
    RecordForm *m_form = nullptr;
    QLineEdit *m_code = nullptr;
};
