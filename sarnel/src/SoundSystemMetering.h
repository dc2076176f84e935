#pragma once

#include <QObject>

// Bus meters fed from the runtime's monitoring records. Stand-in: no records reach it yet.
class SoundSystemMetering : public QObject
{
    Q_OBJECT
public:
    explicit SoundSystemMetering(QObject* parent) : QObject(parent) {}
};
