#include "masterlink.h"

#include "dataset.h"

MasterLink::MasterLink(DataSet &detail, DataSet &master, const QStringList &masterFields,
                       const QStringList &detailFields)
    : m_detail(detail), m_master(&master), m_masterFields(masterFields),
      m_detailFields(detailFields)
{
    m_master->attachView(this);
    // The detail's record is posted before the master moves: a refused post keeps
    // the master where it is, so master and detail never show different records.
    m_beforeScroll = m_master->events().beforeScroll.add([this](DataSet &) {
        if (m_detail.active())
            m_detail.checkBrowseMode();
    });
}

MasterLink::~MasterLink()
{
    if (m_master) {
        m_master->events().beforeScroll.remove(m_beforeScroll);
        m_master->detachView(this);
    }
}

QVariantList MasterLink::values() const
{
    QVariantList out;
    if (!m_master || !m_master->active() || m_master->recNo() < 0)
        return out;
    for (const QString &name : m_masterFields) {
        const Field *f = m_master->findField(name);
        out.append(f ? f->value() : QVariant());
    }
    return out;
}

void MasterLink::check()
{
    QVariantList now = values();
    if (m_hasApplied && now == m_applied)
        return;
    m_applied = now;
    m_hasApplied = true;
    m_detail.masterChanged();
}
