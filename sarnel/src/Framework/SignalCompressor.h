#pragma once

#include "Timer.h"

// Turns any number of trigger() calls into one triggered() signal.
class SignalCompressor : public Timer
{
    Q_OBJECT
public:
    explicit SignalCompressor(QObject* parent = nullptr);
    // Also connects triggered() to the given slot of the parent (Qt's SLOT() string form).
    SignalCompressor(const char* parentSlot, QObject* parent);

signals:
    void triggered();

public slots:
    void trigger() { start(); }
};
