#pragma once

#include "datamodule.h"
#include "documentsave.h"
#include "editright.h"
#include "namedcatalogues.h"
#include "operatorvoice.h"
#include "query.h"
#include "rollback.h"
#include "statementsave.h"

#include <QString>
#include <QStringList>
#include <functional>

// Where a refused save sends the operator: the window puts the focus on the control that
// holds it. One list for every document, so windows of every kind read it alike.
enum class Place { None, Contract, InternalFreight, Weight, Counterpart, Warehouse };

// Where a document lives and what the operator hears around its save and delete.
struct DocumentKind {
    QString header; // the header table
    QString key = QStringLiteral("dj_bh");
    QString takenColumn = QStringLiteral("rq"); // set to itself by a re-save's first statement
    // The header column naming the contract the document is written on; empty where it names
    // none. A save takes the contract's row before the document's own.
    QString contract;
    QString reportHeader;   // the printout's data set names
    QString reportLines;    // empty: the document has no lines
    QString saved;          // after a committed save
    QString saveFailed;     // put before the error's text; empty: the error alone
    QString removeQuestion; // empty: deleted without a question
    QString removed;
    // `removed` is said over the cleared window instead of over the deleted document.
    bool removedAfterClearing = false;
    QString removeFailed; // empty: the error's own text
    // "删除" of a document not saved yet starts it anew; false: after the question nothing
    // happens and the entries stay.
    bool removeClearsNew = true;
    // What a re-save of a document deleted meanwhile says; empty: the document's own words.
    QString deleted;
    QString noRightToSave;   // empty: refused without a word
    QString noRightToRemove; // the same for the delete
    // The setting that gives the edit right, and the header column naming the maker (empty:
    // the document keeps none, and the setting alone decides).
    editright::Flag editRight = editright::Flag::Bill;
    QString maker = QStringLiteral("kpr");
    // Whether "修改", "删除" and the close question follow the maker too, not the setting alone.
    bool commandsFollowMaker = false;
};

// Why a save wrote nothing, as every document answers it: what the operator was told (empty
// where nothing was said, as when a list of what exceeded a quantity check is shown), and where
// to look before trying again: one of the places every document shares, or the header column of
// a field of the kind's own.
struct Refusal {
    QString message = {};
    Place place = Place::None;
    QString column = {};
};

// One document as its window edits it: a header row with its lines, numbered when started,
// new, saved or being edited. A save or delete runs in one transaction: a save first takes the
// contracts the document names (the window's and, on a saved document, the stored one's) and
// then, on a saved document, the header row, so two saves of one document follow each other,
// a header deleted meanwhile stops the save before anything is written, and a save never
// holds its header while it waits for a contract that a delete of the contract holds; then the
// kind writes or deletes its rows. The edit right of a saved document is the company's: the
// administrator always, its maker when the settings allow makers to change their documents. A kind
// derives this class, describes itself in a DocumentKind, and fills writeDocument(),
// deleteDocument() and load(); it speaks to the operator only through voice().
class DocumentFrame
{
public:
    enum class State { New, Saved, Editing };

    // Which commands and controls a state enables.
    struct Buttons {
        bool save, modify, remove, preview, print;
        bool headerEditable;
        bool gridEditable;
    };

    DocumentFrame(DataModule &data, DocumentKind kind);
    virtual ~DocumentFrame();
    DocumentFrame(const DocumentFrame &) = delete;
    DocumentFrame &operator=(const DocumentFrame &) = delete;

    DataModule &data() { return m_data; }
    // Whom the frame speaks to; the data module's voice (boxes without a parent) until set.
    void setVoice(OperatorVoice &voice) { m_voice = &voice; }
    OperatorVoice &voice() const { return *m_voice; }

    const DocumentKind &documentKind() const { return m_kind; }
    Query &header() { return m_header; }
    Query &lines() { return m_lines; }

    int documentId() const { return m_id; }
    bool isSaved() const { return m_id != 0; }
    State state() const { return m_state; }
    bool changed() const { return m_changed; }
    // The number drawn for the new document shown; empty for a saved one.
    QString drawnNumber() const { return m_drawnNumber; }
    Buttons buttons() const;
    // Whether the operator may change or delete the document shown.
    bool mayChange() const;
    // Whether the close question is asked of this operator.
    bool asksBeforeClosing() const;
    bool hasHeaderRow() const;
    // The header in edit state, a new document's row started first.
    void editHeader();
    // Writes a header column, the header put in edit state first.
    void setHeaderValue(const QString &column, const QVariant &value);
    void beginEditing(); // "修改"
    // A new, empty document.
    void newDocument();

    // False when nothing was written; refusal() then says why.
    bool save();
    // Asks first; true when the document was deleted (an unsaved one is only cleared).
    bool remove();
    // Why the last save wrote nothing; empty after a committed one.
    const Refusal &refusal() const { return m_refusal; }
    // The save every try of this window goes through (the window shows its waits).
    DocumentSave &saving() { return m_save; }

    // Hands the shared report the document's variables and its header and lines, for the
    // preview, the print and the design (`designing`) of its template.
    void handReport(bool designing = false);

    // Told after every load, save and state change, for the window's controls.
    std::function<void()> stateShown;
    // Shown the rows that exceeded a quantity check, after the save's rollback.
    std::function<void(DataSet &rows)> showOverQuantity;

protected:
    // Shows document `id`, or a new one for 0; ends with shown().
    virtual void load(int id) = 0;
    // Writes the document inside the save's transaction, after its header row was taken:
    // `id` is 0 for a new one and receives the new key.
    virtual void writeDocument(int &id) = 0;
    // Deletes saved document `id` inside the delete's transaction, after its header row.
    virtual void deleteDocument(int id) = 0;

    // The kind's checks before anything else of a save; false stops it after its message.
    virtual bool readyToSave() { return true; }
    // The checks after the edit right, before the transaction.
    virtual bool readyToWrite() { return true; }
    // After a save was rolled back, and its over-quantity rows were shown: told why.
    virtual void rolledBack(const Rollback &rollback) { static_cast<void>(rollback); }
    // The kind's report variables.
    virtual void documentVariables(bool designing) { static_cast<void>(designing); }
    // Whether "打印预览" serves a document not saved yet.
    virtual bool previewsNewBill() const { return true; }
    // Whether the window offers "保存" now, where the kind decides otherwise than its state.
    virtual bool saveOffered() const { return buttons().save; }
    // What a text says in the kind's own marks.
    virtual QString marked(QString text) const { return text; }
    // Why a save failed, in the operator's words, after its rollback; `error` is the database's.
    virtual QString failureReason(const QString &error) { return error; }
    // What the window holds beside its header and lines that its save writes too, alike
    // whenever it holds the same: with them, the content the save compares after a lost answer.
    virtual QByteArray contentBeside() const { return {}; }
    // The contract the window names, which every save takes first; 0 for none. The header's,
    // where the kind names one there.
    virtual int chosenContract();

    // Draws the next number of document type `type` for a new document.
    QString drawNumber(const QString &type);
    // The id the document being loaded will have; set before its rows are read. The document
    // shown from here saves under a key of its own.
    void setDocumentId(int id)
    {
        m_id = id;
        m_save.renew();
    }
    // Ends a load: the document counts as shown and unchanged.
    void shown();
    void setState(State state);
    // Stops the save inside its transaction with the message, the operator sent to `place`
    // once the transaction is rolled back.
    [[noreturn]] void refuse(const QString &message, Place place = Place::None);
    // A notice of an entry the save passes over, told once its transaction has ended.
    void tellAfterSave(const QString &text);
    // Stops a save before its transaction: the operator hears the refusal in `tone`; answers
    // false, for readyToSave() and readyToWrite().
    bool stopSave(const Refusal &refusal, OperatorVoice::Tone tone = OperatorVoice::Tone::Warning);
    // Stops the save because lines exceed what may move: `rows` (which outlive the rollback)
    // go to showOverQuantity.
    [[noreturn]] void refuseOverQuantity(DataSet &rows);
    QString headerText(const char *field) const;

    DataModule &m_data;
    Query m_header, m_lines;

private:
    void watchChanges(DataSet &dataSet);
    // The first step of a save's transaction: the contracts, then saved header `id`.
    void takeRows(int id);
    // Runs a step of the save's transaction, noting the refusal it throws for refusal().
    void noted(const std::function<void()> &step);
    bool mayChangeShown() const;
    bool editRightGranted() const;

    const DocumentKind m_kind;
    OperatorVoice *m_voice;
    int m_id = 0;
    DocumentSave m_save;
    StatementSave m_removal;
    QString m_drawnNumber;
    bool m_changed = false;
    State m_state = State::New;
    Refusal m_refusal;
    Rollback m_rollback;             // why the save under way wrote nothing
    Place m_refusedAt = Place::None; // where the refusal under way sends the operator
    DataSet *m_overQuantity = nullptr;
};
