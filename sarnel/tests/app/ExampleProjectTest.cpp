// The bundled example project is what its generator writes: regenerating it gives the same
// files with the same bytes, and the tool opens it with its events, banks and bus.
#include "AudioBin/ModelHelpers.h"
#include "CommandLineRunner.h"
#include "ExampleProjectWriter.h"
#include "ExportGUIDsCommand.h"
#include "Model/Event.h"
#include "Model/EventMixer.h"
#include "Model/Folder.h"
#include "Model/GroupTrack.h"
#include "Model/Mixer.h"
#include "Model/MixerBusPanner.h"
#include "Model/MixerInput.h"
#include "Model/MasterBank.h"
#include "Model/MixerBusEffectChain.h"
#include "Model/MixerMaster.h"
#include "Model/MixerReturn.h"
#include "Model/MixerSend.h"
#include "Model/Runtime/RuntimeBank.h"
#include "Model/Runtime/RuntimeEvent.h"
#include "Model/Runtime/RuntimeSendEffect.h"
#include "Model/Runtime/RuntimeStrip.h"
#include "Model/Snapshot.h"
#include "Model/SnapshotGroup.h"
#include "ProjectTestSupport.h"
#include "WorkspaceDataSet.h"
#include "Workspace.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace zevo_test_paths {
extern const char EXAMPLE_PROJECT_PATH[];
extern const char PLUGIN_LIBRARIES[];
}

namespace {

class ExampleProjectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(userData.isValid());
        qputenv("LOCALAPPDATA", userData.path().toUtf8());
        loadProjectModel();
    }

    QTemporaryDir userData;
};

} // namespace

TEST_F(ExampleProjectTest, RegeneratingGivesTheCheckedInBytes)
{
    QTemporaryDir folder;
    QString error;
    ASSERT_TRUE(writeExampleProject(folder.path(), QString::fromUtf8(zevo_test_paths::PLUGIN_LIBRARIES), &error))
        << error.toStdString();
    const QMap<QString, QByteArray> written = folderContents(folder.path());
    const QMap<QString, QByteArray> checkedIn = folderContents(QString::fromUtf8(zevo_test_paths::EXAMPLE_PROJECT_PATH));
    EXPECT_EQ(written.keys(), checkedIn.keys());
    EXPECT_EQ(written, checkedIn) << "run make_example_project into an empty folder and check the result in";
}

TEST_F(ExampleProjectTest, TheExampleOpensWithItsEventsBanksAndBus)
{
    // A copy, so that opening it changes nothing in the repository.
    QTemporaryDir copy;
    ASSERT_TRUE(copyFolder(QString::fromUtf8(zevo_test_paths::EXAMPLE_PROJECT_PATH), copy.path()));
    WorkspaceDataSet dataSet(exampleProjectFile(copy.path()), nullptr);
    ASSERT_NE(dataSet.workspace(), nullptr);
    const QStringList lines = ExportGUIDsCommand::guidLines(dataSet.workspace());
    QStringList paths;
    for (const QString& line : lines)
        paths.append(line.section(QLatin1Char(' '), 1));
    // The order of items within a folder is rebuilt on load; compare the sets.
    paths.sort();
    EXPECT_EQ(paths,
        (QStringList{
            QStringLiteral("bank:/Ambience"),
            QStringLiteral("bank:/Dialogue"),
            QStringLiteral("bank:/Master Bank"),
            QStringLiteral("bank:/Music"),
            QStringLiteral("bank:/SFX"),
            QStringLiteral("bus:/"),
            QStringLiteral("bus:/Ambience"),
            QStringLiteral("bus:/Dialogue"),
            QStringLiteral("bus:/Music"),
            QStringLiteral("bus:/Reverb"),
            QStringLiteral("bus:/SFX"),
            QStringLiteral("bus:/SFX/Vehicles"),
            QStringLiteral("event:/Ambience/Birds"),
            QStringLiteral("event:/Ambience/Fountain"),
            QStringLiteral("event:/Ambience/Wind"),
            QStringLiteral("event:/Ambience/Wind Gust"),
            QStringLiteral("event:/Dialogue/Announcer"),
            QStringLiteral("event:/Music/Arrangement"),
            QStringLiteral("event:/Music/Stinger"),
            QStringLiteral("event:/Music/Theme"),
            QStringLiteral("event:/SFX/Beep"),
            QStringLiteral("event:/SFX/Charge Up"),
            QStringLiteral("event:/SFX/Drone"),
            QStringLiteral("event:/SFX/Footsteps/Footstep Surface"),
            QStringLiteral("event:/SFX/Footsteps/Footsteps Sequence"),
            QStringLiteral("event:/SFX/Footsteps/Footsteps Shuffle"),
            QStringLiteral("event:/SFX/Impact"),
            QStringLiteral("event:/SFX/Swell"),
            QStringLiteral("event:/SFX/Whoosh"),
            QStringLiteral("event:/Vehicles/Engine"),
            QStringLiteral("snapshot:/Pause Menu"),
            QStringLiteral("vca:/Gameplay") }))
        << paths.join(QLatin1Char('\n')).toStdString();
}

// A loaded project announces no routing: every group still follows its inputs, and an event's
// group bus follows the instruments on its track. Without that the master took Mono for its input,
// its panner turned active and spread the mono mix over all speakers.
TEST_F(ExampleProjectTest, TheLoadedMixerDerivesItsFormatsAndLeavesTheDefaultPannersOut)
{
    QTemporaryDir copy;
    ASSERT_TRUE(copyFolder(QString::fromUtf8(zevo_test_paths::EXAMPLE_PROJECT_PATH), copy.path()));
    WorkspaceDataSet dataSet(exampleProjectFile(copy.path()), nullptr);
    ASSERT_NE(dataSet.workspace(), nullptr);
    auto* mixer = qobject_cast<Mixer*>(dataSet.workspace()->mixer());
    ASSERT_NE(mixer, nullptr);
    MixerMaster* master = mixer->masterBus();
    ASSERT_NE(master, nullptr);

    auto* events = qobject_cast<Folder*>(dataSet.workspace()->masterEventFolder());
    ASSERT_NE(events, nullptr);
    auto* theme = qobject_cast<Event*>(events->findOrCreateFolderPath(QStringLiteral("Music"))
                                           ->findItem(QStringLiteral("Theme"), true));
    ASSERT_NE(theme, nullptr);
    ASSERT_FALSE(theme->groupTracks().isEmpty());
    MixerGroup* track = theme->groupTracks().first()->mixerGroup();
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(track->inputFormat(), int(MixerEffect::Stereo)) << "the stereo sound on its track";
    EXPECT_EQ(theme->mixer()->masterBus()->outputFormat(), int(MixerEffect::Stereo));
    EXPECT_EQ(theme->outputFormat(), int(MixerEffect::Stereo));
    ASSERT_NE(theme->mixerInput(), nullptr);
    EXPECT_EQ(theme->mixerInput()->outputFormat(), int(MixerEffect::Stereo));

    // The reverb return is surround, so the master's input is too: its panner changes nothing.
    EXPECT_EQ(master->inputFormat(), int(MixerEffect::Surround));
    ASSERT_NE(master->panner(), nullptr);
    EXPECT_FALSE(master->panner()->isActive());
    for (MixerBus* input : master->inputs()) {
        SCOPED_TRACE(input->name().toStdString());
        ASSERT_NE(input->panner(), nullptr);
        EXPECT_FALSE(input->panner()->isActive()) << "a panner at its defaults with equal formats";
    }
}

// What a project read from its files must link as an edit would: the send's twin to its return,
// the master bank's twin to the snapshots once its content loads, and a sub-bus's path to its
// group. Each was missing after a load, so the built banks lacked sends and snapshots and named
// the sub-bus without its group.
TEST_F(ExampleProjectTest, ALoadedProjectLinksItsSendsSnapshotsAndSubBusPaths)
{
    QTemporaryDir copy;
    ASSERT_TRUE(copyFolder(QString::fromUtf8(zevo_test_paths::EXAMPLE_PROJECT_PATH), copy.path()));
    WorkspaceDataSet dataSet(exampleProjectFile(copy.path()), nullptr);
    ASSERT_NE(dataSet.workspace(), nullptr);
    auto* mixer = qobject_cast<Mixer*>(dataSet.workspace()->mixer());
    ASSERT_NE(mixer, nullptr);

    int sends = 0;
    for (MixerBus* bus : mixer->allBuses()) {
        for (MixerEffect* effect : bus->effectChain()->effects()) {
            auto* send = qobject_cast<MixerSend*>(effect);
            if (!send)
                continue;
            ++sends;
            ASSERT_NE(send->mixerReturn(), nullptr);
            ASSERT_NE(send->runtimeSend(), nullptr);
            EXPECT_EQ(send->runtimeSend()->mReturn.get(), send->mixerReturn()->runtimeStrip());
            EXPECT_TRUE(send->runtimeSend()->isValid());
        }
    }
    EXPECT_EQ(sends, 1) << "the ambience's send to the reverb";

    auto* master = existingSingletonInstance<MasterBank>(dataSet.workspace()->model());
    ASSERT_NE(master, nullptr);
    master->loadEvents();
    auto* snapshots = existingSingletonInstance<SnapshotList>(dataSet.workspace()->model());
    ASSERT_NE(snapshots, nullptr);
    ASSERT_EQ(snapshots->allSnapshots().size(), 1);
    Snapshot* pause = snapshots->allSnapshots().first();
    EXPECT_TRUE(master->runtimeBank()->eventLinks().contains(pause->runtimeEvent())) << "the pause snapshot";

    QStringList paths;
    for (MixerBus* bus : mixer->allBuses())
        paths.append(bus->objectPath());
    EXPECT_TRUE(paths.contains(QStringLiteral("bus:/SFX/Vehicles"))) << paths.join(QLatin1Char(' ')).toStdString();
}
