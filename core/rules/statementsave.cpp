/*
 * Runs saves that carry no document key through the shared transaction on the DataModule's
 * `RADO()` connection; the second `run` builds a SaveTransaction whose failure handler puts the
 * caller's failure text above the error, and `rowGone` gives deletes a look-up for a lost commit
 * answer.
 */
#include "statementsave.h"

#include "datamodule.h"
#include "documentheader.h"
#include "failuretext.h"
#include "operatorvoice.h"
#include "savetransaction.h"

StatementSave::StatementSave(DataModule &data) : m_data(data) {}

bool StatementSave::run(const SaveTransaction &save, OperatorVoice &voice)
{
    // Nothing of a statement save outlives it: a commit that may still run is told as such.
    QByteArray stillRunning;
    return savetransaction::run(m_data.RADO(), save, voice, stillRunning);
}

bool StatementSave::run(const QString &failure, const SaveStatements &statements,
                        OperatorVoice &voice, Transaction::Mode mode)
{
    // The failure handler captures `voice` by reference, which holds because savetransaction::run
    // calls it only before this call returns.
    return run(
        {.statements = statements,
         .failed = [&](const QString &errorText) { voice.tell(failureText(failure, errorText)); },
         .mode = mode},
        voice);
}

SaveLookUp StatementSave::rowGone(RemoteConnection &rado, const QString &table, const QString &key,
                                  const QVariant &id)
{
    // `rado` is captured by reference, so the connection must outlive the returned look-up.
    return [&rado, table, key, id] {
        // The answer is inverted for a delete: a row still found means nothing was stored, and a
        // missing row counts as Saved.
        return documentheader::stored(rado, table, key, id) ? SaveFound::NotSaved
                                                            : SaveFound::Saved;
    };
}
