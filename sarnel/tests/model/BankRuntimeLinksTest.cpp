// The runtime links of banks beyond their strips: a bank's twin carries the twins of its
// events, and the master bank's twin the project's automation scales; each is held by the
// bank only while both twins are valid.
#include "EventModelTestSupport.h"

#include "LinearCurveStrategy.h"

#include "Model/Bank.h"
#include "Model/MasterBank.h"
#include "Model/MasterBankFolder.h"
#include "Model/Runtime/RuntimeAutomationScale.h"
#include "Model/Runtime/RuntimeBank.h"
#include "Model/Runtime/RuntimeBuiltInAutomationScales.h"
#include "Model/Runtime/RuntimeEvent.h"

#include <memory>

namespace {

class BankRuntimeLinksTest : public EventModelTest
{
protected:
    bool runsSoundSystem() const override { return true; }

    MasterBank* masterBank() const
    {
        auto* folder = qobject_cast<MasterBankFolder*>(workspace->masterBankFolder());
        if (!folder)
            return nullptr;
        for (Bank* bank : folder->banks()) {
            if (auto* found = qobject_cast<MasterBank*>(bank))
                return found;
        }
        return nullptr;
    }
};

} // namespace

TEST_F(BankRuntimeLinksTest, ABanksEventsAreLinkedAndHeldWhileBothTwinsAreValid)
{
    auto* bank = make<Bank>("Bank");
    Event* event = newEvent();
    ASSERT_TRUE(bank && event);
    RuntimeBank* twin = bank->runtimeBank();
    RuntimeEvent* eventTwin = event->runtimeEvent();
    ASSERT_TRUE(twin && eventTwin);

    edit([&] { bank->addEvent(event); });
    EXPECT_TRUE(twin->eventLinks().contains(eventTwin));
    struct Step {
        const char* what;
        RuntimeObject* changed;
        bool valid;
        bool held;
    };
    const Step steps[] = {
        { "event valid, bank not yet", eventTwin, true, false },
        { "bank valid too", twin, true, true },
        { "event invalid", eventTwin, false, false },
        { "event valid again", eventTwin, true, true },
    };
    eventTwin->setHeldInvalid(true);
    twin->setHeldInvalid(true);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.changed->setHeldInvalid(!step.valid);
        EXPECT_EQ(twin->validEvents().contains(eventTwin), step.held);
    }

    // Removed from the bank, the event's twin leaves the links; undo brings it back.
    edit([&] { bank->removeEvent(event); });
    EXPECT_FALSE(twin->eventLinks().contains(eventTwin));
    EXPECT_TRUE(twin->validEvents().isEmpty());
    project->dataSet->undoStack()->undo();
    EXPECT_TRUE(twin->eventLinks().contains(eventTwin));
    EXPECT_EQ(twin->validEvents(), QList<RuntimeEvent*> { eventTwin });
}

TEST_F(BankRuntimeLinksTest, TheMasterBankCarriesTheProjectsAutomationScales)
{
    auto* scales = qobject_cast<RuntimeBuiltInAutomationScales*>(workspace->runtimeTwin());
    ASSERT_NE(scales, nullptr) << "the project root has its twin from the start";
    EXPECT_EQ(scales->parent(), workspace);
    MasterBank* bank = masterBank();
    ASSERT_NE(bank, nullptr);
    RuntimeBank* twin = bank->runtimeBank();
    ASSERT_NE(twin, nullptr);
    EXPECT_EQ(bank->projectScales(), scales);
    // The built-in scales are linked from the start; valid or not, each is carried.
    QSet<RuntimeObject*> builtIn;
    QSet<RuntimeAutomationScale*> validBuiltIn;
    for (RuntimeAutomationScale* scale : scales->allScales()) {
        builtIn.insert(scale);
        if (scale->isValid())
            validBuiltIn.insert(scale);
    }
    EXPECT_FALSE(builtIn.isEmpty());
    EXPECT_EQ(twin->scaleLinks().targets(), builtIn);
    const auto validScales = [twin] {
        const QList<RuntimeAutomationScale*> valid = twin->validScales();
        return QSet<RuntimeAutomationScale*>(valid.begin(), valid.end());
    };

    // Scales added while the bank is in the graph join its links.
    RuntimeAutomationScale* pan
        = scales->addAutomationScale(std::make_unique<RuntimeAutomationScale>(QUuid::createUuid(), workspace));
    RuntimeAutomationScale* width
        = scales->addAutomationScale(std::make_unique<RuntimeAutomationScale>(QUuid::createUuid(), workspace));
    EXPECT_EQ(twin->scaleLinks().targets(), (builtIn + QSet<RuntimeObject*> { pan, width }));
    width->setHeldInvalid(true);
    ASSERT_TRUE(twin->isValid());
    pan->updateMappingPoints(std::make_shared<LinearCurveStrategy>(0.0f, 1.0f));
    ASSERT_TRUE(pan->isValid());
    EXPECT_EQ(validScales(), validBuiltIn + QSet<RuntimeAutomationScale*> { pan });

    // Leaving the graph drops them; entering again links every scale of the table.
    bank->leftGraph();
    EXPECT_TRUE(twin->scaleLinks().targets().isEmpty());
    EXPECT_TRUE(twin->validScales().isEmpty());
    bank->enteredGraph();
    EXPECT_EQ(twin->scaleLinks().targets(), (builtIn + QSet<RuntimeObject*> { pan, width }));
    width->updateMappingPoints(std::make_shared<LinearCurveStrategy>(0.0f, 1.0f));
    width->setHeldInvalid(false);
    EXPECT_EQ(validScales(), (validBuiltIn + QSet<RuntimeAutomationScale*> { pan, width }));
    // A plain bank carries no scales.
    auto* plain = make<Bank>("Bank");
    ASSERT_NE(plain, nullptr);
    EXPECT_TRUE(plain->runtimeBank()->scaleLinks().targets().isEmpty());
}
