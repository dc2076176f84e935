#include "Workspace/WindowStacking.h"

#include <QGuiApplication>
#include <QHash>
#include <QWidget>
#include <qpa/qplatformnativeinterface.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace {

struct FreeReply
{
    void operator()(void* reply) const { std::free(reply); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeReply>;

xcb_connection_t* serverConnection()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    return native ? static_cast<xcb_connection_t*>(native->nativeResourceForIntegration(QByteArrayLiteral("connection")))
                  : nullptr;
}

// The child of the root that holds the window: its window manager's frame, or the window itself
// without a window manager. XCB_WINDOW_NONE when the server does not know the window.
xcb_window_t topLevelOf(xcb_connection_t* connection, xcb_window_t window, xcb_window_t* root)
{
    // A frame nests the window a few levels deep at most; the bound keeps a broken tree finite.
    for (int depth = 0; depth < 32; ++depth) {
        Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr));
        if (!tree)
            return XCB_WINDOW_NONE;
        *root = tree->root;
        if (tree->parent == tree->root || tree->parent == XCB_WINDOW_NONE)
            return window;
        window = tree->parent;
    }
    return XCB_WINDOW_NONE;
}

} // namespace

QVector<WindowPlace> serverWindowPlaces(const QList<QWidget*>& windows)
{
    xcb_connection_t* connection = serverConnection();
    if (!connection || xcb_connection_has_error(connection))
        return {};
    QVector<WindowPlace> places(windows.size());
    QVector<xcb_window_t> tops(windows.size(), XCB_WINDOW_NONE);
    xcb_window_t root = XCB_WINDOW_NONE;
    for (int i = 0; i < windows.size(); ++i) {
        QWidget* window = windows.at(i);
        // A window never shown has no native window yet, and asking for its id would make one.
        if (window && window->testAttribute(Qt::WA_WState_Created))
            tops[i] = topLevelOf(connection, xcb_window_t(window->winId()), &root);
    }
    if (root == XCB_WINDOW_NONE)
        return {};
    // The root's children, from the lowest to the uppermost.
    Reply<xcb_query_tree_reply_t> stack(xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr));
    if (!stack)
        return {};
    QHash<xcb_window_t, int> levels;
    const xcb_window_t* children = xcb_query_tree_children(stack.get());
    for (int level = 0; level < xcb_query_tree_children_length(stack.get()); ++level)
        levels.insert(children[level], level);
    for (int i = 0; i < windows.size(); ++i) {
        if (tops[i] == XCB_WINDOW_NONE || !levels.contains(tops[i]))
            continue;
        Reply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, tops[i]), nullptr));
        Reply<xcb_get_geometry_reply_t> geometry(
            xcb_get_geometry_reply(connection, xcb_get_geometry(connection, tops[i]), nullptr));
        if (!attributes || !geometry || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
            continue;
        const int border = geometry->border_width;
        places[i].level = levels.value(tops[i]);
        places[i].frame = QRect(geometry->x, geometry->y, geometry->width + 2 * border, geometry->height + 2 * border);
    }
    return places;
}
