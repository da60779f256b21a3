#pragma once

#include "transaction.h"

#include <QString>
#include <functional>
#include <stdexcept>

// A save refused by the window's own rules inside the transaction (an over-issue, a stock
// check): thrown from the statements of a save, it rolls the transaction back and
// then shows its text instead of the window's failure message; an empty text shows nothing.
class SaveRefused : public std::runtime_error
{
public:
    explicit SaveRefused(const QString &message = QString())
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    QString message() const { return m_message; }

private:
    QString m_message;
};

// Thrown from the statements of a save that met another transaction's change it cannot build
// on (the document moved to another contract after the save read it): nothing is written
// yet, and the save's statements run once more from their start, as after a deadlock the
// database broke. A second one fails the save with the busy database's words.
class SaveConflict : public std::runtime_error
{
public:
    explicit SaveConflict(const char *why) : std::runtime_error(why) {}
};

// What every window says once what it shows is stored.
inline QString savedText()
{
    return QStringLiteral("保存成功！");
}

// What a look-up after a lost commit answer found.
enum class SaveFound { Saved, NotSaved, Unknown };
// Inside the transaction: the statements of a save.
using SaveStatements = std::function<void()>;
// After the rollback of a failed save, with the error's text: tells the operator.
using SaveFailure = std::function<void(const QString &errorText)>;
// After a lost commit answer, once the lost session is over: whether the save is stored.
using SaveLookUp = std::function<SaveFound()>;

// One transaction of a save, each part by its name.
struct SaveTransaction {
    SaveStatements statements;
    SaveFailure failed = {};
    // JoinOpen for a save that may be part of a larger one; AlwaysBegin for a delete.
    Transaction::Mode mode = Transaction::Mode::JoinOpen;
    // Empty: a lost answer is told as one that may not be done, unless the server knows.
    SaveLookUp lookUp = {};
};
