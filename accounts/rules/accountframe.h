#pragma once

#include "documentframe.h"
#include "picklist.h"
#include "unreadableshown.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <utility>

class DataSet;
class FinderMember;
class RemoteConnection;

// How a saved column is bound in the save's statement.
enum class ParamType { Date, Money, Flag, Integer, Text };

struct SavedColumn {
    const char *name;
    ParamType type;
};

// A column the save refuses to leave empty: "<caption>不能为空！". `zeroIsEmpty` for a
// reference whose 0 means none (the contract).
struct RequiredField {
    const char *column;
    const char *caption;
    bool zeroIsEmpty = false;
};

// A row of another table a document names in `column` (0: none), taken inside its save by setting
// `takenColumn` to itself: one another operator deleted since it was picked stops the save
// before anything is written, in words naming what was picked (`named`) and the name the window
// showed for it. `list` reads the rows the window offers for the pick (null: picked elsewhere,
// as a device through its picker); a row named only by documents of one kind (a reward's role
// object, by its role) names it while `kindColumn` holds `kind`. A document that keeps the row's
// name instead of its key (a trip its vehicle's plate) gives the row's column of that name as
// `byName`: it takes every row bearing the name, and a name no row bears is refused only where
// the window's list offered it when it was given; one typed that the list never held names none.
struct NamedRow {
    const char *column;
    const char *table;
    const char *key;
    const char *takenColumn;
    const char *named;
    PickList (*list)(RemoteConnection &db) = nullptr;
    const char *kindColumn = nullptr;
    int kind = 0;
    const char *byName = nullptr;
};

// One kind of document of the internal accounts, as a row of data: its table, how a new one
// starts, what a save writes and checks, who may change it, what a delete says and its
// printout. A window of the family is such a row plus the hooks of AccountFrame.
struct AccountDocument {
    const char *windowClass = nullptr;
    const char *caption = nullptr;
    const char *table = nullptr;
    const char *contract = nullptr; // the column naming its contract; nullptr: it names none
    const char *key = nullptr;
    const char *keyParam = nullptr;  // of the statement that reads one document
    const char *selectSql = nullptr; // nullptr: every column of the table for the key
    const char *numberColumn = nullptr;
    const char *numberType = nullptr;  // of Get_djbh; nullptr: the document draws no number
    const char *dateColumn = nullptr;  // today on a new document; nullptr: none
    const char *makerColumn = nullptr; // the operator on a new document, kept on later saves, read
                                       // by the edit right; nullptr: the document keeps no maker
    QList<SavedColumn> saved = {};
    QList<RequiredField> required = {}; // checked in this order
    QList<NamedRow> namedRows = {};     // taken in this order
    QList<std::pair<const char *, QVariant>> defaults = {};
    bool hasModify = false; // "修改": a saved document opens read-only
    editright::Flag editRight = editright::Flag::Bill;
    bool asksBeforeRemove = false;
    const char *removed = nullptr;     // said after a delete; nullptr: nothing
    bool removedAfterClearing = false; // `removed` said once the window is cleared
    int reportTemplate = 0;
    const char *reportDataSet = nullptr;
    const FinderMember *finder = nullptr; // how "查询" finds a saved one
    // Its figures are those the shared check of figures that are not numbers reads (`table`
    // is one it knows, as the receipts): the document shown and the finder's list name such
    // a document to the operator, since its figure reaches the window as none.
    bool checksFigures = false;
    // The table the check reads where not `table`: its lines, which the finder's list does
    // not show (the labour contract's fee standards).
    const char *figureTable = nullptr;

    // Where a kind goes its own way (the labour contract); the defaults are the family's.
    const char *newCaption = "新单";
    const char *removeQuestion = "你真的要做删除操作吗？"; // when it asks before removing
    bool saysSaved = true;                                 // false: a save says nothing
    const char *saveFailed = "保存失败！";                 // said above the database's error
    const char *removeFailed = "删除失败！";               // said above the database's error
    QString (*deleted)() = nullptr;    // a re-save of one deleted meanwhile; nullptr: the family's
    const char *reportLines = nullptr; // the printout's data set of the lines; nullptr: none
    bool removeClearsNew = true;       // false: "删除" of a new one only asks
    bool closesOnSave = false;
    bool asksBeforeClosing = true; // of a changed document, where the edit right allows
};

// The rules of one document of the internal accounts, without widgets. The document is one
// row read by its key (0: a new one, no row until the operator first enters something, which
// draws its number); a save checks the required fields before anything is written, then
// inserts or updates the saved columns in one transaction (joined when one is open), reading
// the new key back; a database error is told after the rollback and the values, the key and
// the edit state stay. A kind that adds to the frame derives it and fills the hooks.
class AccountFrame : public DocumentFrame
{
public:
    AccountFrame(DataModule &data, const AccountDocument &document);

    const AccountDocument &document() const { return m_document; }

    // Shows document `key`; 0 starts a new, empty one.
    void Load(int key)
    {
        if (key == 0)
            newDocument();
        else
            load(key);
    }

    // What the window enables, by the edit state of a window with "修改"; a window without it
    // keeps everything enabled.
    struct Commands {
        bool fields, save, modify, remove, preview;
    };
    Commands commands() const;

    QVariant value(const char *column) const;
    // Writes a column of the document, starting a new one's row first.
    void setValue(const char *column, const QVariant &value);

    // The rows offered for the pick of `column`, a named row's with a `list`; read on first
    // use, again once a save found the picked one deleted, and, for a row named by name, each
    // time the operator gives the name, so it holds what the name was picked from.
    const PickList &pickList(const char *column);
    // Told once a refused pick was cleared and the lists read again, for the window to offer
    // them anew.
    std::function<void()> picksRead;
    // The name the window shows for what `row` names; empty when its lists hold none.
    QString shownPick(const NamedRow &row) { return pickedName(row); }

protected:
    bool saveOffered() const override { return commands().save; }
    // Whether the document shown may only be read and printed here.
    virtual bool readOnly() const { return false; }
    // A new document's row was started with the row's defaults.
    virtual void started(DataSet &row) { static_cast<void>(row); }
    // The document's row is read (`documentId()` tells which): derived displays follow it.
    virtual void loaded() {}
    // A saved column's value for the statement; by default the row's field of that name.
    virtual QVariant parameter(const SavedColumn &column) const;
    // Checks of the kind after the required fields, before the transaction.
    virtual bool readyToWriteMore() { return true; }
    // Inside the save's transaction, before the row is written (`id` 0 for a new one).
    virtual void writing(int id) { static_cast<void>(id); }
    // Rows of the document besides its own, inside the save's transaction after the row was
    // written (`id` is its key), and inside the delete's before it is deleted.
    virtual void writeDetails(int id) { static_cast<void>(id); }
    virtual void deleteDetails(int id) { static_cast<void>(id); }
    // The lists the window picks from and what it shows of a pick, read again after a pick
    // was refused as deleted.
    virtual void readPicks() {}
    // The name the window shows for the pick `row` names, for the refusal; by default the
    // name in the row's list.
    virtual QString pickedName(const NamedRow &row);
    // The refusal of the save while a figure shown empty because the stored one is not a number
    // is not typed, and where to look; no message once each is typed.
    virtual Refusal unreadableRefusal();
    // What of the document shown holds such a figure: its header's, found on reading it, and
    // what a kind finds of its lines in loaded().
    UnreadableShown &unreadable() { return m_unreadable; }

private:
    void load(int id) final;
    bool previewsNewBill() const final { return false; }
    bool readyToSave() final;
    bool readyToWrite() final;
    void writeDocument(int &id) final;
    void deleteDocument(int id) final;
    void startRow(DataSet &row);
    void takeNamedRows();
    // Whether the window's list of `row` offers the name the document holds.
    bool offersName(const NamedRow &row);
    // After a save refused for a named row deleted since it was picked (the refusal names its
    // column): that pick alone is cleared and the window reads what it picks from again
    // (readPicks(), picksRead), so nothing deleted stays listed or picked.
    void rolledBack(const Rollback &rollback) final;
    // Finds what of the document shown holds a figure that is not a number.
    void findUnreadableFigures(int id);
    // Tells the operator that the document shown holds such a figure.
    void tellUnreadableFigures();

    const AccountDocument &m_document;
    QHash<QByteArray, PickList> m_pickLists; // by column, as read
    UnreadableShown m_unreadable;
};
