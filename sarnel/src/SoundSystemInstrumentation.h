#pragma once

#include <QObject>

// Playback progress of instruments from the runtime's monitoring records. Stand-in: no
// records reach it yet.
class SoundSystemInstrumentation : public QObject
{
    Q_OBJECT
public:
    explicit SoundSystemInstrumentation(QObject* parent) : QObject(parent) {}
};
