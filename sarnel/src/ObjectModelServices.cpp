/*
 * Lets the object model report usage and read a mouse-press count through function pointers kept
 * in file-wide variables. A null sender drops its event silently, so callers need no check of
 * their own.
 */
#include "ObjectModelServices.h"

#include "MousePressCounter.h"

namespace ObjectModelServices {
namespace {
UsageEventSender sSend = nullptr;
UsageEventSender sSendThrottled = nullptr;
MousePressCountSource sMousePressCount = nullptr;
} // namespace

void setUsageEventSenders(UsageEventSender send, UsageEventSender sendThrottled)
{
    sSend = send;
    sSendThrottled = sendThrottled;
}

void setMousePressCountSource(MousePressCountSource source)
{
    sMousePressCount = source;
}

void sendUsageEvent(const QString& category, const QString& action, const QString& label, int value)
{
    if (sSend)
        sSend(category, action, label, value);
}

void sendThrottledUsageEvent(const QString& category, const QString& action, const QString& label, int value)
{
    if (sSendThrottled)
        sSendThrottled(category, action, label, value);
}

int mousePressCount()
{
    if (sMousePressCount)
        return sMousePressCount();
    // Without a counter the result is 0, which callers cannot tell from a counter that has seen no
    // press.
    const MousePressCounter* counter = MousePressCounter::existing();
    return counter ? counter->count() : 0;
}

} // namespace ObjectModelServices
