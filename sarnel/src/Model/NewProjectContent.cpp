/*
 * Fills a workspace with its default parts in numbered steps, where later steps use the results of
 * earlier ones: the return bus needs the mixer and its master, and the bank needs its folder.
 * Parts that the workspace already has are reused rather than made again. A part that cannot be
 * created is skipped together with what depends on it, and no error is reported.
 */
#include "NewProjectContent.h"

#include "Entity.h"
#include "ManagedObjectFactory.h"
#include "Model.h"
#include "Model/Folder.h"
#include "Model/Mixer.h"
#include "Model/MixerBusEffectChain.h"
#include "Model/MixerMaster.h"
#include "Model/MixerReturn.h"
#include "Model/NewObject.h"
#include "Model/Platform.h"
#include "Model/ProjectSettings.h"
#include "Workspace.h"

namespace {

// The destination of a to-one relationship, made when the schema's completion did not.
ManagedObject* ensurePart(
    Workspace* workspace, const char* relationship, const QString& entityName, QList<ManagedObjectPtr>& keep)
{
    // value(0) yields null for an empty list, so a missing destination falls through to creation.
    if (ManagedObject* existing = workspace->relationshipDestinations(relationship).value(0))
        return existing;
    ManagedObjectPtr made = createNewObject(workspace, entityName);
    if (!made)
        return nullptr;
    workspace->addRelationshipDestination(relationship, made.data());
    // The caller gets a raw pointer, so the list holds a reference until the whole build is done.
    keep.append(made);
    return made.data();
}

void nameIfUnnamed(ManagedObject* object, const QString& name)
{
    // A name that is already set is kept, and a null object is accepted, so results of ensurePart
    // can be passed in directly.
    if (object && object->stringPropertyValue("name").isEmpty())
        object->setPropertyValue("name", name);
}

ManagedObject* singleton(Workspace* workspace, const QString& entityName)
{
    Model* model = workspace->model();
    Entity* entity = model ? model->entity(entityName) : nullptr;
    // Asks the factory for the entity's single instance instead of creating an object with a fresh
    // id; an unknown entity gives null.
    return entity ? ManagedObjectFactory(model).singletonInstance(*entity) : nullptr;
}

} // namespace

void buildNewProjectContent(Workspace* workspace)
{
    QList<ManagedObjectPtr> keep;

    // 1. The Desktop platform, active.
    ManagedObjectPtr platformObject = createNewObject(workspace, QStringLiteral("Platform"));
    if (auto* platform = qobject_cast<Platform*>(platformObject.data())) {
        platform->initializeForHardwareType(Platform::Desktop);
        // Creation may already have linked the platform, and this check avoids adding it twice.
        if (workspace->relationshipDestinations("platforms").contains(platform) == false)
            workspace->addRelationshipDestination("platforms", platform);
        if (auto* settings
            = qobject_cast<ProjectSettings*>(singleton(workspace, QStringLiteral("ProjectSettings"))))
            settings->setActivePlatform(platform);
    }

    // 2. The mixer and its master bus.
    auto* mixer = qobject_cast<Mixer*>(ensurePart(workspace, "mixer", QStringLiteral("Mixer"), keep));
    // The master bus comes from the mixer and is not created here; without one, the reverb step is
    // skipped.
    MixerMaster* master = mixer ? mixer->masterBus() : nullptr;
    if (master)
        master->setName(QStringLiteral("Master Bus"));

    // 3, 4. The "Reverb" return with a reverb first in its chain.
    if (mixer && master) {
        if (MixerReturn* reverb = mixer->createReturnBus(QStringLiteral("Reverb"), master)) {
            reverb->setOverridingInputFormat(MixerEffect::Surround);
            // Switched on after the format is set, so the override starts out as Surround.
            reverb->setInputFormatOverridden(true);
            ManagedObjectPtr effect = createNewObject(workspace, QStringLiteral("SFXReverbEffect"));
            if (effect && reverb->effectChain()) {
                effect->setPropertyValue("wetLevel", 0.0f);
                effect->setPropertyValue("dryLevel", -80.0f);
                // Index 0 puts the reverb ahead of whatever the chain already holds.
                reverb->effectChain()->insertRelationshipDestination("effects", 0, effect.data());
            }
        }
    }

    // 5. The master folders, each named "Master".
    nameIfUnnamed(ensurePart(workspace, "masterEventFolder", QStringLiteral("MasterEventFolder"), keep),
        QStringLiteral("Master"));
    nameIfUnnamed(ensurePart(workspace, "masterTagFolder", QStringLiteral("MasterTagFolder"), keep),
        QStringLiteral("Master"));
    auto* bankFolder = qobject_cast<Folder*>(
        ensurePart(workspace, "masterBankFolder", QStringLiteral("MasterBankFolder"), keep));
    nameIfUnnamed(bankFolder, QStringLiteral("Master"));

    // 6. The master bank, in the master bank folder.
    if (bankFolder) {
        ManagedObjectPtr bank
            = createNewObject(workspace, QStringLiteral("MasterBank"), [bankFolder](ManagedObject* object) {
                  // Runs inside createNewObject before the completion, so the bank is already in
                  // its folder when missing parts are generated.
                  if (auto* item = qobject_cast<WorkspaceItem*>(object))
                      bankFolder->addItem(item);
              });
        keep.append(bank);
    }

    // 7. The profiler sessions folder.
    if (workspace->relationshipDestinations("profilerSessionFolder").isEmpty()) {
        // Linked only when the workspace has no sessions folder yet and the singleton can be
        // obtained.
        if (ManagedObject* sessions = singleton(workspace, QStringLiteral("ProfilerSessionFolder")))
            workspace->addRelationshipDestination("profilerSessionFolder", sessions);
    }

    // 8. The asset root.
    ensurePart(workspace, "masterAssetFolder", QStringLiteral("MasterAssetFolder"), keep);
}
