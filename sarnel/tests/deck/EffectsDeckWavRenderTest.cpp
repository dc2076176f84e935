// The effects deck end to end through the tool's runtime: "Zevo Lowpass" added from the rack's
// menu on the bus an auditioned event plays through lowers the high-frequency energy of what
// the non-real-time WAV writer renders; bypassing it from the unit's menu restores it, and undo
// takes the effect away again.
#include "AuditionWavTestSupport.h"

#include "Controls/ExpandingSceneGraphicsViews.h"
#include "Deck/EffectsDeckWidget.h"
#include "Deck/EffectsUnitGraphicsWidget.h"
#include "Model/FilterEffects.h"
#include "Model/MixerBusEffectChain.h"
#include "Model/MixerGroup.h"
#include "Model/MixerInput.h"
#include "UndoStack.h"
#include "WorkspaceDataSet.h"

#include <QMenu>
#include <QTest>

#include <memory>

namespace {

using namespace audition_wav;

const double kSeconds = 0.5;
// The tone's length in frames, which the test also uses to step from one rendered pass to the
// next.
const int kFrames = int(kSeconds * kRate);
const double kLow = 200.0;
const double kHigh = 8000.0;

// The amplitude of one frequency over a stretch (a single-bin Fourier sum).
double amplitudeAt(const std::vector<float>& samples, long from, long frames, double frequency)
{
    // Correlates the stretch with a cosine and a sine, so the phase at which the tone starts
    // doesn't matter. The caller must keep from + frames within the samples and frames above zero,
    // as neither is checked here.
    double re = 0.0, im = 0.0;
    for (long i = 0; i < frames; ++i) {
        const double phase = 2.0 * M_PI * frequency * double(i) / kRate;
        re += samples[size_t(from + i)] * std::cos(phase);
        im += samples[size_t(from + i)] * std::sin(phase);
    }
    // The factor 2 / frames turns the sum into a peak amplitude: a sine of 0.25 over whole cycles
    // gives 0.25.
    return 2.0 * std::sqrt(re * re + im * im) / double(frames);
}

// Searches depth first in menu order for an exact text match, testing an entry before its submenu.
// Returns null when nothing matches.
QAction* findEntry(const QMenu* menu, const QString& text)
{
    for (QAction* action : menu->actions()) {
        if (action->text() == text)
            return action;
        if (action->menu()) {
            if (QAction* found = findEntry(action->menu(), text))
                return found;
        }
    }
    return nullptr;
}

class EffectsDeckWavRenderTest : public AuditionWavTest
{
protected:
    void SetUp() override
    {
        AuditionWavTest::SetUp();
        // A fatal assertion in the base set-up only returns from that function, so it has to be
        // checked here before going on.
        ASSERT_FALSE(HasFatalFailure());
        // Two equal sines, which together peak at no more than 0.5 and so stay clear of full
        // scale.
        file = generatedAudioFile(QStringLiteral("tone.wav"), kFrames, [](int frame) {
            return 0.25 * std::sin(2.0 * M_PI * kLow * frame / kRate) + 0.25 * std::sin(2.0 * M_PI * kHigh * frame / kRate);
        });
        ASSERT_NE(file, nullptr);
        ASSERT_NE(placeSingleSound(0.0, kSeconds, file), nullptr);
        edit([&] {
            bus = mixer->createGroupBus(QStringLiteral("Bus"));
            // Inside the lambda a failed assertion leaves only the lambda, but the recorded
            // failure still keeps the test body from running.
            ASSERT_NE(bus, nullptr);
            ASSERT_TRUE(event->mixerInput()->setOutput(bus));
        });
    }

    AudioFile* file = nullptr;
    MixerGroup* bus = nullptr;
};

TEST_F(EffectsDeckWavRenderTest, TheLowpassFromTheRackMenuFiltersTheRenderAndBypassAndUndoRestoreIt)
{
    // First of four passes, all measured at the end in this order: dry, filtered, bypassed,
    // undone.
    ASSERT_NO_FATAL_FAILURE(audition(kSeconds));

    EffectsDeckWidget deck;
    deck.resize(1200, EffectsDeckWidget::kDeckExtent);
    deck.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&deck));
    deck.setObject(bus);
    for (int turn = 0; turn < 3; ++turn)
        QCoreApplication::processEvents();
    ASSERT_EQ(deck.units().size(), 1);
    EffectsUnitGraphicsWidget* fader = deck.units().first();
    // Lays the deck out first, then the viewport point at the item's centre.
    const auto pointOf = [&](QGraphicsItem* item) {
        for (int turn = 0; turn < 3; ++turn)
            QCoreApplication::processEvents();
        return deck.view()->mapFromScene(item->mapToScene(item->boundingRect().center()));
    };
    // Right of the fader's centre: the effect goes after it, in the rack's menu.
    std::unique_ptr<QMenu> rack(deck.createContextMenuAt(pointOf(fader) + QPoint(int(fader->boundingRect().width()), 0)));
    ASSERT_NE(rack, nullptr);
    QAction* lowpass = findEntry(rack.get(), QStringLiteral("Zevo Lowpass"));
    ASSERT_NE(lowpass, nullptr);
    lowpass->trigger();
    rack.reset();
    EffectChain* chain = bus->effectChain();
    // The fader plus the new effect. Finding the low-pass last shows that it went in after the
    // fader.
    ASSERT_EQ(chain->effects().size(), 2);
    auto* filter = qobject_cast<LowpassEffect*>(chain->effects().last());
    ASSERT_NE(filter, nullptr);
    ASSERT_EQ(deck.units().size(), 2);
    ASSERT_NO_FATAL_FAILURE(audition(kSeconds));

    EffectsUnitGraphicsWidget* unit = deck.units().last();
    QTest::mousePress(deck.view()->viewport(), Qt::RightButton, {}, pointOf(unit));
    QTest::mouseRelease(deck.view()->viewport(), Qt::RightButton, {}, pointOf(unit));
    ASSERT_TRUE(unit->isSelected());
    std::unique_ptr<QMenu> menu(deck.createContextMenuAt(pointOf(unit)));
    QAction* bypass = menu ? findEntry(menu.get(), QStringLiteral("Bypass")) : nullptr;
    ASSERT_NE(bypass, nullptr);
    bypass->trigger();
    menu.reset();
    ASSERT_TRUE(filter->bypass());
    ASSERT_NO_FATAL_FAILURE(audition(kSeconds));

    QUndoStack* undo = project->dataSet->undoStack();
    // Undo runs backwards: the first step clears the bypass, the second removes the low-pass and
    // leaves the fader alone in the chain.
    undo->undo();
    ASSERT_FALSE(filter->bypass());
    undo->undo();
    ASSERT_EQ(chain->effects().size(), 1);
    ASSERT_EQ(deck.units().size(), 1);
    ASSERT_NO_FATAL_FAILURE(audition(kSeconds));

    const HeardWav wav = heard();
    const std::vector<float> left = wav.channel(0);
    // Leaves out the onset, where the filter is still settling. At 48000 Hz, for instance, the
    // measurement covers frames 4096 to 16096 of a 24000-frame tone.
    const long skip = 4096;
    // A quarter of a second holds 50 cycles of 200 Hz and 2000 of 8 kHz, so neither tone leaks
    // into the other's measurement.
    const long window = kFrames / 2;
    QList<long> starts;
    long from = 0;
    for (int pass = 0; pass < 4; ++pass) {
        const long start = firstSound(left, size_t(from), 1e-3f);
        ASSERT_GE(start, 0) << "pass " << pass << " of " << wav.frames() << " frames";
        starts << start;
        // Resumes the search a tenth of a second past the tone's end, so that its tail isn't taken
        // for the next pass. The passes must lie further apart than that.
        from = start + kFrames + kRate / 10;
    }
    // Dividing by the low tone cancels any overall level difference between passes.
    auto highShare = [&](long start) {
        return amplitudeAt(left, start + skip, window, kHigh) / amplitudeAt(left, start + skip, window, kLow);
    };
    const double dry = highShare(starts[0]);
    ASSERT_GT(dry, 0.5) << "the tone reaches the output with both parts";
    // With a dry share of 1.0, the filtered share must fall below 0.25, while the bypassed and
    // undone ones must lie between 0.9 and 1.1.
    EXPECT_LT(highShare(starts[1]), 0.25 * dry) << "the low-pass at 2 kHz takes the 8 kHz part out";
    EXPECT_NEAR(highShare(starts[2]), dry, 0.1 * dry) << "bypassed";
    EXPECT_NEAR(highShare(starts[3]), dry, 0.1 * dry) << "undone";
}

} // namespace
