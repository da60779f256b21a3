#pragma once

#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace testrunner
{
using Factory = std::function<std::unique_ptr<QObject>()>;
using Classes = std::vector<std::pair<const char *, Factory>>;

// Runs every class of `classes`, each from servers of its own; "-class Name" among `args` limits
// the run to one of them, the remaining arguments go to Qt Test as usual. Answers the program's
// exit code: 1 when a class failed or none is named so.
int run(const Classes &classes, QStringList args);
} // namespace testrunner
