#include "AppController.h"

#include "Application.h"
#include "AudioBin/MasterAssetFolder.h"
#include "BuildCommand.h"
#include "CommandLine.h"
#include "EditorSettings.h"
#include "ExportGUIDsCommand.h"
#include "ExtendedMessageBox.h"
#include "FileSystem.h"
#include "Framework/CommandLineOutput.h"
#include "Framework/Environment.h"
#include "Framework/Log.h"
#include "ManagedObjectCopyMimeData.h"
#include "ManagedObjectDataSetRegistry.h"
#include "ManagedObjectFileMapper.h"
#include "Model/PropertyValueCheck.h"
#include "ModelCheck.h"
#include "ModelManager.h"
#include "ProjectValidator.h"
#include "RestorePoint.h"
#include "ScriptSystem.h"
#include "SoundSystem.h"
#include "ValidateProjectCommand.h"
#include "Workspace.h"
#include "WorkspaceDataSet.h"
#include "Workspace/BusyIndication.h"
#include "Workspace/SaveCommand.h"
#include "Workspace/WorkspaceWindow.h"
#include "WorkspaceWindowController.h"

#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTextEdit>
#include <QTimer>
#include <QWindow>

#include <memory>

namespace {

// Opens a path once no modal window is showing, then removes itself.
class DeferredWorkspaceOpener : public QObject
{
public:
    explicit DeferredWorkspaceOpener(const QString& path)
        : mPath(path)
    {
        mTimer.setSingleShot(true);
        mTimer.setInterval(0);
        connect(&mTimer, &QTimer::timeout, this, &DeferredWorkspaceOpener::trigger);
        mTimer.start();
    }

private:
    void trigger()
    {
        if (QGuiApplication::modalWindow()) {
            mTimer.start();
            return;
        }
        AppController::instance()->openWorkspaceFile(mPath, false);
        deleteLater();
    }

    QString mPath;
    QTimer mTimer;
};

Workspace* workspaceOf(const WorkspaceWindowController* controller)
{
    return controller && controller->dataSet() ? controller->dataSet()->workspace() : nullptr;
}

} // namespace

AppController::AppController()
{
    if (QCoreApplication* application = QCoreApplication::instance())
        application->installEventFilter(this);
}

bool AppController::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ContextMenu:
    case QEvent::ApplicationActivate:
    case QEvent::ApplicationDeactivate:
        if (Application* application = Application::instance())
            application->setBusy(false);
        break;
    case QEvent::ShortcutOverride:
        if (qobject_cast<QTextEdit*>(watched)) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->matches(QKeySequence::Copy) || key->matches(QKeySequence::SelectAll)) {
                event->accept();
                return true;
            }
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

bool AppController::promptToOpenWorkspace()
{
    if (!canOpenAnotherWorkspace())
        return false;
    const EditorSettings* settings = EditorSettings::instance();
    const QString path = QFileDialog::getOpenFileName(nullptr, QString(),
        settings ? settings->openProjectFolder() : QString(), QStringLiteral("*.kavro *.vkr *.zjm"));
    return !path.isEmpty() && openWorkspaceFile(path, false) != nullptr;
}

AppController* AppController::instance()
{
    static AppController* controller = new AppController;
    return controller;
}

bool AppController::canOpenAnotherWorkspace()
{
    if (mControllers.size() < MaximumOpenWorkspaces)
        return true;
    const QString title = tr("Error Opening Project");
    const QString text = tr("The maximum supported number of projects that can be opened simultaneously has been "
                            "reached. Please close an opened project before trying to open a new one.");
    if (isCommandLineMode())
        printErrorToCommandLine(QStringLiteral("%1: %2").arg(title, text));
    else
        ExtendedMessageBox::warning(nullptr, title, text, QMessageBox::Ok);
    return false;
}

WorkspaceWindowController* AppController::addController(WorkspaceDataSet* dataSet)
{
    auto* controller = new WorkspaceWindowController(dataSet);
    dataSet->setParent(controller);
    connect(controller, &WorkspaceWindowController::allWindowsClosed, this, &AppController::releaseControllerForSender);
    mControllers.append(controller);
    return controller;
}

WorkspaceWindowController* AppController::launchNewWorkspace()
{
    if (!canOpenAnotherWorkspace())
        return nullptr;
    std::unique_ptr<WorkspaceDataSet> dataSet(new WorkspaceDataSet(nullptr));
    Workspace* workspace = dataSet->workspace();
    if (!workspace)
        return nullptr;
    QList<Workspace*> open;
    for (const WorkspaceWindowController* controller : qAsConst(mControllers)) {
        if (Workspace* each = workspaceOf(controller))
            open.append(each);
    }
    workspace->setUntitledName(uniqueWorkspaceName(QStringLiteral("Untitled"), open, QStringLiteral("%1 (%2)")));
    return addController(dataSet.release());
}

WorkspaceWindowController* AppController::openWorkspaceFile(const QString& path, bool keepOldWorkspace)
{
    if (!canOpenAnotherWorkspace() || path.isEmpty())
        return nullptr;
    for (WorkspaceWindowController* controller : qAsConst(mControllers)) {
        const Workspace* open = workspaceOf(controller);
        if (open && open->projectPath() == path) {
            controller->activateFirstWindow();
            return controller;
        }
    }
    // The open may wait for another process's save (a lock in a shared folder) before any window of it
    // exists: the wait shows as the tool's busy indication.
    if (!isCommandLineMode())
        BusyIndication::followSaveLockWaits();
    std::unique_ptr<WorkspaceDataSet> dataSet(new WorkspaceDataSet(path, nullptr));
    if (!dataSet->workspace())
        return nullptr;
    if (!keepOldWorkspace && !mControllers.isEmpty()) {
        WorkspaceWindowController* first = mControllers.first();
        WorkspaceDataSet* firstSet = first->dataSet();
        if (firstSet && !firstSet->hasUnsavedChanges() && firstSet->fileSystem()->isUnsavedProject())
            first->closeWorkspace(false);
    }
    EditorSettings* settings = EditorSettings::instance();
    if (settings && !isCommandLineMode())
        settings->addRecentFile(QFileInfo(path).absoluteFilePath());
    // Object files that did not decode are left out of the project and never written by it: the
    // designer learns which, as the project opens, rather than finding its objects missing.
    const ManagedObjectDataSetRegistry* registry = dataSet->registry();
    const QStringList unloaded = registry ? registry->unloadedFiles() : QStringList();
    // Links of the files that break the schema were left out as they were read: named the same way.
    const QStringList broken = registry ? registry->modelProblems() : QStringList();
    const bool rolledBack = dataSet->registry() && dataSet->registry()->rolledBackInterruptedSave();
    const QString folder = QFileInfo(path).absolutePath();
    WorkspaceWindowController* controller = addController(dataSet.release());
    if (rolledBack && !isCommandLineMode())
        ExtendedMessageBox::information(
            controller->windows().value(0), tr("Project Restored"), RestorePoint::rolledBackText(folder));
    // Each box names the first few and counts the rest, which the log names: a project of thousands of
    // files may give a line for each.
    if (!unloaded.isEmpty() && !isCommandLineMode()) {
        const QString kept = tr("\n\nThey are left as they are: saving the project does not write them.");
        if (unloaded.size() > BoxListLines)
            writeLog(LogCategoryGeneral, LogLevelWarning, incompleteProjectText(unloaded) + kept);
        ExtendedMessageBox::warning(controller->windows().value(0), tr("Project Incomplete"),
            incompleteProjectText(boxListLines(unloaded)) + kept);
    }
    // Values of the files read that the model does not take: the designer learns of them as the
    // project opens, not when a build or a game refuses them.
    if (!isCommandLineMode()) {
        QStringList values;
        QStringList logged;
        if (const QStringList notFinite = nonFiniteValueLines(registry); !notFinite.isEmpty()) {
            values.append(valueErrorsText(boxListLines(notFinite)));
            logged.append(valueErrorsText(notFinite));
        }
        if (const QStringList outOfRange = registry ? registry->valueFindings() : QStringList(); !outOfRange.isEmpty()) {
            values.append(valueWarningsText(boxListLines(outOfRange)));
            logged.append(valueWarningsText(outOfRange));
        }
        if (!values.isEmpty()) {
            writeLog(LogCategoryGeneral, LogLevelWarning, logged.join(QStringLiteral("\n\n")));
            ExtendedMessageBox::warning(
                controller->windows().value(0), tr("Project Values"), values.join(QStringLiteral("\n\n")));
        }
    }
    if (!broken.isEmpty() && !isCommandLineMode()) {
        if (broken.size() > BoxListLines)
            writeLog(LogCategoryGeneral, LogLevelWarning, model_check::modelProblemsText(broken));
        ExtendedMessageBox::warning(controller->windows().value(0), tr("Project Incomplete"),
            model_check::modelProblemsText(boxListLines(broken)));
    }
    return controller;
}

void AppController::openWorkspaceFileFromFileAssociation(const QString& path)
{
    new DeferredWorkspaceOpener(path);
}

void AppController::reloadWorkspaceFile(const QString& path)
{
    for (WorkspaceWindowController* controller : qAsConst(mControllers)) {
        const Workspace* open = workspaceOf(controller);
        if (open && open->projectPath() == path) {
            if (controller->closeWorkspace(false))
                mReloadTarget = controller;
            return;
        }
    }
}

bool AppController::closeAllWorkspaces()
{
    const QList<WorkspaceWindowController*> controllers = mControllers;
    for (WorkspaceWindowController* controller : controllers) {
        if (!controller->closeWorkspace(false))
            return false;
    }
    return true;
}

bool AppController::closeWorkspaceInstantly(Workspace* workspace)
{
    for (WorkspaceWindowController* controller : qAsConst(mControllers)) {
        if (workspaceOf(controller) == workspace)
            return controller->closeWorkspace(true);
    }
    return false;
}

void AppController::releaseControllerForSender()
{
    releaseController(qobject_cast<WorkspaceWindowController*>(sender()));
}

void AppController::releaseController(WorkspaceWindowController* controller)
{
    if (!controller || !mControllers.contains(controller))
        return;
    if (ManagedObjectCopyMimeData::fromClipboard())
        QGuiApplication::clipboard()->clear();
    mControllers.removeAll(controller);
    if (controller == mReloadTarget) {
        mReloadTarget = nullptr;
        const Workspace* old = workspaceOf(controller);
        const QString path = old ? old->projectPath() : QString();
        if (!openWorkspaceFile(path, false) && mControllers.isEmpty())
            launchNewWorkspace();
    }
    if (!mControllers.isEmpty()) {
        // Preferences changed while the project was open are kept.
        ModelManager::instance()->writeSettings();
        controller->deleteLater();
        return;
    }

    // The last project closed: the application ends.
    Application* application = Application::instance();
    if (application) {
        application->setStarted(false);
        application->quitWithCode(0);
    }
    ModelManager::instance()->writeSettings();
    if (isTestAutomationEnabled()) {
        delete controller;
        ModelManager::deleteInstance();
        return;
    }
    WorkspaceDataSet* dataSet = controller->dataSet();
    if (dataSet && dataSet->soundSystem())
        dataSet->soundSystem()->uninitialize();
    // Its threads would otherwise go on into the application's end and the static destructors: a
    // change in the assets folder wakes the scanner, which then crashes in what is being destroyed.
    if (MasterAssetFolder* assets = dataSet ? MasterAssetFolder::existingInstance(dataSet->model()) : nullptr)
        assets->stopFollowingFolder();
    // The folders the project's file systems made in the per-user "UnsavedProjects" go as they
    // would with the project: left behind, every start would add two to those aged at each start.
    if (dataSet)
        dataSet->removeFoldersOfClosedProject();
    // The process ends right away: taking the project apart would only delay that. Without an
    // application object nothing ends, so the controller goes as usual.
    if (!application)
        controller->deleteLater();
}

bool AppController::openAndBuildCommandLine()
{
    const CommandLine& commandLine = CommandLine::instance();
    const QString path = commandLine.projectPath();
    // A script may change the project between opening and building: it is opened as for editing then.
    const bool onlyBuilds = commandLine.isSet(CommandLine::Build) && !commandLine.isSet(CommandLine::Script);
    auto* dataSet = new WorkspaceDataSet(path, nullptr,
        onlyBuilds ? WorkspaceDataSet::OpenPurpose::BuildingBanks : WorkspaceDataSet::OpenPurpose::Editing);
    // The process ends right after the run; only test automation takes the project apart. The
    // empty folders its file systems made in the per-user "UnsavedProjects" go either way: left
    // behind, every run would add two to those aged at each start.
    struct Release {
        WorkspaceDataSet* dataSet;
        ~Release()
        {
            if (isTestAutomationEnabled())
                delete dataSet;
            else
                dataSet->removeTemporaryFolders();
        }
    } release { dataSet };
    Workspace* workspace = dataSet->workspace();
    if (!workspace) {
        printErrorToCommandLine(tr("Unable to open \"%1\".").arg(path));
        return false;
    }
    // An open that left object files out is no success: the files are named first (below, or as a
    // warning when the run neither validates nor builds).
    const bool checksOrBuilds = commandLine.isSet(CommandLine::Build) || commandLine.isSet(CommandLine::Diagnostic);
    // Before a script, every object file is read in full (the open reads most as skeletons): a link one
    // leaves out is named before the script edits what held it (its save names it again).
    if (commandLine.isSet(CommandLine::Script)) {
        QList<ManagedObject*> roots;
        for (const ManagedObjectFileMapper* mapper : dataSet->registry()->fileMappers()) {
            if (ManagedObject* root = mapper->rootObject())
                roots.append(root);
        }
        ManagedObject::ensureAllLoaded(roots);
    }
    const QStringList unloadedAtOpen = dataSet->registry()->unloadedFiles();
    // Nor is one that left links of its files out (the validation and the build name them).
    const QStringList linksLeftOut = dataSet->registry()->modelProblems();
    if (unloadedAtOpen.isEmpty() && linksLeftOut.isEmpty())
        printCommandLineText(tr("Successfully opened project."));
    else if (!checksOrBuilds && !unloadedAtOpen.isEmpty())
        printWarningToCommandLine(incompleteProjectText(unloadedAtOpen));
    // A script runs on the objects without those links: they are named before it.
    if (!linksLeftOut.isEmpty() && (!checksOrBuilds || commandLine.isSet(CommandLine::Script)))
        printWarningToCommandLine(model_check::modelProblemsText(linksLeftOut));
    if (dataSet->registry()->rolledBackInterruptedSave())
        printWarningToCommandLine(RestorePoint::rolledBackText(QFileInfo(path).absolutePath()));

    if (commandLine.isSet(CommandLine::SharedAudioSourceDir)) {
        if (ManagedObject* assets = workspace->masterAssetFolder())
            assets->setPropertyValue("assetDirectory", commandLine.value(CommandLine::SharedAudioSourceDir));
    }
    if (commandLine.isSet(CommandLine::Script)) {
        const QString script = commandLine.value(CommandLine::Script);
        printCommandLineText(tr("Running script \"%1\"...").arg(script));
        const QString path = QFileInfo(script).absoluteFilePath();
        // The script folders pass over files that cannot be opened; the one named here must run.
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            printErrorToCommandLine(tr("The script \"%1\" could not be read: %2").arg(path, file.errorString()));
            return false;
        }
        file.close();
        const int failedSaves = SaveCommand::failedSaves();
        // The script's own error was shown (and logged by the command line) as it was reported.
        if (!dataSet->scriptSystem()->evaluateFile(path)) {
            printErrorToCommandLine(tr("The script \"%1\" failed.").arg(path));
            return false;
        }
        // A save the script asked for that failed (its reason was printed) fails the run, whatever the
        // script did with the answer.
        if (SaveCommand::failedSaves() != failedSaves) {
            printErrorToCommandLine(tr("The script \"%1\" saved the project and the save failed.").arg(path));
            return false;
        }
    }

    // An object file that did not decode is left out of the project (each was printed as it was
    // read): a validation or build of the rest would pass for one of the whole project.
    int filesReported = checksOrBuilds ? 0 : int(unloadedAtOpen.size());
    const auto filesNotLoaded = [&] {
        const QStringList files = dataSet->registry()->unloadedFiles();
        if (!checksOrBuilds || files.size() == filesReported)
            return false;
        printErrorToCommandLine(incompleteProjectText(files.mid(filesReported)));
        filesReported = files.size();
        return true;
    };
    if (filesNotLoaded())
        return false;

    ValidateProjectCommand validate(path);
    bool success = !validate.attemptToExecute() || validate.succeeded();
    // A validation that failed named the files that did not load.
    if (!success)
        filesReported = dataSet->registry()->unloadedFiles().size();
    // A reference to an object no file holds (its file deleted, or a folder in its place): the
    // build would leave that object out, and its bank's earlier file with it.
    int missingReported = 0;
    const auto objectsMissing = [&] {
        const QStringList missing = dataSet->registry()->missingObjects();
        if (!checksOrBuilds || missing.size() == missingReported)
            return false;
        printErrorToCommandLine(incompleteProjectText(missing.mid(missingReported)));
        missingReported = missing.size();
        return true;
    };
    if (!success)
        missingReported = dataSet->registry()->missingObjects().size();
    else if (objectsMissing())
        return false;
    if (success) {
        BuildCommand build(workspace, commandLine.listValue(CommandLine::Banks),
            commandLine.listValue(CommandLine::Platforms));
        success = !build.attemptToExecute() || build.succeeded();
    }
    // Files first read in full by the validation or the build.
    if (filesNotLoaded() || objectsMissing() || !success)
        return false;
    ExportGUIDsCommand exportGuids(workspace);
    return !exportGuids.attemptToExecute() || exportGuids.succeeded();
}
