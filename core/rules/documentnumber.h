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

// Runs `write`, the statement that stores `column` of `table`; when the database refuses it
// because another document holds the number, the save is refused with `repeatedText`
// (SaveRefused), told after the rollback.
void write(const std::function<void()> &write, const QString &table, const QString &column,
           const QString &repeatedText);

// Whether `error` is the database's refusal of a second document with the number.
bool repeated(const RemoteError &error, const QString &table, const QString &column);

} // namespace documentnumber
