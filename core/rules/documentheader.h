#pragma once

#include "resultset.h"

#include <QString>
#include <QVariant>

class RemoteConnection;

// The first step of a save that rewrites a saved document: an update of its header row that
// changes nothing, run inside the save's transaction before any child row is deleted or
// written. It holds the row until the commit, so a second save of the same document waits and
// then replaces the first one's lines whole instead of adding to them; and a header deleted
// meanwhile stops the save before it writes anything.
namespace documentheader
{

// What an operator hears who saves a document that someone else deleted meanwhile.
QString deletedDocument();
// The same of a contract saved again.
QString deletedContract();
// What an operator hears who saves a document on a contract that someone deleted meanwhile.
QString deletedChosenContract();

// The statement that takes row `id` of `table` (key column `key`) by setting `column` to itself;
// a `condition` further narrows the row (a row marked deleted is then not taken).
BoundStatement take(const QString &table, const QString &key, const QVariant &id,
                    const QString &column, const QString &condition = {});
// Refuses the save (SaveRefused with `deletedText`) when the take found no row.
void requireTaken(const ExecResult &taken, const QString &deletedText = deletedDocument());
// Takes the row on a connection when it is still stored; answers whether it was. For a delete,
// which goes on whether or not another operator deleted the row first.
bool takeIfStored(RemoteConnection &rado, const QString &table, const QString &key,
                  const QVariant &id, const QString &column);
// Takes the row, refusing as requireTaken() does.
void take(RemoteConnection &rado, const QString &table, const QString &key, const QVariant &id,
          const QString &column, const QString &deletedText = deletedDocument());

// Takes the header row of contract `htBh` before a document that names it writes anything: the
// checks of two saves on one contract (what is out, agreed or brought in) then follow each
// other instead of each passing on what the other has not committed yet, and a delete of the
// contract either waits for the save and takes its rows along or comes first, when the save is
// refused with deletedChosenContract().
void takeContract(RemoteConnection &rado, int htBh);

// Takes the row of internal labour contract `nbhtBh`, the contract of a loading or repair team,
// before a document that names the team writes anything: a delete of the contract either waits
// and then finds the document naming it, or comes first and the save is refused with
// `deletedText`.
void takeLabourContract(RemoteConnection &rado, int nbhtBh, const QString &deletedText);
// What an operator hears who saves a bill naming `team` ("装卸队", "修理队") whose labour
// contract someone deleted meanwhile.
QString deletedTeam(const QString &team);
// What an operator hears who saves a record naming `what` ("职员", "收费方式") that someone
// deleted since it was picked, named as the window showed it (`name`, empty: not at all).
QString deletedPick(const QString &what, const QString &name);

// Whether row `id` of `table` is stored: how a delete whose commit went unanswered finds out
// whether the document is gone from the server.
bool stored(RemoteConnection &rado, const QString &table, const QString &key, const QVariant &id);

// The contracts a save names, taken before its own header and in ascending order, so that no
// save and no contract delete (which takes the contract, then its documents) ever wait for each
// other in a circle: `chosen`, the contract the window names (refused as takeContract() does),
// and `stored`, the one the saved document names now, which a re-save may move it away from
// (taken where it is still there; a deleted one took the document along, which the take of the
// document's header then finds). A contract of 0 is none.
void takeContracts(RemoteConnection &rado, int chosen, int stored);

// The contract that saved document `id` of `table` names in `column`; 0 when none, or when the
// document is gone.
int contractOf(RemoteConnection &rado, const QString &table, const QString &key, int id,
               const QString &column);

} // namespace documentheader
