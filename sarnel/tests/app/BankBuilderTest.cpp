// The bank builder: its bank and platform lists, the checks before a build (ambiguities the
// user may build over, refusals nobody may), the run with its errors and waiting rule, old bank
// files, and the encoder that turns sub-sound records into sample-bank containers.
#include "../audio/WavFixtures.h"
#include "../sourcecontrol/FakeSourceControlProvider.h"
#include "BankBuilder.h"
#include "BankBuilderCommandLine.h"
#include "BuildTestProject.h"
#include "Entity.h"
#include "ManagedObjectPtr.h"
#include "Model/MasterBank.h"
#include "Model/Platform.h"
#include "Model/UserProperty.h"
#include "QueuedSignalLog.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>

namespace {

// Long enough for slow builds (sanitizers); a wait ends as soon as its signal arrives.
constexpr int SignalTimeoutMs = 120000;

// Adds the master bank and the first platform to the project fixture, and a way to make a chosen
// bank fail. In tests that start a build, the builder works on its own thread, reports by signals
// and, after a failure before its last step, waits until continueBuilding or cancel is called.
// Logs must therefore be attached before start(), and a test that expects an error has to release
// the builder or drop it.
class BankBuilderTest : public BuildTestProjectTest
{
protected:
    void SetUp() override
    {
        BuildTestProjectTest::SetUp();
        if (HasFatalFailure())
            return;
        for (Bank* bank : project->banks()->banks()) {
            // Found by type, so a renamed master bank would do as well.
            if (auto* found = qobject_cast<MasterBank*>(bank))
                master = found;
        }
        ASSERT_NE(master, nullptr);
        desktop = qobject_cast<Platform*>(project->workspace->platforms().value(0));
        ASSERT_NE(desktop, nullptr);
    }

    // A folder where the bank's file would go: its write fails, as a locked build file's does.
    static void blockBankFile(const Platform* platform, const QString& bankName)
    {
        // A folder cannot be opened as a file for writing even by root, whom a read-only file
        // would not stop.
        ASSERT_TRUE(QDir(platform->builtBanksDirectory().value()).mkpath(bankName + QStringLiteral(".bank")));
    }
    // The failure names the bank and the system's reason; its details the file.
    static QString bankFile(const Platform* platform, const QString& bankName)
    {
        return platform->builtBanksDirectory().value().absoluteFilePath(bankName + QStringLiteral(".bank"));
    }

    MasterBank* master = nullptr;
    Platform* desktop = nullptr;
};

// Collects what the encoder writes.
class MemoryStream : public Zevo::RuntimeAPI::OutputStream
{
public:
    ZEVO_RESULT write(const void* data, unsigned int length) override
    {
        bytes.append(static_cast<const char*>(data), int(length));
        return ZEVO_OK;
    }
    // Writing appends and nothing moves back, so the position is the number of bytes collected.
    ZEVO_RESULT tell(uint64_t* position) override
    {
        *position = uint64_t(bytes.size());
        return ZEVO_OK;
    }
    // Refused, so an encode that has to go back over its output gets an error here instead of
    // leaving a wrong container in the bytes.
    ZEVO_RESULT seek(int64_t, int) override { return ZEVO_ERR_INTERNAL; }
    QByteArray bytes;
};

} // namespace

TEST_F(BankBuilderTest, TheMasterBankIsAlwaysBuiltFirst)
{
    Bank* sfx = project->addBank(QStringLiteral("SFX"));
    Bank* music = project->addBank(QStringLiteral("Music"));
    ASSERT_TRUE(sfx && music);
    // Empty lists stand for all banks and all platforms: the master, SFX and Music make three.
    const BankBuilder all(project->workspace, {}, {});
    EXPECT_EQ(all.banks().first(), master);
    EXPECT_EQ(all.banks().size(), 3);
    EXPECT_EQ(all.platforms().size(), project->workspace->platforms().size());

    // The master moves to the front and the others keep the order asked for, so music, master, sfx
    // becomes master, music, sfx. It is not added a second time.
    const BankBuilder chosen(project->workspace, { music, master, sfx }, { desktop });
    EXPECT_EQ(chosen.banks(), (QList<Bank*>{ master, music, sfx }));
    // A master left out of the request is put in.
    const BankBuilder withoutMaster(project->workspace, { sfx }, { desktop });
    EXPECT_EQ(withoutMaster.banks(), (QList<Bank*>{ master, sfx }));
    // The master bank writes its strings bank beside its own file.
    const QDir folder(desktop->builtBanksDirectory().value());
    EXPECT_EQ(withoutMaster.builtBankFilePaths(),
        (QStringList{ folder.absoluteFilePath(QStringLiteral("Master Bank.bank")),
            folder.absoluteFilePath(QStringLiteral("Master Bank.strings.bank")),
            folder.absoluteFilePath(QStringLiteral("SFX.bank")) }));
}

// Names that differ only in letter case name one bank file and one bank to the runtime: they are duplicates,
// listed with each spelling.
TEST_F(BankBuilderTest, DuplicateBankNamesIgnoreLetterCaseAndAreListedOnce)
{
    // Banks pile up in the project from call to call, but the check looks at the list it is given,
    // so earlier names do not count.
    const auto names = [this](const QStringList& wanted) {
        QList<Bank*> banks;
        for (const QString& name : wanted)
            banks.append(project->addBank(name));
        return BankBuilder::checkDuplicateBankNames(banks);
    };
    EXPECT_TRUE(names({ QStringLiteral("A"), QStringLiteral("B") }).isEmpty());
    // Three banks fall into one group by the name without case; each spelling is listed once,
    // sorted, so a, A, a gives "A", "a".
    EXPECT_EQ(names({ QStringLiteral("a"), QStringLiteral("A"), QStringLiteral("a") }),
        (QStringList{ QStringLiteral("The project contains more than one bank with the following names:"),
            QStringLiteral("\"A\", \"a\""), QStringLiteral("\nPlease ensure that all banks within the project have a unique name.") }));
    // B occurs once and is left out.
    EXPECT_EQ(names({ QStringLiteral("A"), QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("A") }),
        (QStringList{ QStringLiteral("The project contains more than one bank with the following names:"),
            QStringLiteral("\"A\""), QStringLiteral("\nPlease ensure that all banks within the project have a unique name.") }));
}

TEST_F(BankBuilderTest, DuplicatePathsKeepTheirIdsInTheOrderFound)
{
    QMultiMap<QString, QUuid> map;
    const QUuid a = QUuid::createUuid(), b = QUuid::createUuid(), c = QUuid::createUuid();
    // QMultiMap hands out the values of a key newest first, here a before b. The expected text has
    // b first, in the order of insertion.
    map.insert(QStringLiteral("event:/Two"), b);
    map.insert(QStringLiteral("event:/Two"), a);
    map.insert(QStringLiteral("event:/One"), c);
    const QMultiMap<QString, QUuid> several = BankBuilder::keysWithSeveralValues(map);
    EXPECT_EQ(several.uniqueKeys(), QStringList{ QStringLiteral("event:/Two") });
    EXPECT_EQ(BankBuilder::formatDuplicatePaths(QStringLiteral("Header:"), several),
        (QStringList{ QStringLiteral("Header:"),
            QStringLiteral("event:/Two - %1 %2").arg(b.toString(), a.toString()) }));
    // No duplicates give no header either, so an empty list can stand for nothing to report.
    EXPECT_TRUE(BankBuilder::formatDuplicatePaths(QStringLiteral("Header:"), {}).isEmpty());
}

// Duplicates are paths that belong to different ids. One event in two banks brings the same path
// with the same id twice, which counts once; a second event of the same folder and name brings
// another id.
TEST_F(BankBuilderTest, PrebuildChecksSeeEveryBankAndAnEventInTwoBanksIsNoDuplicate)
{
    Event* first = project->addEvent(QStringLiteral("SFX"), QStringLiteral("Beep"));
    Event* second = project->addEvent(QStringLiteral("SFX"), QStringLiteral("Beep"));
    Bank* one = project->addBank(QStringLiteral("One"));
    Bank* two = project->addBank(QStringLiteral("Two"));
    ASSERT_TRUE(first && second && one && two);
    ASSERT_NE(first->runtimeEvent(), nullptr);
    one->addEvent(first);
    two->addEvent(first);
    const BankBuilder onlyOne(project->workspace, { one }, { desktop });
    EXPECT_TRUE(onlyOne.prebuildChecks().isEmpty()) << onlyOne.prebuildChecks().join(QLatin1Char('\n')).toStdString();

    // The second event lies in a bank this build does not ask for: still reported.
    two->addEvent(second);
    // The builder is the one made above: it reads the project when the check is called, and not
    // when it is made.
    EXPECT_EQ(onlyOne.prebuildChecks(),
        (QStringList{ QStringLiteral("This project contains events with duplicate paths:"),
            QStringLiteral("event:/SFX/Beep - %1 %2").arg(first->id().toString(), second->id().toString()) }));
}

// Each refusal is a whole line of text with the cause in it, and one project holds three of them:
// a bank name, a user property's value and an output sub-folder. Correcting all three must leave
// the list empty, with the same builder.
TEST_F(BankBuilderTest, RefusalsNameWhatNoBuildMayWrite)
{
    Bank* bad = project->addBank(QStringLiteral("ok"));
    ASSERT_NE(bad, nullptr);
    // Set past the name check the model makes, as a hand-edited file would.
    bad->setName(QStringLiteral("../Elsewhere"));
    Bank* sfx = project->addBank(QStringLiteral("SFX"));
    Event* event = project->addEvent(QString(), QStringLiteral("Beep"));
    auto* property = project->make<UserProperty>("UserProperty");
    ASSERT_TRUE(sfx && event && property);
    // The smallest length that is refused; the end of the test shows that one byte fewer passes.
    const QString longValue(1024, QLatin1Char('x'));
    property->setKey(QStringLiteral("note"));
    property->setValue(longValue);
    event->addRelationshipDestination("userProperties", property);
    sfx->addEvent(event);
    desktop->setPropertyValue("subDirectory", QStringLiteral("../.."));

    const BankBuilder builder(project->workspace, {}, { desktop });
    const QStringList lines = builder.refusals();
    EXPECT_TRUE(lines.contains(
        QStringLiteral("Build Error: Cannot build bank \"../Elsewhere\": its name is not a valid file name.")));
    // The text is shown by its start, with its size, after the file (or the id) of the event that holds it.
    const QString shown = QStringLiteral("\"%1\u2026\" (1024 bytes) is 1,024 bytes or longer.").arg(longValue.left(100));
    // The path in the middle differs from run to run, so the line is checked by its start and end.
    // The size limit of 400 shows that the 1,024 characters are not quoted in full.
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const QString& line) {
        return line.startsWith(QStringLiteral("Build Error: Cannot build bank \"SFX\": the file ")) && line.endsWith(shown)
            && line.size() < 400;
    })) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const QString& line) {
        return line.startsWith(QStringLiteral("Build Error: The output sub-folder \"../..\" of platform"));
    })) << lines.join(QLatin1Char('\n')).toStdString();

    // 1,023 bytes pass.
    property->setValue(QString(1023, QLatin1Char('x')));
    desktop->setPropertyValue("subDirectory", QStringLiteral("Desktop"));
    bad->setName(QStringLiteral("Fine"));
    EXPECT_TRUE(builder.refusals().isEmpty()) << builder.refusals().join(QLatin1Char('\n')).toStdString();
}

TEST_F(BankBuilderTest, OutputSubFoldersMustStayInsideTheBuiltBanksFolder)
{
    // "a/../../b" begins inside the folder and resolves to "../b", so a look at the start of the
    // text is not enough. The empty name means the built banks folder itself. Drive and share
    // paths are refused even where they would be plain relative names.
    const struct
    {
        const char* subFolder;
        bool accepted;
    } cases[] = {
        { "Desktop", true }, { "Mobile/Low", true }, { "", true }, { "..", false }, { "a/../../b", false },
        { "/tmp/banks", false }, { "C:/banks", false }, { "\\\\server\\banks", false },
    };
    const BankBuilder builder(project->workspace, {}, { desktop });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.subFolder);
        desktop->setPropertyValue("subDirectory", QString::fromLatin1(c.subFolder));
        QString error;
        // The answer is the folder's path, or an empty string with the reason in error.
        EXPECT_EQ(!builder.platformOutputFolder(desktop, &error).isEmpty(), c.accepted) << error.toStdString();
    }
}

// Each pair of a bank and a platform is a step, here two, and both fail. After the first the
// builder stops for an answer; after the last there is nothing to go on with, so it finishes
// unasked and one continueBuilding is enough.
TEST_F(BankBuilderTest, AFailingBankWaitsForTheFrontEndUnlessItIsTheLastStep)
{
    Bank* sfx = project->addBank(QStringLiteral("SFX"));
    ASSERT_NE(sfx, nullptr);
    blockBankFile(desktop, master->name());
    blockBankFile(desktop, sfx->name());
    BankBuilder builder(project->workspace, { sfx }, { desktop });
    QueuedSignalLog errors(&builder, &BankBuilder::error);
    QueuedSignalLog finished(&builder, &BankBuilder::finished);
    QueuedSignalLog statuses(&builder, &BankBuilder::statusChanged);
    builder.start();
    // Two steps: the master bank fails and waits; continuing lets the last one fail and stop.
    ASSERT_TRUE(errors.wait(SignalTimeoutMs));
    EXPECT_EQ(errors.count(), 1);
    // QThread::wait returns false when the time runs out with the thread still running.
    EXPECT_FALSE(builder.buildThread()->wait(50)) << "the builder waits after the first failure";
    builder.continueBuilding();
    ASSERT_TRUE(finished.wait(SignalTimeoutMs));
    ASSERT_EQ(errors.count(), 2);
    const QString names[] = { QStringLiteral("Master Bank"), QStringLiteral("SFX") };
    for (int i = 0; i < 2; ++i) {
        const QString message = errors.at(i).at(0).toString();
        EXPECT_TRUE(message.startsWith(QStringLiteral("Failed to write bank \"%1\": ").arg(names[i])))
            << message.toStdString();
        // Longer than the fixed part, as the system's own reason follows and its wording is not
        // the test's concern.
        EXPECT_GT(message.size(), QStringLiteral("Failed to write bank \"%1\": ").arg(names[i]).size()) << "with the reason";
        EXPECT_EQ(errors.at(i).at(1).toString(), bankFile(desktop, names[i]));
    }
    EXPECT_EQ(statuses.texts().value(0), QStringLiteral("Preparing to build for Desktop..."));
    EXPECT_TRUE(statuses.texts().contains(QStringLiteral("Building \"SFX\" for Desktop...")));
}

// Nothing calls continueBuilding here, so finished can arrive only through cancel(), which has to
// wake the waiting thread.
TEST_F(BankBuilderTest, CancellingAWaitingBuildStopsItWithoutAnotherMessage)
{
    Bank* sfx = project->addBank(QStringLiteral("SFX"));
    Bank* music = project->addBank(QStringLiteral("Music"));
    blockBankFile(desktop, master->name());
    BankBuilder builder(project->workspace, { sfx, music }, { desktop });
    QueuedSignalLog errors(&builder, &BankBuilder::error);
    QueuedSignalLog finished(&builder, &BankBuilder::finished);
    builder.start();
    ASSERT_TRUE(errors.wait(SignalTimeoutMs));
    builder.cancel();
    ASSERT_TRUE(finished.wait(SignalTimeoutMs));
    EXPECT_EQ(errors.count(), 1);
}

TEST_F(BankBuilderTest, ABuilderDroppedWhileItWaitsStopsWithoutBuildingMore)
{
    Bank* sfx = project->addBank(QStringLiteral("SFX"));
    ASSERT_NE(sfx, nullptr);
    blockBankFile(desktop, master->name());
    {
        // The inner block ends the builder's life while its thread still waits. Destruction has to
        // wake and end the thread first, since Qt aborts the program when a running QThread is
        // destroyed.
        BankBuilder builder(project->workspace, { sfx }, { desktop });
        QueuedSignalLog errors(&builder, &BankBuilder::error);
        builder.start();
        ASSERT_TRUE(errors.wait(SignalTimeoutMs));
        // Nobody continues or cancels: the builder goes while it waits.
    }
    // SFX.bank is not blocked, so it would be there if the second step had run.
    EXPECT_FALSE(QFileInfo::exists(QDir(desktop->builtBanksDirectory().value()).filePath(QStringLiteral("SFX.bank"))));
}

// With a list of chosen banks, an unknown .bank file may belong to a bank that was not asked for;
// an empty list covers the whole project, and what is left over is stale. Files of other kinds
// stay.
TEST_F(BankBuilderTest, OnlyABuildOfAllBanksRemovesOldBankFiles)
{
    const QDir folder(desktop->builtBanksDirectory().value());
    const QString stale = folder.absoluteFilePath(QStringLiteral("Removed.bank"));
    const QString other = folder.absoluteFilePath(QStringLiteral("notes.txt"));
    for (const QString& path : { stale, other }) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const auto build = [this](const QList<Bank*>& banks) {
        BankBuilder builder(project->workspace, banks, { desktop });
        QueuedSignalLog finished(&builder, &BankBuilder::finished);
        // Direct, so the release runs inside the emission on the thread that signals. An error
        // then does not hold the build up, and this thread's event loop is not needed for it.
        QObject::connect(&builder, &BankBuilder::error, &builder, &BankBuilder::continueBuilding, Qt::DirectConnection);
        builder.start();
        ASSERT_TRUE(finished.wait(SignalTimeoutMs));
    };
    build({ master });
    EXPECT_TRUE(QFileInfo::exists(stale)) << "a build of chosen banks deletes nothing";
    build({});
    EXPECT_FALSE(QFileInfo::exists(stale));
    EXPECT_TRUE(QFileInfo::exists(other));
}

// Built banks under source control: files in the depot are checked out before the build, stale
// ones removed through the provider, and files the depot lacks marked for add afterwards.
class BankBuilderSourceControlTest : public BankBuilderTest
{
protected:
    void SetUp() override
    {
        BankBuilderTest::SetUp();
        if (HasFatalFailure())
            return;
        fake = new FakeSourceControlProvider;
        // Keeps the fake alive for the test, next to the bare pointer the tests use.
        held = ManagedObjectPtr(fake);
        fake->initialize(project->dataSet->model()->entity(QStringLiteral("PerforceProvider")), QUuid::createUuid(),
            Entity::Generic);
        project->workspace->setSourceControlProvider(fake);
        // Both the provider and this setting are needed; a test below turns the setting off alone.
        project->workspace->setSourceControlForBuiltBanksEnabled(true);
        sfx = project->addBank(QStringLiteral("SFX"));
        ASSERT_NE(sfx, nullptr);
        folder = QDir(desktop->builtBanksDirectory().value());
        stale = folder.absoluteFilePath(QStringLiteral("Removed.bank"));
        QFile file(stale);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    void TearDown() override
    {
        // TearDown also runs after a SetUp that failed, so the project may be missing. The
        // workspace lets go of the fake before the fixture's own holder does.
        if (project && project->workspace)
            project->workspace->setSourceControlProvider(nullptr);
        held = ManagedObjectPtr();
    }

    // A head of 0 stands for a file without a revision in the depot, and its head action is then
    // None. statOf(3, None) is a submitted file at revision 3 that is not opened; statOf(0, Add)
    // is one opened for add and not yet submitted.
    SourceControlFileStat statOf(int head, int action)
    {
        SourceControlFileStat stat;
        stat.headRevision = head;
        stat.haveRevision = head;
        stat.action = action;
        stat.headAction = head > 0 ? SourceControlFileStat::Add : SourceControlFileStat::None;
        return stat;
    }

    FakeSourceControlProvider* fake = nullptr;
    ManagedObjectPtr held;
    Bank* sfx = nullptr;
    QDir folder;
    QString stale;
};

// The steps run in a fixed order: check out what the depot has, remove stale files, build the
// banks, then add what the depot lacks. The fake records its calls as text, which the expectations
// compare.
TEST_F(BankBuilderSourceControlTest, DepotFilesAreCheckedOutStaleOnesRemovedAndNewOnesAdded)
{
    BankBuilder builder(project->workspace, {}, { desktop });
    // The master bank first, then its companion files and the SFX bank.
    const QStringList paths = builder.builtBankFilePaths();
    ASSERT_GE(paths.size(), 2);
    const QString masterFile = paths.at(0);
    const QString sfxFile = paths.last();
    ASSERT_TRUE(sfxFile.endsWith(QStringLiteral("SFX.bank")));
    // The master bank is in the depot; the SFX bank is opened for add without a head revision,
    // the other files are unknown to it.
    fake->stats.insert(masterFile, statOf(3, SourceControlFileStat::None));
    fake->stats.insert(sfxFile, statOf(0, SourceControlFileStat::Add));
    QueuedSignalLog finished(&builder, &BankBuilder::finished);
    QueuedSignalLog statuses(&builder, &BankBuilder::statusChanged);
    QueuedSignalLog range(&builder, &BankBuilder::progressRangeChanged);
    QueuedSignalLog progress(&builder, &BankBuilder::progressValueChanged);
    QObject::connect(&builder, &BankBuilder::error, &builder, &BankBuilder::continueBuilding, Qt::DirectConnection);
    builder.start();
    ASSERT_TRUE(finished.wait(SignalTimeoutMs));

    QStringList expected { QStringLiteral("checkout %1").arg(masterFile) };
    // The files after the master's are all expected as adds. SFX has a record, but no head
    // revision, and that decides.
    for (const QString& path : paths.mid(1))
        expected.append(QStringLiteral("checkout %1 add").arg(path));
    EXPECT_EQ(fake->callsStartingWith(QStringLiteral("checkout")), expected);
    EXPECT_EQ(fake->callsStartingWith(QStringLiteral("remove")), QStringList { QStringLiteral("remove %1").arg(stale) });
    // The provider removes the stale file; the builder itself leaves it.
    EXPECT_TRUE(QFileInfo::exists(stale));
    // Status lines name the files relative to the build folder.
    const auto relative = [](const QString& path) {
        const QFileInfo info(path);
        return info.dir().dirName() + QLatin1Char('/') + info.fileName();
    };
    const QStringList texts = statuses.texts();
    EXPECT_TRUE(texts.contains(QStringLiteral("Checking out \"%1\"...").arg(relative(masterFile))))
        << qPrintable(texts.join('\n'));
    EXPECT_TRUE(texts.contains(QStringLiteral("Removing \"%1\"...").arg(relative(stale))));
    EXPECT_TRUE(texts.contains(QStringLiteral("Marking \"%1\" for add...").arg(relative(sfxFile))));
    ASSERT_EQ(range.count(), 1);
    // Two banks on one platform and the two source-control steps.
    EXPECT_EQ(range.at(0).at(1).toInt(), 400);
    QList<int> values;
    for (int i = 0; i < progress.count(); ++i)
        values.append(progress.at(i).at(0).toInt());
    ASSERT_FALSE(values.isEmpty());
    EXPECT_EQ(values.last(), 400);
    // The removal step ends at one full step; the add step moves within the last one, after
    // the removal and the two banks.
    EXPECT_TRUE(values.contains(100));
    // Removal and two banks: 100 + 2 x 100.
    EXPECT_TRUE(values.contains(300));
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
    // The end is reached once, with the last step, and not announced early.
    EXPECT_EQ(std::count(values.begin(), values.end(), 400), 1);
}

TEST_F(BankBuilderSourceControlTest, EachFailureNamesTheFileAndTheProvidersTextAndTheBuildGoesOn)
{
    BankBuilder builder(project->workspace, {}, { desktop });
    const QStringList paths = builder.builtBankFilePaths();
    ASSERT_GE(paths.size(), 2);
    fake->stats.insert(paths.at(0), statOf(3, SourceControlFileStat::None));
    fake->failing = { QStringLiteral("checkout"), QStringLiteral("remove") };
    // The fake fails by the kind of call. Adding goes through checkout as well, so the add fails
    // with checkout's text.
    fake->failureTexts.insert(QStringLiteral("checkout"), QStringLiteral("server down"));
    fake->failureTexts.insert(QStringLiteral("remove"), QStringLiteral("locked"));
    QueuedSignalLog errors(&builder, &BankBuilder::error);
    QueuedSignalLog finished(&builder, &BankBuilder::finished);
    // A failure before the last step waits for the front end, which continues.
    QObject::connect(&builder, &BankBuilder::error, &builder, &BankBuilder::continueBuilding, Qt::DirectConnection);
    builder.start();
    ASSERT_TRUE(finished.wait(SignalTimeoutMs));
    QStringList texts;
    for (int i = 0; i < errors.count(); ++i)
        texts.append(errors.at(i).at(0).toString());
    QStringList expected { QStringLiteral("Failed to checkout %1. server down").arg(paths.at(0)),
        QStringLiteral("Failed to remove %1. locked").arg(stale) };
    // Adding is the last step: its first failure ends the build without waiting.
    expected.append(QStringLiteral("Failed to add %1 to source control. server down").arg(paths.at(1)));
    EXPECT_EQ(texts, expected);
    // The master's checkout and the first add. The remaining file is not tried, because the
    // failure in the last step ends the build.
    EXPECT_EQ(fake->callsStartingWith(QStringLiteral("checkout")).size(), 2);
    // The banks were built all the same.
    for (const QString& path : paths)
        EXPECT_TRUE(QFileInfo::exists(path)) << qPrintable(path);
}

// The provider stays set, so the setting alone decides. The builder then deletes the stale file
// itself, and the range falls to the two bank steps, 2 x 100.
TEST_F(BankBuilderSourceControlTest, WithoutTheSettingBuiltBanksStayOutOfSourceControl)
{
    project->workspace->setSourceControlForBuiltBanksEnabled(false);
    BankBuilder builder(project->workspace, {}, { desktop });
    QueuedSignalLog finished(&builder, &BankBuilder::finished);
    QueuedSignalLog range(&builder, &BankBuilder::progressRangeChanged);
    builder.start();
    ASSERT_TRUE(finished.wait(SignalTimeoutMs));
    EXPECT_TRUE(fake->calls.isEmpty()) << qPrintable(fake->calls.join('\n'));
    EXPECT_FALSE(QFileInfo::exists(stale));
    ASSERT_EQ(range.count(), 1);
    EXPECT_EQ(range.at(0).at(1).toInt(), 200);
}

TEST_F(BankBuilderTest, CommandLineBuildsRefuseWithoutPlatformsOrWithIssuesUnlessIgnored)
{
    // Two banks of one name are an issue; without "ignore-warnings" nothing is built.
    project->addBank(QStringLiteral("Dup"));
    project->addBank(QStringLiteral("Dup"));
    BankBuilderCommandLine builder(project->workspace, {}, {});
    // Issues are looked for before the thread starts, so no bank has been written when build()
    // returns false.
    QSignalSpy started(builder.bankBuilder()->buildThread(), &QThread::started);
    EXPECT_FALSE(builder.build());
    EXPECT_EQ(started.count(), 0);
}

TEST_F(BankBuilderTest, EncodedContainersAreCopiedIntoTheBankAndMissingFilesNamed)
{
    QTemporaryDir sources;
    const QString tone = QDir(sources.path()).filePath(QStringLiteral("tone.wav"));
    WavFixture wav;
    ASSERT_TRUE(wav.write(tone, 4800, [](int frame, int) { return 8000.0 * std::sin(frame * 0.05); }));
    const QString missing = QDir(sources.path()).filePath(QStringLiteral("gone.wav"));
    // The records hold bare char pointers, so the byte arrays behind them have to live until both
    // encodes are done.
    const QByteArray tonePath = tone.toUtf8();
    const QByteArray missingPath = missing.toUtf8();
    const char* toneNames[] = { tonePath.constData() };
    const char* missingNames[] = { missingPath.constData() };

    Bank* sfx = project->addBank(QStringLiteral("SFX"));
    BankBuilder builder(project->workspace, { sfx }, { desktop });
    // encodeSoundBank is called directly here, outside a build, so the bank and platform it works
    // for are set by hand; the bank's name shows up in the error below.
    builder.setCurrentTarget(sfx, desktop);
    QSignalSpy errors(&builder, &BankBuilder::error);

    Zevo::RuntimeAPI::SubSoundRecord record;
    record.fileNames = toneNames;
    record.fileCount = 1;
    MemoryStream stream;
    EXPECT_EQ(builder.encodeSoundBank(&record, 1, 0, Zevo::RuntimeAPI::BUILD_FLAGS_WITHOUT_NAMES, 0, 1, &stream),
        ZEVO_OK);
    EXPECT_GT(stream.bytes.size(), 4800 * 2) << "the PCM samples and the container's header";
    EXPECT_EQ(errors.count(), 0);

    record.fileNames = missingNames;
    MemoryStream none;
    // The caller gets a result code and the user a signal that names the file.
    EXPECT_EQ(builder.encodeSoundBank(&record, 1, 0, Zevo::RuntimeAPI::BUILD_FLAGS_WITHOUT_NAMES, 0, 1, &none),
        ZEVO_ERR_FILE_NOTFOUND);
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors.at(0).at(0).toString(),
        QStringLiteral("Failed to encode bank \"SFX\" due to missing file \"%1\".").arg(missing));
    // The failure leaves the stream untouched, without half a container.
    EXPECT_TRUE(none.bytes.isEmpty());
}

// Three steps fail, one on each platform. The text names the bank and the reason but not the
// platform, so it is the same three times, although the files in the details differ.
TEST_F(BankBuilderTest, TheSameFailureOnSeveralPlatformsIsSignalledOnceAndNotWaitedFor)
{
    for (int type : { int(Platform::Mobile), int(Platform::Switch) }) {
        auto* platform = project->make<Platform>("Platform");
        ASSERT_NE(platform, nullptr);
        platform->initializeForHardwareType(type);
    }
    ASSERT_EQ(project->workspace->platforms().size(), 3);
    for (ManagedObject* platform : project->workspace->platforms())
        blockBankFile(qobject_cast<Platform*>(platform), master->name());
    BankBuilder builder(project->workspace, { master }, {});
    QueuedSignalLog errors(&builder, &BankBuilder::error);
    QueuedSignalLog finished(&builder, &BankBuilder::finished);
    builder.start();
    ASSERT_TRUE(errors.wait(SignalTimeoutMs));
    // One release lets the builder pass every repetition of the message.
    builder.continueBuilding();
    ASSERT_TRUE(finished.wait(SignalTimeoutMs));
    EXPECT_EQ(errors.count(), 1);
}
