#pragma once

class QString;

// Services of the application layer that the object model calls. The application
// installs them at start-up; until then usage events go nowhere and the mouse-press
// count stays 0.
namespace ObjectModelServices {

using UsageEventSender
    = void (*)(const QString& category, const QString& action, const QString& label, int value);
using MousePressCountSource = int (*)();

// Analytics::sendEvent and Analytics::sendThrottledEvent.
void setUsageEventSenders(UsageEventSender send, UsageEventSender sendThrottled);
// MousePressCounter::instance's count.
void setMousePressCountSource(MousePressCountSource source);

void sendUsageEvent(const QString& category, const QString& action, const QString& label, int value);
void sendThrottledUsageEvent(const QString& category, const QString& action, const QString& label, int value);
int mousePressCount();

} // namespace ObjectModelServices
