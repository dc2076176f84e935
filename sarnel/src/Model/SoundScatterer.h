#pragma once

#include "Sound.h"

#include <array>

class MultiSound;
class RuntimeRandomizerModulator;
class RuntimeSoundScatterer;

// Spawns the sounds of its own multi sound again and again while it plays: at random
// intervals, at a random distance and direction from the event, with random volume and
// pitch offsets, up to a total count and within a polyphony limit. The runtime does the
// spawning; five internal randomisers take the random offsets from these settings.
class SoundScatterer : public Sound
{
    Q_OBJECT
    Q_PROPERTY(int polyphony READ polyphony WRITE setPolyphony NOTIFY polyphonyChanged)
    Q_PROPERTY(int soundStealing READ soundStealing WRITE setSoundStealing NOTIFY soundStealingChanged)
    Q_PROPERTY(int totalSounds READ totalSounds WRITE setTotalSounds NOTIFY totalSoundsChanged)
    Q_PROPERTY(float minimumTimeBetweenSounds READ minimumTimeBetweenSounds WRITE setMinimumTimeBetweenSounds NOTIFY
            minimumTimeBetweenSoundsChanged)
    Q_PROPERTY(float maximumTimeBetweenSounds READ maximumTimeBetweenSounds WRITE setMaximumTimeBetweenSounds NOTIFY
            maximumTimeBetweenSoundsChanged)
    Q_PROPERTY(float minimumScatterDistance READ minimumScatterDistance WRITE setMinimumScatterDistance NOTIFY
            minimumScatterDistanceChanged)
    Q_PROPERTY(float maximumScatterDistance READ maximumScatterDistance WRITE setMaximumScatterDistance NOTIFY
            maximumScatterDistanceChanged)
    Q_PROPERTY(float volumeRandomization READ volumeRandomization WRITE setVolumeRandomization NOTIFY
            volumeRandomizationChanged)
    Q_PROPERTY(float pitchRandomization READ pitchRandomization WRITE setPitchRandomization NOTIFY
            pitchRandomizationChanged)
public:
    // The internal randomisers, in the order they are made.
    enum Randomizer
    {
        VolumeRandomizer,
        PitchRandomizer,
        DistanceRandomizer,
        AzimuthRandomizer,
        ElevationRandomizer,
        RandomizerCount
    };

    Q_INVOKABLE SoundScatterer();
    ~SoundScatterer() override;

    int polyphony() const { return intPropertyValue("polyphony"); }
    void setPolyphony(int polyphony) { setPropertyValue("polyphony", polyphony); }
    int soundStealing() const { return intPropertyValue("soundStealing"); }
    void setSoundStealing(int stealing) { setPropertyValue("soundStealing", stealing); }
    int totalSounds() const { return intPropertyValue("totalSounds"); }
    void setTotalSounds(int total) { setPropertyValue("totalSounds", total); }
    float minimumTimeBetweenSounds() const { return floatPropertyValue("minimumTimeBetweenSounds"); }
    void setMinimumTimeBetweenSounds(float ms) { setPropertyValue("minimumTimeBetweenSounds", ms); }
    float maximumTimeBetweenSounds() const { return floatPropertyValue("maximumTimeBetweenSounds"); }
    void setMaximumTimeBetweenSounds(float ms) { setPropertyValue("maximumTimeBetweenSounds", ms); }
    float minimumScatterDistance() const { return floatPropertyValue("minimumScatterDistance"); }
    void setMinimumScatterDistance(float distance) { setPropertyValue("minimumScatterDistance", distance); }
    float maximumScatterDistance() const { return floatPropertyValue("maximumScatterDistance"); }
    void setMaximumScatterDistance(float distance) { setPropertyValue("maximumScatterDistance", distance); }
    float volumeRandomization() const { return floatPropertyValue("volumeRandomization"); }
    void setVolumeRandomization(float dB) { setPropertyValue("volumeRandomization", dB); }
    float pitchRandomization() const { return floatPropertyValue("pitchRandomization"); }
    void setPitchRandomization(float semitones) { setPropertyValue("pitchRandomization", semitones); }

    MultiSound* sound() const;
    RuntimeSoundScatterer* runtimeScatterer() const;
    RuntimeRandomizerModulator* randomizer(Randomizer which) const { return mRandomizers[which].get(); }
    // The middle distance and the distance, azimuth and elevation spreads from the two
    // scatter distances.
    void updateRuntimeScatterDistance();

    QString typeDisplayName() const override;
    bool isMissing() const override;
    bool playsEvent(const Event* event) const override;
    double sourceLength() const override { return 0.0; }
    // The time and distance pairs are edited as ranges.
    PropertyAccessor* createPropertyAccessor(const QByteArray& name, QObject* parent) override;

    void initialized() override;
    // A new scatterer gets its own new multi sound.
    void objectCreated() override;
    void propertyChanged(ManagedPropertyChangeEvent* event) override;
    void destinationAdded(ManagedRelationshipChangeEvent* event) override;
    void destinationRemoved(ManagedRelationshipChangeEvent* event) override;

signals:
    void polyphonyChanged(int polyphony);
    void soundStealingChanged(int stealing);
    void totalSoundsChanged(int total);
    void minimumTimeBetweenSoundsChanged(float ms);
    void maximumTimeBetweenSoundsChanged(float ms);
    void minimumScatterDistanceChanged(float distance);
    void maximumScatterDistanceChanged(float distance);
    void volumeRandomizationChanged(float dB);
    void pitchRandomizationChanged(float semitones);

protected:
    std::unique_ptr<RuntimeModule> createRuntimeObject() override;
    void initializeRuntime() override;

private:
    void linkRandomizers(MultiSound* sound);

    std::array<std::unique_ptr<RuntimeRandomizerModulator>, RandomizerCount> mRandomizers;
};
