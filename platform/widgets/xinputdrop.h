#pragma once

#include "serverwait.h"

#include <QAbstractNativeEventFilter>
#include <QSet>
#include <cstdint>
#include <functional>
#include <memory>

struct xcb_connection_t;

// The X server queues the operator's keys, clicks and close requests in the program's connection,
// where Qt reads them when it comes to it; what it has read it queues once more before it delivers
// it. Dropped only where the program's objects see it, input typed before a wait's end could still
// arrive after it. Here it is dropped as X hands it over, before Qt makes anything of it: from the
// showing of the wait's sign up to a mark the program sends itself through the X server at the
// wait's end, which comes back after everything X queued for the program before it.
class XInputDrop : public QueuedInputDrop, public QAbstractNativeEventFilter
{
public:
    // None when the program does not run on X.
    static std::unique_ptr<XInputDrop> forThisProgram();
    ~XInputDrop() override;
    XInputDrop(const XInputDrop &) = delete;
    XInputDrop &operator=(const XInputDrop &) = delete;

    void start() override;
    int finish() override;
    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    explicit XInputDrop(xcb_connection_t *connection);
    // Whether `event` is input to drop now; counts the operator's acts.
    bool drops(const uint8_t *event);
    bool dropsPress(uint32_t key);
    bool dropsRelease(uint32_t key);

    xcb_connection_t *m_connection;
    uint32_t m_window = 0;   // unmapped, the program's own: the mark comes back to it
    uint32_t m_markType = 0; // the mark's message type
    uint32_t m_protocols = 0;
    uint32_t m_deleteWindow = 0;
    uint8_t m_xinput = 0; // the input extension's request code, where the server has it
    bool m_dropping = false;
    int m_acts = 0;
    uint32_t m_marksSent = 0;
    std::function<void()> m_markCame;
    // Keys and buttons whose press was dropped: their release goes too, even after the wait.
    QSet<uint32_t> m_pressesDropped;
};
