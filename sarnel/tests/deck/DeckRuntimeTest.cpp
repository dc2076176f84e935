// A deck dial's edits reach the runtime: dragging a bus volume dial sets the runtime bus's
// volume through the runtime's handles, once per written value, and undo sets it back.
#include "DeckTestSupport.h"

#include "Controls/DialGraphicsWidget.h"
#include "Deck/DialControl.h"
#include "Model/MixerMaster.h"
#include "Model/Runtime/RuntimeStrip.h"
#include "RuntimeEditRecorder.h"
#include "SoundSystem.h"

namespace {

// Adds nothing to the base fixture and only gives the runtime test a suite name of its own.
class DeckRuntimeTest : public DeckTest
{
};

TEST_F(DeckRuntimeTest, DraggingABusVolumeDialSetsTheRuntimeBusVolume)
{
    MixerBus* master = mixer->masterBus();
    SoundSystem* system = soundSystemForObject(master);
    ASSERT_NE(system, nullptr);
    ASSERT_NE(system->runtime(), nullptr);
    RuntimeStrip* twin = master->runtimeStrip();
    ASSERT_NE(twin, nullptr);
    ASSERT_TRUE(twin->isValid());
    auto* dial = createDeckDialControl(static_cast<PropertyAccessorInterface*>(master), "volume", Qt::red,
        DeckDialControl::Large);
    scene->addItem(dial);
    dial->setPos(100, 40);
    dial->resize(dial->effectiveSizeHint(Qt::PreferredSize));
    dial->setContext(editorContext);
    QCoreApplication::processEvents();

    // The recorder starts once the dial is bound and pending events are done, so what it hears
    // comes from the drag.
    RuntimeEditRecorder recorder(system->runtime());
    const QPointF at = dial->dialGraphicsWidget()->mapToScene(dial->dialGraphicsWidget()->boundingRect().center());
    drag(at, -60);
    const float dragged = master->floatPropertyValue("volume");
    ASSERT_LT(dragged, -1.0f);
    EXPECT_FLOAT_EQ(twin->volume(), dragged);
    const std::vector<std::string> edits = recorder.take();
    std::vector<std::string> volumes;
    for (const std::string& edit : edits) {
        // Searching backwards from position 0 can match only at the start, so this keeps the edits
        // that begin with "volume ".
        if (edit.rfind("volume ", 0) == 0)
            volumes.push_back(edit);
    }
    ASSERT_FALSE(volumes.empty()) << "the handle heard no volume";
    EXPECT_EQ(volumes.size(), 6u) << "one per move of the drag";
    // The prefix "volume " is 7 characters long, so "volume -3.5" leaves "-3.5" to parse. The
    // tolerance allows for rounding in the text.
    EXPECT_NEAR(std::stof(volumes.back().substr(7)), dragged, 0.01f);

    // A single undo must bring the volume from the dragged value back to 0, so the six writes of
    // the drag count as one undo step.
    undoStack()->undo();
    EXPECT_FLOAT_EQ(twin->volume(), 0.0f);
    const std::vector<std::string> undone = recorder.take();
    ASSERT_FALSE(undone.empty());
    EXPECT_EQ(undone.back(), "volume 0");
    recorder.stop();
}

} // namespace
