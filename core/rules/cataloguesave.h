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
// list keeps the row as the operator typed it. A row refused on its own (a duplicate, a row
// in use, one another operator deleted meanwhile) is a RowRefused to the list, which stores
// its other rows; a list that keeps its changes until "保存" hears the refused row named.
class CatalogueSave
{
public:
    CatalogueSave(DataModule &data, EditableQuery &rows, OperatorVoice &voice);
    CatalogueSave(const CatalogueSave &) = delete;
    CatalogueSave &operator=(const CatalogueSave &) = delete;

    void setVoice(OperatorVoice &voice) { m_voice = &voice; }
    // Inside each row's save, before it writes: takes the rows the row names by its values (a
    // device's model; the values hold the row's key once it is stored), a SaveRefused in the
    // list's words when one is gone. `gone` is told after
    // the rollback of such a refusal, for the list's owner to read what it picks from again.
    void setTake(std::function<void(const QVariantMap &values)> take,
                 std::function<void()> gone = {})
    {
        m_take = std::move(take);
        m_pickGone = std::move(gone);
    }
    // Inside each row's delete, before it deletes: takes the row and refuses (SaveRefused in the
    // list's words) when other records name it, so that a record being saved with the row is
    // committed before it is looked for.
    void setRemovalCheck(std::function<void(const QVariant &key)> check)
    {
        m_removalCheck = std::move(check);
    }
    // How the operator knows a row by its values ("仓库名称“城南库”"), for the refusals of a
    // list that keeps its changes, and for a row another operator deleted in any list.
    void setRowName(std::function<QString(const QVariantMap &values)> name)
    {
        m_rowName = std::move(name);
    }

private:
    QVariant save(const EditableQuery::RowWrite &row);
    QVariant remove(const EditableQuery::RowWrite &row);
    // What the take hears of a row: its values and, once stored, its key (`id`, where the save
    // writes a stored row).
    QVariantMap takenBy(const EditableQuery::RowWrite &row, int id) const;
    // The save of a row: one for each row whose save has not been answered yet.
    DocumentSave &saveOf(quint32 row);
    // A refusal of the row's own as the operator hears it; `gone` where the row was deleted.
    QString refusalOf(const EditableQuery::RowWrite &row, const QString &message, bool gone) const;

    DataModule &m_data;
    EditableQuery &m_rows;
    OperatorVoice *m_voice;
    StatementSave m_removal;
    std::function<void(const QVariantMap &values)> m_take;
    std::function<void()> m_pickGone;
    std::function<void(const QVariant &key)> m_removalCheck;
    std::function<QString(const QVariantMap &values)> m_rowName;
    // Row bookmarks are never given twice: a row read again is another row.
    std::map<quint32, std::unique_ptr<DocumentSave>> m_saves;
};
