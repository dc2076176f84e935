// The project's file operator with a scripted provider: which provider calls each copy, move,
// removal and hand-over makes, what it refuses, and that per-user files and projects without a
// provider see plain file work only.
#include "SourceControl/SourceControlFileOperator.h"

#include "../persistence/PersistenceTestSupport.h"
#include "FakeSourceControlProvider.h"
#include "SourceControl/ProjectFileClassifier.h"
#include "SourceControl/SourceControlReloader.h"
#include "Framework/PathUtilities.h"

#include <QFile>
#include <QFileInfo>

#include <memory>

namespace {

using Stat = SourceControlFileStat;

// Fixture that gives each test a temporary project, a fake provider and the operator under test.
// The fake answers status requests from its stats map, logs each call as text in calls, and fails
// the calls named in failing. Tests therefore set up a status, run one operation, and compare the
// log and the disk with what they expect.
class SourceControlFileOperatorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mDir.isValid());
        // The project comes first, since the file system, the entity and the reloader's data set
        // below are all taken from it. The pointer in files is borrowed and good only while
        // project lives.
        project = std::make_unique<persistence_test::Project>(mDir.path());
        files = project->dataSet->fileSystem();
        Entity* entity = project->entity(QStringLiteral("PerforceProvider"));
        ASSERT_NE(entity, nullptr);
        fake = new FakeSourceControlProvider;
        // held is the handle that TearDown lets go of. fake stays a plain pointer for scripting
        // and must not be used after that.
        held = ManagedObjectPtr(fake);
        fake->initialize(entity, QUuid::createUuid(), Entity::Generic);
        classifier = std::make_unique<ProjectFileClassifier>(files, nullptr);
        reloader = std::make_unique<SourceControlReloader>(project->dataSet);
        // These are the two connections the operator has to suspend during its own reverts and
        // restore afterwards, which the last test checks. qOverload picks the checkForReload that
        // takes the path and the changed flag.
        QObject::connect(fake, &SourceControlProvider::fileReverted, reloader.get(),
            qOverload<QString, bool>(&SourceControlReloader::checkForReload));
        QObject::connect(fake, &SourceControlProvider::revertCompleted, reloader.get(), &SourceControlReloader::reloadFiles);
        // The operator gets a function instead of a provider, so a test can flip withProvider on
        // an operator that already exists.
        op = std::make_unique<SourceControlFileOperator>(files, reloader.get(), classifier.get(),
            [this]() -> SourceControlProvider* { return withProvider ? fake : nullptr; });
        // An object-file folder of the project, not one of the per-user ones.
        const QDir user = files->contentDirectory(1);
        for (const ContentFolder& folder : files->contentFolders(0)) {
            // The first folder outside the per-user directory is taken. A per-user one would
            // bypass the provider and make the object-file tests meaningless.
            if (!isPathInsideDirectory(folder.folder().absolutePath(), user)) {
                objectFolder = folder;
                break;
            }
        }
        // objectFile() calls first() on this list, which must not be empty. The check also stops
        // the test when the loop found no folder.
        ASSERT_FALSE(objectFolder.extensions().isEmpty());
    }

    void TearDown() override
    {
        // The operator holds raw pointers to the reloader and the file system, so it goes before
        // both. The project goes last because the others were built on it.
        op.reset();
        reloader.reset();
        held = ManagedObjectPtr();
        project.reset();
    }

    // Gives the absolute path in the temporary project. The same string serves as key in the
    // fake's stats and as text in its call log, so tests should build paths here and not by hand.
    QString path(const QString& relative) const { return QDir(mDir.path()).absoluteFilePath(relative); }
    // Takes the folder's own first extension, so that the name and place together make the file
    // count as an object file of the project.
    QString objectFile(const char* name) const
    {
        const QString extension = objectFolder.extensions().first();
        return objectFolder.folder().absoluteFilePath(QStringLiteral("%1.%2").arg(QLatin1String(name), extension));
    }

    // Creates the parent folders first, as QFile does not do that when opening. A failed ASSERT
    // leaves only this helper: the failure is recorded, but the calling test runs on.
    static void write(const QString& file, const QByteArray& data = "data")
    {
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(data);
    }

    // Scripts the status the fake will report for a file. The whole record is replaced, so a
    // movedFile or other users' entries set earlier are lost and must be set after this call. The
    // depot path is the client path behind a prefix: "/tmp/p/a.wav" becomes "//depot/tmp/p/a.wav".
    void setStat(const QString& file, int headRevision, int haveRevision, int action, int headAction = Stat::Edit)
    {
        Stat stat;
        stat.clientFile = file;
        stat.depotFile = QStringLiteral("//depot") + file;
        stat.headRevision = headRevision;
        stat.haveRevision = haveRevision;
        stat.action = action;
        stat.headAction = headAction;
        fake->stats.insert(file, stat);
    }

    // Declared first and so destroyed last, which keeps the folder on disk until the other members
    // are gone.
    QTemporaryDir mDir;
    std::unique_ptr<persistence_test::Project> project;
    FileSystem* files = nullptr;
    FakeSourceControlProvider* fake = nullptr;
    ManagedObjectPtr held;
    std::unique_ptr<ProjectFileClassifier> classifier;
    std::unique_ptr<SourceControlReloader> reloader;
    std::unique_ptr<SourceControlFileOperator> op;
    ContentFolder objectFolder;
    // Read by the provider function at each lookup, so a change takes effect with the next one.
    bool withProvider = true;
};

// A copy refreshes the target's status first and lets that decide the rest. Only a target that
// lives in the depot and is not yet opened needs a checkout.
TEST_F(SourceControlFileOperatorTest, CopyOpensTheTargetAsItsStateNeeds)
{
    struct Case
    {
        const char* what;
        int head;
        int have;
        int action;
        int headAction;
        QStringList calls;
    };
    const QString target = path(QStringLiteral("Assets/b.wav"));
    // A pending delete has to be reverted before the checkout, so that row expects three calls in
    // this order. Head revision 0 and a delete at head both mean there is no live depot file to
    // open, so the copy stops at the refresh.
    const Case cases[] = {
        { "marked for delete here", 3, 3, Stat::Delete, Stat::Edit,
            { "refresh " + target, "revert " + target, "checkout " + target } },
        { "in the depot, not opened", 3, 3, Stat::None, Stat::Edit, { "refresh " + target, "checkout " + target } },
        { "already opened for edit", 3, 3, Stat::Edit, Stat::Edit, { "refresh " + target } },
        { "new to the depot", 0, 0, Stat::None, Stat::None, { "refresh " + target } },
        { "deleted at head", 3, 3, Stat::None, Stat::Delete, { "refresh " + target } },
    };
    const QString source = path(QStringLiteral("Assets/a.wav"));
    write(source, "new");
    for (const Case& c : cases) {
        // The target is removed so that finding it afterwards proves this row's copy and not the
        // one before.
        QFile::remove(target);
        fake->calls.clear();
        setStat(target, c.head, c.have, c.action, c.headAction);
        QString error;
        EXPECT_TRUE(op->copyFile(source, target, error)) << c.what << ": " << error.toStdString();
        EXPECT_EQ(fake->calls, c.calls) << c.what;
        EXPECT_TRUE(QFileInfo::exists(target)) << c.what;
    }
}

// Three ways for a copy to fail, each before any byte is written: by status, by a failing checkout
// and by a failing refresh.
TEST_F(SourceControlFileOperatorTest, CopyIsRefusedOrFailsWithoutTouchingTheTarget)
{
    const QString source = path(QStringLiteral("Assets/a.wav"));
    const QString target = path(QStringLiteral("Assets/b.wav"));
    write(source);
    // Having revision 4 of 5 makes the target out of sync, which the operator refuses with its own
    // message.
    setStat(target, 5, 4, Stat::None);
    QString error;
    EXPECT_FALSE(op->copyFile(source, target, error));
    EXPECT_EQ(error, QStringLiteral("Unable to modify \"%1\" as it is out of sync. Please sync to latest to ensure "
                                    "your project is up-to-date.")
                         .arg(target));
    EXPECT_FALSE(QFileInfo::exists(target));

    // With 3 of 3 the sync check passes, so the operation gets as far as the checkout. The
    // provider's error text must come through unchanged.
    setStat(target, 3, 3, Stat::None);
    fake->failing.insert(QStringLiteral("checkout"));
    error.clear();
    EXPECT_FALSE(op->copyFile(source, target, error));
    EXPECT_EQ(error, QStringLiteral("checkout failed"));
    EXPECT_FALSE(QFileInfo::exists(target));

    // Assigned and not inserted, so that checkout works again and only the refresh can be the
    // cause. The log must end with the refresh, as nothing may be done on a status that could not
    // be read.
    fake->failing = { QStringLiteral("refresh") };
    error.clear();
    EXPECT_FALSE(op->copyFile(source, target, error));
    EXPECT_EQ(error, QStringLiteral("refresh failed"));
    EXPECT_EQ(fake->calls.last(), QStringLiteral("refresh ") + target);
}

TEST_F(SourceControlFileOperatorTest, MovingAFileAddedButNeverSubmittedMovesItAndMovesTheAdd)
{
    const QString source = path(QStringLiteral("Assets/a.wav"));
    const QString target = path(QStringLiteral("Assets/b.wav"));
    write(source);
    // Opened for add with head revision 0: the depot has no file to rename. The operator moves the
    // file on disk, opens the target and drops the add of the source.
    setStat(source, 0, 0, Stat::Add, Stat::None);
    setStat(target, 0, 0, Stat::None, Stat::None);
    QString error;
    EXPECT_TRUE(op->moveFile(source, target, error)) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(source));
    EXPECT_TRUE(QFileInfo::exists(target));
    // Both paths are refreshed in one call, logged with a comma between them. The target is opened
    // before the source is reverted.
    EXPECT_EQ(fake->calls, (QStringList { "refresh " + source + "," + target, "checkout " + target + " add",
                               "revert " + source }));
}

TEST_F(SourceControlFileOperatorTest, MovingADepotFileRenamesItThroughTheProvider)
{
    const QString source = path(QStringLiteral("Assets/a.wav"));
    const QString target = path(QStringLiteral("Assets/b.wav"));
    write(source);
    // Revision 2 exists in the depot, so this move belongs to the provider, and the pending delete
    // stands in its way.
    setStat(source, 2, 2, Stat::Delete);
    setStat(target, 0, 0, Stat::None, Stat::None);
    QString error;
    EXPECT_TRUE(op->moveFile(source, target, error)) << error.toStdString();
    // The provider moves the file; a pending delete of the source is reverted first.
    EXPECT_EQ(fake->calls, (QStringList { "refresh " + source + "," + target, "revert " + source,
                               "rename " + source + " " + target }));

    fake->calls.clear();
    // Only the rename fails, so the reported text must be that of the rename.
    fake->failing.insert(QStringLiteral("rename"));
    EXPECT_FALSE(op->moveFile(source, target, error));
    EXPECT_EQ(error, QStringLiteral("rename failed"));
}

TEST_F(SourceControlFileOperatorTest, MovingOntoAnotherFileIsRefusedUnlessItIsTheOtherHalfOfTheMove)
{
    const QString source = path(QStringLiteral("Assets/a.wav"));
    const QString target = path(QStringLiteral("Assets/b.wav"));
    write(source);
    setStat(source, 2, 2, Stat::None);
    // Head revision 4 and not opened: the target is a depot file in its own right, and the move is
    // refused.
    setStat(target, 4, 4, Stat::None);
    QString error;
    EXPECT_FALSE(op->moveFile(source, target, error));
    EXPECT_EQ(error, QStringLiteral("Failed to rename file \"%1\" to \"%2\" as there is already a file under source "
                                    "control with the path.")
                         .arg(source, target));

    // Head revision 0 but opened for add: the depot does not know the target, yet the pending
    // change does, which gives the second message.
    setStat(target, 0, 0, Stat::Add, Stat::None);
    EXPECT_FALSE(op->moveFile(source, target, error));
    EXPECT_EQ(error, QStringLiteral("Failed to rename file \"%1\" to \"%2\" as your current change already has a "
                                    "file with the path.")
                         .arg(source, target));

    // Moving back: the target is the moved-from half whose move names the source's depot file.
    setStat(target, 4, 4, Stat::MovedFrom);
    // The link is set after setStat, which built a fresh record without it. MovedFrom alone does
    // not tell whose move this is; the depot path of the source does.
    fake->stats[target].movedFile = fake->stats[source].depotFile;
    fake->calls.clear();
    error.clear();
    EXPECT_TRUE(op->moveFile(source, target, error)) << error.toStdString();
    EXPECT_EQ(fake->calls.last(), "rename " + source + " " + target);
    // The fake only logs the rename, so the source still being there shows that the operator
    // leaves the disk move to the provider.
    EXPECT_TRUE(QFileInfo::exists(source));
}

TEST_F(SourceControlFileOperatorTest, RemovingRevertsOpenedFilesAndMarksDepotFilesForDelete)
{
    struct Case
    {
        const char* what;
        int head;
        int action;
        QStringList calls;
    };
    const QString file = path(QStringLiteral("Assets/a.wav"));
    // An opened file is reverted first, whether it was opened for edit or add. A remove follows
    // only if the depot has a revision: 3 gives revert and remove, 0 gives the revert alone, and
    // the local file goes in both cases.
    const Case cases[] = {
        { "opened for edit", 3, Stat::Edit, { "refresh " + file, "revert " + file, "remove " + file } },
        { "not opened", 3, Stat::None, { "refresh " + file, "remove " + file } },
        { "opened for add", 0, Stat::Add, { "refresh " + file, "revert " + file } },
    };
    for (const Case& c : cases) {
        write(file);
        fake->calls.clear();
        // The head revision is passed as the have revision too, so no row is out of date.
        setStat(file, c.head, c.head, c.action, c.head ? Stat::Edit : Stat::None);
        QString error;
        EXPECT_TRUE(op->removeFile(file, error)) << c.what << ": " << error.toStdString();
        EXPECT_EQ(fake->calls, c.calls) << c.what;
        EXPECT_FALSE(QFileInfo::exists(file)) << c.what;
    }

    write(file);
    setStat(file, 3, 3, Stat::Edit);
    // When the revert fails, the removal has to stop there and leave the local file in place.
    fake->failing.insert(QStringLiteral("revert"));
    QString error;
    EXPECT_FALSE(op->removeFile(file, error));
    EXPECT_EQ(error, QStringLiteral("revert failed"));
    EXPECT_TRUE(QFileInfo::exists(file));
}

TEST_F(SourceControlFileOperatorTest, AnObjectFileInUseElsewhereCanChangeAnAssetCannot)
{
    const QString object = objectFile("{0b6e5d2c-1111-4a4a-9a9a-123456789abc}");
    const QString asset = path(QStringLiteral("Assets/a.wav"));
    // Both files get the same status, in sync and opened by another user, so the different
    // outcomes can only come from one being an object file.
    for (const QString& file : { object, asset }) {
        setStat(file, 3, 3, Stat::None);
        Stat::OtherUserStat other;
        other.otherUser = QStringLiteral("kim");
        fake->stats[file].otherUserStats.append(other);
    }
    QString error;
    EXPECT_TRUE(op->acceptFile(object, error)) << error.toStdString();
    ASSERT_FALSE(fake->calls.isEmpty());
    EXPECT_EQ(fake->calls.last(), "checkout " + object + " add");
    fake->calls.clear();
    EXPECT_FALSE(op->acceptFile(asset, error));
    EXPECT_EQ(error, QStringLiteral("Unable to modify \"%1\" as it is in use by kim.").arg(asset));
    // The refusal comes straight after the refresh, without a checkout attempt.
    EXPECT_EQ(fake->calls, QStringList { "refresh " + asset });

    // A file opened here already is taken as it is.
    setStat(asset, 3, 3, Stat::Edit);
    fake->calls.clear();
    EXPECT_TRUE(op->acceptFile(asset, error));
    EXPECT_EQ(fake->calls, QStringList { "refresh " + asset });
}

// The statuses here would make the operator refuse if it looked at them. Success together with an
// empty log, without even a refresh, shows that the provider was not asked.
TEST_F(SourceControlFileOperatorTest, PerUserFilesAndProjectsWithoutProviderGetPlainFileWorkOnly)
{
    const QDir user = files->contentDirectory(1);
    const QString a = user.absoluteFilePath(QStringLiteral("a.user"));
    const QString b = user.absoluteFilePath(QStringLiteral("b.user"));
    const QString asset = path(QStringLiteral("Assets/a.wav"));
    // States that would be refused under source control.
    setStat(a, 5, 4, Stat::None);
    setStat(b, 5, 4, Stat::None);
    write(a);
    QString error;
    EXPECT_TRUE(op->copyFile(a, b, error)) << error.toStdString();
    EXPECT_TRUE(QFileInfo::exists(b));
    EXPECT_TRUE(op->removeFile(b, error)) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(b));
    EXPECT_TRUE(op->moveFile(a, b, error)) << error.toStdString();
    EXPECT_TRUE(QFileInfo::exists(b));
    EXPECT_TRUE(op->acceptFile(b, error));
    // A move out of the per-user folder is plain too: one of its paths is per-user.
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("Assets"))));
    EXPECT_TRUE(op->moveFile(b, asset, error)) << error.toStdString();
    EXPECT_TRUE(fake->calls.isEmpty()) << fake->calls.join(QLatin1Char('|')).toStdString();

    // The same operator now finds no provider. The asset is already on disk from the move above
    // and serves as the source of the copy.
    withProvider = false;
    setStat(asset, 5, 4, Stat::None);
    const QString copy = path(QStringLiteral("Assets/c.wav"));
    setStat(copy, 5, 4, Stat::None);
    EXPECT_TRUE(op->copyFile(asset, copy, error)) << error.toStdString();
    EXPECT_TRUE(op->acceptFile(copy, error));
    EXPECT_TRUE(op->removeFile(copy, error)) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(copy));
    EXPECT_TRUE(fake->calls.isEmpty());
}

TEST_F(SourceControlFileOperatorTest, OwnRevertsScheduleNoReloadAndTheReloadConnectionsComeBack)
{
    const QString object = objectFile("{0b6e5d2c-2222-4a4a-9a9a-123456789abc}");
    write(object);
    // Opened for edit, so that the removal has to revert, which is the call that could reach the
    // reloader.
    setStat(object, 3, 3, Stat::Edit);
    QString error;
    ASSERT_TRUE(op->removeFile(object, error)) << error.toStdString();
    // Without a revert in the log, the empty pending set checked next would prove nothing.
    ASSERT_TRUE(fake->calls.contains("revert " + object)) << fake->calls.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(reloader->pendingPaths().isEmpty());

    // A revert reported outside a file operation is collected again, once.
    emit fake->fileReverted(object, true);
    emit fake->fileReverted(object, true);
    // Two signals leave one entry, since the pending paths are a set.
    EXPECT_EQ(reloader->pendingPaths(), QSet<QString> { object });
    // A revert that changed nothing, and a file that is not an object file, are not.
    const QString other = objectFile("{0b6e5d2c-3333-4a4a-9a9a-123456789abc}");
    emit fake->fileReverted(other, false);
    emit fake->fileSynced(path(QStringLiteral("Assets/a.wav")));
    EXPECT_EQ(reloader->pendingPaths(), QSet<QString> { object });

    // A failing revert still gives the connections back.
    write(object);
    // The failure leaves the operation early, and that way out must restore the connections too.
    // The other path was not pending until now, so its arrival shows that they work.
    fake->failing.insert(QStringLiteral("revert"));
    EXPECT_FALSE(op->removeFile(object, error));
    fake->failing.clear();
    emit fake->fileReverted(other, true);
    EXPECT_TRUE(reloader->pendingPaths().contains(other));
}

} // namespace
