/*
 * Makes several assets share one path and runs the repair that leaves one asset per path. The
 * first test checks which asset survives when the kinds differ, and that sounds, streaming state
 * and the file on disk stay right. The second checks the list of paths shown to the user, and that
 * nothing changes until the repair is confirmed.
 */
#include "CommandsTestSupport.h"

#include "AssetBrowser/AssetCommands.h"
#include "AudioBin/Asset.h"
#include "ModalWatcher.h"
#include "Model/Sound.h"

#include <QTest>

class MergeConflictingAssetsTest : public CommandsTest
{
protected:
    // An asset of the entity with the id at the path.
    template <typename T> T* asset(const char* entity, const char* id, const QString& path)
    {
        ManagedObjectPtr object(
            ManagedObjectFactory(project->model())
                .create(*project->model()->entity(QString::fromLatin1(entity)), QUuid(id)));
        held.append(object);
        auto* typed = qobject_cast<T*>(object.data());
        // A failed cast leaves the path unset and returns null, which the callers assert against.
        if (typed)
            typed->initializeAssetPath(path, false);
        return typed;
    }

    SingleSound* soundOf(AudioFile* file)
    {
        // Qualified because this overload hides the base class's one of the same name.
        return CommandsTest::soundOf(newEvent(QStringLiteral("Shot")), file);
    }
};

TEST_F(MergeConflictingAssetsTest, InAMixedGroupTheAudioFileSurvivesAndTheFileStays)
{
    ASSERT_TRUE(writeFile(QStringLiteral("shot.wav"), 8000 * 12));
    // The folder-kind asset sorts first by id.
    auto* plain = asset<EncodableAsset>(
        "EncodableAsset", "{00000000-0000-0000-0000-000000000001}", QStringLiteral("shot.wav"));
    auto* file
        = asset<AudioFile>("AudioFile", "{00000000-0000-0000-0000-000000000002}", QStringLiteral("shot.wav"));
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(file, nullptr);
    SingleSound* sound = soundOf(file);
    MergeConflictingAssetsCommand command(workspace());
    ASSERT_TRUE(command.canExecute());
    edit([&] { master->setPropertyValue("streamingAssetThresholdLength", -1.0); });
    // Switched on so that the repair has something to correct.
    file->setIsStreaming(true);

    AnsweringInterceptor repair(QMessageBox::Yes);
    command.execute();
    ASSERT_EQ(repair.titles, QStringList({ "Repair Path Conflicts" }));
    EXPECT_EQ(sound->audioFile(), file);
    EXPECT_EQ(plain->state(), ManagedObject::Removed);
    EXPECT_NE(file->state(), ManagedObject::Removed);
    // A negative threshold never streams.
    EXPECT_FALSE(file->isStreaming());
    EXPECT_TRUE(master->pathConflicts().isEmpty());
    EXPECT_EQ(master->findAsset(QStringLiteral("shot.wav"), false), file);
    // Lets work queued by the repair run before the disk is looked at.
    QCoreApplication::processEvents();
    EXPECT_TRUE(QFileInfo::exists(onDisk(QStringLiteral("shot.wav"))));
    EXPECT_FALSE(command.canExecute());
}

TEST_F(MergeConflictingAssetsTest, ThreePathsAreListedInOrderAndEscapeRepairsNothing)
{
    QList<AudioFile*> files;
    // Two assets for each of three paths: six assets, three conflicts.
    for (const char* path : { "z.wav", "Music/b.wav", "a.wav" }) {
        ASSERT_TRUE(writeFile(QString::fromLatin1(path)));
        files << make<AudioFile>("AudioFile", QString::fromLatin1(path));
        files << make<AudioFile>("AudioFile", QString::fromLatin1(path));
    }
    MergeConflictingAssetsCommand command(workspace());
    EXPECT_EQ(command.text(), "Repair Path Conflicts...");
    QString details;
    {
        ModalWatcher watcher([&](QWidget* modal) {
            details = qobject_cast<QMessageBox*>(modal)->detailedText();
            QTest::keyClick(modal, Qt::Key_Escape);
        });
        command.execute();
        EXPECT_EQ(watcher.seen(), 1);
    }
    // Not the order of creation, which was z.wav, Music/b.wav, a.wav.
    EXPECT_EQ(details, "Music/b.wav\na.wav\nz.wav");
    for (AudioFile* file : files)
        EXPECT_NE(file->state(), ManagedObject::Removed);
    EXPECT_EQ(MergeConflictingAssetsCommand::conflictingPaths(master->pathConflicts()).size(), 3);

    AnsweringInterceptor repair(QMessageBox::Yes);
    command.execute();
    int left = 0;
    for (AudioFile* file : files)
        left += file->state() != ManagedObject::Removed;
    // Six less one from each pair.
    EXPECT_EQ(left, 3);
    EXPECT_TRUE(master->pathConflicts().isEmpty());
}
