// Effect twins: places in a bus's runtime chain among the valid effects and around the fader,
// values kept while invalid and pushed once at creation, a unit the engine lacks, the panner
// that changes nothing, and the live instance of an effect on an event's own bus.
#include "EffectTwinTestSupport.h"
#include "../../audio/WarningCatcher.h"

#include "Model/Runtime/RuntimeBusPanner.h"
#include "SoundSystem.h"

#include "zevo.h"
#include "zevo_playbacksystem.h"
#include "zevo_runtime_manager.h"

#include <QSignalSpy>

namespace {

using Ids = std::vector<QUuid>;

// The default kind for placed(), so tests that give only an index work with the same type of
// effect.
constexpr int LowpassSimple = 19;

class RuntimeEffectTest : public EffectTwinTest
{
protected:
    // The index is a place among the effects linked to the chain, valid or not; it is not the
    // position in the runtime. An index already taken puts the new twin ahead of the one there, so
    // placed(0) on a filled chain inserts at the front.
    RuntimeBuiltInEffect* placed(int index, int kind = LowpassSimple)
    {
        auto* twin = make<RuntimeBuiltInEffect>(kind);
        twin->setChainPosition(chain.get(), index);
        return twin;
    }
};

// The engine type of a DSP it has not registered, asked of the engine itself.
int unregisteredDspType(Zevo::System* system)
{
    // Tries types 2 to 63 and stops at the first one refused with ZEVO_ERR_PLUGIN_UNAVAILABLE. A
    // creation that fails for another reason does not count, and the search goes on.
    for (int type = 2; type < 64; ++type) {
        Zevo::DSP* dsp = nullptr;
        const ZEVO_RESULT result = system->createDSPByType(type, &dsp);
        // Released before the result is looked at, so no probe unit stays behind in the engine
        // whichever way the loop goes on.
        if (dsp)
            dsp->release();
        if (result == ZEVO_ERR_PLUGIN_UNAVAILABLE)
            return type;
    }
    // 0 means that no type in the range was refused; the caller must check for it before building
    // a twin from the answer.
    return 0;
}

// A built-in effect twin of any engine type.
class AnyTypeEffect : public RuntimeAbstractBuiltInEffect
{
public:
    AnyTypeEffect(const QUuid& id, int type, QObject* owner)
        : RuntimeAbstractBuiltInEffect(id, owner)
        , mType(type)
    {
    }
    int dspType() const override { return mType; }
    // One known name is enough to give the twin a value to store; -1 marks a name the effect does
    // not have.
    int propertyIndex(const QString& name) const override { return name == QLatin1String("level") ? 0 : -1; }

private:
    int mType;
};

} // namespace

TEST_F(RuntimeEffectTest, TheChainPlacesOnlyValidEffectsAndMovesThoseAfterOne)
{
    RuntimeBuiltInEffect* a = placed(0);
    RuntimeBuiltInEffect* b = placed(1);
    RuntimeBuiltInEffect* c = placed(2);
    // The twin keeps its place in the chain while held invalid. With links 0, 1 and 2 and the
    // middle one out, one valid effect precedes the third, so its runtime position is 1.
    b->setHeldInvalid(true);
    ASSERT_TRUE(a->isValid());
    ASSERT_TRUE(c->isValid());
    // The argument picks the side of the fader: false for the effects before it, true for those
    // after. Without a valid fader they are all listed before it.
    EXPECT_EQ(runtimeEffects(false), (Ids { a->id(), c->id() })) << "the third goes to position 1";
    EXPECT_EQ(chain->effects(), (QList<RuntimeEffect*> { a, c }));

    b->setHeldInvalid(false);
    EXPECT_EQ(runtimeEffects(false), (Ids { a->id(), b->id(), c->id() })) << "the middle one enters at 1";
    EXPECT_EQ(chain->effects(), (QList<RuntimeEffect*> { a, b, c }));

    a->setHeldInvalid(true);
    EXPECT_EQ(runtimeEffects(false), (Ids { b->id(), c->id() }));
    EXPECT_EQ(runtimeEffects(true), Ids {});
}

TEST_F(RuntimeEffectTest, TheFaderSplitsPreFromPostFaderEffects)
{
    // A, fader, B; then C enters at the front or at the end.
    const struct
    {
        const char* name;
        int position;
    } cases[] = { { "first", 0 }, { "last", 3 } };
    // Both cases run on the same chain, so each pass has to take its own twins out again before
    // the next begins.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RuntimeBuiltInEffect* a = placed(0);
        auto* fader = make<RuntimeBusFader>();
        fader->setChainPosition(chain.get(), 1);
        RuntimeBuiltInEffect* b = placed(2);
        ASSERT_TRUE(fader->isValid());
        EXPECT_EQ(runtimeEffects(false), Ids { a->id() });
        EXPECT_EQ(runtimeEffects(true), Ids { b->id() });

        // With A at 0, the fader at 1 and B at 2, index 3 is one past the end, while index 0
        // pushes all three up by one.
        RuntimeBuiltInEffect* added = placed(c.position);
        if (c.position == 0) {
            EXPECT_EQ(runtimeEffects(false), (Ids { added->id(), a->id() }));
            EXPECT_EQ(runtimeEffects(true), Ids { b->id() });
        } else {
            EXPECT_EQ(runtimeEffects(false), Ids { a->id() });
            EXPECT_EQ(runtimeEffects(true), (Ids { b->id(), added->id() }));
        }
        // Entering at the front moves the fader from 1 to 2; entering behind it leaves the fader
        // at 1.
        EXPECT_EQ(chain->faderPosition(), c.position == 0 ? 2 : 1);

        // The fader moving to the front puts every effect after it.
        fader->setChainPosition(chain.get(), 0);
        EXPECT_EQ(runtimeEffects(false), Ids {});
        EXPECT_EQ(runtimeEffects(true).size(), 3u);
        // Torn down one by one, the fader first: the others move back before it.
        fader->setHeldInvalid(true);
        EXPECT_EQ(runtimeEffects(false).size(), 3u);
        EXPECT_EQ(runtimeEffects(true), Ids {});
        // Teardown goes through validity while the twins still exist, so the checks below see what
        // it leaves in the runtime and in the chain.
        for (auto& twin : twins)
            twin->setHeldInvalid(true);
        EXPECT_EQ(runtimeEffects(false), Ids {});
        EXPECT_TRUE(chain->effects().isEmpty());
        twins.clear();
    }
}

TEST_F(RuntimeEffectTest, ValuesGivenWhileInvalidArePushedOnceAtCreation)
{
    // Holding the chain invalid keeps the filter from being created when it is placed, so the
    // calls below have no runtime effect to write to.
    chain->setHeldInvalid(true);
    RuntimeBuiltInEffect* filter = placed(0);
    filter->setPropertyValue(QStringLiteral("cutoff"), 1000.0f);
    // The later write replaces the stored 1000, so creation has to deliver 2500.
    filter->setPropertyValue(QStringLiteral("cutoff"), 2500.0f);
    filter->setPropertyValue(QStringLiteral("noSuchProperty"), 1.0f);
    filter->setBypass(true);
    EXPECT_FALSE(filter->isValid());
    EXPECT_EQ(filter->effectHandle().mixinModel(), nullptr);

    // Only the chain is released; the filter becomes valid as a consequence, without a call of its
    // own.
    chain->setHeldInvalid(false);
    ASSERT_TRUE(filter->hasResolvedEffect());
    EXPECT_FLOAT_EQ(runtimeFloat(*filter, 0), 2500.0f);
    const Zevo::EffectModel* effect = filter->effectHandle().mixinModel();
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->mBypass, 1) << "bypass reaches the runtime with the effect";
    EXPECT_EQ(filter->parameterValue(-1), QVariant()) << "an unknown name is ignored";

    // Valid, a value of the parameter's own type lands at once; other types are refused and
    // leave it as it was.
    filter->setPropertyValue(QStringLiteral("cutoff"), 800.0f);
    EXPECT_FLOAT_EQ(runtimeFloat(*filter, 0), 800.0f);
    // The parameter holds a float. 300.0 is a double and is refused although it would convert, and
    // the four bytes match a float in size but not in type.
    for (const QVariant& wrong : { QVariant(int(300)), QVariant(true), QVariant(300.0), QVariant(QByteArray(4, '\1')) }) {
        SCOPED_TRACE(wrong.typeName());
        filter->setPropertyValue(QStringLiteral("cutoff"), wrong);
        EXPECT_FLOAT_EQ(runtimeFloat(*filter, 0), 800.0f);
    }

    // Torn down, the stored value waits for the next creation.
    filter->setPropertyValue(QStringLiteral("cutoff"), 1200.0f);
    filter->setHeldInvalid(true);
    EXPECT_EQ(runtimeEffects(false), Ids {});
    filter->setHeldInvalid(false);
    // 1200 was set while the effect was live, so finding it after the rebuild shows that a live
    // write is stored as well as sent.
    EXPECT_FLOAT_EQ(runtimeFloat(*filter, 0), 1200.0f);
}

TEST_F(RuntimeEffectTest, InputFormatAndOutputFormatGoThroughTheRuntimeEffect)
{
    RuntimeBuiltInEffect* filter = placed(0);
    filter->setHeldInvalid(true);
    QSignalSpy changed(filter, &RuntimeEffect::outputFormatChanged);
    filter->setInputChannelFormat(1);
    EXPECT_EQ(changed.count(), 0) << "an effect that does not resolve only stores";
    // With no runtime effect to ask, the format passed in comes back unchanged.
    EXPECT_EQ(filter->outputChannelFormat(4), 4);

    filter->setHeldInvalid(false);
    // The one signal comes from the creation, which applies the input format stored while the
    // filter was invalid.
    EXPECT_EQ(changed.count(), 1);
    const Zevo::EffectModel* effect = filter->effectHandle().mixinModel();
    ASSERT_NE(effect, nullptr);
    // The runtime takes a speaker mode, so the stored channel format of 1 is converted before it
    // is compared.
    EXPECT_EQ(effect->mInputChannelLayout, sound->speakerModeForChannelFormat(1));
    // A filter follows its input layout: the runtime answers 0 and the input format stays.
    EXPECT_EQ(filter->outputChannelFormat(1), 1);
    // The input was set to 1, yet 6 comes back: the fallback is the argument of this call, not the
    // stored format.
    EXPECT_EQ(filter->outputChannelFormat(6), 6);

    auto* fader = make<RuntimeBusFader>();
    fader->setChainPosition(chain.get(), 1);
    QSignalSpy faderChanged(fader, &RuntimeEffect::outputFormatChanged);
    // Starts catching only once the fader is in place, so what it holds comes from the format
    // calls.
    WarningCatcher warnings;
    fader->setInputChannelFormat(5);
    EXPECT_EQ(fader->outputChannelFormat(5), 5);
    EXPECT_EQ(faderChanged.count(), 0);
    EXPECT_FALSE(fader->hasResolvedEffect());
    EXPECT_TRUE(warnings.caught().isEmpty()) << "a zero id is never looked up: "
                                             << warnings.caught().join(QLatin1Char('\n')).toStdString();
}

TEST_F(RuntimeEffectTest, AUnitTheEngineLacksFailsWith54AndTheTwinStaysValid)
{
    const int missing = unregisteredDspType(sound->system());
    ASSERT_NE(missing, 0) << "the engine registers every type up to 63";
    // Must exist before the twin enters the chain, since the failed creation reports its warning
    // there.
    WarningCatcher warnings;
    auto* lacking = make<AnyTypeEffect>(missing);
    lacking->setPropertyValue(QStringLiteral("level"), 1.0f);
    lacking->setChainPosition(chain.get(), 0);
    RuntimeBuiltInEffect* after = placed(1);

    EXPECT_TRUE(lacking->isValid());
    EXPECT_FALSE(lacking->hasResolvedEffect());
    EXPECT_TRUE(warnings.caught().join(QLatin1Char('\n')).contains(QLatin1String("ZEVO_ERROR (54)")))
        << warnings.caught().join(QLatin1Char('\n')).toStdString();
    // The twin counts among the valid effects; the runtime holds only what it could make.
    EXPECT_EQ(chain->effects(), (QList<RuntimeEffect*> { lacking, after }));
    // The second effect is linked at 1 but stands alone in the runtime, so positions there must
    // not count a twin that has no effect.
    EXPECT_EQ(runtimeEffects(false), Ids { after->id() });
    EXPECT_EQ(lacking->effectInstance(), nullptr);

    // Drops the creation warning, so the check below sees only what the teardown reports.
    warnings.clear();
    lacking->setHeldInvalid(true);
    EXPECT_EQ(runtimeEffects(false), Ids { after->id() });
    EXPECT_TRUE(warnings.caught().isEmpty()) << "nothing to take out or destroy: "
                                             << warnings.caught().join(QLatin1Char('\n')).toStdString();
}

TEST_F(RuntimeEffectTest, APannerThatChangesNothingHasNoRuntimePanner)
{
    auto* panner = make<RuntimeBusPanner>();
    panner->mBus.setTarget(bus.get());
    panner->setPropertyValue(QStringLiteral("stereoPan"), 0.5f);
    panner->setPropertyValue(QStringLiteral("mode"), 1);
    // Last holds against later arrivals: the filter is linked afterwards and still runs ahead of
    // the panner.
    panner->setChainPosition(chain.get(), RuntimeOrderedLink::Last);
    RuntimeBuiltInEffect* filter = placed(0);
    ASSERT_TRUE(panner->isValid());
    EXPECT_EQ(runtimeEffects(false), (Ids { filter->id(), panner->id() })) << "the panner runs last";
    EXPECT_FLOAT_EQ(runtimeFloat(*panner, 1), 0.5f);

    panner->setActive(false);
    // Validity is worked out again explicitly after the active flag changes, here and when the
    // panner is switched back on.
    panner->updateValidity();
    EXPECT_FALSE(panner->isValid());
    EXPECT_EQ(runtimeEffects(false), Ids { filter->id() });
    EXPECT_EQ(runtimeParameter(*panner, 1), nullptr) << "destroyed";

    // Written while there is no runtime panner, so -0.25 can only arrive through the next
    // creation.
    panner->setPropertyValue(QStringLiteral("stereoPan"), -0.25f);
    panner->setActive(true);
    panner->updateValidity();
    EXPECT_EQ(runtimeEffects(false), (Ids { filter->id(), panner->id() }));
    EXPECT_FLOAT_EQ(runtimeFloat(*panner, 1), -0.25f);
    // The mode is an integer parameter and is read through its own record type. It was set once,
    // before the first creation, and has to survive the rebuild.
    auto* mode = runtimeRecord<Zevo::EffectParameterInt>(*panner, 0);
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->mValue, 1);
}

TEST_F(RuntimeEffectTest, AnEffectOnAnEventBusMakesNoBusInstanceForItsLiveValues)
{
    RuntimeBuiltInEffect* filter = placed(0);
    // Makes sure that the null instances below do not simply come from an effect that was never
    // created.
    ASSERT_TRUE(filter->hasResolvedEffect());
    Zevo::PlaybackSystem* playback = sound->runtime()->playbackSystem();
    const int buses = playback->busInstanceCount();
    const int effects = playback->effectInstanceCount();
    // Asked several times, because an instance made on demand could appear on any of the calls.
    for (int poll = 0; poll < 3; ++poll)
        EXPECT_EQ(filter->effectInstance(), nullptr);
    // A null answer alone would not show that nothing was built on the way, so the counts are
    // compared with those taken before the polling.
    EXPECT_EQ(playback->busInstanceCount(), buses);
    EXPECT_EQ(playback->effectInstanceCount(), effects);
}
