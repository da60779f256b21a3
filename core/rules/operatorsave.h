#pragma once

#include "documentsave.h"
#include "loginpassword.h"
#include "statementsave.h"

#include <QString>
#include <QStringList>

class DataModule;
class OperatorVoice;

// The saves of the password dialog: a new operator (the `password` row is its document, so one
// whose answer was lost is stored once however often it is confirmed again), a new password for
// an operator, and the logged-in operator's own password. A failed write is rolled back and told
// with its reason, and the dialog stays so the operator can try again.
class OperatorSave
{
public:
    explicit OperatorSave(DataModule &data);

    // The operator the dialog shows (0: a new one): its saves carry a key of their own.
    void load(int id);
    int id() const { return m_id; }

    // Adds the operator, or gives the one shown the name and password.
    bool saveOperator(const QString &name, const QString &password, OperatorVoice &voice);
    // The operator's own password, proven by the old one.
    bool changeOwnPassword(const QString &oldPassword, const QString &newPassword,
                           const LoginSettings &settings, OperatorVoice &voice);

private:
    DataModule &m_data;
    int m_id = 0;
    // The new passwords this dialog's tries wrote. One of them stored by now (a try whose answer
    // was lost) proves the old password, as that try did.
    QStringList m_triedNewPasswords;
    DocumentSave m_save;
    StatementSave m_passwordSave;
};
