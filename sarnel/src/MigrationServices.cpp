/*
 * Connects the migration code to the classes that call it through registries and function
 * pointers. The policy classes go to ModelManager as meta objects, from which MigrationModel later
 * creates instances by the class name a model file gives. The step runner, the model stamper and
 * the settings handlers are installed as plain functions. This has to run before
 * MigrationModel::migrate(), which refuses a step that has no runner or names an unregistered
 * policy.
 */
#include "MigrationServices.h"

#include "AddEncodingSettingToAudioTablePolicy.h"
#include "AdjustAutomationPointForSoundVolumePolicy.h"
#include "AudioBinItemToEncodableAssetPolicy.h"
#include "ConvertZEVOPluginEffectToBuiltInPolicy.h"
#include "EncodingMethodMigrationPolicy.h"
#include "EventAutomatablePropertiesVoiceStealingBoolToIntPolicy.h"
#include "GlobalSettingsFiles.h"
#include "InitializeAutoPitchAtMinimumPolicy.h"
#include "MigrateFolderSubtypesPolicy.h"
#include "MixerInputFoldInMigrationPolicy.h"
#include "LightWeightMigrationPolicy.h"
#include "MigrationModel.h"
#include "MigrationStep.h"
#include "ModelManager.h"
#include "ModuleStartOffsetSecondsToPercentagePolicy.h"
#include "MorvikEventEnvelopeToAutomationCurvePolicy.h"
#include "MorvikToWorkspaceMigrationPolicy.h"
#include "ObjectFileOperations.h"
#include "PatchUnconnectedSidechainModulatorPolicy.h"
#include "RemapAsyncCutoffAndLoopingPolicy.h"
#include "RemapVoiceStealingBehaviourEnumPolicy.h"
#include "RemoveParameterAutomationScaleMigrationPolicy.h"
#include "Sarnel1DP0ToSarnel131BuildSettingsPolicy.h"
#include "Sarnel1DP0ToSarnel131PluginEffectPolicy.h"
#include "WorkspacePlatformsFromBanksPolicy.h"

// May be called more than once, and also after migration models were read: a mapping whose policy
// class was unknown then keeps the policy's XML and makes the policy when the step is checked.
void registerMigrationServices()
{
    // A local static is initialized once, even with several threads calling, so the policies are
    // registered by the first call alone. Were the lambda to throw, the next call would run it
    // again.
    static const bool sRegistered = [] {
        // A staticMetaObject lives as long as the program, so its address stays valid. Instances
        // are made through newInstance() without arguments, which needs a Q_INVOKABLE constructor
        // in the policy class.
        ModelManager::registerMigrationPolicyMetaObject(&LightWeightMigrationPolicy::staticMetaObject);
        ModelManager::registerMigrationPolicyMetaObject(&EncodingMethodMigrationPolicy::staticMetaObject);
        // The conversion of legacy projects and workspaces.
        ModelManager::registerMigrationPolicyMetaObject(&MorvikToWorkspaceMigrationPolicy::staticMetaObject);
        ModelManager::registerMigrationPolicyMetaObject(&MorvikEventEnvelopeToAutomationCurvePolicy::staticMetaObject);
        // The upgrade from the developer preview.
        ModelManager::registerMigrationPolicyMetaObject(&Sarnel1DP0ToSarnel131BuildSettingsPolicy::staticMetaObject);
        ModelManager::registerMigrationPolicyMetaObject(&Sarnel1DP0ToSarnel131PluginEffectPolicy::staticMetaObject);
        // The upgrade from 01.03.01.
        ModelManager::registerMigrationPolicyMetaObject(
            &EventAutomatablePropertiesVoiceStealingBoolToIntPolicy::staticMetaObject);
        // The upgrade from 01.05.00.
        ModelManager::registerMigrationPolicyMetaObject(&RemapVoiceStealingBehaviourEnumPolicy::staticMetaObject);
        ModelManager::registerMigrationPolicyMetaObject(&RemoveParameterAutomationScaleMigrationPolicy::staticMetaObject);
        // The class name is what ties a model file to its policy. Without this line, a second
        // mapping with source "Folder" that names this class would be reported as: mapping 2
        // (Folder): policy "MigrateFolderSubtypesPolicy" is not registered.
        ModelManager::registerMigrationPolicyMetaObject(&MigrateFolderSubtypesPolicy::staticMetaObject);
        ModelManager::registerMigrationPolicyMetaObject(&MixerInputFoldInMigrationPolicy::staticMetaObject);
        // The upgrade from 01.07.00.
        ModelManager::registerMigrationPolicyMetaObject(&WorkspacePlatformsFromBanksPolicy::staticMetaObject);
        ModelManager::registerMigrationPolicyMetaObject(&AddEncodingSettingToAudioTablePolicy::staticMetaObject);
        ModelManager::registerMigrationPolicyMetaObject(&AudioBinItemToEncodableAssetPolicy::staticMetaObject);
        ModelManager::registerMigrationPolicyMetaObject(&ModuleStartOffsetSecondsToPercentagePolicy::staticMetaObject);
        // The upgrade from 01.08.00.
        ModelManager::registerMigrationPolicyMetaObject(&RemapAsyncCutoffAndLoopingPolicy::staticMetaObject);
        ModelManager::registerMigrationPolicyMetaObject(&PatchUnconnectedSidechainModulatorPolicy::staticMetaObject);
        ModelManager::registerMigrationPolicyMetaObject(&InitializeAutoPitchAtMinimumPolicy::staticMetaObject);
        ModelManager::registerMigrationPolicyMetaObject(&ConvertZEVOPluginEffectToBuiltInPolicy::staticMetaObject);
        ModelManager::registerMigrationPolicyMetaObject(&AdjustAutomationPointForSoundVolumePolicy::staticMetaObject);
        // The value itself means nothing; it gives the static something to be initialized with.
        return true;
    }();
    Q_UNUSED(sRegistered)
    MigrationModel::setStepRunner(&runMigrationStep);
    // These setters stand outside the guarded block and run on every call, which just stores the
    // same functions again.
    ModelManager::setSerializationModelStamper(&stampSerializationModel);
    ModelManager::setSettingsHandlers(&loadGlobalSettingsFile, &writeGlobalSettingsFile);
}
