#pragma once

#include <QObject>
#include <QTimer>

// The one clock that makes indicators blink in step: its state flips every 333 ms for every
// listener at once.
class FlashingTimer : public QObject
{
    Q_OBJECT
public:
    static FlashingTimer* instance();

    bool state() const { return mState; }

public slots:
    void toggleFlash();

signals:
    void flashChanged(bool state);

private:
    FlashingTimer();

    QTimer mTimer;
    bool mState = false;
};
