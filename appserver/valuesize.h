#pragma once

#include <QVariant>

// Rough size of a value in a result or a request's parameters, for their size limits.
qint64 approximateSize(const QVariant &value);
