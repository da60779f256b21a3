#pragma once

#include "recordform.h"

#include <QDateTime>
#include <QVariantMap>
#include <vector>

class EditableQuery;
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

    // Makes `record` read one customer, by `_kh_bh`, and keep its changes for one write of
    // the code and the form's columns.
    static void setUp(EditableQuery &record);
    // The contracts that name the customer as lessee or guarantor, deleted and settled included.
    int contractCount(int khBh);
    void remove(int khBh);

private:
    RemoteConnection &m_rado;
};
