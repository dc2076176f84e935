#pragma once

#include "Workspace/WorkspaceMenu.h"

#include <QPointer>
#include <QStringList>

class SoundSystem;

// "File": new, open, recent projects, close, save, import, build, validation, the live-update
// connection to a game, the source-control project operations and exit.
class FileMenu : public WorkspaceMenu
{
    Q_OBJECT
public:
    explicit FileMenu(QMenuBar* menuBar);

    QMenu* recentFilesMenu() const { return mRecentFilesMenu; }
    QAction* clearRecentFilesAction() const { return mClearRecentFilesAction; }
    QAction* connectToGameAction() const { return mConnectToGameAction; }

public slots:
    void updateRecentFiles();
    void openRecentFile();
    void clearRecentFiles();
    void toggleConnectToGame();
    void updateConnectToGameAction();

private:
    QMenu* mRecentFilesMenu;
    QAction* mClearRecentFilesAction;
    QAction* mConnectToGameAction = nullptr;
    QPointer<SoundSystem> mSoundSystem;
};

// The names the recent projects are listed under: the file name when no other entry has it,
// else "file - folder" with the nearest folder, counted from the file, that tells the paths
// apart; the whole path when no folder does.
QStringList recentFileDisplayNames(const QStringList& paths);
