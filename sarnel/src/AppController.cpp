#include "AppController.h"

#include "CommandLine.h"
#include "WorkspaceDataSet.h"

#include <QGuiApplication>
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

} // namespace

AppController::AppController() = default;

AppController* AppController::instance()
{
    static AppController* controller = new AppController;
    return controller;
}

WorkspaceWindowController* AppController::launchNewWorkspace()
{
    std::unique_ptr<WorkspaceDataSet> dataSet(new WorkspaceDataSet(nullptr));
    if (!dataSet->rootObject())
        return nullptr;
    // Unreachable until projects can be created: no window controller exists yet.
    return nullptr;
}

WorkspaceWindowController* AppController::openWorkspaceFile(const QString& path, bool keepOldWorkspace)
{
    if (path.isEmpty())
        return nullptr;
    std::unique_ptr<WorkspaceDataSet> dataSet(new WorkspaceDataSet(path, nullptr));
    if (!dataSet->rootObject())
        return nullptr;
    // Unreachable until projects can be opened: no window controller exists yet.
    return nullptr;
}

void AppController::openWorkspaceFileFromFileAssociation(const QString& path)
{
    new DeferredWorkspaceOpener(path);
}

bool AppController::openAndBuildCommandLine()
{
    const QString path = CommandLine::instance().projectPath();
    std::unique_ptr<WorkspaceDataSet> dataSet(new WorkspaceDataSet(path, nullptr));
    if (!dataSet->rootObject()) {
        printErrorToCommandLine(tr("Unable to open \"%1\".").arg(path));
        return false;
    }
    // Unreachable until projects can be opened; the build steps come with them.
    printErrorToCommandLine(tr("Building projects is not available in this build."));
    return false;
}
