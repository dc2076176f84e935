#pragma once

#include "Workspace/StatusBarIndicator.h"

#include <QPointer>

class SoundSystem;

// The live-update connection to a running game: on, reconnecting or off; pressing it connects
// or disconnects.
class LiveUpdateIndicator : public StatusBarIndicator
{
    Q_OBJECT
public:
    LiveUpdateIndicator(SoundSystem* soundSystem, QWidget* parent = nullptr);

public slots:
    void updateState();

protected slots:
    void activate() override;

private:
    QPointer<SoundSystem> mSoundSystem;
};
