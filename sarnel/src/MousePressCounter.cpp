#include "MousePressCounter.h"

#include <QCoreApplication>
#include <QEvent>

MousePressCounter::MousePressCounter() = default;

MousePressCounter* MousePressCounter::instance()
{
    static MousePressCounter* counter = [] {
        auto* created = new MousePressCounter;
        if (QCoreApplication* app = QCoreApplication::instance())
            app->installEventFilter(created);
        return created;
    }();
    return counter;
}

bool MousePressCounter::eventFilter(QObject* watched, QEvent* event)
{
    // Only changes of the count matter to its users: each press gives a new merge key.
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick)
        ++mCount;
    return QObject::eventFilter(watched, event);
}
