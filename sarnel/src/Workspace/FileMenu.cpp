/*
 * Builds the project menu and keeps its two changing parts up to date: the recent files and the
 * game connection entry. Both follow the same pattern: the constructor creates the actions,
 * connects the source's change signal to an update slot, and calls that slot once for the initial
 * state. Most other entries only carry a request number, while a few call the application or the
 * window's controller directly. The recent entries get their names from a tree of path parts that
 * finds the folder telling equal file names apart.
 */
#include "Workspace/FileMenu.h"

#include "AppController.h"
#include "ConnectToGameDialog.h"
#include "EditorSettings.h"
#include "ExtendedMessageBox.h"
#include "SoundSystem.h"
#include "Workspace.h"
#include "Workspace/WorkspaceWindow.h"
#include "Workspace/WorkspaceWindowEventAction.h"
#include "WorkspaceWindowController.h"

#include <QFile>
#include <QMap>

#include <memory>

namespace {

// A tree of path parts from the file name towards the root.
struct PartNode
{
    QMap<QString, std::shared_ptr<PartNode>> children;

    // Looks through the whole subtree, not just the direct children: false means that a single
    // chain of parts leads on from here, so the parts up to this node already single out one path.
    // A leaf gives false.
    bool branches() const
    {
        if (children.size() > 1)
            return true;
        for (const auto& child : children) {
            if (child->branches())
                return true;
        }
        return false;
    }
};

} // namespace

QStringList recentFileDisplayNames(const QStringList& paths)
{
    PartNode root;
    QList<QStringList> parts;
    QStringList fileNames;
    for (const QString& path : paths) {
        QStringList split = path.split(QLatin1Char('/'));
        fileNames.append(split.last());
        PartNode* node = &root;
        for (int i = split.size() - 1; i >= 0; --i) {
            // The lookup inserts an empty pointer for a new part, which is filled at once. Paths
            // with the same ending share their nodes: "/a/x/p" and "/a/y/p" share "p" and split
            // below it into "x" and "y".
            std::shared_ptr<PartNode>& child = node->children[split.at(i)];
            if (!child)
                child = std::make_shared<PartNode>();
            node = child.get();
        }
        parts.append(split);
    }
    QStringList names;
    for (int p = 0; p < paths.size(); ++p) {
        const QStringList& split = parts.at(p);
        const QString& fileName = fileNames.at(p);
        if (fileNames.count(fileName) == 1) {
            names.append(fileName);
            continue;
        }
        QString name = paths.at(p);
        const PartNode* node = &root;
        for (int i = split.size() - 1; i >= 0; --i) {
            // The tree keeps the node alive after the temporary pointer is gone, and it is never
            // null, as the first loop entered every part of this path.
            node = node->children.value(split.at(i)).get();
            // The file name itself decides nothing: the paths share it.
            if (i < split.size() - 1 && !node->branches()) {
                // For "/a/x/p" and "/b/x/p" the node "x" still branches into "a" and "b", so the
                // walk goes on to "a" and the name becomes "p - a".
                name = QStringLiteral("%1 - %2").arg(fileName, split.at(i));
                break;
            }
        }
        names.append(name);
    }
    return names;
}

FileMenu::FileMenu(QMenuBar* menuBar)
    : WorkspaceMenu(menuBar)
{
    setTitle(tr("&File"));
    AppController* app = AppController::instance();
    addAction(tr("New"), app, &AppController::launchNewWorkspace, QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_N));
    addAction(tr("Open..."), app, &AppController::promptToOpenWorkspace, QKeySequence(QKeySequence::Open));
    mRecentFilesMenu = addMenu(tr("Open Recent"));
    mRecentFilesMenu->menuAction()->setEnabled(false);
    // The separator and Clear have to be there before the first updateRecentFiles(), which keeps
    // both and inserts the entries in front of them.
    mRecentFilesMenu->addSeparator();
    mClearRecentFilesAction = mRecentFilesMenu->addAction(tr("Clear"), this, &FileMenu::clearRecentFiles);
    if (EditorSettings* settings = EditorSettings::instance())
        connect(settings, &EditorSettings::recentFilesChanged, this, &FileMenu::updateRecentFiles);
    updateRecentFiles();
    addAction(tr("Close"), this, [this] {
        // The window is looked up when the entry is triggered, and nothing happens without a
        // window or a controller.
        if (WorkspaceWindow* own = workspaceWindow(); own && own->controller())
            own->controller()->closeWorkspace(false);
    }, QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_W));
    addSeparator();

    // Takes the menu as a parameter because the source control submenu below is filled with the
    // same kind of action.
    const auto mapping = [](QMenu* menu, const QString& text, int request, const QKeySequence& shortcut = QKeySequence()) {
        menu->addAction(new WorkspaceWindowEventMappingAction(text, WorkspaceWindowEventRequest(request), shortcut, menu));
    };
    mapping(this, tr("Save"), WorkspaceWindowEventRequest::Save, QKeySequence::Save);
    mapping(this, tr("Save As..."), WorkspaceWindowEventRequest::SaveAs, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    mapping(this, tr("Revert to Saved..."), WorkspaceWindowEventRequest::RevertToSaved);
    addSeparator();
    mapping(this, tr("Import Audio File..."), WorkspaceWindowEventRequest::ImportAudioFile,
        QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_I));
    addSeparator();
    mapping(this, tr("Build..."), WorkspaceWindowEventRequest::Build, QKeySequence(Qt::Key_F7));
    mapping(this, tr("Build All Platforms..."), WorkspaceWindowEventRequest::BuildAllPlatforms,
        QKeySequence(Qt::CTRL | Qt::Key_F7));
    mapping(this, tr("Export GUIDs..."), WorkspaceWindowEventRequest::ExportGUIDs);
    mapping(this, tr("Validate Project..."), WorkspaceWindowEventRequest::ValidateProject);
    mapping(this, tr("Package Project..."), WorkspaceWindowEventRequest::PackageProject);
    addSeparator();

    WorkspaceWindow* own = workspaceWindow();
    mSoundSystem = soundSystemForObject(own ? own->workspace() : nullptr);
    // Created without a text: updateConnectToGameAction() sets text and shortcut, so the action
    // must exist before that call.
    mConnectToGameAction = addAction(QString(), this, &FileMenu::toggleConnectToGame);
    if (mSoundSystem)
        connect(mSoundSystem, &SoundSystem::connectionStateChanged, this, &FileMenu::updateConnectToGameAction);
    updateConnectToGameAction();
    addSeparator();

    QMenu* sourceControl = addMenu(tr("Source Control"));
    sourceControl->addAction(tr("Browse for Project..."), this, [this] {
        if (WorkspaceWindow* own = workspaceWindow(); own && own->controller())
            own->controller()->displayFindInDepotDialog();
    });
    sourceControl->addSeparator();
    // The doubled ampersand shows as one; a single one would mark a mnemonic.
    mapping(sourceControl, tr("Sync Latest && Merge Project..."), WorkspaceWindowEventRequest::SyncAndMerge);
    mapping(sourceControl, tr("Sync Latest, Merge && Commit..."), WorkspaceWindowEventRequest::SyncMergeAndCommit);
    sourceControl->addSeparator();
    mapping(sourceControl, tr("Revert Project..."), WorkspaceWindowEventRequest::RevertProject);
    addSeparator();
    addAction(tr("Exit"), app, &AppController::closeAllWorkspaces, QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_F4));
}

void FileMenu::updateRecentFiles()
{
    const EditorSettings* settings = EditorSettings::instance();
    const QStringList paths = settings ? settings->recentFiles() : QStringList();
    const QStringList names = recentFileDisplayNames(paths);
    mRecentFilesMenu->menuAction()->setEnabled(!paths.isEmpty());
    // actions() returns a list by value, so removing entries does not disturb the loop.
    for (QAction* action : mRecentFilesMenu->actions()) {
        if (action == mClearRecentFilesAction || action->isSeparator())
            continue;
        mRecentFilesMenu->removeAction(action);
        // The entry just triggered may still be delivering its signal.
        action->deleteLater();
    }
    for (int i = 0; i < paths.size(); ++i) {
        auto* entry = new QAction(names.at(i), mRecentFilesMenu);
        connect(entry, &QAction::triggered, this, &FileMenu::openRecentFile);
        // Entry i goes before whatever stands at position i. After the removal that is the
        // separator: the first entry lands before it at 0, which moves it to 1, where the second
        // entry is inserted, so the order of the paths is kept.
        mRecentFilesMenu->insertAction(mRecentFilesMenu->actions().value(i), entry);
        entry->setData(paths.at(i));
        if (i == 0)
            entry->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
    }
}

void FileMenu::openRecentFile()
{
    // sender() is set only while a signal is being delivered, so a direct call of this slot does
    // nothing.
    const auto* entry = qobject_cast<QAction*>(sender());
    if (!entry)
        return;
    const QString path = entry->data().toString();
    if (QFile::exists(path)) {
        AppController::instance()->openWorkspaceFile(path, false);
        return;
    }
    // The entry of a file that was not found stays in the list; only the message is shown.
    ExtendedMessageBox box;
    box.setIcon(QMessageBox::Warning);
    box.setWindowTitle(tr("Error Opening Recent"));
    box.setText(tr("Sarnel could not locate \"%1\". Please check that the file exists.").arg(path));
    box.setStandardButtons(QMessageBox::Ok);
    box.setDefaultButton(QMessageBox::NoButton);
    box.exec();
}

void FileMenu::clearRecentFiles()
{
    // The menu is not touched here; it is rebuilt when the settings emit recentFilesChanged.
    if (EditorSettings* settings = EditorSettings::instance())
        settings->setRecentFiles({});
}

void FileMenu::toggleConnectToGame()
{
    toggleGameConnection(mSoundSystem);
}

void FileMenu::updateConnectToGameAction()
{
    // Being connected is tested before reconnecting, so a live connection offers to disconnect
    // even with auto-reconnect on. Without a sound system, or once it is destroyed and the
    // QPointer is null, the entry falls back to connecting.
    if (mSoundSystem && mSoundSystem->isConnected()) {
        mConnectToGameAction->setText(tr("Disconnect from Game"));
        mConnectToGameAction->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F5));
    } else if (mSoundSystem && mSoundSystem->autoReconnect()) {
        mConnectToGameAction->setText(tr("Stop Reconnecting"));
        mConnectToGameAction->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F5));
    } else {
        mConnectToGameAction->setText(tr("Connect to Game..."));
        mConnectToGameAction->setShortcut(QKeySequence(Qt::Key_F5));
    }
}
