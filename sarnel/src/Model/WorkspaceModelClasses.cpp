#include "WorkspaceModelClasses.h"

#include "ManagedRelationshipChangeEvent.h"
#include "Model/AudioFileModelHooks.h"
#include "Model/MeteringModelHooks.h"
#include "Model/Bank.h"
#include "Model/BankFolder.h"
#include "Model/EffectModelClasses.h"
#include "Model/EncodingSetting.h"
#include "Model/EventFolder.h"
#include "Model/MasterBank.h"
#include "Model/MasterBankFolder.h"
#include "Model/MasterEventFolder.h"
#include "Model/Mixer.h"
#include "Model/MixerBusEffectChain.h"
#include "Model/MixerBusFader.h"
#include "Model/MixerBusPanner.h"
#include "Model/MixerInput.h"
#include "Model/MixerMaster.h"
#include "Model/MixerReturn.h"
#include "Model/MixerSend.h"
#include "Model/MixerVCA.h"
#include "Model/NewProjectContent.h"
#include "Model/Platform.h"
#include "Model/ProjectSettings.h"
#include "Model/Runtime/RuntimeAutomationScale.h"
#include "Model/Runtime/RuntimeBuiltInAutomationScales.h"
#include "Model/Sidechain.h"
#include "Model/Tag.h"
#include "Model/AudioTable.h"
#include "Model/UiMixerView.h"
#include "Model/TagFolder.h"
#include "Model/WorkspaceChangelist.h"
#include "ModelManager.h"
#include "Workspace.h"

void registerWorkspaceModelClasses()
{
    static const bool registered = [] {
        for (const QMetaObject* meta : { &EventFolder::staticMetaObject, &MasterEventFolder::staticMetaObject,
                 &BankFolder::staticMetaObject, &MasterBankFolder::staticMetaObject, &Bank::staticMetaObject,
                 &MasterBank::staticMetaObject, &Mixer::staticMetaObject, &MixerGroup::staticMetaObject,
                 &MixerMaster::staticMetaObject, &MixerReturn::staticMetaObject,
                 &MixerInput::staticMetaObject, &MixerVCA::staticMetaObject, &Platform::staticMetaObject,
                 &ProjectSettings::staticMetaObject, &EncodingSetting::staticMetaObject,
                 &MixerBusEffectChain::staticMetaObject, &MixerBusFader::staticMetaObject,
                 &MixerBusPanner::staticMetaObject, &MixerSend::staticMetaObject,
                 &Tag::staticMetaObject, &TagFolder::staticMetaObject,
                 &MasterTagFolder::staticMetaObject, &WorkspaceChangelist::staticMetaObject,
                 &UiMixerView::staticMetaObject, &Sidechain::staticMetaObject, &AudioTable::staticMetaObject })
            ModelManager::registerManagedObjectMetaObject(meta);
        registerEffectModelClasses();
        Workspace::setNewProjectBuilder(&buildNewProjectContent);
        installAudioFileModelHooks();
        installMeteringModelHooks();
        Workspace::setRuntimeTwinFactory([](Workspace* workspace) -> QObject* {
            auto* twin = new RuntimeBuiltInAutomationScales(workspace->id(), workspace);
            twin->setParent(workspace);
            return twin;
        });
        qRegisterMetaType<RuntimeAutomationScale*>();
        qRegisterMetaType<WorkspaceItem*>();
        qRegisterMetaType<Platform*>();
        qRegisterMetaType<MixerBus*>();
        qRegisterMetaType<MixerVCA*>();
        qRegisterMetaType<ManagedRelationshipChangeEvent*>("ManagedRelationshipChangeEvent*");
        return true;
    }();
    (void)registered;
}
