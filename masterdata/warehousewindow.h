#pragma once

#include "catalogueframe.h"
#include "editablequery.h"
#include "unsavedinput.h"
#include "warehousecode.h"

class Tdata;

// "仓库资料管理": the warehouses, edited in the grid or in the boxes above it, kept in the
// window until "保存" stores them, each changed warehouse a save of its own: a refused one is
// told by its name and keeps its change for another try while the others are stored. Warehouses are
// discarded and taken back into use, never deleted by a button.
class TFormCkzlgl : public CatalogueFrame, public UnsavedInput
{
    Q_OBJECT

public:
    explicit TFormCkzlgl(Tdata &data, QWidget *parent = nullptr);
    ~TFormCkzlgl() override;

    static QString closeQuestion();
    static QString inUseMessage();

    void SetStatus(bool inUse); // "启用仓库" / "废弃仓库"
    bool SaveWarehouses();      // "保存": answers whether it was written
    bool HasChanges() const;
    bool holdsUnsavedInput() const override { return HasChanges(); }

    EditableQuery ADOck;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    Tdata &m_data;
    WarehouseCode m_codes;
};
