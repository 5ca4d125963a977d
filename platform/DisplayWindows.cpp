/*
 * On an X11 display, makes the X server report changes to the windows directly below each screen's
 * root and turns them into shown, moved and hidden signals through a native event filter. The
 * constructor adds substructure notification to this client's mask on every root, records those
 * roots and installs the filter. The destructor removes that one bit and the filter. topLevelOf()
 * and frameOf() answer by asking the server directly. Without an X connection (m_c null) nothing
 * is subscribed, and the queries return 0 or an empty rectangle.
 */
#include "DisplayWindows.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace {

// A reply of the X server, freed with the object.
template<typename T>
std::unique_ptr<T, decltype(&std::free)> respuesta(T *r)
{
    // xcb replies are allocated with malloc and must be released with free. Wrapping them frees
    // each reply when it leaves scope, on every return path.
    return {r, &std::free};
}

// X geometry leaves out the border, so the frame adds one border width on each side: width 100
// with border 2 gives 104.
QRect marco(int x, int y, int ancho, int alto, int borde)
{
    return {x, y, ancho + 2 * borde, alto + 2 * borde};
}

} // namespace

DisplayWindows::DisplayWindows(QObject *parent)
    : QObject(parent)
{
    const auto *x11
        = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return;
    m_c = x11->connection();
    // Besides what Qt asks of each root: the changes of the windows straight below it. (Each
    // program asks for itself, so this takes nothing from a window manager.)
    for (auto it = xcb_setup_roots_iterator(xcb_get_setup(m_c)); it.rem; xcb_screen_next(&it)) {
        const xcb_window_t root = it.data->root;
        const auto atributos = respuesta(
            xcb_get_window_attributes_reply(m_c, xcb_get_window_attributes(m_c, root), nullptr));
        if (!atributos)
            continue;
        // your_event_mask is this client's own mask on the root. OR-ing the bit keeps the events
        // Qt asked for; writing the bit alone would drop them.
        const uint32_t mascara = atributos->your_event_mask | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_c, root, XCB_CW_EVENT_MASK, &mascara);
        m_roots << root;
    }
    xcb_flush(m_c);
    QCoreApplication::instance()->installNativeEventFilter(this);
}

DisplayWindows::~DisplayWindows()
{
    // The connection goes with the application.
    if (!m_c || !QCoreApplication::instance())
        return;
    QCoreApplication::instance()->removeNativeEventFilter(this);
    for (const quint32 root : std::as_const(m_roots)) {
        const auto atributos = respuesta(
            xcb_get_window_attributes_reply(m_c, xcb_get_window_attributes(m_c, root), nullptr));
        if (!atributos)
            continue;
        // Clears only the bit the constructor added and keeps Qt's events.
        const uint32_t mascara = atributos->your_event_mask & ~XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_c, root, XCB_CW_EVENT_MASK, &mascara);
    }
    xcb_flush(m_c);
}

quintptr DisplayWindows::topLevelOf(quintptr window) const
{
    if (!m_c)
        return 0;
    auto w = xcb_window_t(window);
    // A window manager's frame holds the window a few levels down at most.
    for (int nivel = 0; nivel < 16 && w != XCB_NONE; ++nivel) {
        const auto arbol = respuesta(xcb_query_tree_reply(m_c, xcb_query_tree(m_c, w), nullptr));
        if (!arbol)
            return 0;
        // The first ancestor whose parent is the root is the top-level: the window manager's
        // frame, or the window itself if it is unframed.
        if (arbol->parent == arbol->root || arbol->parent == XCB_NONE)
            return w;
        w = arbol->parent;
    }
    return 0;
}

QRect DisplayWindows::frameOf(quintptr window) const
{
    if (!m_c)
        return {};
    const auto g = respuesta(
        xcb_get_geometry_reply(m_c, xcb_get_geometry(m_c, xcb_window_t(window)), nullptr));
    // Reads the position relative to the window's parent, which for a top-level is the root.
    return g ? marco(g->x, g->y, g->width, g->height, g->border_width) : QRect();
}

bool DisplayWindows::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto *e = static_cast<const xcb_generic_event_t *>(message);
    // Only what the roots' substructure tells is taken: Qt asked for none of it, and a root's
    // own changes (the screen's size) stay Qt's.
    switch (e->response_type & ~0x80) {
    case XCB_MAP_NOTIFY: {
        const auto *ev = reinterpret_cast<const xcb_map_notify_event_t *>(e);
        // The event field is the watched parent and window is its child. Returning true consumes
        // the event, so Qt never sees these notifications.
        if (!isRoot(ev->event) || ev->window == ev->event)
            return false;
        // Override-redirect windows such as menus and tooltips are consumed without a signal.
        if (!ev->override_redirect)
            Q_EMIT shown(ev->window, frameOf(ev->window));
        return true;
    }
    case XCB_CONFIGURE_NOTIFY: {
        const auto *ev = reinterpret_cast<const xcb_configure_notify_event_t *>(e);
        if (!isRoot(ev->event) || ev->window == ev->event)
            return false;
        if (!ev->override_redirect)
            Q_EMIT moved(ev->window, marco(ev->x, ev->y, ev->width, ev->height, ev->border_width));
        return true;
    }
    case XCB_UNMAP_NOTIFY: {
        const auto *ev = reinterpret_cast<const xcb_unmap_notify_event_t *>(e);
        if (!isRoot(ev->event) || ev->window == ev->event)
            return false;
        Q_EMIT hidden(ev->window);
        return true;
    }
    case XCB_DESTROY_NOTIFY: {
        const auto *ev = reinterpret_cast<const xcb_destroy_notify_event_t *>(e);
        if (!isRoot(ev->event) || ev->window == ev->event)
            return false;
        Q_EMIT hidden(ev->window);
        return true;
    }
    // These notifications under a root are consumed but produce no signal.
    case XCB_CREATE_NOTIFY:
        return isRoot(reinterpret_cast<const xcb_create_notify_event_t *>(e)->parent);
    case XCB_REPARENT_NOTIFY: {
        const auto *ev = reinterpret_cast<const xcb_reparent_notify_event_t *>(e);
        return isRoot(ev->event) && ev->window != ev->event;
    }
    case XCB_GRAVITY_NOTIFY: {
        const auto *ev = reinterpret_cast<const xcb_gravity_notify_event_t *>(e);
        return isRoot(ev->event) && ev->window != ev->event;
    }
    case XCB_CIRCULATE_NOTIFY: {
        const auto *ev = reinterpret_cast<const xcb_circulate_notify_event_t *>(e);
        return isRoot(ev->event) && ev->window != ev->event;
    }
    default:
        return false;
    }
}
