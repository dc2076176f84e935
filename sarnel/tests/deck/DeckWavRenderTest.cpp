// A deck dial's drag heard in the audition: an event plays a generated tone through a group bus
// of the project mixer, once at the bus's 0 dB and once after a mouse drag on the bus's deck
// volume dial; the non-real-time WAV writer's second pass is quieter by the dragged decibels.
#include "AuditionWavTestSupport.h"

#include "Controls/DialGraphicsWidget.h"
#include "Deck/BuiltInEffectPanels.h"
#include "Deck/DialControl.h"
#include "Model/LevelEffects.h"
#include "Model/MixerBusEffectChain.h"
#include "Model/MixerGroup.h"
#include "Model/MixerInput.h"
#include "Model/Runtime/RuntimeStrip.h"

#include <QCursor>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QTest>
#include <QWindow>

namespace {

using namespace audition_wav;

// Serves as the length of the tone and of each audition. At a rate of 48000, for example, kFrames
// is 24000.
const double kSeconds = 0.5;
const int kFrames = int(kSeconds * kRate);

// The event's mixer input goes to the bus, so a change on the bus changes the WAV. Both tests
// audition once for a reference, turn a dial with the mouse, audition again and compare the two
// passes inside one recording.
class DeckWavRenderTest : public AuditionWavTest
{
protected:
    void SetUp() override
    {
        AuditionWavTest::SetUp();
        // An ASSERT that fails in the base SetUp leaves only that function, so without this check
        // the lines below would still run.
        ASSERT_FALSE(HasFatalFailure());
        file = generatedAudioFile(QStringLiteral("tone.wav"), kFrames,
            [](int frame) { return 0.4 * std::sin(2.0 * M_PI * 440.0 * frame / kRate); });
        ASSERT_NE(file, nullptr);
        ASSERT_NE(placeSingleSound(0.0, kSeconds, file), nullptr);
        edit([&] {
            bus = mixer->createGroupBus(QStringLiteral("Bus"));
            // Leaves only the lambda, but the recorded failure still keeps the test body from
            // running.
            ASSERT_NE(bus, nullptr);
            ASSERT_TRUE(event->mixerInput()->setOutput(bus));
        });
    }

    AudioFile* file = nullptr;
    MixerGroup* bus = nullptr;
};

TEST_F(DeckWavRenderTest, DraggingTheBusVolumeDialLowersWhatTheWavWriterRenders)
{
    ASSERT_NO_FATAL_FAILURE(audition(kSeconds));

    QGraphicsScene scene(0, 0, 300, 200);
    QGraphicsView view(&scene);
    // Frameless and aligned to the top left, the view shows the scene of its own size one to one.
    view.setFrameShape(QFrame::NoFrame);
    view.setAlignment(Qt::AlignLeft | Qt::AlignTop);
    view.resize(300, 200);
    DeckDialControl* dial = createDeckDialControl(static_cast<PropertyAccessorInterface*>(bus), "volume", Qt::red,
        DeckDialControl::Large);
    scene.addItem(dial);
    dial->setPos(50, 20);
    dial->resize(dial->effectiveSizeHint(Qt::PreferredSize));
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QWindow* window = view.window()->windowHandle();
    const QPointF at = dial->dialGraphicsWidget()->mapToScene(dial->dialGraphicsWidget()->boundingRect().center());
    // The press goes to the window, so it needs coordinates of the top-level view, while QCursor
    // needs screen coordinates.
    const auto windowPoint = [&](const QPointF& p) { return view.viewport()->mapTo(&view, view.mapFromScene(p)); };
    const auto globalPoint = [&](const QPointF& p) { return view.viewport()->mapToGlobal(view.mapFromScene(p)); };
    // The cursor is held at the press point, so every move starts from there.
    QCursor::setPos(globalPoint(at));
    QCoreApplication::processEvents();
    QTest::mousePress(window, Qt::LeftButton, {}, windowPoint(at));
    // The target is the same each time, yet the four moves add up to 40 pixels because each one
    // starts from the press point again.
    for (int i = 0; i < 4; ++i) {
        QCursor::setPos(globalPoint(at + QPointF(0, 10)));
        for (int turn = 0; turn < 3; ++turn)
            QCoreApplication::processEvents();
    }
    QTest::mouseRelease(window, Qt::LeftButton, {}, windowPoint(at));
    const float dragged = bus->floatPropertyValue("volume");
    // The upper bound asks for a clear change. The lower one keeps the second pass detectable: at
    // -40 dB the peak of 0.4 is still 0.004, well above the 1e-4 searched for below.
    ASSERT_LT(dragged, -3.0f);
    ASSERT_GT(dragged, -40.0f);
    EXPECT_FLOAT_EQ(bus->runtimeStrip()->volume(), dragged);

    ASSERT_NO_FATAL_FAILURE(audition(kSeconds));
    const HeardWav wav = heard();
    const std::vector<float> left = wav.channel(0);
    const long first = firstSound(left, 0, 1e-3f);
    ASSERT_GE(first, 0) << "the WAV writer wrote " << wav.frames() << " frames";
    // The search starts a tenth of a second past the first tone, so its end is not taken for the
    // second pass. With 48000 frames a second and first at 1000 it starts at 29800.
    const long second = firstSound(left, size_t(first + kFrames + kRate / 10), 1e-4f);
    ASSERT_GT(second, first) << "the second pass";
    // Leaves out the onset. The measured half tone still ends inside the sound: 2048 + 12000 of
    // 24000 frames at 48000.
    const long skip = 2048;
    const double loud = rms(left, first + skip, kFrames / 2);
    const double quiet = rms(left, second + skip, kFrames / 2);
    ASSERT_GT(loud, 0.0);
    ASSERT_GT(quiet, 0.0);
    // A dial at -18 dB, for example, should give a ratio of about 0.126.
    EXPECT_NEAR(20.0 * std::log10(quiet / loud), dragged, 0.5);
}

// The compressor panel's threshold dial, dragged down through the tone's level, compresses what
// the WAV writer renders on the second pass.
TEST_F(DeckWavRenderTest, DraggingTheCompressorThresholdDownCompressesTheRender)
{
    CompressorEffect* compressor = nullptr;
    edit([&] {
        compressor = qobject_cast<CompressorEffect*>(project->create(QStringLiteral("CompressorEffect")));
        ASSERT_NE(compressor, nullptr);
        bus->effectChain()->insertEffect(0, compressor);
        // With a ratio of 10, a level 10 dB above the threshold leaves only 1 dB above it.
        compressor->setPropertyValue("ratio", 10.0f);
    });
    ASSERT_NO_FATAL_FAILURE(audition(kSeconds));

    QGraphicsScene scene(0, 0, 400, 200);
    QGraphicsView view(&scene);
    view.setFrameShape(QFrame::NoFrame);
    view.setAlignment(Qt::AlignLeft | Qt::AlignTop);
    view.resize(400, 200);
    auto* panel = new CompressorEffectPanel(compressor);
    scene.addItem(panel);
    panel->resize(panel->effectiveSizeHint(Qt::PreferredSize).width(), 178);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    DeckDialControl* threshold = nullptr;
    // Finds the dial by the property it is bound to, so the panel's layout may change without
    // breaking the test.
    for (QGraphicsItem* item : scene.items()) {
        auto* dial = dynamic_cast<DeckDialControl*>(item);
        if (dial && dial->propertyAccessor()->propertyName() == "threshold")
            threshold = dial;
    }
    ASSERT_NE(threshold, nullptr);
    QWindow* window = view.window()->windowHandle();
    const QPointF at
        = threshold->dialGraphicsWidget()->mapToScene(threshold->dialGraphicsWidget()->boundingRect().center());
    const auto windowPoint = [&](const QPointF& p) { return view.viewport()->mapTo(&view, view.mapFromScene(p)); };
    const auto globalPoint = [&](const QPointF& p) { return view.viewport()->mapToGlobal(view.mapFromScene(p)); };
    QCursor::setPos(globalPoint(at));
    QCoreApplication::processEvents();
    QTest::mousePress(window, Qt::LeftButton, {}, windowPoint(at));
    for (int i = 0; i < 10; ++i) {
        QCursor::setPos(globalPoint(at + QPointF(0, 10)));
        for (int turn = 0; turn < 3; ++turn)
            QCoreApplication::processEvents();
    }
    QTest::mouseRelease(window, Qt::LeftButton, {}, windowPoint(at));
    const float dragged = compressor->floatPropertyValue("threshold");
    ASSERT_LT(dragged, -20.0f) << "the drag lowered the threshold";

    ASSERT_NO_FATAL_FAILURE(audition(kSeconds));
    const HeardWav wav = heard();
    const std::vector<float> left = wav.channel(0);
    const long first = firstSound(left, 0, 1e-3f);
    ASSERT_GE(first, 0);
    const long second = firstSound(left, size_t(first + kFrames + kRate / 10), 1e-4f);
    ASSERT_GT(second, first) << "the second pass";
    // Twice the skip of the volume test, which gives the compressor more time to settle before the
    // level is measured.
    const long skip = 4096;
    const double open = rms(left, first + skip, kFrames / 2);
    const double compressed = rms(left, second + skip, kFrames / 2);
    ASSERT_GT(open, 0.0);
    ASSERT_GT(compressed, 0.0);
    // The tone's RMS is about -11 dB, so a threshold of -20 leaves it 9 dB above. An ideal
    // compressor with a ratio of 10 and no make-up gain takes away nine tenths of that, about 8
    // dB.
    EXPECT_LT(20.0 * std::log10(compressed / open), -6.0) << "the tone lies well above the new threshold";
}

} // namespace
