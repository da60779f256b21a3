#pragma once

#include <QString>
#include <optional>

class DataModule;

// Who may change or delete a saved document. One rule for every family, so the bills, the
// vouchers and the contracts never drift apart.
namespace editright
{

// The company setting a document follows: the bills' `djgx` or the contracts' `htgx`; or none,
// where every operator may change the saved documents.
enum class Flag { Bill, Contract, Anyone };

// Whether the company lets operators change saved documents at all, or the operator is the
// administrator: what enables "修改" and the question before closing a changed window.
bool granted(const DataModule &data, Flag flag);

// The administrator always; another operator only when the flag allows it and the document's
// maker is that operator. A document that keeps no maker (`maker` empty) follows the flag alone.
bool mayChange(const DataModule &data, Flag flag, const std::optional<QString> &maker);

} // namespace editright
