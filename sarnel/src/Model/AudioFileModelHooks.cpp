/*
 * Connects audio files to the wider model by handing AudioFile a set of callbacks, and Encodable a
 * function that finds an asset's folder. The callbacks carry channel-count and length changes on
 * to events and sounds, look up loading modes, and supply shared descriptors and runtime objects.
 * Both the installation and the descriptor table are function statics, so they are set up on the
 * first call and reused afterwards.
 */
#include "AudioFileModelHooks.h"

#include "AudioFile.h"
#include "Model/BoolPropertyDescriptor.h"
#include "Model/Encodable.h"
#include "Model/EncodingSetting.h"
#include "Model/Event.h"
#include "Model/Platform.h"
#include "Model/Runtime/RuntimeAudioFile.h"
#include "Model/Sound.h"

#include <QSet>

const PropertyDescriptorSet::DescriptorTable& isStreamingDescriptorTable()
{
    // The table is built once, so every audio file that adds it refers to the same descriptor
    // object.
    static const PropertyDescriptorSet::SharedTable table([] {
        PropertyDescriptorSet::DescriptorTable built;
        built["isStreaming"] = new BoolPropertyDescriptor(QStringLiteral("Loading"), false);
        return built;
    }());
    return table.table();
}

void installAudioFileModelHooks()
{
    static const bool installed = [] {
        AudioFile::ModelHooks hooks;
        hooks.channelCountChanged = [](AudioFile* file) {
            // Merging both relationships into a set means that a sound found in both is handled
            // once.
            QSet<Sound*> sounds = file->relationshipDestinationSet<Sound>("sounds");
            sounds.unite(file->relationshipDestinationSet<Sound>("programmerSounds"));
            for (Sound* sound : sounds) {
                if (Event* event = sound->event())
                    event->updateOutputFormat();
            }
        };
        hooks.lengthChanged = [](AudioFile* file, double newLength, double oldLength) {
            for (SingleSound* sound : file->relationshipDestinations<SingleSound>("sounds"))
                sound->rescaleForAudioFileLength(newLength, oldLength);
        };
        hooks.settingLoadingMode = [](const AudioFile* file, ManagedObject* platform) {
            auto* specific = qobject_cast<Platform*>(platform);
            // A null argument, or one that is not a Platform, falls back to the active setting; -1
            // means that no setting was found.
            EncodingSetting* setting = specific ? Encodable::encodingSettingForPlatform(file, specific)
                                                : Encodable::activeEncodingSetting(file);
            return setting ? setting->loadingMode() : -1;
        };
        hooks.addDescriptors = [](AudioFile* file) { file->descriptorSet().addAll(isStreamingDescriptorTable()); };
        hooks.createRuntimeTwin = [](AudioFile* file) { return new RuntimeAudioFile(file->id(), file); };
        AudioFile::setModelHooks(hooks);
        Encodable::setParentFolderFunction([](const ManagedObject* object) -> ManagedObject* {
            const auto* asset = qobject_cast<const Asset*>(object);
            return asset ? asset->enclosingFolder() : nullptr;
        });
        return true;
    }();
    (void)installed;
}
