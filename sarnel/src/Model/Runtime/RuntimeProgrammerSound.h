#pragma once

#include "RuntimeAudioFile.h"
#include "RuntimeSound.h"

#include <QPointer>

namespace Zevo {
class Sound;
}

// The twin of a programmer sound: a programmer instrument, for which the game hands the sound
// at run time. In the tool a placeholder audio file stands in: its channel count gives the
// output layout and the event twin's programmer-sound callback opens it.
class RuntimeProgrammerSound : public RuntimeSound
{
    Q_OBJECT
public:
    RuntimeProgrammerSound(const QUuid& id, QObject* parent);

    const Zevo::InstrumentHandle& instrumentHandle() const override { return mProgrammerInstrumentHandle; }
    const Zevo::RoutableHandle& routableHandle() const override { return mProgrammerInstrumentHandle; }
    const Zevo::ProgrammerInstrumentHandle& programmerInstrumentHandle() const
    {
        return mProgrammerInstrumentHandle;
    }

    // The instrument's name; it starts as the id's text.
    QString name() const { return mName; }
    void setName(const QString& name);
    RuntimeAudioFile* placeholder() const { return mPlaceholder.data(); }
    void setPlaceholder(RuntimeAudioFile* file);
    // Opens the valid placeholder's file as a looping engine sound into `sound`; without one
    // `sound` is left as it is.
    void createSound(Zevo::Sound** sound);

public slots:
    void updateOutputFormat();

protected:
    void createRuntime(Zevo::Manager* manager) override;
    void destroyRuntime() override;

private:
    Zevo::ProgrammerInstrumentHandle mProgrammerInstrumentHandle;
    QPointer<RuntimeAudioFile> mPlaceholder;
    QString mName;
};
