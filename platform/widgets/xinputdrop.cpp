/*
 * Drops the operator's X input that is queued during a server wait. A native event filter
 * installed in the constructor sees every xcb event. While m_dropping is set, it swallows key and
 * button presses, motion, touch and window-close requests, counting distinct presses and close
 * requests in m_acts. start() raises the flag. finish() sends a numbered mark to an input-only
 * window of its own, then runs a local event loop until that mark comes back through the filter,
 * which clears the flag, or until MarkLimitMs passes.
 */
#include "xinputdrop.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>
#include <cstring>
#include <xcb/xcb.h>

namespace
{

// How long the end of a wait waits for its mark: the X server answers in a moment unless it is
// gone, and then nothing is queued any more either.
constexpr int MarkLimitMs = 2000;

// The event kinds of the input extension that carry the operator's input; its version 2 sends
// them as generic events, the kind at byte 8 and the key or button at byte 12.
enum InputKind : uint16_t {
    XiKeyPress = 2,
    XiKeyRelease = 3,
    XiButtonPress = 4,
    XiButtonRelease = 5,
    XiMotion = 6,
    XiTouchBegin = 18,
    XiTouchUpdate = 19,
    XiTouchEnd = 20,
};

// Blocks for the server's reply; a failed request gives XCB_ATOM_NONE, and the reply is released
// with free as xcb requires.
uint32_t atom(xcb_connection_t *connection, const char *name)
{
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
    const uint32_t value = reply ? reply->atom : uint32_t(XCB_ATOM_NONE);
    std::free(reply);
    return value;
}

// Zero stands for an absent extension, and drops() then lets every generic event pass.
uint8_t extensionCode(xcb_connection_t *connection, const char *name)
{
    xcb_query_extension_reply_t *reply = xcb_query_extension_reply(
        connection, xcb_query_extension(connection, uint16_t(std::strlen(name)), name), nullptr);
    const uint8_t code = reply && reply->present ? reply->major_opcode : 0;
    std::free(reply);
    return code;
}

// memcpy reads a field at any alignment without breaking aliasing rules.
template <typename T> T at(const uint8_t *event, std::size_t offset)
{
    T value;
    std::memcpy(&value, event + offset, sizeof value);
    return value;
}

// A key and a button of the same number are told apart.
constexpr uint32_t ButtonFlag = 0x80000000u;

} // namespace

std::unique_ptr<XInputDrop> XInputDrop::forThisProgram()
{
    // There is no X connection on other platforms, so the application then has no queued-input
    // drop.
    const auto *x11 =
        qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return nullptr;
    return std::unique_ptr<XInputDrop>(new XInputDrop(x11->connection()));
}

XInputDrop::XInputDrop(xcb_connection_t *connection) : m_connection(connection)
{
    m_markType = atom(connection, "_QINTRA_WAIT_END");
    m_protocols = atom(connection, "WM_PROTOCOLS");
    m_deleteWindow = atom(connection, "WM_DELETE_WINDOW");
    m_xinput = extensionCode(connection, "XInputExtension");
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    m_window = xcb_generate_id(connection);
    // The window is a 1×1 input-only window that is never mapped; it only serves as the address of
    // the end mark.
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, m_window, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_flush(connection);
    QCoreApplication::instance()->installNativeEventFilter(this);
}

XInputDrop::~XInputDrop()
{
    if (QCoreApplication *app = QCoreApplication::instance())
        app->removeNativeEventFilter(this);
    xcb_destroy_window(m_connection, m_window);
    xcb_flush(m_connection);
}

void XInputDrop::start()
{
    m_dropping = true;
    m_acts = 0;
}

int XInputDrop::finish()
{
    if (m_dropping) {
        // The mark travels through the X server, so it comes back after every event the server
        // queued before it, and those events have passed the filter by then.
        xcb_client_message_event_t mark{};
        mark.response_type = XCB_CLIENT_MESSAGE;
        mark.format = 32;
        mark.window = m_window;
        mark.type = m_markType;
        // Numbering the marks lets a late mark from an earlier finish() that timed out be
        // swallowed without ending this wait.
        mark.data.data32[0] = ++m_marksSent;
        // Sent to a window with no event mask, an event goes to the client that made the window.
        xcb_send_event(m_connection, 0, m_window, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char *>(&mark));
        xcb_flush(m_connection);
        QEventLoop events;
        m_markCame = [&events] { events.quit(); };
        // If the server never answers, the loop quits after MarkLimitMs; dropping then stops on
        // the next line anyway.
        QTimer::singleShot(MarkLimitMs, &events, &QEventLoop::quit);
        events.exec();
        m_markCame = nullptr;
        m_dropping = false;
    }
    // The count is returned and reset together, so a second finish() without start() answers 0.
    return std::exchange(m_acts, 0);
}

bool XInputDrop::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    return drops(static_cast<const uint8_t *>(message));
}

bool XInputDrop::drops(const uint8_t *event)
{
    // The top bit marks an event sent by another client; masking it means sent events are judged
    // like real ones.
    const uint8_t kind = event[0] & 0x7f;
    switch (kind) {
    case XCB_KEY_PRESS:
        return dropsPress(at<uint8_t>(event, 1));
    case XCB_KEY_RELEASE:
        return dropsRelease(at<uint8_t>(event, 1));
    case XCB_BUTTON_PRESS:
        return dropsPress(ButtonFlag | at<uint8_t>(event, 1));
    case XCB_BUTTON_RELEASE:
        return dropsRelease(ButtonFlag | at<uint8_t>(event, 1));
    case XCB_MOTION_NOTIFY:
        return m_dropping;
    case XCB_CLIENT_MESSAGE: {
        const auto *message = reinterpret_cast<const xcb_client_message_event_t *>(event);
        if (message->window == m_window && message->type == m_markType) {
            // A mark from an earlier wait is still swallowed, but it does not end the dropping.
            if (message->data.data32[0] == m_marksSent) {
                m_dropping = false;
                if (m_markCame)
                    m_markCame();
            }
            return true;
        }
        // A close request comes as a WM_PROTOCOLS message carrying WM_DELETE_WINDOW, and it counts
        // as one act.
        if (m_dropping && message->format == 32 && message->type == m_protocols &&
            message->data.data32[0] == m_deleteWindow) {
            ++m_acts;
            return true;
        }
        return false;
    }
    case XCB_GE_GENERIC:
        break;
    default:
        return false;
    }
    // Only generic events of the input extension are judged here; any other generic event passes.
    if (m_xinput == 0 || event[1] != m_xinput)
        return false;
    const uint32_t detail = at<uint32_t>(event, 12);
    switch (at<uint16_t>(event, 8)) {
    case XiKeyPress:
        return dropsPress(detail);
    case XiKeyRelease:
        return dropsRelease(detail);
    case XiButtonPress:
    case XiTouchBegin:
        return dropsPress(ButtonFlag | detail);
    case XiButtonRelease:
    case XiTouchEnd:
        return dropsRelease(ButtonFlag | detail);
    case XiMotion:
    case XiTouchUpdate:
        return m_dropping;
    default:
        return false;
    }
}

bool XInputDrop::dropsPress(uint32_t key)
{
    if (!m_dropping)
        return false;
    // A press of a key already in the set is dropped but not counted again.
    if (!m_pressesDropped.contains(key))
        ++m_acts;
    m_pressesDropped.insert(key);
    return true;
}

bool XInputDrop::dropsRelease(uint32_t key)
{
    // A release is dropped only when its press was, even after dropping has stopped, so no widget
    // sees a release without its press; the key is forgotten here.
    return m_pressesDropped.remove(key);
}
