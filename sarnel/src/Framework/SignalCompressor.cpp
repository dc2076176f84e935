/*
 * Sets the base timer to single shot and passes its timeout on as triggered().
 */
#include "SignalCompressor.h"

SignalCompressor::SignalCompressor(QObject* parent)
    : Timer(parent)
{
    mSingleShot = true;
    connect(this, &Timer::timeout, this, &SignalCompressor::triggered);
}

SignalCompressor::SignalCompressor(const char* parentSlot, QObject* parent)
    : SignalCompressor(parent)
{
    // Without a parent or a slot, nothing is connected.
    if (parent && parentSlot)
        connect(this, SIGNAL(triggered()), parent, parentSlot);
}
