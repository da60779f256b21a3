#pragma once

#include "catalogueframe.h"
#include "editablequery.h"

class CatalogueChanges;
class Tdata;

// "材料分类管理": the material names and, under them, their specifications, each row written
// when the cursor leaves it. Equipment models are kept by the equipment windows and never
// shown here. When the window goes, the open bill windows read their specifications again.
class TFormWzflgl : public CatalogueFrame
{
    Q_OBJECT

public:
    enum Page { NamesPage, SpecificationsPage };

    explicit TFormWzflgl(Tdata &data, QWidget *parent = nullptr);
    ~TFormWzflgl() override;

    static QString firstDeleteQuestion(); // Ctrl+D only
    static QString deleteQuestion();      // every deletion
    static QString nameInUseMessage();
    static QString specificationInUseMessage();

    // Ctrl+D: the first question, then the deletion with its own question.
    void deleteWithCtrlD(int page);
    // The units offered in the two unit columns, read again from the units.
    void readUnitPickLists();

    EditableQuery ADO_clmc;
    EditableQuery ADO_clgg;
    Query ADO_clmc_list;
    Query ADO_dw;

private:
    void refuseMissingValues(DataSet &rows, const CatalogueTable &table);

    CatalogueChanges &m_changes;
    int m_unitsSubscription = 0;
};
