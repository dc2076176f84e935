#include "ProjectBuilder.h"

#include "AudioFile.h"
#include "Model/Bank.h"
#include "Model/EncodingSetting.h"
#include "Model/Event.h"
#include "Model/Folder.h"
#include "Model/GroupTrack.h"
#include "Model/NewObject.h"
#include "Model/Platform.h"
#include "Model/Sound.h"
#include "Model/Timeline.h"
#include "UndoMacroScope.h"
#include "Workspace.h"

namespace {

constexpr double SampleRate = 48000.0;

} // namespace

ProjectBuilder::ProjectBuilder(Workspace* workspace)
    : mWorkspace(workspace)
{
}

ProjectBuilder::~ProjectBuilder() = default;

template <typename T> static T* makeHeld(Workspace* workspace, QList<ManagedObjectPtr>& held, const char* entity)
{
    ManagedObjectPtr made = createNewObject(workspace, QString::fromLatin1(entity));
    held.append(made);
    return qobject_cast<T*>(made.data());
}

void ProjectBuilder::addAssetFolder(const QString& path, Platform* platform, int format)
{
    auto* folder = makeHeld<EncodableAsset>(mWorkspace, mHeld, "EncodableAsset");
    folder->initializeAssetPath(path, false);
    if (format < 0)
        return;
    auto* setting = makeHeld<EncodingSetting>(mWorkspace, mHeld, "EncodingSetting");
    setting->attach(folder, platform);
    setting->setEncodingFormat(format);
}

AudioFile* ProjectBuilder::addAudioFile(const QString& path, double seconds, int channels)
{
    auto* file = makeHeld<AudioFile>(mWorkspace, mHeld, "AudioFile");
    file->initializeAssetPath(path, false);
    file->setPropertyValue("length", seconds);
    file->setPropertyValue("channelCount", channels);
    file->setPropertyValue("frequencyInKHz", SampleRate / 1000.0);
    return file;
}

Event* ProjectBuilder::addEvent(const QString& folderPath, const QString& name, AudioFile* file, double seconds)
{
    auto* event = makeHeld<Event>(mWorkspace, mHeld, "Event");
    event->setUpNewEvent(mWorkspace, true);
    event->setName(name);
    qobject_cast<Folder*>(mWorkspace->masterEventFolder())->findOrCreateFolderPath(folderPath)->addItem(event);
    auto* track = event->groupTracks().value(0);
    ManagedObjectPtr made = createNewObject(event, QStringLiteral("SingleSound"), [&](ManagedObject* object) {
        object->addRelationshipDestination("audioTrack", track);
        object->addRelationshipDestination("parameter", event->timeline());
    });
    mHeld.append(made);
    auto* sound = qobject_cast<SingleSound*>(made.data());
    sound->setStart(0.0, false);
    sound->setLength(seconds, false);
    // As in the tool, the file is placed in an undoable edit, so that the event stores the output
    // format its mixer derives from the sound.
    UndoMacroScope edit(QStringLiteral("Add Sound"));
    sound->setAudioFile(file);
    return event;
}

Bank* ProjectBuilder::addBank(const QString& name, Event* event)
{
    auto* bank = makeHeld<Bank>(mWorkspace, mHeld, "Bank");
    bank->setName(name);
    qobject_cast<Folder*>(mWorkspace->masterBankFolder())->addItem(bank);
    bank->addEvent(event);
    return bank;
}
