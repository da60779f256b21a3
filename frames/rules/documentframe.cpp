/*
 * Runs one document window around its header and lines queries. A load ends in shown(), which sets
 * New or Saved from the id; beginEditing() moves a saved document to Editing, and buttons()
 * derives the enabled commands from that state and the edit right. save() runs the kind's checks
 * and the right check, then hands DocumentSave callbacks: the take step locks the contracts and
 * the saved header before the kind's writeDocument(), and noted() turns refusals thrown inside
 * into m_refusal and m_rollback, which are acted on after the rollback. remove() takes the header
 * row the same way before deleteDocument().
 */
#include "documentframe.h"

#include "documentheader.h"
#include "failuretext.h"

#include "datamodule.h"
#include "datasetsource.h"
#include "editablequery.h"
#include "remoteconnection.h"

DocumentFrame::DocumentFrame(DataModule &data, DocumentKind kind)
    : m_data(data), m_header(&data.RADO()), m_lines(&data.RADO()), m_kind(std::move(kind)),
      m_voice(&data.voice()), m_save(data), m_removal(data)
{
    // Edits on either data set set m_changed, which asksBeforeClosing() reads.
    watchChanges(m_header);
    watchChanges(m_lines);
    // The document's figures show and print as its table declares them (an amount as money).
    m_header.events().afterOpen.add(
        [this](DataSet &header) { takeSchemaFigures(header, m_kind.header); });
}

DocumentFrame::~DocumentFrame() = default;

void DocumentFrame::watchChanges(DataSet &dataSet)
{
    // A change counts while "保存" is offered: a kind without "修改" offers it on a document
    // it shows as well as on a new one.
    const auto changed = [this](DataSet &d) {
        // By default saveOffered() is buttons().save, true only in New and Editing, so edits to a
        // Saved document shown do not count as changes.
        if (saveOffered() && d.editing())
            m_changed = true;
    };
    dataSet.events().stateChanged.add(changed);
    // A row started when the document is shown is edited without changing its state.
    dataSet.events().fieldChanged.add([changed](DataSet &d, Field &) { changed(d); });
}

QString DocumentFrame::drawNumber(const QString &type)
{
    // Kept so drawnNumber() returns it until newDocument() clears it.
    m_drawnNumber = m_data.GetNewBillNo(type);
    return m_drawnNumber;
}

void DocumentFrame::shown()
{
    m_state = m_id == 0 ? State::New : State::Saved;
    m_changed = false;
    if (stateShown)
        stateShown();
}

void DocumentFrame::setState(State state)
{
    m_state = state;
    if (stateShown)
        stateShown();
}

void DocumentFrame::newDocument()
{
    setDocumentId(0);
    // Cleared before load(0), so drawnNumber() holds only what the new load draws, if anything.
    m_drawnNumber.clear();
    load(0);
}

void DocumentFrame::beginEditing()
{
    // Editing is reached only from Saved, and only when the edit right enables "修改".
    if (m_state == State::Saved && buttons().modify)
        setState(State::Editing);
}

bool DocumentFrame::hasHeaderRow() const
{
    // An empty header still counts as a row while it is in edit state, so the pending row of a new
    // document is read.
    return m_header.active() && (!m_header.isEmpty() || m_header.editing());
}

QString DocumentFrame::headerText(const char *field) const
{
    return hasHeaderRow() ? m_header.fieldByName(QLatin1String(field))->asString() : QString();
}

void DocumentFrame::editHeader()
{
    if (!m_header.active() || m_header.editing())
        return;
    if (m_header.isEmpty())
        m_header.append();
    else
        m_header.edit();
}

void DocumentFrame::setHeaderValue(const QString &column, const QVariant &value)
{
    editHeader();
    m_header.fieldByName(column)->setValue(value);
}

bool DocumentFrame::mayChange() const
{
    return m_id == 0 || mayChangeShown();
}

// A new document's maker is the operator who starts it.
bool DocumentFrame::mayChangeShown() const
{
    if (m_kind.maker.isEmpty())
        return editright::mayChange(m_data, m_kind.editRight, std::nullopt);
    // Example: on a new document with no header row yet, the login user counts as the maker; once
    // a row exists or the document is saved, the maker column decides.
    const QString maker = hasHeaderRow() || m_id != 0 ? headerText(qPrintable(m_kind.maker))
                                                      : m_data.loginState().CurUserName;
    return editright::mayChange(m_data, m_kind.editRight, maker);
}

bool DocumentFrame::editRightGranted() const
{
    // With commandsFollowMaker the commands follow the same maker test as mayChange(); otherwise
    // the setting alone decides.
    return m_kind.commandsFollowMaker ? mayChangeShown()
                                      : editright::granted(m_data, m_kind.editRight);
}

bool DocumentFrame::asksBeforeClosing() const
{
    return m_changed && editRightGranted();
}

DocumentFrame::Buttons DocumentFrame::buttons() const
{
    // Fields in order: save, modify, remove, preview, print, header editable, grid editable;
    // Editing offers save and remove but not "修改".
    const bool right = editRightGranted();
    switch (m_state) {
    case State::New:
        return {true, false, false, previewsNewBill(), false, true, true};
    case State::Saved:
        return {false, right, right, true, true, false, false};
    case State::Editing:
        break;
    }
    return {true, false, right, true, true, true, true};
}

void DocumentFrame::refuse(const QString &message, Place place)
{
    m_refusedAt = place;
    // The place stays in m_refusedAt until noted() catches the exception and copies it into
    // m_refusal.
    throw SaveRefused(marked(message));
}

void DocumentFrame::tellAfterSave(const QString &text)
{
    m_save.tellAfter(text);
}

bool DocumentFrame::stopSave(const Refusal &refusal, OperatorVoice::Tone tone)
{
    m_refusal = refusal;
    voice().tell(refusal.message, tone);
    return false;
}

void DocumentFrame::refuseOverQuantity(DataSet &rows)
{
    m_overQuantity = &rows;
    // This exception carries no message, so noted() leaves m_refusal empty and the rows are shown
    // instead of a message.
    throw SaveRefused();
}

void DocumentFrame::noted(const std::function<void()> &step)
{
    try {
        step();
    } catch (const SaveRefused &refusal) {
        // Told after the rollback, in the words it carries, and the operator sent to the
        // place the frame noted.
        if (!refusal.message().isEmpty())
            m_refusal = {refusal.message(), m_refusedAt};
        // Reset, so a later refusal without its own place does not inherit this one.
        m_refusedAt = Place::None;
        m_rollback = Rollback(refusal);
        throw;
    }
}

bool DocumentFrame::save()
{
    // Every try starts with no refusal, no rollback and no over-quantity rows.
    m_refusal = {};
    m_rollback = {};
    m_overQuantity = nullptr;
    if (!readyToSave())
        return false;
    // A new document skips the right check; a saved one is refused with noRightToSave, said only
    // when it is not empty.
    if (isSaved() && !mayChange()) {
        m_refusal = {m_kind.noRightToSave};
        if (!m_kind.noRightToSave.isEmpty())
            voice().tell(m_kind.noRightToSave);
        return false;
    }
    if (!readyToWrite())
        return false;
    // Controls are disabled while the save runs and enabled again whether or not it committed.
    m_header.disableControls();
    m_lines.disableControls();
    // A copy the save fills with the new key; m_id changes only through adopt or through the
    // load(id) after a committed save.
    int id = m_id;
    const DocumentSave::Document document{
        .table = m_kind.header,
        .key = m_kind.key,
        .take = [this](int saved) { noted([&] { takeRows(saved); }); },
        .write = [this](int &written) { noted([&] { writeDocument(written); }); },
        .failed =
            [this](const QString &error) {
                m_refusal = {failureText(marked(m_kind.saveFailed), failureReason(error))};
                voice().tell(m_refusal.message);
            },
        .adopt =
            [this](int stored) {
                // What an earlier try of this window stored is the document it edits now.
                m_id = stored;
                m_state = State::Editing;
            },
        .content =
            [this] {
                return DocumentSave::contentOf({&m_header, &m_lines}) + contentBeside();
            }};
    const bool saved = m_save.run(id, document, voice());
    m_header.enableControls();
    m_lines.enableControls();
    if (!saved) {
        // The over-quantity rows are shown before rolledBack(), and stateShown is called because a
        // rollback may have changed m_id and m_state through adopt.
        if (m_overQuantity && showOverQuantity)
            showOverQuantity(*m_overQuantity);
        rolledBack(m_rollback);
        if (stateShown)
            stateShown();
        return false;
    }
    // Reloading runs shown(), which puts the window in Saved with nothing changed.
    load(id);
    if (!m_kind.saved.isEmpty())
        voice().tellDone(marked(m_kind.saved));
    return true;
}

int DocumentFrame::chosenContract()
{
    // 0 when the kind names no contract column or no header row exists yet.
    return m_kind.contract.isEmpty() || !hasHeaderRow()
               ? 0
               : int(m_header.fieldByName(m_kind.contract)->asInteger());
}

void DocumentFrame::takeRows(int id)
{
    RemoteConnection &rado = m_data.RADO();
    const auto storedContract = [&] {
        return id == 0 || m_kind.contract.isEmpty()
                   ? 0
                   : documentheader::contractOf(rado, m_kind.header, m_kind.key, id,
                                                m_kind.contract);
    };
    const int chosen = chosenContract();
    const int stored = storedContract();
    m_refusedAt = Place::Contract; // a deleted contract sends the operator to choose another
    documentheader::takeContracts(rado, chosen, stored);
    m_refusedAt = Place::None;
    // A new document has no stored header to take.
    if (id == 0)
        return;
    documentheader::take(rado, m_kind.header, m_kind.key, id, m_kind.takenColumn,
                         m_kind.deleted.isEmpty() ? documentheader::deletedDocument()
                                                  : m_kind.deleted);
    // Another save moved the document to a contract not taken here before its header was
    // taken: nothing is written yet, and the save starts again as after a conflict the
    // database broke, reading the document's contract anew.
    if (storedContract() != stored)
        throw SaveConflict("the document was moved to another contract meanwhile");
}

bool DocumentFrame::remove()
{
    if (isSaved() && !mayChange()) {
        if (!m_kind.noRightToRemove.isEmpty())
            voice().tell(marked(m_kind.noRightToRemove));
        return false;
    }
    // An empty removeQuestion deletes without asking.
    if (!m_kind.removeQuestion.isEmpty() && !voice().ask(m_kind.removeQuestion))
        return false;
    const int id = m_id;
    // An unsaved document has nothing in the database: it is either cleared anew or, with
    // removeClearsNew false, left as it is.
    if (id != 0) {
        m_lines.disableControls();
        const bool removed = m_removal.run(
            {.statements =
                 [&] {
                     // The header first, as a save takes it: a save and a delete of one document
                     // follow each other instead of each holding rows the other one waits for.
                     const BoundStatement taken =
                         documentheader::take(m_kind.header, m_kind.key, id, m_kind.takenColumn);
                     m_data.RADO().exec(taken.sql, taken.params);
                     deleteDocument(id);
                     DocumentSave::forget(m_data.RADO(), m_kind.header, id);
                 },
             .failed =
                 [this](const QString &error) {
                     voice().tell(failureText(marked(m_kind.removeFailed), failureReason(error)));
                 },
             .mode = Transaction::Mode::AlwaysBegin,
             .lookUp = StatementSave::rowGone(m_data.RADO(), m_kind.header, m_kind.key, id)},
            voice());
        m_lines.enableControls();
        if (!removed)
            return false;
        // removedAfterClearing decides whether "removed" is said before or after the window is
        // cleared.
        if (!m_kind.removed.isEmpty() && !m_kind.removedAfterClearing)
            voice().tellDone(marked(m_kind.removed));
    } else if (!m_kind.removeClearsNew) {
        return false;
    }
    newDocument();
    if (id != 0 && !m_kind.removed.isEmpty() && m_kind.removedAfterClearing)
        voice().tellDone(marked(m_kind.removed));
    return true;
}

void DocumentFrame::handReport(bool designing)
{
    Report &report = m_data.NewReport();
    documentVariables(designing);
    // The header data set is always handed; the lines only when the kind names a lines data set.
    report.addDataSet(m_kind.reportHeader, reportSourceOf(m_header));
    if (!m_kind.reportLines.isEmpty())
        report.addDataSet(m_kind.reportLines, reportSourceOf(m_lines));
}
