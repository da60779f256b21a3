#pragma once

#include <QString>
#include <functional>

class RemoteConnection;
class RemoteError;

// A document number that must not repeat among the documents of its table. The database holds
// a unique key on it, so of two saves that check the same new number at the same moment only
// the first one writes; where a company's stored documents already repeat a number the key
// could not be made, and the saves check the number one after the other instead.
namespace documentnumber
{

// Inside the save's transaction, before it looks whether the number is another document's:
// takes the table's number lock where the company has one.
void lock(RemoteConnection &rado, const QString &table);

// Whether a document of `table` other than row `id` (key column `key`; 0 for a new one)
// holds `number` in `column`. Takes the table's number lock first, so the saves that check a
// number follow each other where the company has no key.
bool taken(RemoteConnection &rado, const QString &table, const QString &column,
           const QString &number, const QString &key = QString(), int id = 0);

// A number the save gives a document without the operator typing it: `first`, or while a
// stored document holds it the next one `next` gives, under the table's number lock.
QString freeNumber(RemoteConnection &rado, const QString &table, const QString &column,
                   const QString &first, const std::function<QString(const QString &)> &next);

// Said when a contract is saved under a number another contract holds.
QString contractNumberRepeated();

// Said when a number the save drew was taken by a document saved at the same moment: nothing
// the operator typed was wrong, and saving again draws another one.
QString drawnTaken();

// Runs `write`, the statement that stores `column` of `table`; when the database refuses it
// because another document holds the number, the save is refused with `repeatedText`
// (SaveRefused), told after the rollback.
void write(const std::function<void()> &write, const QString &table, const QString &column,
           const QString &repeatedText);

// Whether `error` is the database's refusal of a second document with the number.
bool repeated(const RemoteError &error, const QString &table, const QString &column);

} // namespace documentnumber
