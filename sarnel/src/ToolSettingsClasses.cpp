#include "ToolSettingsClasses.h"

#include "AudioSettings.h"
#include "EditorSettings.h"
#include "MeteringSettings.h"
#include "ModelManager.h"

void registerToolSettingsClasses()
{
    static const bool registered = [] {
        for (const QMetaObject* meta :
            { &EditorSettings::staticMetaObject, &AudioSettings::staticMetaObject, &MeteringSettings::staticMetaObject })
            ModelManager::registerManagedObjectMetaObject(meta);
        return true;
    }();
    (void)registered;
}
