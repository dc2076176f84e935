#pragma once

#include "ManagedObjectPtr.h"

#include <QWidget>

class ProfilerSession;

// The strips page of a recorded profiler session: the engine calls the session captured.
//
// Stand-in until the capture view exists: a note says it is not available.
class ProfilerCommandDataWidget : public QWidget
{
    Q_OBJECT
public:
    ProfilerCommandDataWidget(ProfilerSession* session, QWidget* parent = nullptr);

    ProfilerSession* session() const;

private:
    ManagedObjectPtr mSession;
};
