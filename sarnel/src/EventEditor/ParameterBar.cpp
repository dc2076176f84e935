#include "EventEditor/ParameterBar.h"

#include "BulkEditWatcher.h"
#include "EventEditor/ParameterRulerWidget.h"
#include "Framework/SelectionTint.h"

#include <QApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QTabBar>

ParameterBar::ParameterBar(QWidget* parent)
    : TabWidget(false, parent)
{
    setObjectName(QStringLiteral("ParameterBar"));
    setMovable(true);
    tabBar()->installEventFilter(this);
    connect(tabBar(), &QTabBar::tabMoved, this, &ParameterBar::recordMove);
}

void ParameterBar::recordMove(int from, int to)
{
    if (mDragFrom < 0)
        mDragFrom = from;
    mDragTo = to;
    // A move made without the mouse (a script, a key) is finished at once.
    if (!QApplication::mouseButtons().testFlag(Qt::LeftButton)) {
        const int start = mDragFrom;
        mDragFrom = mDragTo = -1;
        if (start != to)
            emit parameterTabMoved(start, to);
    }
}

bool ParameterBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == tabBar() && event->type() == QEvent::MouseButtonRelease && mDragFrom >= 0) {
        const int from = mDragFrom;
        const int to = mDragTo;
        mDragFrom = mDragTo = -1;
        if (from != to)
            emit parameterTabMoved(from, to);
    }
    return TabWidget::eventFilter(watched, event);
}

void ParameterBar::updateTabTextColorForParameter(BulkEditWatcher* watcher)
{
    if (!watcher)
        watcher = qobject_cast<BulkEditWatcher*>(sender());
    for (int index = 0; index < count(); ++index) {
        auto* page = qobject_cast<ParameterRulerWidget*>(widget(index));
        if (!page || (watcher && page->bulkEditWatcher() != watcher))
            continue;
        const bool equivalent = !page->bulkEditWatcher()->equivalentObjects().isEmpty();
        tabBar()->setTabTextColor(index, equivalent ? styleColor(QStringLiteral("ControlStrip.Selection")) : QColor());
    }
}
