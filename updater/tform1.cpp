/*
 * Shows the updater window and runs one upgrade from it: "升级" calls Updater::Upgrade
 * synchronously, and the updater reports back through two callbacks set in the constructor, one
 * replacing the memo text and one moving the gauge after each downloaded block. The block callback
 * pumps the event loop, and that is when "停止" or a close request can run during an upgrade; both
 * then only set m_stopPressed, which the callback hands back to the updater. When Upgrade returns,
 * whatever its outcome, the window closes.
 */
#include "tform1.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace
{

// Our own picture: an arrow rising out of a box, on the blue of the main program.
QPixmap upgradePicture(QSize size)
{
    // A new QPixmap's contents are undefined; the fillRect below covers every pixel before
    // anything else is drawn.
    QPixmap pixmap(size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(pixmap.rect(), QColor(0x1f, 0x5f, 0xa8));
    const qreal w = size.width(), h = size.height();
    p.setPen(QPen(Qt::white, 3));
    p.setBrush(QColor(255, 255, 255, 60));
    // The box spans 20% to 80% of the width and 55% to 80% of the height. The arrow's shaft
    // reaches down to 62%, and because the arrow is drawn after the box it lies over the box's top
    // edge.
    p.drawRoundedRect(QRectF(w * 0.2, h * 0.55, w * 0.6, h * 0.25), 6, 6);
    QPainterPath arrow;
    arrow.moveTo(w * 0.5, h * 0.15);
    arrow.lineTo(w * 0.75, h * 0.38);
    arrow.lineTo(w * 0.6, h * 0.38);
    arrow.lineTo(w * 0.6, h * 0.62);
    arrow.lineTo(w * 0.4, h * 0.62);
    arrow.lineTo(w * 0.4, h * 0.38);
    arrow.lineTo(w * 0.25, h * 0.38);
    arrow.closeSubpath();
    p.setBrush(QColor(0xff, 0xc8, 0x3d));
    p.drawPath(arrow);
    return pixmap;
}

} // namespace

TForm1::TForm1(UpdateSettings settings, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_updater(std::move(settings))
{
    setWindowTitle(Updater::windowCaption());
    setFixedSize(450, 285);

    picture = new QLabel(this);
    picture->setPixmap(upgradePicture(QSize(130, 265)));
    groupBox = new QGroupBox(QStringLiteral("升级信息"), this);
    Memo1 = new QPlainTextEdit(groupBox);
    Memo1->setReadOnly(true);
    Memo1->setPlainText(Updater::welcomeLines().join(u'\n'));
    auto *memoLayout = new QVBoxLayout(groupBox);
    memoLayout->addWidget(Memo1);
    BitBtn1 = new QPushButton(QStringLiteral("升级"), this);
    BitBtn2 = new QPushButton(QStringLiteral("停止"), this);
    g = new QProgressBar(this);
    g->setRange(0, 100);
    g->setValue(0);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto *right = new QVBoxLayout;
    right->addWidget(groupBox, 1);
    right->addLayout(buttons);
    right->addWidget(g);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(picture);
    layout->addLayout(right, 1);

    connect(BitBtn1, &QPushButton::clicked, this, &TForm1::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TForm1::BitBtn2Click);
    // Both callbacks run inside m_updater.Upgrade(), on this thread. A true return from blockDone
    // asks the updater to stop.
    m_updater.setMemoChanged([this](const QStringList &lines) { showMemo(lines); });
    m_updater.setBlockDone([this](int percent) { return blockDone(percent); });

    // rect() already has the fixed size set above, so the window's centre lands on the centre of
    // the screen's available area.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TForm1::showMemo(const QStringList &lines)
{
    Memo1->setPlainText(lines.join(u'\n'));
}

bool TForm1::blockDone(int percent)
{
    g->setValue(percent);
    // "停止" is handled here, between two blocks.
    QCoreApplication::processEvents();
    // This stays true from the first "停止" or close request on, and the updater then ends the
    // download as Stopped. Nothing here clears it, so later calls keep returning true.
    return m_stopPressed;
}

void TForm1::BitBtn1Click()
{
    // The button is disabled first because blockDone's processEvents would otherwise let a second
    // click start a nested Upgrade.
    BitBtn1->setEnabled(false);
    // While this is set, "停止" and closing only request a stop, so the window is not closed under
    // the running upgrade.
    m_upgrading = true;
    m_updater.Upgrade();
    m_upgrading = false;
    // m_upgrading is already false here, so closeEvent lets this close go through.
    close();
}

void TForm1::BitBtn2Click()
{
    m_stopPressed = true;
    // With no upgrade running there is nothing to stop, so the button just closes the window.
    if (!m_upgrading)
        close();
}

void TForm1::closeEvent(QCloseEvent *event)
{
    // While an upgrade runs, closing means "停止": the upgrade ends and closes the window.
    if (m_upgrading) {
        m_stopPressed = true;
        // Ignoring the event keeps the window open. BitBtn1Click closes it once Upgrade returns.
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}
