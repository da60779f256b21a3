#pragma once

#include "cataloguesave.h"
#include "cataloguetable.h"
#include "grid.h"
#include "messageboxvoice.h"
#include "messages.h"
#include "unreadableshown.h"

#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class DataModule;
class DataSet;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QTabWidget;
class QVBoxLayout;
class TDataNavigator;
class TQLDBLookupComboBox;

// What every catalogue window is made of: pages of grids (a tab each when there are several),
// each showing the columns of its catalogue table over its data set, an optional navigator
// that follows the visible page, a hint line and a row of buttons. The windows add their
// pages and buttons from their tables and keep only their own rules. Every row a page's
// editable list writes or deletes goes through the one save (CatalogueSave), which tells the
// operator how it went.
class CatalogueFrame : public QWidget
{
    Q_OBJECT

public:
    CatalogueFrame(DataModule &data, const QString &caption, QWidget *parent = nullptr);

    TQLDBGrid *addPage(const QString &caption, DataSet &rows, const CatalogueTable &table,
                       TQLDBGridOptionsEx options);
    // Inside each delete of a page's row, before it deletes: `check` takes the row and refuses
    // (SaveRefused) while other records name it (CatalogueSave::setRemovalCheck).
    void setRemovalCheck(const DataSet &rows, std::function<void(const QVariant &key)> check);
    // Inside each save of a page's row, before it writes: `take` takes the rows the row names
    // by its values and refuses (SaveRefused) one that is gone (CatalogueSave::setTake);
    // `gone` is told after such a refusal, for the window to read what it picks from again.
    void setTake(const DataSet &rows, std::function<void(const QVariantMap &values)> take,
                 std::function<void()> gone = {});
    // The text the current row of `rows` shows in a field (empty where it has none), for a take
    // to name what the row names as the window shows it.
    static std::function<QString(const QString &field)> shownIn(const DataSet &rows);
    // A lookup field of a page edited through a combo box that searches as the operator
    // types and offers only the set-to-empty button; `listFields` are the list's columns,
    // its key first and then the one shown and searched.
    TQLDBLookupComboBox *addLookupCombo(int page, const QString &field, const QString &listFields,
                                        int dropDownRows = 0, int dropDownWidth = 0);
    TDataNavigator *addNavigator();
    void setHint(const QString &hint);
    QPushButton *addButton(const QString &caption, std::function<void()> action);
    // Controls of the window's own above the pages.
    QVBoxLayout *topArea() const { return m_top; }

    int pageCount() const { return int(m_pages.size()); }
    int currentPage() const { return m_current; }
    void setCurrentPage(int page);
    TQLDBGrid *grid(int page) const { return m_pages.at(std::size_t(page)).grid; }
    DataSet &rows(int page) const { return *m_pages.at(std::size_t(page)).rows; }
    // The page's rows where the page writes them, through a save of its own; null for a page
    // that writes nothing.
    EditableQuery *writtenRows(int page) const { return m_pages.at(std::size_t(page)).written; }
    TDataNavigator *navigator() const { return m_navigator; }
    QTabWidget *tabs() const { return m_tabs; }
    QLabel *hintLabel() const { return m_hint; }

    // Appends a row to the page's data set when it is open ("增加", "新增", "添加仓库").
    void appendRow(int page = 0);
    // "保存" of a list that keeps its changes: each changed row is a save of its own, so a row
    // refused (named in its refusal) keeps its change for the next "保存" while the others are
    // stored, and a row another operator deleted meanwhile leaves the list. Answers whether
    // the list shows what is stored, with nothing left waiting.
    bool saveList(int page = 0);
    // Runs a command of the operator; a refused data set operation shows its message
    // (none when it is empty). Answers whether it went through.
    bool guarded(const std::function<void()> &action, Messages::Icon icon = Messages::Icon::Error);

    // Before another page shows, with the page left and the page entered; a DataSetError
    // keeps the page that was shown.
    std::function<void(int from, int to)> beforePageChange;
    // Ctrl+D in the grid of a page.
    std::function<void(int page)> onDeleteKey;

private:
    CatalogueSave *saveOf(const DataSet &rows) const;

    struct Page {
        TQLDBGrid *grid;
        DataSet *rows;
        EditableQuery *written; // `rows` where the page writes them
        CatalogueSave *save;    // null for a page that writes nothing
    };

    void pageChanged(int to);
    // Names the rows of a page holding a figure that is not a number whenever it is read, and
    // refuses the post of such a row until its figure is typed.
    void watchUnreadableFigures(DataSet &rows, const CatalogueTable &table);

    DataModule &m_data;
    MessageBoxVoice m_voice;
    std::vector<Page> m_pages;
    std::vector<std::unique_ptr<CatalogueSave>> m_saves;
    std::vector<std::unique_ptr<UnreadableShown>> m_unreadable; // of the pages holding figures
    QVBoxLayout *m_top = nullptr;
    QTabWidget *m_tabs = nullptr;
    QLabel *m_hint = nullptr;
    TDataNavigator *m_navigator = nullptr;
    QHBoxLayout *m_buttons = nullptr;
    QHBoxLayout *m_status = nullptr;
    int m_current = 0;
    bool m_reverting = false;
};
