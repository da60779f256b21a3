#pragma once

#include <vector>

// Something that shows or follows a data set: a grid's model, a detail data set
// following its master, a data set whose lookup fields read this one. Rows are
// given by their index among the records the data set shows. Every change comes
// as a pair (about to, done) so that an item model can bracket it.
class DataSetView
{
public:
    virtual ~DataSetView() = default;

    virtual void aboutToReset() {}
    virtual void reset() {} // opened, closed, re-filtered, controls enabled again
    virtual void rowAboutToBeInserted(int) {}
    virtual void rowInserted(int) {}
    virtual void rowAboutToBeRemoved(int) {}
    virtual void rowRemoved(int) {}
    virtual void rowChanged(int) {} // values of one record
    virtual void valuesChanged() {} // any record may show other values (a lookup list changed)
    virtual void currentChanged(int) {}
    virtual void stateChanged() {}
    virtual void dataSetDestroyed() {} // always delivered, also while controls are disabled
};

// The views attached to one data set. While controls are disabled nothing is
// delivered; enabling them again sends one reset instead of what was missed.
class ViewList
{
public:
    void attach(DataSetView *view);
    void detach(DataSetView *view);
    void disable() { ++m_disabled; }
    bool enable(); // true when this call enabled them again
    bool enabled() const { return m_disabled == 0; }

    template <typename Call> void notify(Call call)
    {
        if (m_disabled > 0)
            return;
        const std::vector<DataSetView *> views = m_views;
        for (DataSetView *view : views)
            if (contains(view))
                call(*view);
    }
    void notifyDestroyed();

private:
    bool contains(DataSetView *view) const;

    std::vector<DataSetView *> m_views;
    int m_disabled = 0;
};
