#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>

// Rows that seed a database: portable SQL (SQLite and PostgreSQL) with every
// value bound by name. Identity keys are given explicitly so that rows can
// refer to each other; run schema::resetIdentityStatements afterwards.
struct SeedStatement {
    QString sql;
    QVariantMap params;
};

namespace demodata
{

// What a new company database needs before its first start: the settings row,
// payment method 1 and the common units.
QList<SeedStatement> requiredRows();
// A small demonstration company on top of requiredRows(): catalogues,
// customers, staff, a lease-out and a sublease contract, bills and a receipt.
QList<SeedStatement> demoRows();
// The maker's central database: the newest program version.
QList<SeedStatement> centralRows();

} // namespace demodata
