/*
 * Keeps a data set's list of views: attach ignores duplicates, enable counts down nested disables,
 * and notifyDestroyed empties the list before telling each view, so a view detaching itself
 * meanwhile does no harm.
 */
#include "datasetview.h"

#include <algorithm>

void ViewList::attach(DataSetView *view)
{
    if (!contains(view))
        m_views.push_back(view);
}

void ViewList::detach(DataSetView *view)
{
    std::erase(m_views, view);
}

bool ViewList::enable()
{
    if (m_disabled == 0)
        return false;
    return --m_disabled == 0;
}

void ViewList::notifyDestroyed()
{
    const std::vector<DataSetView *> views = m_views;
    m_views.clear();
    for (DataSetView *view : views)
        view->dataSetDestroyed();
}

bool ViewList::contains(DataSetView *view) const
{
    return std::find(m_views.begin(), m_views.end(), view) != m_views.end();
}
