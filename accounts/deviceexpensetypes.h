#pragma once

#include "catalogueframe.h"
#include "editablequery.h"

class Tdata;

// "大型设备杂费类型管理": the expense types of the devices, each row written as it is posted
// or deleted. A type that an expense record names stays.
class TFormDxsbcflxgl : public CatalogueFrame
{
    Q_OBJECT
public:
    explicit TFormDxsbcflxgl(Tdata &data, QWidget *parent = nullptr);
    ~TFormDxsbcflxgl() override;

    static QString deleteQuestion();
    static QString inUseMessage();

    void DeleteType(); // "删除"
    void SaveTypes();  // "保存": posts the row being edited, then closes

    EditableQuery ADO_cflx;

private:
    RemoteConnection &m_db;
};
