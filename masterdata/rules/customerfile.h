#pragma once

#include "formrecord.h"

#include <QDateTime>
#include <QVariantMap>
#include <vector>

class RemoteConnection;

// The customer file `khda`: the fields of the customer form, the data set that reads and writes
// one customer, and the statements of its deletion. The statements run on the caller's
// transaction.
class CustomerFile
{
public:
    explicit CustomerFile(RemoteConnection &rado) : m_rado(rado) {}

    // The form's fields after the code, in the form's order.
    static std::vector<FormField> formFields();
    // A new customer's code: "KH" and the moment in millionths of a day, ten digits at least.
    static QString newCode(const QDateTime &now);

    // The customer as the form edits it, read by `_kh_bh`.
    static FormRecord record();
    // Inside the delete's transaction: the customer and its save's key row, unless a contract
    // names it as lessee or guarantor (deleted and settled ones included); false then, and
    // nothing is deleted.
    bool removeUnused(int khBh);

private:
    RemoteConnection &m_rado;
};
