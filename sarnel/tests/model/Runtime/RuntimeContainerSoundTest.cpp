// Multi sound and scatterer twins against a running runtime: the playlist mirrors the valid
// children in model order, play percentages become weights, the output layout follows the
// children or the scatterer, and the spawn settings reach the spawning instrument.
#include "InstrumentTwinTestSupport.h"

#include "Model/MixerEffect.h"
#include "Model/Runtime/RuntimeGuid.h"
#include "Model/Runtime/RuntimeMultiSound.h"
#include "Model/Runtime/RuntimeSingleSound.h"
#include "Model/Runtime/RuntimeSoundScatterer.h"
#include "SoundSystem.h"

#include "zevo_instrumentmodel.h"
#include "zevo_playback_playlist.h"
#include "zevo_playbacksystem.h"

#include <QSignalSpy>

#include <limits>

namespace {

// Writes one line per playlist change of any multi or spawning instrument: "add", "remove",
// "weight", "clear".
class PlaylistRecorder : public Zevo::PlaylistInstrumentModelObserver
{
public:
    explicit PlaylistRecorder(Zevo::Manager* manager)
        : mManager(manager)
    {
        Zevo::ObserverLists::registerObserver(
            manager->models().list(Zevo::SharedList_PlaylistInstrumentModel), static_cast<Zevo::PlaylistInstrumentModelObserver*>(this));
    }
    ~PlaylistRecorder() override
    {
        Zevo::ObserverLists::unregisterObserver(
            mManager->models().list(Zevo::SharedList_PlaylistInstrumentModel), static_cast<Zevo::PlaylistInstrumentModelObserver*>(this));
    }

    ZEVO_RESULT onAddEntry(Zevo::PlaylistInstrumentModel*, const ZEVO_GUID&, int, float) override
    {
        return write("add");
    }
    ZEVO_RESULT onSetEntryWeight(Zevo::PlaylistInstrumentModel*, const ZEVO_GUID&, int, float) override
    {
        return write("weight");
    }
    ZEVO_RESULT onRemoveEntry(Zevo::PlaylistInstrumentModel*, const ZEVO_GUID&) override { return write("remove"); }
    ZEVO_RESULT onClear(Zevo::PlaylistInstrumentModel*) override { return write("clear"); }

    std::vector<std::string> take()
    {
        std::vector<std::string> taken;
        taken.swap(lines);
        return taken;
    }
    std::vector<std::string> lines;

private:
    ZEVO_RESULT write(const char* line)
    {
        lines.emplace_back(line);
        return ZEVO_OK;
    }
    Zevo::Manager* mManager;
};

class RuntimeContainerSoundTest : public InstrumentTwinTest
{
protected:
    void SetUp() override
    {
        InstrumentTwinTest::SetUp();
        playlist = std::make_unique<PlaylistRecorder>(sound->runtime());
    }
    void TearDown() override
    {
        playlist.reset();
        InstrumentTwinTest::TearDown();
    }

    RuntimeMultiSound* placedMulti()
    {
        auto* multi = make<RuntimeMultiSound>();
        place(multi);
        return multi;
    }
    RuntimeSingleSound* child(RuntimeSoundContainer* container, int index)
    {
        auto* made = make<RuntimeSingleSound>();
        made->setContainer(container, index);
        return made;
    }
    static const Zevo::MultiInstrumentModel* model(const RuntimeMultiSound* multi)
    {
        return multi->multiInstrumentHandle().model();
    }
    // The runtime playlist's instruments, as the twins whose ids they carry.
    static QList<const RuntimeObject*> entries(const RuntimeMultiSound* multi, QList<const RuntimeObject*> candidates)
    {
        QList<const RuntimeObject*> result;
        const Zevo::MultiInstrumentModel* m = model(multi);
        if (!m)
            return result;
        for (int i = 0; i < int(m->entries().count()); ++i) {
            const RuntimeObject* found = nullptr;
            for (const RuntimeObject* candidate : candidates) {
                if (m->entries()[i].instrument == QUuid_toZevoGuid(candidate->id()))
                    found = candidate;
            }
            result.append(found);
        }
        return result;
    }
    static QList<float> runtimeWeights(const RuntimeMultiSound* multi)
    {
        QList<float> result;
        if (const Zevo::MultiInstrumentModel* m = model(multi)) {
            for (int i = 0; i < int(m->entries().count()); ++i)
                result.append(m->entries()[i].weight);
        }
        return result;
    }

    std::unique_ptr<PlaylistRecorder> playlist;
};

} // namespace

TEST_F(RuntimeContainerSoundTest, PlayPercentagesOfListedChildrenBecomeTheRuntimesWeights)
{
    const float none = -1.0f;
    const struct
    {
        const char* name;
        QList<float> listed;   // per valid child: its stored percentage, or none
        QList<float> unlisted; // percentages of children that are not valid
        QList<float> weights;
        float defaultShare;
    } cases[] = {
        { "no percentages", { none, none, none }, {}, { 1, 1, 1 }, 100.0f / 3 },
        { "one at 50", { 50, none, none }, {}, { 50, 25, 25 }, 25 },
        { "both at 0", { 0, 0 }, {}, { 1, 1 }, 0 },
        { "both set", { 30, 70 }, {}, { 30, 70 }, 0 },
        { "one at 0", { 0, none }, {}, { 0, 100 }, 100 },
        { "four, one at 40", { 40, none, none, none }, {}, { 40, 20, 20, 20 }, 20 },
        // An invalid child's stored percentage does not shrink the share of the listed ones
        // (counted, 2 listed and 3 stored would give the unset child a negative weight).
        { "an unlisted child's percentage", { none, 30 }, { 80, 20 }, { 70, 30 }, 70 },
        { "only unlisted percentages", { none, none }, { 90 }, { 1, 1 }, 50 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RuntimeMultiSound* multi = placedMulti();
        ASSERT_TRUE(multi->isValid());
        QList<RuntimeSingleSound*> children;
        for (int i = 0; i < c.listed.size(); ++i)
            children.append(child(multi, i));
        for (int i = 0; i < c.listed.size(); ++i) {
            if (c.listed.at(i) != none)
                multi->setPlayPercentage(children.at(i), c.listed.at(i));
        }
        for (float percentage : c.unlisted) {
            RuntimeSingleSound* invalid = child(multi, multi->sounds().size());
            invalid->setHeldInvalid(true);
            multi->setPlayPercentage(invalid, percentage);
        }
        ASSERT_EQ(multi->sounds().size(), c.listed.size());
        EXPECT_EQ(runtimeWeights(multi), c.weights);
        EXPECT_EQ(multi->weights(), c.weights);
        EXPECT_FLOAT_EQ(multi->defaultPlayPercentage(), c.defaultShare);
    }
}

TEST_F(RuntimeContainerSoundTest, TheRuntimePlaylistFollowsTheModelOrderOfValidChildren)
{
    RuntimeMultiSound* multi = placedMulti();
    const Zevo::MultiInstrumentModel* m = model(multi);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->mSelectionMode, unsigned(Zevo::PlaylistSelectionMode_SelectNormal));
    EXPECT_EQ(m->mPlayMode, unsigned(Zevo::PlaylistPlayMode_Sequential)) << "not randomized yet";
    multi->setRandomized(true);
    EXPECT_EQ(m->mPlayMode, unsigned(Zevo::PlaylistPlayMode_SmartRandom));

    RuntimeSingleSound* a = child(multi, 0);
    RuntimeSingleSound* c = child(multi, 1);
    multi->setPlayPercentage(c, 60.0f);
    const QList<const RuntimeObject*> all { a, c };
    EXPECT_EQ(entries(multi, all), (QList<const RuntimeObject*> { a, c }));
    EXPECT_EQ(runtimeWeights(multi), (QList<float> { 40, 60 }));

    // B enters between them: the runtime only appends, so C is taken out and put back.
    playlist->take();
    RuntimeSingleSound* b = child(multi, 1);
    EXPECT_EQ(entries(multi, { a, b, c }), (QList<const RuntimeObject*> { a, b, c }));
    EXPECT_EQ(runtimeWeights(multi), (QList<float> { 20, 20, 60 }));
    EXPECT_EQ(playlist->take(), (std::vector<std::string> { "remove", "add", "add", "weight", "weight", "weight" }));

    // A child entering at the end is appended: nothing else is touched.
    RuntimeSingleSound* d = child(multi, 3);
    EXPECT_EQ(entries(multi, { a, b, c, d }), (QList<const RuntimeObject*> { a, b, c, d }));
    const std::vector<std::string> appended = playlist->take();
    ASSERT_FALSE(appended.empty());
    EXPECT_EQ(appended.front(), "add");
    EXPECT_EQ(std::count(appended.begin(), appended.end(), "remove"), 0);

    // A child that becomes invalid leaves; the others keep their order.
    b->setHeldInvalid(true);
    EXPECT_EQ(entries(multi, { a, b, c, d }), (QList<const RuntimeObject*> { a, c, d }));
    EXPECT_EQ(runtimeWeights(multi), (QList<float> { 20, 60, 20 }));
    b->setHeldInvalid(false);
    EXPECT_EQ(entries(multi, { a, b, c, d }), (QList<const RuntimeObject*> { a, b, c, d }));

    // Moving a child re-points its link: it leaves its place and enters at the new one.
    a->setContainer(multi, 3);
    EXPECT_EQ(entries(multi, { a, b, c, d }), (QList<const RuntimeObject*> { b, c, d, a }));
    EXPECT_EQ(multi->sounds(), (QList<RuntimeSound*> { b, c, d, a }));

    // A child in a container needs no parameter or track: its instrument's parent is the
    // multi instrument, and it has no output of its own.
    const Zevo::WaveformInstrumentModel* inside = a->waveformInstrumentHandle().model();
    ASSERT_NE(inside, nullptr);
    EXPECT_TRUE(inside->parentInstrument() == QUuid_toZevoGuid(multi->id()));
    EXPECT_FALSE(Zevo::guidIsValid(inside->output()));

    // The container going invalid lets every child leave first, then destroys its instrument.
    playlist->take();
    multi->setHeldInvalid(true);
    EXPECT_FALSE(a->isValid());
    EXPECT_EQ(playlist->take(), (std::vector<std::string> { "remove", "remove", "remove", "remove" }));
    EXPECT_EQ(model(multi), nullptr);
    EXPECT_EQ(a->waveformInstrumentHandle().model(), nullptr);
    EXPECT_TRUE(multi->sounds().isEmpty());
    multi->setHeldInvalid(false);
    EXPECT_EQ(entries(multi, { a, b, c, d }), (QList<const RuntimeObject*> { b, c, d, a }));
    EXPECT_EQ(runtimeWeights(multi), (QList<float> { 40.0f / 3, 60, 40.0f / 3, 40.0f / 3 }))
        << "C keeps 60; the other three share what is left";
}

TEST_F(RuntimeContainerSoundTest, TheOutputLayoutFollowsTheChildrenOrTheScatterer)
{
    RuntimeMultiSound* multi = placedMulti();
    QSignalSpy formats(multi, &RuntimeSound::outputFormatChanged);
    const struct
    {
        int format;
        int speakerMode;
    } steps[] = {
        { MixerEffect::Stereo, 3 },
        { MixerEffect::SevenPointOne, 7 },
        { MixerEffect::Mono, 2 },
        { MixerEffect::Surround, sound->speakerMode() },
    };
    for (const auto& s : steps) {
        multi->setOutputFormat(s.format);
        ASSERT_NE(model(multi), nullptr);
        EXPECT_EQ(int(model(multi)->mOutputSpeakerMode), s.speakerMode) << s.format;
        EXPECT_EQ(multi->outputFormat(), s.format);
        ASSERT_FALSE(formats.isEmpty());
        EXPECT_EQ(formats.last().at(0).toInt(), s.format);
    }
    multi->setOutputFormat(MixerEffect::Stereo);

    // Spawned by a scatterer, the multi sound runs at the output's own mode; leaving restores.
    auto* scatterer = make<RuntimeSoundScatterer>();
    place(scatterer);
    ASSERT_TRUE(scatterer->isValid());
    unplace(multi);
    multi->setContainer(scatterer, 0);
    ASSERT_TRUE(multi->isValid());
    EXPECT_TRUE(multi->isScatterer());
    EXPECT_EQ(int(model(multi)->mOutputSpeakerMode), sound->speakerMode());
    EXPECT_EQ(multi->outputFormat(), int(MixerEffect::Surround));
    EXPECT_EQ(scatterer->outputFormat(), int(MixerEffect::Surround));
    EXPECT_EQ(multi->loopCount(), 0);
    multi->setLooping(true);
    EXPECT_EQ(multi->loopCount(), 0) << "a scatterer's sound never loops";
    multi->clearContainer();
    EXPECT_FALSE(multi->isScatterer());
    place(multi);
    ASSERT_TRUE(multi->isValid());
    EXPECT_EQ(int(model(multi)->mOutputSpeakerMode), 3);
    EXPECT_EQ(multi->loopCount(), -1);

    // Torn down, the twin reports Mono.
    multi->setHeldInvalid(true);
    EXPECT_EQ(formats.last().at(0).toInt(), int(MixerEffect::Mono));
}

TEST_F(RuntimeContainerSoundTest, SpawnSettingsReachTheSpawningInstrument)
{
    auto* scatterer = make<RuntimeSoundScatterer>();
    scatterer->setMinimumTimeBetweenSounds(200.0f);
    place(scatterer);
    ASSERT_TRUE(scatterer->isValid());
    const auto* m = scatterer->spawningInstrumentHandle().model();
    ASSERT_NE(m, nullptr);
    // An untouched maximum is the largest float, in seconds.
    EXPECT_FLOAT_EQ(m->mSpawnTimeMinimum, 0.2f);
    EXPECT_FLOAT_EQ(m->mSpawnTimeMaximum, std::numeric_limits<float>::max() / 1000.0f);
    EXPECT_EQ(m->mPlayMode, unsigned(Zevo::PlaylistPlayMode_Sequential));
    EXPECT_EQ(m->mSelectionMode, unsigned(Zevo::PlaylistSelectionMode_SelectNormal));
    EXPECT_EQ(int(m->mOutputSpeakerMode), sound->speakerMode());

    const struct
    {
        int total;
        int count;
    } totals[] = { { 32, 32 }, { 33, 0 }, { 1, 1 } };
    for (const auto& t : totals) {
        scatterer->setTotalSounds(t.total);
        EXPECT_EQ(m->mSpawnCount, t.count) << t.total;
    }
    const struct
    {
        float minimum;
        float maximum;
    } intervals[] = { { 500, 1000 }, { 1000, 500 } };
    for (const auto& i : intervals) {
        scatterer->setMinimumTimeBetweenSounds(i.minimum);
        scatterer->setMaximumTimeBetweenSounds(i.maximum);
        EXPECT_FLOAT_EQ(m->mSpawnTimeMinimum, 0.5f) << i.minimum;
        EXPECT_FLOAT_EQ(m->mSpawnTimeMaximum, 1.0f) << i.minimum;
    }
    scatterer->setPolyphony(6);
    scatterer->setSoundStealing(1);
    EXPECT_EQ(m->mMaximumSpawnPolyphony, 6);
    EXPECT_EQ(m->mSpawnPolyphonyLimitBehavior, 3u);

    // The middle distance waits for the multi sound, and goes with it when it enters.
    scatterer->setMiddleScatterDistance(7.5f);
    EXPECT_EQ(scatterer->spawnedSound(), nullptr);
    auto* multi = make<RuntimeMultiSound>();
    multi->setContainer(scatterer, 0);
    ASSERT_TRUE(multi->isValid());
    EXPECT_EQ(scatterer->spawnedSound(), multi);
    ASSERT_EQ(int(m->entries().count()), 1);
    EXPECT_TRUE(m->entries()[0].instrument == QUuid_toZevoGuid(multi->id()));
    EXPECT_FLOAT_EQ(model(multi)->m3DDistanceOffset, 7.5f);
    scatterer->setMiddleScatterDistance(10.0f);
    EXPECT_FLOAT_EQ(model(multi)->m3DDistanceOffset, 10.0f);

    // The multi sound's children play inside it, inside the scatterer.
    RuntimeSingleSound* inner = child(multi, 0);
    ASSERT_TRUE(inner->isValid());
    EXPECT_EQ(entries(multi, { inner }), (QList<const RuntimeObject*> { inner }));

    // The scatterer going invalid takes the multi sound and its child down first.
    scatterer->setHeldInvalid(true);
    EXPECT_FALSE(inner->isValid());
    EXPECT_EQ(model(multi), nullptr);
    EXPECT_EQ(scatterer->spawningInstrumentHandle().model(), nullptr);
    EXPECT_EQ(scatterer->spawnedSound(), nullptr);
    EXPECT_FALSE(multi->isScatterer());
}

TEST_F(RuntimeContainerSoundTest, TheRuntimePicksChildrenInTheProportionsOfTheirPercentages)
{
    RuntimeMultiSound* multi = placedMulti();
    multi->setRandomized(true);
    QList<RuntimeSingleSound*> children;
    for (int i = 0; i < 3; ++i)
        children.append(child(multi, i));
    multi->setPlayPercentage(children.at(0), 50.0f);
    ASSERT_EQ(runtimeWeights(multi), (QList<float> { 50, 25, 25 }));

    // The runtime's own selection of the playlist the twins built, from a fixed seed.
    Zevo::PlaybackSystem* playback = sound->runtime()->playbackSystem();
    ASSERT_NE(playback, nullptr);
    playback->seedRandom(7);
    auto* playlist = const_cast<Zevo::MultiInstrumentModel*>(model(multi));
    ASSERT_NE(playlist, nullptr);
    Zevo::PlaylistSelector selector(playlist->id(), playback);
    int picked[3] = { 0, 0, 0 };
    const int draws = 400;
    for (int n = 0; n < draws; ++n) {
        ZEVO_GUID id = Zevo::NULL_GUID;
        ASSERT_EQ(selector.select(playlist, &id), ZEVO_OK);
        for (int i = 0; i < 3; ++i)
            picked[i] += id == QUuid_toZevoGuid(children.at(i)->id()) ? 1 : 0;
    }
    EXPECT_EQ(picked[0] + picked[1] + picked[2], draws);
    EXPECT_NEAR(picked[0], draws / 2, draws / 20);
    EXPECT_NEAR(picked[1], draws / 4, draws / 20);
    EXPECT_NEAR(picked[2], draws / 4, draws / 20);
}
