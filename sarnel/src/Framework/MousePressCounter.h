#pragma once

#include <QObject>

// Counts every mouse-button press and double-click that reaches the application, so that the
// edits of one mouse gesture can merge into one undo step. Filters nothing.
class MousePressCounter : public QObject
{
    Q_OBJECT

public:
    // Created on first use and installed as an event filter on the application object.
    static MousePressCounter* instance();
    // The counter when it was created, else null.
    static const MousePressCounter* existing();

    int count() const { return mCount; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    MousePressCounter();

    int mCount = 0;
    static MousePressCounter* sInstance;
};
