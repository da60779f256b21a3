#pragma once

#include "customerfile.h"
#include "customerfinder.h"
#include "editablequery.h"

#include <QPointer>
#include <QWidget>

class QLineEdit;
class QPushButton;
class RecordForm;
class Tdata;

// The customers window ("客户资料管理"): one customer at a time on a form. Typing into the
// empty form starts a new customer, which gets its code; "保存" writes it in one transaction,
// "删除" refuses a customer that a contract names.
class TFormkhgl : public QWidget
{
    Q_OBJECT
public:
    explicit TFormkhgl(Tdata &data, QWidget *parent = nullptr);
    ~TFormkhgl() override;

    // Shows the customer; 0 gives the empty form of a new customer.
    void LoadCustomer(int khBh);
    int customerKey() const { return m_khBh; }
    RecordForm *form() const { return m_form; }
    TFormKhFind *finder() const { return m_finder; }
    EditableQuery &ADOKhda() { return m_khda; }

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
    void startNewRecord();
    void reloadFinder();

    Tdata &m_data;
    CustomerFile m_file;
    EditableQuery m_khda;
    RecordForm *m_form = nullptr;
    QPointer<TFormKhFind> m_finder;
    int m_khBh = 0;
};
