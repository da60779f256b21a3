#pragma once

#include "operatorvoice.h"

class DocumentSave;

class Query;

// A contract as its window sees it. A contract keeps a lifecycle of its own (all of it edited
// in memory, written whole by the save, deleted with every document that draws on it), so it
// is no DocumentFrame; this is what the contract window asks of it, and each kind of contract
// answers behind it.
class ContractDocument
{
public:
    // Where a refused save wants the operator to look.
    enum class Place { None, ProjectName, ProjectAddress, Lessee, Guarantor, Cycle, ReturnRule };

    virtual ~ContractDocument() = default;

    // The class of contract this kind is (`htkzb.sbht`: 1 material, 2 equipment); its window
    // offers only contracts of it, since a save writes the contract as its own class.
    virtual int contractClass() const = 0;

    // Whom the contract speaks to; the data module's voice until the window gives its own.
    virtual void setVoice(OperatorVoice &voice) = 0;
    // The header and terms as one row, and that row put in edit state (a blank contract gets
    // its row with the defaults).
    virtual Query &header() = 0;
    virtual void editHeader() = 0;

    // Shows contract `id` (0: a blank new contract).
    virtual void load(int id) = 0;
    virtual bool isSaved() const = 0;
    // Whether the operator may change or delete a saved contract.
    virtual bool mayChangeSaved() const = 0;
    // Changes count while editing is on (the window's "保存" enabled).
    virtual void setEditing(bool editing) = 0;
    virtual bool dataChanged() const = 0;

    // Checks and writes the whole contract; false after its message when refused or failed,
    // `refusedAt()` then saying where to look.
    virtual bool save() = 0;
    virtual Place refusedAt() const = 0;
    // The save every try of the contract goes through (the window shows its waits).
    virtual DocumentSave &saving() = 0;
    // Asks, then removes the saved contract with everything of it; true when it is gone.
    virtual bool remove() = 0;

    // Hands the shared report the contract's data sets, the self-service password left out.
    virtual void handReport() = 0;
};
