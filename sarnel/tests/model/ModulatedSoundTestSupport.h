// An event with a game parameter "Speed" and one single sound on its first group track, to which
// the modulator tests attach modulators.
#pragma once

#include "EventModelTestSupport.h"

#include "Model/Event.h"
#include "Model/GameParameter.h"
#include "Model/GroupTrack.h"
#include "Model/Sound.h"
#include "Model/Timeline.h"

class ModulatedSoundTest : public EventModelTest
{
protected:
    void SetUp() override
    {
        EventModelTest::SetUp();
        event = newEvent(true);
        ASSERT_NE(event, nullptr);
        speed = gameParameter(event, QStringLiteral("Speed"), 0.0, speedMaximum());
        ASSERT_NE(speed, nullptr);
        sound = placeSound(soundOnSpeed() ? static_cast<Parameter*>(speed) : event->timeline());
        ASSERT_NE(sound, nullptr);
    }

    // Where the fixture's sound lies: on "Speed", or on the timeline.
    virtual bool soundOnSpeed() const { return false; }
    virtual double speedMaximum() const { return 1.0; }

    SingleSound* placeSound(Parameter* axis)
    {
        SingleSound* made = nullptr;
        edit([&] {
            made = make<SingleSound>("SingleSound", [&](ManagedObject* object) {
                object->addRelationshipDestination("audioTrack", event->groupTracks().first());
                object->addRelationshipDestination("parameter", axis);
            });
        });
        return made;
    }

    // A new modulator of the entity attached to the object's property, in one undo step.
    template <typename T> T* attach(const char* entityName, AutomatableObject* object, const char* property)
    {
        T* made = nullptr;
        edit([&] {
            made = make<T>(entityName, [&](ManagedObject* modulator) {
                qobject_cast<T*>(modulator)->attachTo(object, QString::fromLatin1(property));
            });
        });
        return made;
    }

    Event* event = nullptr;
    GameParameter* speed = nullptr;
    SingleSound* sound = nullptr;
};
