#pragma once

#include "accountframe.h"
#include "documentopener.h"
#include "documentwindow.h"

#include <QByteArray>
#include <QHash>
#include <QWidget>
#include <functional>
#include <memory>

class AccountFinder;
class QComboBox;
class FieldLinks;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

// The window every document of the internal accounts shares: the number box with "查询",
// "新单" and "删除" at the top, the field panel, and "保存", "修改", "打印预览", "关闭" and
// "报表设计" beside it with the notes. The rules are the AccountFrame's; a kind's window adds
// its fields to fieldGrid() through links(), fills the hooks and calls start() last.
class AccountWindow : public DocumentWindow, public DocumentShower
{
    Q_OBJECT
public:
    ~AccountWindow() override;

    AccountFrame &frame() { return *m_frame; }
    QLineEdit *numberEdit() const { return m_number; }
    // The edit linked to a column of the document, null when none.
    QWidget *editOf(const QString &column) const;
    // The finder, once the first "查询" made it.
    AccountFinder *finder() const { return m_finder; }

    void findClick() { find(); } // "查询"
    void showDocument(int key) override { m_frame->Load(key); }

protected:
    // `numberCaption`: the red caption of the number box.
    AccountWindow(std::unique_ptr<AccountFrame> frame, const QString &numberCaption,
                  QWidget *parent);

    // Where a kind puts its fields: a caption and an editor per cell pair.
    QGridLayout *fieldGrid() const { return m_fields; }
    FieldLinks &links() { return *m_links; }
    // A field caption, red when the field is required.
    static QLabel *caption(const QString &text, bool required = false);
    // The lines of the note under the commands.
    void addNotes(const QStringList &lines);
    // A value that is picked, never typed: a read-only edit and the "…" button that runs
    // `pick`, in a row for the field grid.
    struct PickRow {
        QLineEdit *edit;
        QPushButton *button;
        QHBoxLayout *layout;
    };
    PickRow pickRow(const std::function<void()> &pick);
    // The list of a named row's `column` (one with a `list`): read again, the deleted row gone,
    // once a save found the picked row deleted.
    QComboBox *pickChoice(const char *column);
    // Shows the new document; the kind's constructor calls it last.
    void start();

    // The document chosen in the finder is loaded: the kind shows what it takes from the row.
    virtual void found(AccountFinder &finder) { static_cast<void>(finder); }
    // Whether a save reads the finder's list again (a delete always does).
    virtual bool saveReloadsFinder() const { return true; }

    DocumentFrame::Buttons enabled() const override;
    void find() override;
    void saved() override;
    void removed() override;
    QWidget *refusedControl() const override;
    bool previewable() const override;

private:
    void reloadFinder();

    std::unique_ptr<AccountFrame> m_frame;
    FieldLinks *m_links = nullptr;
    QWidget *m_panel = nullptr;
    QGridLayout *m_fields = nullptr;
    QVBoxLayout *m_side = nullptr;
    QLineEdit *m_number = nullptr;
    AccountFinder *m_finder = nullptr;
    QHash<QByteArray, QComboBox *> m_pickBoxes;
};
