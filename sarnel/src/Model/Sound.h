#pragma once

#include "ManagedObjectPtr.h"
#include "Module.h"

class AudioFile;
class PlayPercentage;
class RuntimeSound;

// The base of instruments that make sound: volume, pitch, an output format, and fades that
// run from silence to full level (in) and back (out).
class Sound : public Module
{
    Q_OBJECT
public:
    float volume() const { return floatPropertyValue(QByteArrayLiteral("volume")); }
    void setVolume(float volume) { setPropertyValue("volume", volume); }
    float pitch() const { return floatPropertyValue(QByteArrayLiteral("pitch")); }
    void setPitch(float semitones) { setPropertyValue("pitch", semitones); }
    // The playback-length factor pitch implies: 1 / 2^(pitch / 12), or 1 while pitch is automated.
    double pitchRatio() const;
    // The length of what the sound plays, in seconds.
    virtual double sourceLength() const { return 0.0; }
    // A time-locked sound on a timeline keeps its source offset in step with its left edge.
    bool isAsynchronous() const override;
    // Single, multi and programmer sounds.
    bool supportsAsync() const override;
    int outputFormat() const { return mOutputFormat; }
    // The entry's share of its playlist's plays, when it has one of its own.
    PlayPercentage* playPercentage() const;

    // Scales of the runtime offset properties "distanceOffset", "azimuthOffset" and
    // "elevationOffset", shared by every sound.
    static CurveStrategyPointer distanceCurve();
    static CurveStrategyPointer azimuthCurve();
    static CurveStrategyPointer elevationCurve();
    // The fade level multiplies and the scatter offsets add up, though none is stored.
    int combiningBehaviorForProperty(const QString& propertyName) const override;

    void initialized() override;
    ManagedObjectPtr createFadeInCurve() override;
    ManagedObjectPtr createFadeOutCurve() override;
    void propertyChanged(ManagedPropertyChangeEvent* event) override;
    void destinationAdded(ManagedRelationshipChangeEvent* event) override;
    void destinationRemoved(ManagedRelationshipChangeEvent* event) override;

signals:
    void volumeChanged(float volume);
    void pitchChanged(float semitones);
    void outputFormatChanged(int format);
    // The play percentage now held, none after it went.
    void playPercentageChanged(PlayPercentage* percentage);

protected:
    // The twin as a sound twin; none for kinds whose twin is not built.
    RuntimeSound* runtimeSound() const;
    // Pushes volume and pitch, then the instrument settings.
    void initializeRuntime() override;
    void setOutputFormat(int format);
    // A new fade of this sound running from one level to the other.
    ManagedObjectPtr createFade(float startValue, float endValue);

private:
    int mOutputFormat = -1;
};

// Plays one audio file. On a timeline it is time-locked unless asynchronous: its source
// offset moves with its left edge, and its length and offset follow the file's length.
class SingleSound : public Sound
{
    Q_OBJECT
public:
    Q_INVOKABLE SingleSound() = default;

    bool looping() const { return boolPropertyValue(QByteArrayLiteral("looping")); }
    void setLooping(bool looping) { setPropertyValue("looping", looping); }
    AudioFile* audioFile() const;
    void setAudioFile(AudioFile* file);
    QString typeDisplayName() const override;
    // The audio file's name without its extension.
    QString fallbackName() const override;
    // A file that has lost its asset path; a sound without file misses nothing.
    bool isMissing() const override;
    double sourceLength() const override;
    // Keeps the audio under the rest of the sound where it was: the offset moves by the
    // trimmed source seconds and wraps around the file's length.
    void trimStart(double delta, bool updateCrossfades = true) override;
    // The sound keeps covering the same share of its file.
    void rescaleForAudioFileLength(double newLength, double oldLength);

    void propertyChanged(ManagedPropertyChangeEvent* event) override;
    void destinationAdded(ManagedRelationshipChangeEvent* event) override;
    void destinationRemoved(ManagedRelationshipChangeEvent* event) override;

protected:
    std::unique_ptr<RuntimeModule> createRuntimeObject() override;
    void initializeRuntime() override;

signals:
    void loopingChanged(bool looping);
    void audioFileAdded(AudioFile* file);
    void audioFileRemoved(AudioFile* file);
};

// Plays what the game hands it at run time; a placeholder file stands in for auditioning.
class ProgrammerSound : public Sound
{
    Q_OBJECT
public:
    Q_INVOKABLE ProgrammerSound() = default;

    bool looping() const { return boolPropertyValue(QByteArrayLiteral("looping")); }
    void setLooping(bool looping) { setPropertyValue("looping", looping); }
    AudioFile* placeholder() const;
    void setPlaceholder(AudioFile* file);
    QString typeDisplayName() const override;

    void propertyChanged(ManagedPropertyChangeEvent* event) override;
    void destinationAdded(ManagedRelationshipChangeEvent* event) override;
    void destinationRemoved(ManagedRelationshipChangeEvent* event) override;

protected:
    std::unique_ptr<RuntimeModule> createRuntimeObject() override;
    void initializeRuntime() override;

signals:
    void loopingChanged(bool looping);
    void placeholderChanged(AudioFile* file);
};
