#pragma once

#include "RuntimeModule.h"

class RuntimeAudioFile;

// The twin base of every sound: volume, pitch and looping on top of the module settings, the
// routing of the instrument into its track's bus (or its place in a containing multi sound or
// scatterer), the re-evaluation of the owning event's scheduling, and the output channel format
// the tool shows. The concrete twins create the instrument, then run this base's createRuntime;
// they run its destroyRuntime before destroying the instrument.
class RuntimeSound : public RuntimeModule
{
    Q_OBJECT
    RUNTIME_TWIN_KIND(RuntimeSound, RuntimeModule, SoundKind)
public:
    RuntimeSound(const QUuid& id, QObject* parent);

    // The runtime instrument as a routable, seen through the concrete twin's own handle.
    virtual const Zevo::RoutableHandle& routableHandle() const;
    // "volume", "pitch", "fadeLevel", "distanceOffset", "azimuthOffset", "elevationOffset",
    // then the module's names.
    Zevo::PropertyHandle propertyHandle(const QString& propertyName) override;

    void setVolume(float dB);
    void setPitch(float semitones);
    void setLooping(bool looping);
    float volume() const { return mVolume; }
    float pitch() const { return mPitch; }
    bool looping() const { return mLooping; }
    // -1 loops forever; a sound whose container is a scatterer plays once.
    int loopCount() const;

    // The multi sound or scatterer twin that holds the sound, at the sound's index among its
    // sounds; a held sound needs no parameter or track.
    void setContainer(RuntimeObject* container, int index);
    void clearContainer();
    RuntimeObject* container() const { return mContainer.target(); }

    // A MixerEffect::ChannelFormat: Mono while invalid, else the routable's present layout.
    virtual int outputFormat() const;
    // The file's channel layout, or mono (mask 1) without a file. Callers check validity.
    void setOutputChannelLayoutFromAudioFile(const RuntimeAudioFile* file);
    // The event twin owning the sound: through its containers to the outermost sound, then
    // that sound's track and the track's event.
    RuntimeObject* eventTwin() const;

signals:
    // Carries the new MixerEffect::ChannelFormat.
    void outputFormatChanged(int format);

protected:
    bool computeValidity() override;
    void createRuntime(Zevo::Manager* manager) override;
    void destroyRuntime() override;
    Zevo::RoutableHandle& routable();
    // Asks the event twin to re-evaluate its scheduling mode.
    void updateEventSchedulingMode();
    // Emits outputFormatChanged once something listens: a twin without receivers skips
    // Qt's look at its connections.
    void reportOutputFormat(int format);
    void connectNotify(const QMetaMethod& signal) override;

    RuntimeOrderedLinkTo<RuntimeObject> mContainer;

private:
    bool isInContainer() const;

    float mVolume = 0.0f;
    float mPitch = 0.0f;
    bool mLooping = false;
    // Set once outputFormatChanged has been connected (never cleared).
    bool mFormatListened = false;
};
