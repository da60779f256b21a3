#pragma once

#include "recordform.h"
#include "recordtable.h"

#include <QDateTime>
#include <QVariantMap>
#include <vector>

class RemoteConnection;

// The customer file `khda`: the fields of the customer form, and the statements that write and
// delete one customer. The statements run on the caller's transaction.
class CustomerFile
{
public:
    explicit CustomerFile(RemoteConnection &rado);

    // The form's fields after the code, in the form's order.
    static std::vector<FormField> formFields();
    // A new customer's code: "KH" and the moment in millionths of a day, ten digits at least.
    static QString newCode(const QDateTime &now);

    // The statement that reads one customer, by `_kh_bh`.
    static QString loadSql();
    // Writes the form's values (and the code) as customer `khBh`, or as a new customer when
    // `khBh` is 0; answers the customer's key.
    int save(int khBh, const QVariantMap &values);
    // The contracts that name the customer as lessee or guarantor, deleted and settled included.
    int contractCount(int khBh);
    void remove(int khBh);

private:
    RemoteConnection &m_rado;
    RecordTable m_table;
};
