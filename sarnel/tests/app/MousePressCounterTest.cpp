/*
 * Sends synthetic mouse events to a plain widget through QApplication and checks which ones raise
 * the count of the one shared counter: a press and a double-click do, a release and a move do not.
 */
#include "MousePressCounter.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

#include <gtest/gtest.h>

TEST(MousePressCounterTest, CountsPressesAndDoubleClicksOnly)
{
    MousePressCounter* counter = MousePressCounter::instance();
    ASSERT_EQ(counter, MousePressCounter::instance());
    QWidget widget;
    const QPointF at(5, 5);
    struct Case {
        QEvent::Type type;
        bool counts;
    };
    const Case cases[] = {
        {QEvent::MouseButtonPress, true},
        {QEvent::MouseButtonRelease, false},
        {QEvent::MouseMove, false},
        {QEvent::MouseButtonDblClick, true},
    };
    for (const Case& c : cases) {
        // Read again before each event, since the cases share one counter and only the rise
        // matters.
        const int before = counter->count();
        QMouseEvent event(c.type, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&widget, &event);
        EXPECT_EQ(counter->count() > before, c.counts) << c.type;
    }
}
