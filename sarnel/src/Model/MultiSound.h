#pragma once

#include "Sound.h"

class RuntimeMultiSound;

// A playlist of sounds from which one is picked per play, at random or in order; entries
// may carry a play percentage. It reports the widest output format of its entries. A
// scatterer's multi sound belongs to the scatterer instead of a track.
class MultiSound : public Sound
{
    Q_OBJECT
public:
    Q_INVOKABLE MultiSound() = default;

    QList<Sound*> sounds() const { return relationshipDestinations<Sound>("sounds"); }
    void addSound(Sound* sound) { addRelationshipDestination("sounds", sound); }
    void insertSound(int index, Sound* sound) { insertRelationshipDestination("sounds", index, sound); }
    void removeSound(Sound* sound) { removeRelationshipDestination("sounds", sound); }
    bool randomized() const { return boolPropertyValue("randomized"); }
    void setRandomized(bool randomized) { setPropertyValue("randomized", randomized); }
    bool looping() const { return boolPropertyValue("looping"); }
    void setLooping(bool looping) { setPropertyValue("looping", looping); }

    RuntimeMultiSound* runtimeMultiSound() const;
    QString typeDisplayName() const override;
    // Any entry that misses its content.
    bool isMissing() const override;
    bool playsEvent(const Event* event) const override;
    // The longest entry's.
    double sourceLength() const override;

    void initialized() override;
    void propertyChanged(ManagedPropertyChangeEvent* event) override;
    void destinationAdded(ManagedRelationshipChangeEvent* event) override;
    void destinationRemoved(ManagedRelationshipChangeEvent* event) override;

signals:
    void soundAdded(Sound* sound);
    void soundInserted(int index, Sound* sound);
    void soundRemoved(Sound* sound);
    void randomizationChanged(bool randomized);
    void loopingChanged(bool looping);

protected:
    std::unique_ptr<RuntimeModule> createRuntimeObject() override;
    void initializeRuntime() override;

private slots:
    // The widest format of the entries, Mono for none.
    void updateOutputFormat();
};
