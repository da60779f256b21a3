#pragma once

#include "customerfile.h"
#include "customerfinder.h"
#include "recordwindow.h"

#include <QPointer>

class QPushButton;

// The customers window ("客户资料管理"): one customer at a time on a form. "保存" writes it
// and empties the form for the next one; "删除" refuses a customer that a contract names.
class TFormkhgl : public RecordWindow
{
    Q_OBJECT
public:
    explicit TFormkhgl(Tdata &data, QWidget *parent = nullptr);
    ~TFormkhgl() override;

    // Shows the customer; 0 gives the empty form of a new customer.
    void LoadCustomer(int khBh) { loadRecord(khBh); }
    int customerKey() const { return recordKey(); }
    TFormKhFind *finder() const { return m_finder; }

    QLineEdit *EditKhdm = nullptr;    // "编号", shown only
    QPushButton *btnFind = nullptr;   // "查询"
    QPushButton *btnNew = nullptr;    // "新单"
    QPushButton *btnDelete = nullptr; // "删除"
    QPushButton *btnSave = nullptr;   // "保存"
    QPushButton *btnClose = nullptr;  // "关闭"

    void FindClick();
    void NewClick() { LoadCustomer(0); }
    // Answers whether the customer was written.
    bool SaveClick();
    void DeleteClick();

private:
    void reloadFinder();

    QPointer<TFormKhFind> m_finder;
};
