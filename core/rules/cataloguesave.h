#pragma once

#include "documentsave.h"
#include "editablequery.h"
#include "statementsave.h"

#include <QVariant>
#include <functional>
#include <map>
#include <memory>

class OperatorVoice;

// The one save every row of a catalogue list goes through: each posted row and each deletion
// of the list is a save of its own, in its own transaction. A new row carries a key of its own
// across every try of storing it, so a row whose answer was lost and that is posted again is
// stored once: the row the earlier try stored becomes the one the list edits (left as another
// operator changed it when the row is unchanged since); its key reaches the list only once
// the save is committed. A failure is told with its reason (the server away as such), and the
// list keeps the row as the operator typed it.
class CatalogueSave
{
public:
    CatalogueSave(DataModule &data, EditableQuery &rows, OperatorVoice &voice);
    CatalogueSave(const CatalogueSave &) = delete;
    CatalogueSave &operator=(const CatalogueSave &) = delete;

    void setVoice(OperatorVoice &voice) { m_voice = &voice; }
    // Inside each row's save, before it writes: takes the rows the row names by its values (a
    // device's model), a SaveRefused in the list's words when one is gone.
    void setTake(std::function<void(const QVariantMap &values)> take) { m_take = std::move(take); }
    // Inside each row's delete, before it deletes: takes the row and refuses (SaveRefused in the
    // list's words) when other records name it, so that a record being saved with the row is
    // committed before it is looked for.
    void setRemovalCheck(std::function<void(const QVariant &key)> check)
    {
        m_removalCheck = std::move(check);
    }

private:
    QVariant save(const EditableQuery::RowWrite &row);
    QVariant remove(const EditableQuery::RowWrite &row);
    // The save of a row: one for each row whose save has not been answered yet.
    DocumentSave &saveOf(quint32 row);

    DataModule &m_data;
    EditableQuery &m_rows;
    OperatorVoice *m_voice;
    StatementSave m_removal;
    std::function<void(const QVariantMap &values)> m_take;
    std::function<void(const QVariant &key)> m_removalCheck;
    // Row bookmarks are never given twice: a row read again is another row.
    std::map<quint32, std::unique_ptr<DocumentSave>> m_saves;
};
