#pragma once

#include <QObject>

class QTimer;

// Cuts streams of control edits into numbered actions: edits belong to one action while
// each follows the previous within a second, or while a touch-sensitive control is held.
class ActionCounter : public QObject
{
    Q_OBJECT
public:
    static ActionCounter* instance();

    int count() const { return mCount; }
    int holdDepth() const { return mHoldDepth; }
    bool releasePending() const { return mReleasePending; }

    void beginHold();
    void endHold();
    // The undo stack is about to undo or redo: a new action begins.
    void advance();
    // An edit was stamped with the current count: the action stays open for another second.
    void editRecorded();

public slots:
    void handleTimeout();

private:
    ActionCounter();

    int mCount = 0;
    int mHoldDepth = 0;
    bool mReleasePending = false;
    QTimer* mTimer;
};
