#pragma once

#include "rightsadmin.h"
#include "statementsave.h"

#include <QString>

class DataModule;
class OperatorVoice;

// The saves of the rights window, each one transaction of the one save: "保存权限" (an
// operator's rights and bindings with the company's edit rights) and "删除用户", whose lost
// answer is looked up by the operator's row being gone. The running program takes the edit
// rights only once the database has them.
class OperatorRights
{
public:
    explicit OperatorRights(DataModule &data);

    // What the window reads of the operators and their rights.
    RightsAdmin &admin() { return m_admin; }

    // Saves `save` for the company logged into; tells "保存成功！" once stored.
    bool save(RightsSave save, OperatorVoice &voice);
    bool removeOperator(int user, OperatorVoice &voice);

    static QString saveFailedMessage(); // the head of the message of a failed save

private:
    DataModule &m_data;
    RightsAdmin m_admin;
    StatementSave m_save;
};
