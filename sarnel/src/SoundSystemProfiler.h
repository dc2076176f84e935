#pragma once

#include "zevo_common.h"

#include <QObject>

// The profiler's intake of a project's runtime. Stand-in until the profiler exists: it is not
// available, so the sound system hands it no monitoring records, and it refuses any it is given.
class SoundSystemProfiler : public QObject
{
    Q_OBJECT
public:
    explicit SoundSystemProfiler(QObject* parent) : QObject(parent) {}
    bool isAvailable() const { return false; }
    // A parsed record of sub type 1, 2 or 6, or the packet itself for sub types 4 and 5.
    ZEVO_RESULT processPacket(int /*subType*/, const void* /*record*/, bool /*local*/) { return ZEVO_ERR_UNIMPLEMENTED; }
};
