#pragma once

class QString;

// Services of the application layer that the object model calls. The application
// installs the usage senders at start-up; until then usage events go nowhere.
namespace ObjectModelServices {

using UsageEventSender
    = void (*)(const QString& category, const QString& action, const QString& label, int value);
using MousePressCountSource = int (*)();

// Analytics::sendEvent and Analytics::sendThrottledEvent.
void setUsageEventSenders(UsageEventSender send, UsageEventSender sendThrottled);
// Replaces the count of the application's mouse-press counter (null: that count again).
void setMousePressCountSource(MousePressCountSource source);

void sendUsageEvent(const QString& category, const QString& action, const QString& label, int value);
void sendThrottledUsageEvent(const QString& category, const QString& action, const QString& label, int value);
// The presses the application's mouse-press counter has seen (0 until the windows' start-up
// installed it), unless a source replaced it.
int mousePressCount();

} // namespace ObjectModelServices
