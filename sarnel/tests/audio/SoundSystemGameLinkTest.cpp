// A project's sound system linked to a game over 127.0.0.1: the game loads the master bank that
// the tool's bank builder wrote from the project, the tool's fader edits reach the game while the
// link runs (and not while it is paused), and the game's metering reaches the tool's meters while
// linked; unlinked, the tool's own records drive them.
#include "../model/ProjectModelTestSupport.h"

#include "Model/Bank.h"
#include "Model/MasterBank.h"
#include "Model/MasterBankFolder.h"
#include "Model/MixerBusMeterData.h"
#include "Model/MixerGroup.h"
#include "Model/Platform.h"
#include "Model/Runtime/RuntimeGuid.h"
#include "LoopbackPort.h"
#include "SoundSystemMetering.h"

#include "zevo.h"
#include "zevo_busmodel.h"
#include "zevo_objectlookup.h"
#include "zevo_runtime_manager.h"
#include "zevo_sarnel.h"
#include "zevo_weakhandle_system.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>

namespace {

/// A stereo game on the public interface, listening for the tool on 127.0.0.1 at `port`, stepped by the test.
class Game
{
public:
    explicit Game(quint16 port)
    {
        EXPECT_EQ(Zevo::Sarnel::System::create(&mSystem), ZEVO_OK);
        Zevo::System* engine = nullptr;
        EXPECT_EQ(mSystem->getLowLevelSystem(&engine), ZEVO_OK);
        EXPECT_EQ(engine->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT), ZEVO_OK);
        EXPECT_EQ(engine->setSoftwareFormat(48000, ZEVO_SPEAKERMODE_STEREO, 0), ZEVO_OK);
        ZEVO_ADVANCEDSETTINGS settings;
        std::memset(&settings, 0, sizeof(settings));
        settings.cbSize = sizeof(settings);
        EXPECT_EQ(engine->getAdvancedSettings(&settings), ZEVO_OK);
        settings.profilerPort = port;
        settings.profilerBindAddress = "127.0.0.1";
        EXPECT_EQ(engine->setAdvancedSettings(&settings), ZEVO_OK);
        EXPECT_EQ(mSystem->initialize(32, ZEVO_SARNEL_INIT_LIVE_CONNECTION | ZEVO_SARNEL_INIT_SYNCHRONOUS_UPDATE, 0,
                                      nullptr),
                  ZEVO_OK);
        EXPECT_EQ(Zevo::WeakHandleSystem::lookupManager(uint32_t(uintptr_t(mSystem)), &mManager), ZEVO_OK);
    }
    ~Game() { EXPECT_EQ(mSystem->release(), ZEVO_OK); }

    ZEVO_RESULT load(const QString& path)
    {
        Zevo::Sarnel::Bank* bank = nullptr;
        return mSystem->loadBankFile(QFile::encodeName(path).constData(), 0, &bank);
    }
    void update() { EXPECT_EQ(mSystem->update(), ZEVO_OK); }
    // Keeps the bus's mix alive without anything playing, so that the game reports the bus.
    ZEVO_RESULT lockBus(const QUuid& id)
    {
        const ZEVO_GUID guid = QUuid_toZevoGuid(id);
        Zevo::Sarnel::Bus* bus = nullptr;
        ZEVO_RESULT result = mSystem->getBusByID(&guid, &bus);
        if (result == ZEVO_OK)
            result = bus->lockChannelGroup();
        if (result == ZEVO_OK)
            result = mSystem->flushCommands();
        return result;
    }
    bool linked() const { return mManager && mManager->liveUpdate()->isConnected(); }
    // The fader of the bus with that id as the game's model holds it; NaN when it has no such bus.
    float busVolume(const QUuid& id) const
    {
        auto* bus = mManager->models().lookup()->get<Zevo::GroupBusModel>(QUuid_toZevoGuid(id));
        return bus ? bus->mVolume : NAN;
    }

private:
    Zevo::Sarnel::System* mSystem = nullptr;
    Zevo::Manager* mManager = nullptr;
};

class SoundSystemGameLinkTest : public ProjectMixerTest
{
protected:
    bool runsSoundSystem() const override { return true; }

    void SetUp() override
    {
        ProjectMixerTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(output.isValid());
        platform = qobject_cast<Platform*>(workspace->platforms().value(0));
        ASSERT_NE(platform, nullptr);
        edit([&] { workspace->setPropertyValue("builtBanksOutputDirectory", output.path()); });
        sfx = mixer->createGroupBus(QStringLiteral("SFX"));
        ASSERT_NE(sfx, nullptr);
        MasterBank* bank = nullptr;
        for (Bank* candidate : qobject_cast<MasterBankFolder*>(workspace->masterBankFolder())->banks())
            bank = bank ? bank : qobject_cast<MasterBank*>(candidate);
        ASSERT_NE(bank, nullptr);
        ASSERT_EQ(bank->build(platform, 88, 1), 0);
        bankPath = platform->builtBanksDirectory().filePath(QStringLiteral("Master Bank.bank"));
        ASSERT_TRUE(QFile::exists(bankPath));
        sfxMeterData = sfx->createMeterData();
        ASSERT_NE(sfxMeterData, nullptr);
    }

    // Steps the tool's runtime, and the game's when given, until the condition holds; at most 20 s, since a
    // packet may wait on the loopback connection's delayed acknowledgement.
    bool stepUntil(Game* game, const std::function<bool()>& done)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            EXPECT_EQ(sound->runtime()->update(), ZEVO_OK);
            if (game)
                game->update();
        }
        return done();
    }

    void setSfxVolume(float decibels)
    {
        edit([&] { sfx->setVolume(decibels); });
    }

    QTemporaryDir output;
    Platform* platform = nullptr;
    MixerGroup* sfx = nullptr;
    QString bankPath;
    MixerBusMeterData* sfxMeterData = nullptr;
};

} // namespace

TEST_F(SoundSystemGameLinkTest, AGameOnTheToolsBankFollowsItsEditsAndFeedsItsMetersWhileLinked)
{
    const quint16 port = freeLoopbackPort();
    Game game(port);
    ASSERT_EQ(game.load(bankPath), ZEVO_OK);
    EXPECT_EQ(game.busVolume(sfx->id()), 0.0f) << "the game holds the bus the tool wrote";

    // The game reports the bus; the tool's own runtime plays nothing and reports no bus. Unlinked, the game's
    // records do not reach the tool.
    ASSERT_EQ(game.lockBus(sfx->id()), ZEVO_OK);
    QSignalSpy sfxMeters(sfxMeterData, &MixerBusMeterData::meterUpdated);
    for (int i = 0; i < 20; ++i) {
        game.update();
        ASSERT_EQ(sound->runtime()->update(), ZEVO_OK);
    }
    EXPECT_FALSE(sound->metering()->records().contains(sfx->id()));
    EXPECT_EQ(sfxMeters.count(), 0);

    ASSERT_TRUE(sound->connectToGame(QStringLiteral("localhost:%1").arg(port), false));
    ASSERT_TRUE(stepUntil(&game, [&] { return sound->isConnected() && game.linked(); }));
    EXPECT_EQ(sound->connectionStatus(), QStringLiteral("Connected"));

    // Linked, the game's records reach the tool's metering and the bus's meter.
    ASSERT_TRUE(stepUntil(&game, [&] { return sfxMeters.count() > 0; }));
    EXPECT_EQ(sound->metering()->records().value(sfx->id()).kind, int(SoundSystemMetering::BusKind));

    // A fader edit in the tool reaches the game's bus.
    setSfxVolume(-10.0f);
    ASSERT_TRUE(stepUntil(&game, [&] { return game.busVolume(sfx->id()) == -10.0f; }));

    // Paused, an edit is not sent: the next edit after the pause is the next the game sees.
    sound->pauseLiveUpdate(true);
    setSfxVolume(-20.0f);
    sound->pauseLiveUpdate(false);
    setSfxVolume(-30.0f);
    bool sawPausedEdit = false;
    ASSERT_TRUE(stepUntil(&game, [&] {
        sawPausedEdit = sawPausedEdit || game.busVolume(sfx->id()) == -20.0f;
        return game.busVolume(sfx->id()) == -30.0f;
    }));
    EXPECT_FALSE(sawPausedEdit);

    // Once the link is down the tool's own records count again: stepping the tool alone still passes the
    // stored bus to its meter.
    sound->disconnectFromGame();
    ASSERT_TRUE(stepUntil(&game, [&] { return !sound->isConnected() && !game.linked(); }));
    sfxMeters.clear();
    ASSERT_TRUE(stepUntil(nullptr, [&] { return sfxMeters.count() > 0; }));
}
