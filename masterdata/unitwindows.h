#pragma once

#include "catalogueframe.h"
#include "editablequery.h"

class CatalogueChanges;
class Tdata;

// "材料计量单位": units are never deleted, only marked so, and then no longer offered.
// A unit that a material or a loss price still names stays.
class TFormjldw : public CatalogueFrame
{
    Q_OBJECT

public:
    explicit TFormjldw(Tdata &data, QWidget *parent = nullptr);
    ~TFormjldw() override;

    static QString deleteQuestion();
    static QString inUseMessage();

    void RemoveUnit(); // "删除"
    void SaveUnits();  // "保存"

    EditableQuery ADOjldw;

private:
    RemoteConnection &m_db;
    CatalogueChanges &m_changes;
};

// "收费方式管理": a payment method may be deleted when it is not one of the system's own
// and no receipt or equipment contract term names it.
class TFormSffs : public CatalogueFrame
{
    Q_OBJECT

public:
    explicit TFormSffs(Tdata &data, QWidget *parent = nullptr);

    static QString builtInMessage();
    static QString deleteQuestion();
    static QString inUseMessage();

    void DeleteMethod(); // "删除"
    void SaveMethods();  // "保存"

    EditableQuery ADOjldw;

private:
    RemoteConnection &m_db;
};
