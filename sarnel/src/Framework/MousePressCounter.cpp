#include "MousePressCounter.h"

#include <QCoreApplication>
#include <QEvent>

MousePressCounter* MousePressCounter::sInstance = nullptr;

MousePressCounter::MousePressCounter() = default;

MousePressCounter* MousePressCounter::instance()
{
    if (!sInstance) {
        sInstance = new MousePressCounter;
        if (QCoreApplication* app = QCoreApplication::instance())
            app->installEventFilter(sInstance);
    }
    return sInstance;
}

const MousePressCounter* MousePressCounter::existing()
{
    return sInstance;
}

bool MousePressCounter::eventFilter(QObject* watched, QEvent* event)
{
    // Only changes of the count matter to its users: each press gives a new merge key.
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick)
        ++mCount;
    return QObject::eventFilter(watched, event);
}
