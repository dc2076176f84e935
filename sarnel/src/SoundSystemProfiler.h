#pragma once

#include <QObject>

// The profiler's intake of a project's runtime. Stand-in until the profiler exists: it takes
// no monitoring data, so the sound system asks the runtime for none.
class SoundSystemProfiler : public QObject
{
    Q_OBJECT
public:
    explicit SoundSystemProfiler(QObject* parent) : QObject(parent) {}
    bool isAvailable() const { return false; }
};
