/*
 * Hands the static meta-objects of four model classes to ModelManager.
 */
#include "ProjectModelClasses.h"

#include "AudioBin/MasterAssetFolder.h"
#include "AudioFile.h"
#include "ModelManager.h"
#include "Workspace.h"

void registerProjectModelClasses()
{
    // The lambda runs only when the first call initialises this static, so repeated calls do not
    // register the classes twice.
    static const bool registered = [] {
        ModelManager::registerManagedObjectMetaObject(&Workspace::staticMetaObject);
        ModelManager::registerManagedObjectMetaObject(&AudioFile::staticMetaObject);
        ModelManager::registerManagedObjectMetaObject(&EncodableAsset::staticMetaObject);
        ModelManager::registerManagedObjectMetaObject(&MasterAssetFolder::staticMetaObject);
        return true;
    }();
    (void)registered;
}
