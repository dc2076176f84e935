#pragma once

#include "Browser/TreeItem.h"

#include <QDialog>
#include <QHash>
#include <QPixmap>
#include <QSet>
#include <QTimer>

class QModelIndex;
class QProgressDialog;
class QPushButton;
class QTabWidget;
class QTreeView;
class SourceControlDataSet;
class SourceControlProvider;
class SourceControlSettings;
class TreeModel;
struct SourceControlFileStat;

// A pixmap that turns: each tick of its timer adds the step to the angle.
class SpinningPixmap : public QObject
{
    Q_OBJECT

public:
    SpinningPixmap(const QString& resource, float period, float interval, QObject* parent = nullptr);

    QPixmap currentPixmap() const;
    float angle() const { return mAngle; }
    void setAngle(float angle) { mAngle = angle; }
    float step() const { return mStep; }
    QTimer& timer() { return mTimer; }

signals:
    void frameChanged();

public slots:
    void updateCurrentRotation();

private:
    QPixmap mPixmap;
    float mPeriod;
    float mInterval;
    float mStep;
    float mAngle = 0;
    QTimer mTimer;
};

// One row of the depot tree: a folder or a file of the repository.
class DepotTreeItem : public TreeItem
{
public:
    DepotTreeItem(const QString& text, int haveRevision, int headRevision, const QString& fullPath,
        const QString& localPath);
    static int itemTypeId();

    QVariant data(int column, int role) const override;
    bool setData(const QVariant&, int, int) override { return false; }
    Qt::ItemFlags flags() const override { return Qt::ItemIsSelectable | Qt::ItemIsEnabled; }
    bool isProjectFile() const;

    QString text;
    int haveRevision;
    int headRevision;
    QString fullPath;
    QString localPath;
    // The sort key among siblings.
    QString foldedText;
};

// The repository of a provider as a tree. In open mode it lists the project files, makes sure
// the chosen one is on disk (generating a workspace for it or syncing it) and answers its local
// path; in location mode it lists depots and folders, a level ahead of what is expanded, and
// answers the chosen repository path. Without a provider it shows the settings page first.
class DepotWorkspaceOpenDialog : public QDialog
{
    Q_OBJECT

public:
    enum Mode
    {
        OpenMode = 0,
        LocationMode = 1,
    };

    DepotWorkspaceOpenDialog(SourceControlDataSet* dataSet, const QString& title, SourceControlProvider* provider,
        QWidget* parent, int mode, const QString& pattern);
    ~DepotWorkspaceOpenDialog() override;

    // Runs the dialog modally at 460 x 720; empty when it was not accepted.
    static QString choosePath(SourceControlDataSet* dataSet, const QString& title, SourceControlProvider* provider,
        QWidget* parent, int mode, const QString& pattern);

    QString selectedPath() const;

    QTreeView* view() const { return mView; }
    TreeModel* model() const { return mModel; }
    QPushButton* openButton() const { return mOpenButton; }
    QProgressDialog* progress() const { return mProgress; }
    QTabWidget* tabs() const { return mTabs; }
    SourceControlSettings* settings() const { return mSettings; }
    // The provider listed: the given one, or the one chosen on the settings page.
    SourceControlProvider* provider() const { return mProvider; }
    SpinningPixmap* spinner() const { return mSpinner; }
    QString projectFolder() const { return mProjectFolder; }
    // The workspace name of a project on a named-workspace provider's host.
    static QString generatedWorkspaceName(const QString& projectName, const QString& host);

public slots:
    void open() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void updateSourceControlProvider();
    void refreshDepotView();
    void findSubDirectoriesForNode(const QModelIndex& index);
    void addDepotsToDepotView(unsigned int id, const QStringList& depots);
    void addDirectoriesToDepotView(unsigned int id, const QStringList& directories);
    void addFileInDepotView(unsigned int id, const SourceControlFileStat& stat);
    void onSyncOrFindCompleted(unsigned int id, const QString& error);
    void updateRowDataWithClientPath(const QStringList& paths);
    void updateStateOfOpenButton(const QModelIndex& current);
    void cancelSearch();
    void updateProgressIndicator();

private:
    void setSourceControlProvider(SourceControlProvider* provider);
    QStringList splitRepositoryPath(const QString& path) const;
    QModelIndex addPathRow(const QStringList& parts, const QString& localPath, int have, int head);
    DepotTreeItem* currentItem() const;
    void stopSpinner();
    void connectSettingsRefresh(bool connected);
    void runProgress(const QString& label);

    SourceControlSettings* mSettings = nullptr;
    QTreeView* mView;
    TreeModel* mModel;
    QPushButton* mOpenButton;
    QPushButton* mCancelButton;
    QProgressDialog* mProgress;
    QTabWidget* mTabs;
    SourceControlProvider* mProvider = nullptr;
    SourceControlDataSet* mDataSet;
    int mMode;
    unsigned int mSearchId = 0;
    unsigned int mDepotsId = 0;
    unsigned int mWorkspaceId = 0;
    unsigned int mSyncId = 0;
    QSet<unsigned int> mPendingDirectoryRequests;
    QString mProjectFolder;
    QString mPattern;
    QHash<QString, DepotTreeItem*> mRowsByPath;
    // Each row under its parent's node and its text: a repeated report finds its row at once.
    QHash<QPair<const void*, QString>, DepotTreeItem*> mRowsByParentAndText;
    SpinningPixmap* mSpinner;
};

// Makes the project's save prompt pick depot locations with this dialog.
void registerDepotWorkspaceOpenDialog();
