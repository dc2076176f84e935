#pragma once

#include "SelectionCommand.h"

#include <QDialog>
#include <QPointer>

class ElidedPathLabel;
class ManagedObjectDataSet;
class PathLineEdit;
class QCheckBox;
class QComboBox;
class QProgressBar;
class QPushButton;
class QZipWriter;

// One file of a package: where it is read from, where it goes in the archive, and its size.
struct PackageEntry
{
    QString sourcePath;
    QString archivePath;
    qint64 size = 0;
};

// What a package takes beyond the project files.
struct PackageOptions
{
    bool audioAssets = false;
    bool profilerSessions = false;
    // The platforms whose built banks go in; none for no banks.
    QList<ManagedObject*> platforms;
};

// The files of a package in writing order: the project's object files and project file, the
// audio assets, the profiler sessions with the profiler folders, the built banks; each list
// sorted by archive path. A selection of profiler sessions and folders packages those sessions;
// a selection of the project's Workspace the whole project.
QList<PackageEntry> collectPackageEntries(
    ManagedObjectDataSet* dataSet, const QList<ManagedObject*>& selection, const PackageOptions& options);
// A relative path of "/"-separated names, none empty, "." or "..", without backslashes.
bool isSafeArchivePath(const QString& path);
// Why the entries cannot be written as one zip archive (the writer has no 64-bit extensions and
// reads each file whole), or empty: an entry of 2 GiB or more, more than 4 GiB in all, more than
// 65,535 entries, or an unsafe archive path.
QString packageRefusal(const QList<PackageEntry>& entries);

// "Package Project..." for the project, "Package Selection..." for profiler sessions and folders:
// refuses unsaved work, else opens the packaging dialog.
class PackageProjectCommand : public SelectionCommand
{
public:
    using SelectionCommand::SelectionCommand;
    QString text() const override;
    bool canExecute() const override;

protected:
    void doExecute() override;
};

// The choices of a package: audio assets, profiler sessions, banks with their platforms and the
// output path.
class PackageProjectOptionsWidget : public QWidget
{
public:
    PackageProjectOptionsWidget(ManagedObjectDataSet* dataSet, bool wholeProject, QWidget* parent = nullptr);

    QString packagePath() const;
    // None when "Banks" is unchecked; the chosen platform, or every platform for "All Platforms".
    QList<ManagedObject*> selectedPlatforms() const;
    PackageOptions options() const;

    QCheckBox* audioAssets() const { return mAudioAssets; }
    QCheckBox* banks() const { return mBanks; }
    QComboBox* platforms() const { return mPlatforms; }
    QCheckBox* profilerSessions() const { return mProfilerSessions; }
    PathLineEdit* pathField() const { return mPath; }

private:
    QCheckBox* mAudioAssets;
    QCheckBox* mBanks;
    QComboBox* mPlatforms;
    QCheckBox* mProfilerSessions;
    PathLineEdit* mPath;
    QPointer<ManagedObjectDataSet> mDataSet;
};

// "Package Project": the options, then the archive written file by file with progress, until
// done, failed or cancelled; it stays open afterwards.
class PackageProjectDialog : public QDialog
{
    Q_OBJECT
public:
    explicit PackageProjectDialog(const QList<ManagedObject*>& selection, QWidget* parent = nullptr);
    ~PackageProjectDialog() override;

    PackageProjectOptionsWidget* optionsPage() const { return mOptions; }
    QPushButton* packageButton() const { return mPackage; }
    QPushButton* cancelButton() const { return mCancel; }
    QProgressBar* progressBar() const { return mProgress; }

public slots:
    void package();
    void cancel();
    void updatePackageButtonState(const QString& packagePath);

private:
    void resetState();
    // Writes the entries; false when one could not be added (the error is shown) or on cancel.
    bool writeEntries(QZipWriter& writer, const QList<PackageEntry>& entries, const QString& packagePath);
    void warn(const QString& title, const QString& text);

    QList<ManagedObject*> mSelection;
    PackageProjectOptionsWidget* mOptions;
    ElidedPathLabel* mStatus;
    QProgressBar* mProgress;
    QPushButton* mPackage;
    QPushButton* mCancel;
    QPointer<ManagedObjectDataSet> mDataSet;
    bool mCancelled = false;
};
