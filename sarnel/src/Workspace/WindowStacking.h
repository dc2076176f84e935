#pragma once

#include <QList>
#include <QRect>
#include <QVector>

class QWidget;

// Where a top-level window stands on the X server: its stacking level among the screen's
// windows (higher is above) and the rectangle its frame takes, the window manager's decoration
// included. A level of -1 means unknown: the window is not viewable or the server was not asked.
struct WindowPlace
{
    int level = -1;
    QRect frame;
};

// The places of the windows, in their order, as the X server stacks them; empty where the
// platform is no X server or the server does not answer. Only the server knows what covers
// what: a window manager raises and lowers windows without telling the toolkit.
QVector<WindowPlace> serverWindowPlaces(const QList<QWidget*>& windows);
