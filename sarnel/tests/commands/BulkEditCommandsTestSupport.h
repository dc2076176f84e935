#pragma once

#include "CommandsTestSupport.h"

#include "BulkEditModel.h"
#include "Command.h"
#include "ManagedObjectSelectionModel.h"
#include "Menu.h"
#include "ModalWatcher.h"
#include "Model/EventBulkEditEvaluator.h"
#include "Model/MixerBus.h"
#include "Model/MixerBusEffectChain.h"
#include "Model/MixerEffect.h"

#include <QTest>

// Events edited together: the first is shown, the others are its bulk-edit equivalents, and
// commands take the bulk-edit model from a menu as the deck's do.
class BulkEditCommandsTest : public CommandsTest
{
protected:
    void bulkEdit(const QList<Event*>& events)
    {
        model = std::make_unique<BulkEditModel>();
        auto* evaluator = new EventBulkEditEvaluator(model.get());
        evaluator->setSelectionModel(&selection);
        selection.setCurrentAndSelection(events.first());
        QList<ManagedObject*> objects;
        for (Event* event : events)
            objects << event;
        selection.setSelection(objects);
        menu = std::make_unique<Menu>();
        menu->setBulkEditModel(model.get());
    }

    // Gives the command the menu's context; the test keeps ownership.
    template <typename C> C* inContext(C* command)
    {
        command->setContextFromWidget(menu.get());
        return command;
    }

    // Waits until the model gives the object `count` equivalents of the class.
    bool equivalentsReady(ManagedObject* object, const QMetaObject& ofClass, int count)
    {
        return QTest::qWaitFor(
            [&] { return bulkEditEquivalentsIn(model.get(), object, ofClass).size() == count; }, 5000);
    }

    static MixerBusEffectChain* chainOf(Event* event)
    {
        return qobject_cast<MixerBus*>(event->groupTracks().first()->bus())->effectChain();
    }

    // A new effect of the entity appended to the chain, as one undo step.
    MixerEffect* appendEffect(EffectChain* chain, const char* entity)
    {
        MixerEffect* effect = nullptr;
        edit([&] {
            ManagedObjectPtr made = createNewObject(chain, QString::fromLatin1(entity));
            held.append(made);
            effect = qobject_cast<MixerEffect*>(made.data());
            ASSERT_NE(effect, nullptr);
            chain->addEffect(effect);
        });
        return effect;
    }

    void TearDown() override
    {
        menu.reset();
        selection.clearCurrentAndSelection();
        model.reset();
        CommandsTest::TearDown();
    }

    ManagedObjectSelectionModel selection;
    std::unique_ptr<BulkEditModel> model;
    std::unique_ptr<Menu> menu;
};
