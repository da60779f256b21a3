#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct CompanySettings;
class RemoteConnection;
class StatementReport;

// A contract of a batch run.
struct BatchContract {
    int ht_bh = 0;
    QString htbh;
};

// A statement format of the batch printing, as the "帐单格式" box offers it.
struct BatchFormat {
    int value = 0;
    QString caption;
};

// The batch printing of rent statements without the window: the chosen contracts in
// contract-number order, one statement computed and printed (without preview) per step, a
// stop that takes effect before the next contract, and the contracts that failed. What the
// engines tell is kept for the end of the run: a statement that stops (a figure that is not
// a number) is not printed, and its contract is named with the engine's words.
class BatchPrintRun
{
public:
    BatchPrintRun(RemoteConnection &connection, const CompanySettings &settings);
    ~BatchPrintRun();

    static const QList<BatchFormat> &formats();

    // The message that refuses the period, or nothing.
    static std::optional<QString> refusal(const QDate &start, const QDate &end);
    // The contracts among the numbers, by contract number; every number bound.
    QList<BatchContract> contracts(const QStringList &numbers) const;

    // Starts a run of a format over the contracts, none printed yet.
    void start(int format, const QDate &start, const QDate &end,
               const QList<BatchContract> &contracts);
    // Prints the next contract's statement into the report; a contract whose statement fails
    // or stops is noted and passed over. False when the run has ended (all done, or stopped).
    bool step(StatementReport &report);
    void stop() { m_running = false; }
    bool running() const { return m_running && m_next < m_contracts.size(); }

    qsizetype size() const { return m_contracts.size(); }
    qsizetype done() const { return m_next; }
    // The contract the next step prints; null when none is left.
    const BatchContract *next() const;
    // The message naming the contracts that failed, each with why, then anything else the
    // statements told, each after its contract; empty when all printed untold.
    QString failureText() const;

    // One format's engine, behind one interface.
    class Engine;
    // The voice of the engines during a run.
    class HeldWords;

private:
    RemoteConnection &m_connection;
    const CompanySettings &m_settings;
    std::unique_ptr<HeldWords> m_words;
    std::vector<std::unique_ptr<Engine>> m_engines; // per format, in the order of formats()
    int m_format = 0;
    QDate m_start;
    QDate m_end;
    QList<BatchContract> m_contracts;
    qsizetype m_next = 0;
    bool m_running = false;
    QStringList m_failed;
    QStringList m_reasons; // why each of m_failed did not print
    QStringList m_told;    // the other words of the statements, each after its contract
};
