#pragma once

#include "RuntimeAudioFile.h"
#include "RuntimeSound.h"

#include <QPointer>

// The twin of a single sound: a waveform instrument playing its audio file's loose waveform
// resource. The file twin is a plain reference, not a link: the sound is valid without a valid
// file (it then plays nothing) and rebuilds its instrument whenever the file's validity changes.
class RuntimeSingleSound : public RuntimeSound
{
    Q_OBJECT
    RUNTIME_TWIN_KIND(RuntimeSingleSound, RuntimeSound, SingleSoundKind)
public:
    RuntimeSingleSound(const QUuid& id, QObject* parent);

    const Zevo::InstrumentHandle& instrumentHandle() const override { return mWaveformInstrumentHandle; }
    const Zevo::RoutableHandle& routableHandle() const override { return mWaveformInstrumentHandle; }
    const Zevo::WaveformInstrumentHandle& waveformInstrumentHandle() const { return mWaveformInstrumentHandle; }

    // Binds the sound to the file's twin (none clears) and rebuilds the instrument, also when
    // the file is the one it has.
    void setRuntimeAudioFile(RuntimeAudioFile* file);
    RuntimeAudioFile* runtimeAudioFile() const { return mRuntimeAudioFile.data(); }

public slots:
    // Pushes the file's channel layout and reports a changed output format.
    void updateOutputFormat();
    void refreshForAudioFileChanged();

protected:
    void createRuntime(Zevo::Manager* manager) override;
    void destroyRuntime() override;

private slots:
    // Whether the file streams decides how far ahead the event schedules.
    void updateForLoadingModeChanged();

private:
    QPointer<RuntimeAudioFile> mRuntimeAudioFile;
    Zevo::WaveformInstrumentHandle mWaveformInstrumentHandle;
};
