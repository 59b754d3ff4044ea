/*
 * The answer comes from the platform plugin's name, and on X11 from the X server itself, asked
 * over the application's own connection. The X11 part is compiled in only when both the build's
 * XCB switch and Qt's xcb feature are on; without it the xcb platform gets false. Nothing is
 * cached, so each call tells the state at that moment.
 */
#include "shared/theme/window_translucency.h"

#include <QGuiApplication>
#include <QScreen>

#if defined(DOVRENTA_HAS_XCB) && QT_CONFIG(xcb)
#define DOVRENTA_ASKS_X11 1
#include <QByteArray>
#include <QtGui/qguiapplication_platform.h>
#include <cstdlib>
#include <xcb/xcb.h>
#endif

namespace dovrenta {

namespace {

#ifdef DOVRENTA_ASKS_X11
// A compositing manager owns the selection "_NET_WM_CM_S<screen>" of the
// screen it composes.
bool x11CompositorRuns()
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection) {
        return false;
    }
    const int screens = xcb_setup_roots_length(xcb_get_setup(connection));
    for (int screen = 0; screen < screens; ++screen) {
        const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(screen);
        // The 1 asks for the atom only if it exists: when no client has ever used this screen's
        // name, the reply holds XCB_ATOM_NONE and the server creates nothing.
        xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 1, quint16(name.size()), name.constData()), nullptr);
        const xcb_atom_t selection = atom ? atom->atom : xcb_atom_t(XCB_ATOM_NONE);
        // Replies from xcb belong to the caller and are freed with free, so the atom is copied out
        // first; freeing a null reply does nothing.
        std::free(atom);
        if (selection == XCB_ATOM_NONE) {
            continue;
        }
        xcb_get_selection_owner_reply_t* owner = xcb_get_selection_owner_reply(
            connection, xcb_get_selection_owner(connection, selection), nullptr);
        const bool owned = owner && owner->owner != XCB_NONE;
        std::free(owner);
        if (owned) {
            return true;
        }
    }
    return false;
}
#endif

} // namespace

bool windowSystemDrawsTranslucency()
{
    const QString platform = QGuiApplication::platformName();
    if (platform == u"windows" || platform == u"cocoa" || platform.startsWith(u"wayland")) {
        return true;
    }
#ifdef DOVRENTA_ASKS_X11
    if (platform == u"xcb") {
        return x11CompositorRuns();
    }
#endif
    return false;
}

} // namespace dovrenta
