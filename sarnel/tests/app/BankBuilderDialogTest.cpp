// The build window: refusals and declined warnings build nothing; during a build the status line
// follows the builder, Continue appears after an error, and a cancelled build still returns
// true once the builder has finished.
#include "BankBuilder.h"
#include "BankBuilderDialog.h"
#include "BuildCommand.h"
#include "BuildTestProject.h"
#include "ModalWatcher.h"
#include "Model/Platform.h"
#include "Model/ProjectSettings.h"
#include "QueuedSignalLog.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

class BankBuilderDialogTest : public BuildTestProjectTest
{
protected:
    // Clicks the box's button with this text.
    static void click(QWidget* modal, const QString& text) { clickMessageBoxButton(modal, text); }

};

} // namespace

// A refusal is a message box inside build(), which then returns false without starting the
// builder's thread.
TEST_F(BankBuilderDialogTest, WithoutPlatformsTheDialogRefusesAndBuildsNothing)
{
    for (ManagedObject* platform : project->workspace->platforms())
        platform->deleteObject();
    ASSERT_TRUE(project->workspace->platforms().isEmpty());
    QStringList titles;
    // build() does not return while its box is open, so the watcher that answers the box must
    // exist before the call.
    ModalWatcher watcher([&titles](QWidget* modal) {
        titles.append(modal->windowTitle());
        click(modal, QStringLiteral("OK"));
    });
    BankBuilderDialog dialog(project->workspace, {}, {});
    // The thread's started signal is the sign of a build; a count of zero shows that the refusal
    // came first.
    QSignalSpy started(dialog.bankBuilder()->buildThread(), &QThread::started);
    EXPECT_FALSE(dialog.build());
    EXPECT_EQ(titles, QStringList{ QStringLiteral("Project Build Error") });
    EXPECT_EQ(started.count(), 0);
}

TEST_F(BankBuilderDialogTest, DecliningTheWarningsBuildsNothing)
{
    // Two banks of one name are a warning and not a refusal, so the box offers a way on and Cancel
    // has to be clicked.
    project->addBank(QStringLiteral("Dup"));
    project->addBank(QStringLiteral("Dup"));
    QString details;
    ModalWatcher watcher([&details](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        // A window of another kind leaves the text empty, and the check on its start then fails
        // instead of the cast crashing.
        details = box ? box->windowTitle() + QLatin1Char('|') + box->detailedText() : QString();
        click(modal, QStringLiteral("Cancel"));
    });
    BankBuilderDialog dialog(project->workspace, {}, {});
    QSignalSpy started(dialog.bankBuilder()->buildThread(), &QThread::started);
    EXPECT_FALSE(dialog.build());
    EXPECT_TRUE(details.startsWith(QStringLiteral("Project Build Warnings|The project contains more than one bank")))
        << details.toStdString();
    EXPECT_EQ(started.count(), 0);
}

// The builder runs on a thread of its own and waits after the first error. Rejecting the build
// window at that point cancels the build, yet build() returns true; in the tests above, false
// means that no build began.
TEST_F(BankBuilderDialogTest, ErrorsShowContinueAndACancelledBuildEndsWithTrue)
{
    project->addBank(QStringLiteral("SFX"));
    // Captured by reference: the watcher is made before the dialog and reads the pointer when a
    // window opens, by which time it is set.
    BankBuilderDialog* dialogPointer = nullptr;
    QStringList seen;
    bool continueShown = false;
    QString status;
    ModalWatcher watcher([&](QWidget* modal) {
        // The build window is modal too and is reported like the boxes; it must not be clicked or
        // listed.
        if (modal == dialogPointer)
            return;
        seen.append(modal->windowTitle());
        // The first error: its box goes, then the build window shows Continue; cancel there.
        click(modal, QStringLiteral("OK"));
        // Put off to a later turn of the event loop: the build window gets to show Continue once
        // the box has returned.
        QTimer::singleShot(0, [&] {
            auto* continueButton = dialogPointer->findChild<QPushButton*>(QStringLiteral("continueButton"));
            continueShown = continueButton && continueButton->isVisible();
            status = dialogPointer->findChild<QLabel*>()->text();
            dialogPointer->reject();
        });
    });
    // A folder where the master bank's file would go: its write fails.
    const auto* desktop = qobject_cast<Platform*>(project->workspace->platforms().value(0));
    ASSERT_NE(desktop, nullptr);
    ASSERT_TRUE(QDir(desktop->builtBanksDirectory().value()).mkpath(QStringLiteral("Master Bank.bank")));
    BankBuilderDialog dialog(project->workspace, {}, {});
    dialogPointer = &dialog;
    // Finished comes from the builder's thread; it is counted here, after the window's own slot.
    QueuedSignalLog finished(dialog.bankBuilder(), &BankBuilder::finished);
    EXPECT_TRUE(dialog.build());
    EXPECT_TRUE(finished.count() == 1 || finished.wait(5000)) << "the window closes only when the builder has finished";
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(seen, QStringList{ QStringLiteral("Build Error") });
    EXPECT_TRUE(continueShown);
    // The line still names the failed step, since the builder waits there and has not gone on to
    // SFX.
    EXPECT_EQ(status, QStringLiteral("Building \"Master Bank\" for Desktop..."));
}

TEST_F(BankBuilderDialogTest, BuildHandsTheActivePlatformAloneToTheBuildWindow)
{
    auto* mobile = project->make<Platform>("Platform");
    ASSERT_NE(mobile, nullptr);
    mobile->initializeForHardwareType(Platform::Mobile);
    ASSERT_EQ(project->workspace->platforms().size(), 2);
    auto* desktop = qobject_cast<Platform*>(project->workspace->platforms().value(0));
    ASSERT_NE(desktop, nullptr);
    ASSERT_NE(desktop, mobile);
    auto* settings = qobject_cast<ProjectSettings*>(project->workspace->projectSettings());
    ASSERT_NE(settings, nullptr);
    const struct
    {
        Platform* active;
        Platform* other;
    } cases[] = { { mobile, desktop }, { desktop, mobile } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.active->name().toStdString());
        // Both folders are emptied each round. Without it the second round, which builds Desktop,
        // would find the Mobile bank of the first and take it for a build of the wrong platform.
        QDir(c.active->builtBanksDirectory().value()).removeRecursively();
        QDir(c.other->builtBanksDirectory().value()).removeRecursively();
        settings->setActivePlatform(c.active);
        // The build window closes itself once the build has ended; any other box is a failure.
        QStringList others;
        ModalWatcher watcher([&others](QWidget* modal) {
            if (qobject_cast<BankBuilderDialog*>(modal))
                return;
            others.append(modal->windowTitle());
            // Closing the box lets execute() return, so an unexpected message fails the test
            // instead of hanging it.
            modal->close();
        });
        BuildCommand build(project->workspace, true);
        EXPECT_EQ(build.text(), QStringLiteral("Build..."));
        ASSERT_TRUE(build.canExecute());
        build.execute();
        EXPECT_TRUE(build.succeeded());
        EXPECT_TRUE(others.isEmpty()) << others.join(QLatin1Char('|')).toStdString();
        const QString built = QDir(c.active->builtBanksDirectory().value()).filePath(QStringLiteral("Master Bank.bank"));
        EXPECT_TRUE(QFileInfo::exists(built)) << built.toStdString();
        const QDir other(c.other->builtBanksDirectory().value());
        // If both platforms wrote to one folder, the check for no banks in the other would speak
        // of the wrong platform.
        EXPECT_NE(other.absolutePath(), QFileInfo(built).absolutePath());
        EXPECT_TRUE(other.entryList({ QStringLiteral("*.bank") }, QDir::Files).isEmpty())
            << "only the active platform is built: " << other.absolutePath().toStdString();
    }
}
