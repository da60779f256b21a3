#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class RemoteConnection;

// Databases made by older versions of the program lack tables and columns that this one
// uses. At every start a fixed list of steps is sent to the server; a step either changes the
// schema or fails because its change is there already, and failures are ignored, so the list
// is safe to run on any database. There is no version table: the database's own state
// decides which steps take effect.
//
// A step is one or more statements. The first failing statement ends its step: the data fix
// after an ALTER runs only when the ALTER itself took effect (material names must not be
// made materials again once some are equipment models).
class SchemaUpgrade
{
public:
    enum class Backend { Sqlite, Postgres };

    struct Step {
        int number;             // 1..61, the order they run in
        QStringList sqlite;     // statements on SQLite
        QStringList postgres;   // statements on PostgreSQL
        QString failureMessage; // shown when the step fails; empty: failures are silent
    };

    // The 61 steps, in order.
    static const QList<Step> &steps();
    // Shown when the unit value of material names cannot be retyped (step 29).
    static QString cljzFailureMessage();

    // What a run did, for the log and the tests.
    struct Outcome {
        int number;
        bool applied;  // every statement of the step succeeded
        QString error; // the server's text of the failure
    };

    // Shown messages go through `warn`; Tdata passes Messages::show with the warning icon.
    using Warn = std::function<void(const QString &message)>;

    explicit SchemaUpgrade(RemoteConnection &connection);

    // Which database the server keeps: probed once with a query only SQLite answers.
    Backend backend();
    QList<Outcome> run(const Warn &warn);

private:
    RemoteConnection &m_connection;
    int m_backend = -1;
};
