// Audio file twins: the loose waveform resource while valid, the loading mode pushed once per
// change, the channel count signal, and the path the runtime is given (own, overridden, too
// long), also from another thread while the path changes.
#include "WindowedStartUp.h"
#include "InstrumentTwinTestSupport.h"

#include "AppStyleProperties.h"
#include "Model/Runtime/RuntimeGuid.h"

#include "zevo_resourcemodel.h"

#include <QSignalSpy>

#include <atomic>
#include <thread>

namespace {

// Looks the model up anew on each call; the result is null once the file's resource has been
// destroyed.
Zevo::LooseWaveformResourceModel* resourceModel(const RuntimeAudioFile* file)
{
    return file->resourceHandle().model();
}

// Asks the twin directly, as its callback interface allows, and copies the answer into a string of
// its own. A null answer becomes "<null>", which keeps it apart from an empty path.
std::string answeredPath(RuntimeAudioFile* file, ZEVO_RESULT* result = nullptr)
{
    const char* path = nullptr;
    const ZEVO_RESULT r = file->getFilePath(&path);
    if (result)
        *result = r;
    return path ? path : "<null>";
}

} // namespace

using RuntimeAudioFileTest = InstrumentTwinTest;

TEST_F(RuntimeAudioFileTest, AValidFileHasAResourceThatAsksItForThePath)
{
    // Without links, a file is valid from its first evaluation, with or without a path.
    auto* file = make<RuntimeAudioFile>();
    EXPECT_TRUE(file->isValid());
    EXPECT_EQ(recorder->take(), Lines { "create resource" });
    file->setHeldInvalid(true);
    // There is no resource to push to at this point. The next take() shows only the destroy line,
    // and the value 2 turns up again in the rebuilt resource below.
    file->setLoadingMode(2);
    EXPECT_EQ(recorder->take(), Lines { "destroy resource" });
    // Setting the path rebuilds the resource.
    file->setFilePath(QStringLiteral("/audio/rain.wav"));
    ASSERT_TRUE(file->isValid());
    EXPECT_EQ(recorder->take(), Lines { "create resource" });
    Zevo::LooseWaveformResourceModel* resource = resourceModel(file);
    ASSERT_NE(resource, nullptr);
    EXPECT_TRUE(resource->id() == QUuid_toZevoGuid(file->id()));
    // The cast gives the address of the interface part inside the twin, which is the pointer the
    // resource has to hold.
    EXPECT_EQ(resource->mCallbackInterface, static_cast<Zevo::RuntimeAPI::WaveformCallbackInterface*>(file));
    EXPECT_EQ(resource->loadingMode(), 2u) << "stored while invalid, pushed when built";
    Zevo::RuntimeString path;
    ASSERT_EQ(resource->getPath(&path), ZEVO_OK);
    EXPECT_STREQ(path.c_str(), "/audio/rain.wav");
    EXPECT_TRUE(resource->embedInBank()) << "the runtime may always load the file";

    // The model object leaves the graph: the resource goes.
    file->setHeldInvalid(true);
    EXPECT_EQ(recorder->take(), Lines { "destroy resource" });
    EXPECT_EQ(resourceModel(file), nullptr);
}

TEST_F(RuntimeAudioFileTest, TheLoadingModeIsPushedOncePerChange)
{
    RuntimeAudioFile* file = makeFile(1);
    Zevo::LooseWaveformResourceModel* resource = resourceModel(file);
    ASSERT_NE(resource, nullptr);
    EXPECT_EQ(resource->loadingMode(), 0u);
    file->setLoadingMode(2);
    EXPECT_EQ(resource->loadingMode(), 2u);
    // Marked, the model shows whether an equal mode is pushed again.
    resource->mLoadingMode = Zevo::WaveformLoadingMode_Undefined;
    file->setLoadingMode(2);
    EXPECT_EQ(resource->loadingMode(), 3u);
    // A real change is pushed and overwrites the mark.
    file->setLoadingMode(0);
    EXPECT_EQ(resource->loadingMode(), 0u);
    EXPECT_EQ(file->loadingMode(), 0);
}

// Three calls with 2, 2 and 6 give two signals, because the repeated 2 changes nothing.
TEST_F(RuntimeAudioFileTest, OnlyAChangedChannelCountIsSignalled)
{
    auto* file = make<RuntimeAudioFile>();
    QSignalSpy changes(file, &RuntimeAudioFile::channelCountChanged);
    file->setChannelCount(2);
    file->setChannelCount(2);
    EXPECT_EQ(changes.count(), 1);
    file->setChannelCount(6);
    EXPECT_EQ(changes.count(), 2);
    EXPECT_EQ(file->channelCount(), 6);
    // The other facts stay with the twin.
    file->setLength(12.5);
    file->setFrequency(44.1f);
    EXPECT_EQ(recorder->take(), Lines {});
    EXPECT_DOUBLE_EQ(file->length(), 12.5);
    EXPECT_FLOAT_EQ(file->frequency(), 44.1f);
}

TEST_F(RuntimeAudioFileTest, ThePathOverrideReplacesEveryFilesPath)
{
    RuntimeAudioFile* first = makeFile(1, QStringLiteral("/audio/one.wav"));
    // The two bytes c3 a9 are one character in UTF-8, so the path holds characters outside ASCII
    // and must come back byte for byte.
    RuntimeAudioFile* second = makeFile(1, QString::fromUtf8("/audio/\xc3\xa9t\xc3\xa9.wav"));
    EXPECT_EQ(answeredPath(first), "/audio/one.wav");
    EXPECT_EQ(answeredPath(second), "/audio/\xc3\xa9t\xc3\xa9.wav") << "as UTF-8";

    // Neither twin is touched here, so the new answers show that the property takes effect on
    // files that already exist.
    setAppStyleProperties({ { QString::fromLatin1(RuntimeAudioFile::PathOverrideProperty), QStringLiteral("/test/tone.wav") } });
    EXPECT_EQ(answeredPath(first), "/test/tone.wav");
    EXPECT_EQ(answeredPath(second), "/test/tone.wav");
    // Loading the table again drops the override, and the first file answers with its own path,
    // which was kept all along.
    loadAppStyleTable();
    EXPECT_EQ(answeredPath(first), "/audio/one.wav");
}

TEST_F(RuntimeAudioFileTest, APathTooLongForTheRuntimeIsRefusedEmpty)
{
    // The limit lies between 1048574 characters, which pass, and 1048575, which are refused. The
    // last case is far beyond it.
    const struct
    {
        int length;
        ZEVO_RESULT result;
    } cases[] = {
        { 1024 * 1024 - 2, ZEVO_OK },
        { 1024 * 1024 - 1, ZEVO_ERR_INTERNAL },
        { 2 * 1024 * 1024, ZEVO_ERR_INTERNAL },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        // Each 'a' is one byte in UTF-8, so the length in characters is also the length in bytes.
        RuntimeAudioFile* file = makeFile(1, QString(c.length, QLatin1Char('a')));
        ZEVO_RESULT result = ZEVO_OK;
        const std::string path = answeredPath(file, &result);
        EXPECT_EQ(result, c.result);
        // A refused path must be empty and not null: "<null>" would count as 6 characters and fail
        // against 0.
        EXPECT_EQ(int(path.size()), c.result == ZEVO_OK ? c.length : 0);
    }
}

// The sample loading thread asks for the path while the interface thread moves the file.
TEST_F(RuntimeAudioFileTest, ThePathIsReadSafelyWhileItChanges)
{
    RuntimeAudioFile* file = makeFile(1, QStringLiteral("/audio/a.wav"));
    std::atomic<bool> stop { false };
    std::atomic<int> reads { 0 };
    std::atomic<int> unexpected { 0 };
    std::thread loader([&] {
        while (!stop.load()) {
            const std::string path = answeredPath(file);
            // Any answer but the two whole paths counts, including a mixture of both, an empty one
            // or "<null>".
            if (path != "/audio/a.wav" && path != "/audio/b.wav")
                ++unexpected;
            ++reads;
        }
    });
    // Runs for at least 200 changes and until 100 reads are done, so a loader thread that starts
    // late still reads while the path changes. Even steps set b, odd steps set a.
    for (int i = 0; i < 200 || reads.load() < 100; ++i)
        file->setFilePath(i % 2 ? QStringLiteral("/audio/a.wav") : QStringLiteral("/audio/b.wav"));
    stop = true;
    // The thread uses the file and the counters by reference, so it must have ended before the
    // result is checked and the fixture drops the twin.
    loader.join();
    EXPECT_EQ(unexpected.load(), 0);
}

TEST_F(RuntimeAudioFileTest, AFileTwinDestroyedWhileValidTakesItsResourceAlong)
{
    // Held here and not made with make(), so that the test itself decides when the twin is
    // destroyed.
    auto file = std::make_unique<RuntimeAudioFile>(QUuid::createUuid(), holder);
    file->setFilePath(QStringLiteral("/audio/gone.wav"));
    ASSERT_TRUE(file->isValid());
    // Copied now, because the twin and its handle are gone when the id is needed below.
    const ZEVO_GUID id = file->resourceHandle().id();
    recorder->take();
    file.reset();
    EXPECT_EQ(recorder->take(), Lines { "destroy resource" });
    // A new handle with the old id searches the runtime's own lookup, independently of the
    // destroyed twin.
    Zevo::LooseWaveformResourceHandle stale(id, sound->runtime()->models().lookup());
    EXPECT_EQ(stale.model(), nullptr) << "no resource is left to call back into the twin";
}
