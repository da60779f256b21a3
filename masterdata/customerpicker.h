#pragma once

#include "pickerdialog.h"

class QLineEdit;
class Tdata;

// The customer picker of the contract and bill windows ("客户"): every customer at first, then
// those whose full name holds the text of "客户名称". Answers the picked customer's key, code
// and full name.
class TFormKhDialog : public PickerDialog
{
    Q_OBJECT
public:
    explicit TFormKhDialog(Tdata &data, QWidget *parent = nullptr);

    int KhBh = 0;
    QString Khdm;
    QString Khqc;

    QLineEdit *Edit1 = nullptr;     // "客户名称"
    QPushButton *btnFind = nullptr; // "查找"
    Query &ADO_kh() { return query(); }

    // Lists the customers whose full name holds the edit's text as typed; all of them when
    // the edit is empty.
    void FindClick();

protected:
    bool takeCurrentRow() override;
    void clearResult() override;

private:
    void openWith(const QString &pattern);
};
