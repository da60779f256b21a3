#pragma once

#include "dataset.h"
#include "grid.h"
#include "menuregistry.h"
#include "menutable.h"
#include "testserver.h"

#include <QList>
#include <QString>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <memory>
#include <utility>

// The windows the menu opens that the registry can make, each window class once with the
// caption of its first entry: built from the menu, so a window added to it is covered by every
// test that walks them. `childOnly` leaves out the modal dialogs.
inline QList<std::pair<QString, QString>> menuWindows(bool childOnly)
{
    QList<std::pair<QString, QString>> windows;
    const MenuTable &menu = MenuTable::instance();
    for (int i : menu.commands()) {
        const MenuEntry &e = menu.entry(i);
        const bool child = e.pattern == OpenPattern::Single ||
                           e.pattern == OpenPattern::BringToFront ||
                           e.pattern == OpenPattern::EveryTime;
        if ((child || !childOnly) && !e.windowClass.isEmpty() &&
            WindowRegistry::has(e.windowClass) &&
            std::none_of(windows.cbegin(), windows.cend(),
                         [&e](const auto &w) { return w.first == e.windowClass; }))
            windows.append({e.windowClass, e.caption});
    }
    return windows;
}

// The classes of the windows of menuWindows().
inline QStringList menuWindowClasses(bool childOnly)
{
    QStringList classes;
    for (const auto &window : menuWindows(childOnly))
        classes << window.first;
    return classes;
}

// A window of class `windowClass` as the menu makes it, on `data` (and `main`, for a window
// that shares the main window's contract list).
inline std::unique_ptr<QWidget> openWindow(const QString &windowClass, Tdata &data,
                                           Tmain *main = nullptr)
{
    WindowRequest request;
    request.data = &data;
    request.main = main;
    request.entry = MenuTable::instance().find(windowClass);
    return std::unique_ptr<QWidget>(WindowRegistry::create(windowClass, request));
}

// Test data rows "backend window" for every backend this run tests and every child window of
// the menu: the columns "backend" and "windowClass".
inline void addBackendWindowRows()
{
    QTest::addColumn<TestServer::Backend>("backend");
    QTest::addColumn<QString>("windowClass");
    for (TestServer::Backend b : TestServer::backends())
        for (const QString &w : menuWindowClasses(true))
            QTest::addRow("%s %s", qPrintable(TestServer::backendName(b)), qPrintable(w)) << b << w;
}

// A column of a grid of a window whose rows are read.
struct ReadColumn {
    TQLCustomDBGrid *grid;
    DataSet *rows;
    int index;
    TQLColumn *column;
};

// Every column of every grid of `form` whose rows are read, grid by grid.
inline QList<ReadColumn> readColumns(QWidget &form)
{
    QList<ReadColumn> out;
    for (TQLCustomDBGrid *grid : form.findChildren<TQLCustomDBGrid *>())
        if (DataSet *rows = grid->GetDataSet(); rows && rows->active())
            for (int i = 0; i < grid->Columns().Count(); ++i)
                out.append({grid, rows, i, grid->Columns().GetColumn(i)});
    return out;
}
