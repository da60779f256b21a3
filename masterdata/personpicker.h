#pragma once

#include "pickerdialog.h"

class Tdata;

// The person picker of the bills and the staff window ("找人"): the staff file, or only the
// operator's own employee when the operator is bound to one. Answers the person's key and name.
class TFormRsdaList : public PickerDialog
{
    Q_OBJECT
public:
    explicit TFormRsdaList(Tdata &data, QWidget *parent = nullptr);

    int RsBh = 0;
    QString Xm;

    Query &ADOQuery() { return query(); }

protected:
    bool takeCurrentRow() override;
    void clearResult() override;

private:
    Tdata &m_data;
};
