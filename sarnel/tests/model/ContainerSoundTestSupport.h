#pragma once

#include "EventModelTestSupport.h"

#include "AudioFile.h"
#include "Model/MultiSound.h"
#include "Model/Sound.h"
#include "Model/Timeline.h"

#include <QDir>
#include <QFileInfo>

// An event with instruments that hold other sounds: multi sounds on its first group track,
// and sounds of mono or stereo audio files to fill them. A sound system runs, so the twins
// build their runtime instruments.
class ContainerSoundTest : public EventModelTest
{
protected:
    bool runsSoundSystem() const override { return true; }

    void SetUp() override
    {
        EventModelTest::SetUp();
        event = newEvent(true);
        ASSERT_NE(event, nullptr);
        track = event->groupTracks().first();
        monoFile = audioFile(1, 2.0);
        stereoFile = audioFile(2, 5.0);
        ASSERT_NE(monoFile, nullptr);
        ASSERT_NE(stereoFile, nullptr);
    }

    AudioFile* audioFile(int channels, double length)
    {
        ManagedObjectPtr file(project->entity(QStringLiteral("AudioFile"))->createInstance(QUuid::createUuid()));
        auto* made = qobject_cast<AudioFile*>(file.data());
        if (!made)
            return nullptr;
        held.append(file);
        made->setPropertyValue("length", length);
        made->setPropertyValue("channelCount", channels);
        made->setPropertyValue("assetPath", QStringLiteral("file%1.wav").arg(held.size()));
        made->addRelationshipDestination("masterAssetFolder", workspace->masterAssetFolder());
        return made;
    }

    // A new instrument of the entity on the first group track and the timeline.
    template <typename T> T* placeOnTrack(const char* entity)
    {
        T* made = nullptr;
        edit([&] {
            made = make<T>(entity, [&](ManagedObject* object) {
                object->addRelationshipDestination("audioTrack", track);
                object->addRelationshipDestination("parameter", event->timeline());
            });
        });
        return made;
    }

    // A new sound of the entity appended to the multi sound, in one undo step.
    template <typename T = SingleSound> T* addEntry(MultiSound* multi, const char* entity = "SingleSound",
        AudioFile* file = nullptr)
    {
        T* made = nullptr;
        edit([&] {
            made = make<T>(entity, [&](ManagedObject* object) { multi->addSound(qobject_cast<Sound*>(object)); });
            if (auto* single = qobject_cast<SingleSound*>(made); single && file)
                single->setAudioFile(file);
        });
        return made;
    }

    void undo() { project->dataSet->undoStack()->undo(); }
    void redo() { project->dataSet->undoStack()->redo(); }

    Event* event = nullptr;
    GroupTrack* track = nullptr;
    AudioFile* monoFile = nullptr;
    AudioFile* stereoFile = nullptr;
};
