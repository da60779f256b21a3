#pragma once

#include <QByteArray>
#include <QList>
#include <QPoint>
#include <QString>
#include <QWidget>
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

// An operator at the display, on a connection of its own: keys and clicks reach the X server as a
// keyboard and a mouse give them (XTest), a close request as a window manager sends it; the
// program reads them from its connection as it reads a person's.
class DisplayOperator
{
public:
    explicit DisplayOperator(const QByteArray &display)
        : m_connection(xcb_connect(display.constData(), nullptr))
    {
        if (xcb_connection_has_error(m_connection))
            return;
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        m_protocols = atom("WM_PROTOCOLS");
        m_deleteWindow = atom("WM_DELETE_WINDOW");
    }
    ~DisplayOperator() { xcb_disconnect(m_connection); }
    DisplayOperator(const DisplayOperator &) = delete;
    DisplayOperator &operator=(const DisplayOperator &) = delete;

    bool connected() const { return m_root != 0; }

    // A left click in the middle of `widget`.
    void click(const QWidget *widget)
    {
        const QPoint at = widget->mapToGlobal(widget->rect().center());
        xcb_test_fake_input(m_connection, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, m_root,
                            int16_t(at.x()), int16_t(at.y()), 0);
        for (uint8_t kind : {XCB_BUTTON_PRESS, XCB_BUTTON_RELEASE})
            xcb_test_fake_input(m_connection, kind, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        sync();
    }

    // Types the digits of `digits` where the keyboard's focus is.
    void type(const QString &digits)
    {
        for (const QChar digit : digits) {
            const uint8_t key = keycodeOf(digit.unicode());
            for (uint8_t kind : {XCB_KEY_PRESS, XCB_KEY_RELEASE})
                xcb_test_fake_input(m_connection, kind, key, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        }
        sync();
    }

    // What the window manager sends when the operator closes `window` by its frame.
    void askToClose(const QWidget *window)
    {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = xcb_window_t(window->winId());
        message.type = m_protocols;
        message.data.data32[0] = m_deleteWindow;
        message.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(m_connection, 0, message.window, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char *>(&message));
        sync();
    }

    // Returns once the server has done all this connection asked: the program's connection has
    // the events queued by then.
    void sync()
    {
        std::free(
            xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }

private:
    xcb_atom_t atom(const char *name)
    {
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, uint16_t(std::strlen(name)), name),
            nullptr);
        const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return value;
    }

    // The key of the server's keyboard map that gives `keysym` unshifted (a digit's keysym is
    // its Latin-1 code).
    uint8_t keycodeOf(uint32_t keysym)
    {
        const xcb_setup_t *setup = xcb_get_setup(m_connection);
        const uint8_t count = uint8_t(setup->max_keycode - setup->min_keycode + 1);
        xcb_get_keyboard_mapping_reply_t *map = xcb_get_keyboard_mapping_reply(
            m_connection, xcb_get_keyboard_mapping(m_connection, setup->min_keycode, count),
            nullptr);
        uint8_t found = 0;
        if (map) {
            const xcb_keysym_t *syms = xcb_get_keyboard_mapping_keysyms(map);
            for (int key = 0; key < count && found == 0; ++key)
                if (syms[key * map->keysyms_per_keycode] == keysym)
                    found = uint8_t(setup->min_keycode + key);
        }
        std::free(map);
        return found;
    }

    xcb_connection_t *m_connection;
    xcb_window_t m_root = 0;
    xcb_atom_t m_protocols = XCB_ATOM_NONE;
    xcb_atom_t m_deleteWindow = XCB_ATOM_NONE;
};
