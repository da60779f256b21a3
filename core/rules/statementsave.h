#pragma once

#include "savetypes.h"

#include <QString>
#include <QVariant>

class DataModule;
class OperatorVoice;
class RemoteConnection;

// The save of what carries no document key of its own: a delete, an undo, the rights, the
// settings, a password. Its statements run as one transaction of the one save
// (savetransaction::run): a deadlock the database broke runs them once more, a lost commit
// answer is looked up, and every failure is told with its reason. A window holds one for the
// saves it runs this way, so that it is known to write from the moment it is made.
class StatementSave
{
public:
    explicit StatementSave(DataModule &data);
    StatementSave(const StatementSave &) = delete;
    StatementSave &operator=(const StatementSave &) = delete;

    // Runs `save`, telling through `voice`; true when its statements are stored.
    bool run(const SaveTransaction &save, OperatorVoice &voice);
    // The same, telling `failure` ("删除客户失败！") with the error's text under it on a failure,
    // or the error's text alone when `failure` is empty.
    bool run(const QString &failure, const SaveStatements &statements, OperatorVoice &voice,
             Transaction::Mode mode = Transaction::Mode::JoinOpen);

    // The look-up of a delete whose commit answer was lost: stored once row `id` of `table`
    // (key column `key`) is gone.
    static SaveLookUp rowGone(RemoteConnection &rado, const QString &table, const QString &key,
                              const QVariant &id);

private:
    DataModule &m_data;
};
