#pragma once

#include "preparedreport.h"

#include <QString>
#include <optional>

// A prepared report saved from the preview as a report document (".qrd", JSON), so that a
// printout can be opened, looked at and printed again later exactly as it was.
namespace preparedfile
{

inline constexpr char Suffix[] = "qrd";

bool save(const PreparedReport &report, const QString &path, QString *error = nullptr);
std::optional<PreparedReport> load(const QString &path, QString *error = nullptr);

} // namespace preparedfile
