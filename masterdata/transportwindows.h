#pragma once

#include "catalogueframe.h"
#include "editablequery.h"
#include "unsavedinput.h"

class Query;
class RemoteConnection;
class Tdata;

// What sets the regional freight standard and the vehicles apart.
struct TransportList {
    const CatalogueTable &(*table)();
    const char16_t *caption;
    const char16_t *deleteQuestion;
    const char16_t *reportDataSet;
    int reportTemplate;
    const char16_t *savedMessage; // null: a save says nothing
    Query &(Tdata::*sharedList)();
    // Inside a row's delete: refuses (SaveRefused) while records name the row; null: none do.
    void (*removalCheck)(RemoteConnection &db, const QVariant &key) = nullptr;
    // Inside a row's save, before it writes: refuses (SaveRefused) a row the list cannot hold
    // beside its others; null: every row goes.
    void (*saveCheck)(RemoteConnection &db, const QVariantMap &values) = nullptr;
};

// The grid of a short list of the internal transport with its buttons: add, delete, save,
// print and design its template, close. Posted rows are written at once.
class TransportListWindow : public CatalogueFrame, public UnsavedInput
{
    Q_OBJECT

public:
    TransportListWindow(Tdata &data, const TransportList &list, QWidget *parent = nullptr);
    ~TransportListWindow() override;

    static QString editingQuestion();
    // A row being edited, which the close asks about.
    bool holdsUnsavedInput() const override;

    void DeleteRow(); // "删除"
    bool SaveRow();   // "保存": answers whether a row was written
    void Print();     // "打印"
    void Design();    // "报表设计"
    // The shared report emptied and given the list under the template's data set name.
    void HandReport();

    EditableQuery ADOQuery;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    Tdata &m_data;
    const TransportList &m_list;
};

// "内部运输标准": freight per tonne for each region of the bills.
class TFormNbysbz : public TransportListWindow
{
    Q_OBJECT

public:
    explicit TFormNbysbz(Tdata &data, QWidget *parent = nullptr);
};

// "车辆管理": the company's vehicles for internal transport.
class TFormClgl : public TransportListWindow
{
    Q_OBJECT

public:
    explicit TFormClgl(Tdata &data, QWidget *parent = nullptr);

    // What the delete of a vehicle that records name says.
    static QString inUseMessage();
};
