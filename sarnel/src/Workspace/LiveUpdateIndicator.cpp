/*
 * Shows the state of the game connection as a badge, a light and a tooltip, and hands a press to
 * toggleGameConnection. Each connectionStateChanged signal runs updateState, which reads the sound
 * system afresh, so no connection state is cached here that could go stale.
 */
#include "Workspace/LiveUpdateIndicator.h"

#include "ConnectToGameDialog.h"
#include "Framework/SelectionTint.h"
#include "SoundSystem.h"

LiveUpdateIndicator::LiveUpdateIndicator(SoundSystem* soundSystem, QWidget* parent)
    : StatusBarIndicator(parent)
    , mSoundSystem(soundSystem)
{
    // Without a sound system nothing is connected, and updateState falls through to its last
    // branch, "Live Update Off".
    if (soundSystem)
        connect(soundSystem, &SoundSystem::connectionStateChanged, this, &LiveUpdateIndicator::updateState);
    updateState();
    // A window opened while connected shows the state without blinking.
    setCheckedAndFlash(false, 0);
}

void LiveUpdateIndicator::updateState()
{
    const QColor grey(180, 180, 180);
    // The order of the tests matters: a refused connection can still be retrying, and testing
    // autoReconnect first would show it as merely reconnecting and hide the reason.
    if (mSoundSystem && mSoundSystem->isConnected()) {
        setCheckedAndFlash(true, 6);
        setBadge(tr("Live Update On"), styleColor(QStringLiteral("Editor.Scope.Color")));
        setToolTip(tr("Click to Disconnect from Game"));
    } else if (mSoundSystem && mSoundSystem->isRefused()) {
        setCheckedAndFlash(false, 6);
        setBadge(tr("Live Update Refused"), grey);
        setToolTip(mSoundSystem->autoReconnect()
                ? tr("The game refused the connection: another tool is connected to it. Retrying; click to Stop Reconnecting")
                : tr("The game refused the connection: another tool is connected to it. Click to Connect to Game..."));
    } else if (mSoundSystem && mSoundSystem->autoReconnect()) {
        setCheckedAndFlash(false, 6);
        setBadge(tr("Live Update Reconnecting"), grey);
        setToolTip(tr("Click to Stop Reconnecting"));
    } else {
        setCheckedAndFlash(false, 6);
        setBadge(tr("Live Update Off"), grey);
        setToolTip(tr("Click to Connect to Game..."));
    }
}

void LiveUpdateIndicator::activate()
{
    toggleGameConnection(mSoundSystem);
}
