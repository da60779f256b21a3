#pragma once

#include <QCborArray>
#include <QList>
#include <QString>
#include <functional>

class RemoteConnection;

// Databases made by older versions of the program lack tables and columns that this one
// uses. At every start a fixed list of steps is sent to the server; a step either changes the
// schema or fails because its change is there already, and such failures are ignored, so the
// list is safe to run on any database. There is no version table: the database's own state
// decides which steps take effect.
//
// A step names the tables, columns and keys to make; the application server knows its
// database and makes them as a new company database has them, each step in a transaction
// of its own. A failing change undoes its whole step: the data fix after an ALTER takes
// effect only with the ALTER (material names must not be made materials again once some are
// equipment models).
class SchemaUpgrade
{
public:
    struct Step {
        int number;             // 1..66, the order they run in
        QCborArray changes;     // the step's changes, as the protocol's schema upgrade names them
        QString failureMessage; // shown when the step fails; empty: failures are silent
    };

    // The steps, in order.
    static const QList<Step> &steps();
    // Shown when the unit value of material names cannot be retyped (step 29).
    static QString cljzFailureMessage();

    // What a run did, for the log and the tests.
    struct Outcome {
        int number;
        bool applied;  // every change of the step took effect
        QString error; // why the step failed or was refused; empty when it had nothing to do
    };

    // Shown messages go through `warn`; Tdata passes Messages::show with the warning icon.
    using Warn = std::function<void(const QString &message)>;

    explicit SchemaUpgrade(RemoteConnection &connection);

    // Runs the steps in order. When the server refuses a step (or is too old to know the
    // request), that is said through `warn` and the upgrade stops there: the refused step
    // is the last outcome, and neither it nor any later step is made.
    QList<Outcome> run(const Warn &warn);

private:
    RemoteConnection &m_connection;
};
