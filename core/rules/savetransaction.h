#pragma once

#include "remoteconnection.h"
#include "savetypes.h"

#include <QByteArray>

class OperatorVoice;

// The transaction under every save, whatever its face (DocumentSave for a document with its
// key, StatementSave for statements without one, CatalogueSave for a list's rows): the one
// place where the program writes to a company (writecheck refuses a write anywhere else).
namespace savetransaction
{

// Runs `save` in a transaction (begun when none is open; `mode` AlwaysBegin for a delete),
// committed after its statements; any exception rolls it back and goes to `failed` with its
// text, a SaveRefused being told in its own words (an empty one tells nothing). When the
// database gave it up to break a deadlock or a conflict (or the statements threw a
// SaveConflict), the statements run once more from their start. When the commit's answer was
// lost, the server first says how the lost session ended: committed counts as saved, rolled
// back goes to `failed` with the lost-transaction text; otherwise `lookUp` looks the save up,
// and where it cannot be found the operator hears the operation may not be done.
// `stillRunning` receives the lost session while its commit may still run, and is emptied
// once its end is known. Only the connection `rado` is written through.
bool run(RemoteConnection &rado, const SaveTransaction &save, OperatorVoice &voice,
         QByteArray &stillRunning);

// How lost session `session` ended, asked on a connection made again; Running where the server
// cannot be reached at all. The operator sees the program wait for it as for any answer, and
// within the same limit: a question asked right after the commit went unanswered for
// `unansweredMs` has the rest of it.
RemoteConnection::LostCommit settled(RemoteConnection &rado, const QByteArray &session,
                                     qint64 unansweredMs);

} // namespace savetransaction
