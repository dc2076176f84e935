/*
 * Finds the encoding setting that applies to an object on a platform, going from its own setting
 * through the enclosing folders to the platform's default. The step to a folder uses an installed
 * function, so this code needs no knowledge of the asset classes.
 */
#include "Encodable.h"

#include "Entity.h"
#include "Model.h"
#include "Model/EncodingSetting.h"
#include "Model/Platform.h"
#include "Model/ProjectSettings.h"

namespace {

Encodable::ParentFolderFunction& parentFolderFunction()
{
    // Created on first use, so the function can be installed at any point of start-up. Until then
    // it is empty and folders are not searched.
    static Encodable::ParentFolderFunction function;
    return function;
}

bool isAsset(const ManagedObject* object)
{
    return object->entity() && object->entity()->isOfType(QStringLiteral("EncodableAsset"), true);
}

} // namespace

namespace Encodable {

EncodingSetting* encodingSettingForPlatform(const ManagedObject* encodable, const Platform* platform)
{
    if (!encodable || !platform)
        return nullptr;
    EncodingSetting* best = nullptr;
    for (EncodingSetting* setting :
        encodable->relationshipDestinations<EncodingSetting>("encodingSettings")) {
        // Choosing the lowest id makes the result independent of the order in which the settings
        // are listed.
        if (setting->platform() == platform && (!best || setting->id() < best->id()))
            best = setting;
    }
    return best;
}

EncodingSetting* activeEncodingSetting(const ManagedObject* encodable)
{
    Model* model = encodable ? encodable->model() : nullptr;
    Entity* settings = model ? model->entity(QStringLiteral("ProjectSettings")) : nullptr;
    auto* project = settings ? qobject_cast<ProjectSettings*>(settings->singletonInstance()) : nullptr;
    return project ? encodingSettingForPlatform(encodable, project->activePlatform()) : nullptr;
}

void setParentFolderFunction(ParentFolderFunction function)
{
    parentFolderFunction() = std::move(function);
}

EncodingSetting* resolvedEncodingSetting(const ManagedObject* encodable, const Platform* platform)
{
    EncodingSetting* result = encodingSettingForPlatform(encodable, platform);
    if (!result && encodable && isAsset(encodable) && parentFolderFunction()) {
        const ManagedObject* folder = parentFolderFunction()(encodable);
        // The limit ends the walk after 1024 folders, even if the parent links form a loop.
        for (int depth = 0; !result && folder && depth < 1024; ++depth) {
            result = encodingSettingForPlatform(folder, platform);
            if (!result)
                folder = parentFolderFunction()(folder);
        }
    }
    // Without a platform nothing can match, and the result stays null.
    if (!result && platform)
        result = platform->defaultEncodingSetting();
    return result;
}

} // namespace Encodable
