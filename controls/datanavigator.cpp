/*
 * A row of auto-raised tool buttons, one for each Button value, each built from the Looks table
 * and wired to click with its own index. The click method acts on the data set given through
 * SetDataSet. It does nothing when no data set is set or the set is not active. A DataSetError
 * thrown by an operation is caught here and its message shown in an error box.
 */
#include "datanavigator.h"

#include "dataset.h"
#include "dataseterror.h"
#include "messages.h"

#include <QHBoxLayout>
#include <QStyle>
#include <QToolButton>

namespace
{

struct ButtonLook {
    const char16_t *hint;
    QStyle::StandardPixmap icon;
};

// The entries follow the Button enum order, because the constructor indexes this table and
// m_buttons by the same i.
const ButtonLook Looks[TDataNavigator::ButtonCount] = {
    {u"首页", QStyle::SP_MediaSkipBackward},   {u"前一行", QStyle::SP_MediaSeekBackward},
    {u"下一行", QStyle::SP_MediaSeekForward},  {u"最后", QStyle::SP_MediaSkipForward},
    {u"插入", QStyle::SP_FileDialogNewFolder}, {u"删除", QStyle::SP_TrashIcon},
    {u"提交", QStyle::SP_DialogApplyButton},   {u"取消", QStyle::SP_DialogCancelButton},
    {u"刷新", QStyle::SP_BrowserReload},
};

} // namespace

TDataNavigator::TDataNavigator(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    for (int i = 0; i < ButtonCount; ++i) {
        auto *b = new QToolButton(this);
        b->setToolTip(QString::fromUtf16(Looks[i].hint));
        b->setIcon(style()->standardIcon(Looks[i].icon));
        b->setAutoRaise(true);
        // i is captured by value, so each button clicks its own Button.
        connect(b, &QToolButton::clicked, this, [this, i] { click(Button(i)); });
        layout->addWidget(b);
        m_buttons[std::size_t(i)] = b;
    }
    // The trailing stretch keeps the buttons packed at the left.
    layout->addStretch();
}

void TDataNavigator::SetDataSet(DataSet *dataSet)
{
    m_dataSet = dataSet;
}

void TDataNavigator::click(Button which)
{
    if (!m_dataSet || !m_dataSet->active())
        return;
    DataSet &ds = *m_dataSet;
    try {
        switch (which) {
        case First:
            ds.first();
            break;
        case Prior:
            ds.prior();
            break;
        case Next:
            ds.next();
            break;
        case Last:
            ds.last();
            break;
        case Insert:
            ds.insert();
            break;
        case Delete:
            // Delete on an empty set does nothing.
            if (!ds.isEmpty())
                ds.deleteRecord();
            break;
        case Post:
            ds.post();
            break;
        case Cancel:
            ds.cancel();
            break;
        case Refresh:
            // Refresh calls checkBrowseMode, then closes and reopens the set. A throw from any
            // step skips the steps after it.
            ds.checkBrowseMode();
            ds.close();
            ds.open();
            break;
        case ButtonCount:
            break;
        }
    } catch (const DataSetError &e) {
        // An error with an empty message is caught without showing anything.
        if (!e.message().isEmpty())
            Messages::show(this, e.message(), Messages::Icon::Error);
    }
}
