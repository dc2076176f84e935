/*
 * Builds a ZIP package of a whole project or of selected profiler sessions. The command checks
 * that everything is saved and then runs a modal dialog, whose options widget supplies the output
 * path and the extra components. Packaging first gathers the full list of source and archive
 * paths, checks it against the size and path limits, and then writes it entry by entry while
 * serving the event loop. The cancel flag links the button to that loop: cancel() sets it,
 * writeEntries() reads it and resetState() clears it for the next run.
 */
#include "PackageProject.h"

#include "AppStyleProperties.h"
#include "AudioFile.h"
#include "Controls/PathLineEdit.h"
#include "Entity.h"
#include "EntityKind.h"
#include "ExtendedMessageBox.h"
#include "FileSystem.h"
#include "Framework/ElidedPathLabel.h"
#include "ManagedObjectFileMapper.h"
#include "Model.h"
#include "Model/Bank.h"
#include "Model/Event.h"
#include "Model/Platform.h"
#include "PathUtilities.h"
#include "Profiler/ProfilerSessionData.h"
#include "ProfilerSession.h"
#include "Workspace.h"
#include "WorkspaceDataSet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QtGui/private/qzipwriter_p.h>

#include <algorithm>

namespace {

// The entry limit is exclusive: a file of exactly 2147483648 bytes is refused. The other two are
// the largest values allowed, matching the 32-bit sizes and the 16-bit entry count of the plain
// ZIP format.
constexpr qint64 kMaxEntrySize = qint64(1) << 31;
constexpr qint64 kMaxPackageSize = (qint64(1) << 32) - 1;
constexpr int kMaxEntries = 65535;

bool isWholeProject(const QList<ManagedObject*>& selection)
{
    // all_of is true for an empty list, so emptiness is tested first; otherwise no selection would
    // count as the whole project.
    return !selection.isEmpty() && std::all_of(selection.cbegin(), selection.cend(), [](ManagedObject* o) {
        return qobject_cast<Workspace*>(o) != nullptr;
    });
}

QList<ManagedObject*> instancesOf(ManagedObjectDataSet* dataSet, const char* entity, bool derived)
{
    // A null data set, a missing model and an unknown entity name all end in an empty list, so
    // callers can loop over the result directly.
    Entity* type
        = dataSet && dataSet->model() ? dataSet->model()->entity(QString::fromLatin1(entity)) : nullptr;
    if (!type)
        return {};
    const QSet<ManagedObject*> found = type->instances(derived);
    // QSet has no dependable iteration order, which is why the copy is sorted by id below.
    QList<ManagedObject*> result(found.cbegin(), found.cend());
    // A stable order for equal runs; the lists are sorted by archive path afterwards.
    std::sort(
        result.begin(), result.end(), [](ManagedObject* a, ManagedObject* b) { return a->id() < b->id(); });
    return result;
}

// The sessions below a profiler folder, at any depth.
void collectSessions(ManagedObject* object, QList<ManagedObject*>& sessions)
{
    // The contains test keeps a session once when both it and a folder holding it are selected.
    // Objects that are neither session nor folder add nothing.
    if (isOfEntity(object, "ProfilerSession")) {
        if (!sessions.contains(object))
            sessions << object;
        return;
    }
    if (isOfEntity(object, "ProfilerFolder")) {
        for (ManagedObject* item : object->relationshipDestinations("items"))
            collectSessions(item, sessions);
    }
}

// Collects one list of entries: each archive path once, sorted by archive path.
class EntryList
{
public:
    void add(const QString& source, const QString& archive)
    {
        // The first source for an archive path wins and later ones are dropped. The size is read
        // at this moment and is 0 for a file that does not exist, so a missing file shows up when
        // it is written, not here.
        if (mSeen.contains(archive))
            return;
        mSeen.insert(archive);
        mEntries.append({ source, archive, QFileInfo(source).size() });
    }
    QList<PackageEntry> sorted()
    {
        std::sort(mEntries.begin(), mEntries.end(),
            [](const PackageEntry& a, const PackageEntry& b) { return a.archivePath < b.archivePath; });
        return mEntries;
    }

private:
    QList<PackageEntry> mEntries;
    QSet<QString> mSeen;
};

qint64 kibibytes(qint64 bytes)
{
    // Rounds up, so that each file that is not empty moves the progress bar: 1 and 1024 bytes give
    // 1, 1025 bytes give 2, and 0 stays 0.
    return (bytes + 1023) / 1024;
}

} // namespace

// Accepts relative paths with forward slashes whose parts are all real names. "Assets/a.wav"
// passes; "/a", "a//b", "a/" and "../a" do not. The last form is what relativeFilePath gives for a
// file outside the source directory, so such a file makes packageRefusal reject the package.
bool isSafeArchivePath(const QString& path)
{
    if (path.isEmpty() || path.contains(QLatin1Char('\\')) || path.startsWith(QLatin1Char('/')))
        return false;
    const QStringList parts = path.split(QLatin1Char('/'));
    return std::none_of(parts.cbegin(), parts.cend(), [](const QString& part) {
        return part.isEmpty() || part == QLatin1String(".") || part == QLatin1String("..");
    });
}

// Returns the message for the first problem found, or an empty string when the list can be
// packaged. The caller has to ask before it opens the archive.
QString packageRefusal(const QList<PackageEntry>& entries)
{
    if (entries.size() > kMaxEntries)
        return QCoreApplication::translate("PackageProjectDialog",
            "The package would hold %1 files, more than the 65,535 a package can hold.")
            .arg(entries.size());
    // The sum cannot overflow: at most 65535 entries get this far, and each is checked to be below
    // 2 GiB before it is added.
    qint64 total = 0;
    for (const PackageEntry& entry : entries) {
        if (!isSafeArchivePath(entry.archivePath))
            return QCoreApplication::translate("PackageProjectDialog",
                "\"%1\" cannot be packaged: its path in the package, \"%2\", is not a "
                "plain relative path.")
                .arg(entry.sourcePath, entry.archivePath);
        if (entry.size >= kMaxEntrySize)
            return QCoreApplication::translate(
                "PackageProjectDialog", "\"%1\" is 2 GiB or larger, more than a package can hold.")
                .arg(entry.sourcePath);
        total += entry.size;
    }
    if (total > kMaxPackageSize)
        return QCoreApplication::translate(
            "PackageProjectDialog", "The files to package add up to more than the 4 GiB a package can hold.");
    return QString();
}

// Builds the list in a fixed order: project files, the project file, then audio, sessions and
// built banks as far as they are wanted. For a whole project the options decide what is added. For
// a selection, the sessions come from the selected objects, and the events they captured decide
// which audio files and banks go along.
QList<PackageEntry> collectPackageEntries(
    ManagedObjectDataSet* dataSet, const QList<ManagedObject*>& selection, const PackageOptions& options)
{
    auto* project = qobject_cast<WorkspaceDataSet*>(dataSet);
    if (!project || !project->fileSystem())
        return {};
    const bool whole = isWholeProject(selection);
    const QDir source = project->fileSystem()->sourceDirectory();
    const QDir user(source.absoluteFilePath(QStringLiteral(".user")));
    // Archive paths follow the layout of the source directory, so the unpacked files keep their
    // places relative to each other.
    const auto relative = [&](const QString& path) { return source.relativeFilePath(path); };

    // The sessions of a selection and the events their captures name.
    QList<ManagedObject*> sessions;
    // The profilerSessions option counts for a whole project alone. In a selection the sessions
    // are what was asked for, so they are taken regardless of it.
    if (whole) {
        if (options.profilerSessions)
            sessions = instancesOf(dataSet, "ProfilerSession", true);
    } else {
        for (ManagedObject* object : selection)
            collectSessions(object, sessions);
    }
    QList<Event*> sessionEvents;
    // A whole project takes every audio file and bank, so it does not need this list of events.
    if (!whole) {
        Entity* events = dataSet->model()->entity(QStringLiteral("Event"));
        for (ManagedObject* session : qAsConst(sessions)) {
            auto* profiled = qobject_cast<ProfilerSession*>(session);
            ProfilerSessionData* data = profiled ? profiled->sessionData() : nullptr;
            // A session without data contributes no ids, and an id that no longer leads to an
            // event in the project is skipped.
            for (const QUuid& id : data ? data->modelIds() : QList<QUuid>()) {
                auto* event = events ? qobject_cast<Event*>(events->instanceWithId(id, false)) : nullptr;
                if (event && !sessionEvents.contains(event))
                    sessionEvents << event;
            }
        }
    }

    QList<PackageEntry> entries;
    EntryList projectFiles;
    // Folders under .user are left out of this general pass. Files of profiler sessions and
    // folders are added in their own step below.
    for (const ContentFolder& folder : project->fileSystem()->contentFolders(0)) {
        if (isPathInsideDirectory(folder.folder().absolutePath(), user))
            continue;
        for (const QString& file : folder.files())
            projectFiles.add(file, relative(file));
    }
    entries << projectFiles.sorted();
    const QString projectFile = project->projectFilePath();
    // The project file goes to the top level of the package under its bare name.
    if (!projectFile.isEmpty())
        entries.append({ projectFile, QFileInfo(projectFile).fileName(), QFileInfo(projectFile).size() });

    if (options.audioAssets) {
        QList<ManagedObject*> files;
        if (whole) {
            files = instancesOf(dataSet, "AudioFile", true);
        } else {
            for (Event* event : qAsConst(sessionEvents)) {
                ManagedObjectFileMapper* mapper = event->fileMapper();
                // Files are found through the file mappers the event's own mapper refers to; those
                // whose root object is not an AudioFile are ignored. Several events may share a
                // file, hence the contains test.
                for (ManagedObjectFileMapper* referenced :
                    mapper ? mapper->referencedFiles() : QList<ManagedObjectFileMapper*>()) {
                    ManagedObject* root = referenced->rootObject();
                    if (qobject_cast<AudioFile*>(root) && !files.contains(root))
                        files << root;
                }
            }
        }
        EntryList assets;
        for (ManagedObject* object : qAsConst(files)) {
            // The static_cast relies on both branches above filling the list with AudioFile
            // objects alone. Another source of objects would need a checked cast.
            auto* file = static_cast<AudioFile*>(object);
            // The archive path is built from the asset path and not from the place on disk: asset
            // path "music/a.wav" becomes "Assets/music/a.wav" wherever the file is stored.
            assets.add(file->absoluteFilePath(), QStringLiteral("Assets/%1").arg(file->assetPath()));
        }
        entries << assets.sorted();
    }

    if (!sessions.isEmpty()) {
        EntryList sessionFiles;
        for (ManagedObject* session : qAsConst(sessions)) {
            if (ManagedObjectFileMapper* mapper = session->fileMapper()) {
                for (const QString& path : mapper->allFilePaths())
                    sessionFiles.add(path, relative(path));
            }
        }
        // All profiler folders of the project are added here, even when a single session is
        // packaged, not just the folders that hold the chosen sessions.
        for (ManagedObject* folder : instancesOf(dataSet, "ProfilerFolder", true)) {
            if (ManagedObjectFileMapper* mapper = folder->fileMapper())
                sessionFiles.add(mapper->filePath(), relative(mapper->filePath()));
        }
        entries << sessionFiles.sorted();
    }

    // An empty platform list means that no banks were asked for.
    if (!options.platforms.isEmpty()) {
        QList<ManagedObject*> banks;
        if (whole) {
            banks = instancesOf(dataSet, "Bank", true);
        } else {
            // A selection starts with the master banks, whichever events were captured, and then
            // adds the banks of those events once each.
            banks = instancesOf(dataSet, "MasterBank", true);
            for (Event* event : qAsConst(sessionEvents)) {
                for (ManagedObject* bank : event->banks()) {
                    if (!banks.contains(bank))
                        banks << bank;
                }
            }
        }
        EntryList built;
        for (ManagedObject* object : qAsConst(banks)) {
            auto* bank = qobject_cast<Bank*>(object);
            if (!bank)
                continue;
            for (ManagedObject* platformObject : options.platforms) {
                auto* platform = qobject_cast<Platform*>(platformObject);
                if (!platform)
                    continue;
                const std::optional<QDir> folder = platform->builtBanksDirectory();
                // Each bank is combined with each platform. For a platform named "Desktop", the
                // file "Music.bank" is stored as "Build/Desktop/Music.bank", so files of the same
                // name for different platforms stay apart.
                for (const QString& name : bank->builtFileNames()) {
                    // A platform without an output folder leaves the file missing: its error names it.
                    const QString path = folder ? folder->absoluteFilePath(name) : name;
                    built.add(path, QStringLiteral("Build/%1/%2").arg(platform->name(), name));
                }
            }
        }
        entries << built.sorted();
    }
    return entries;
}

QString PackageProjectCommand::text() const
{
    const bool project = std::any_of(objects().cbegin(), objects().cend(),
        [](ManagedObject* o) { return qobject_cast<Workspace*>(o) != nullptr; });
    return project ? QCoreApplication::translate("PackageProjectCommand", "Package Project...")
                   : QCoreApplication::translate("PackageProjectCommand", "Package Selection...");
}

bool PackageProjectCommand::canExecute() const
{
    if (objects().isEmpty())
        return false;
    // A workspace in first place is enough. Otherwise one session, or one folder with a session at
    // some depth below it, enables the command; a folder without sessions does not.
    if (qobject_cast<Workspace*>(objects().first()))
        return true;
    return std::any_of(objects().cbegin(), objects().cend(), [](ManagedObject* object) {
        if (isOfEntity(object, "ProfilerSession"))
            return true;
        QList<ManagedObject*> sessions;
        collectSessions(object, sessions);
        return isOfEntity(object, "ProfilerFolder") && !sessions.isEmpty();
    });
}

void PackageProjectCommand::doExecute()
{
    ManagedObject* first = objects().value(0);
    ManagedObjectDataSet* data = first ? first->dataSet() : nullptr;
    if (!data)
        return;
    // Packaging copies files from disk, so unsaved edits would be missing from the package. A
    // project that was never saved is refused for the same reason.
    if (data->hasUnsavedChanges() || (data->fileSystem() && data->fileSystem()->isUnsavedProject())) {
        ExtendedMessageBox box;
        box.setIcon(QMessageBox::Warning);
        box.setWindowTitle(QCoreApplication::translate("PackageProjectCommand", "Unsaved Project Changes"));
        box.setText(QCoreApplication::translate("PackageProjectCommand",
            "Please save changes prior to packaging to ensure the files are up to date."));
        box.setStandardButtons(QMessageBox::Ok);
        box.exec();
        return;
    }
    PackageProjectDialog dialog(objects());
    dialog.exec();
}

PackageProjectOptionsWidget::PackageProjectOptionsWidget(
    ManagedObjectDataSet* dataSet, bool wholeProject, QWidget* parent)
    : QWidget(parent)
    , mAudioAssets(new QCheckBox(QCoreApplication::translate("PackageProjectDialog", "Audio Assets"), this))
    , mBanks(new QCheckBox(QCoreApplication::translate("PackageProjectDialog", "Banks"), this))
    , mPlatforms(new QComboBox(this))
    , mProfilerSessions(
          new QCheckBox(QCoreApplication::translate("PackageProjectDialog", "Profiler Sessions"), this))
    , mPath(new PathLineEdit(QCoreApplication::translate("PackageProjectDialog", "Package output path:"),
          QCoreApplication::translate("PackageProjectDialog", "Select path to output the package to"),
          PathLineEdit::SaveFile, QBoxLayout::TopToBottom, this))
    , mDataSet(dataSet)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    auto* intro = new QLabel(QCoreApplication::translate("PackageProjectDialog",
                                 "Select the additional project components to include in the package:"),
        this);
    intro->setWordWrap(true);
    layout->addWidget(intro);
    layout->addWidget(mAudioAssets);
    auto* warning = new QLabel(
        QCoreApplication::translate("PackageProjectDialog",
            "Including the audio assets in the package could significantly increase its file size."),
        this);
    warning->setWordWrap(true);
    warning->setStyleSheet(appStyleString(QStringLiteral("Preferences.WarningLabel")));
    warning->setVisible(false);
    connect(mAudioAssets, &QCheckBox::toggled, warning, &QWidget::setVisible);
    layout->addWidget(warning);
    layout->addWidget(mProfilerSessions);
    // Sessions are optional for a whole project. For a selection they are packaged anyway, so the
    // choice is hidden.
    mProfilerSessions->setVisible(wholeProject);

    auto* bankLayout = new QVBoxLayout;
    bankLayout->setSpacing(6);
    bankLayout->addWidget(mBanks);
    bankLayout->addWidget(mPlatforms);
    layout->addLayout(bankLayout);
    // Banks start checked for a selection and unchecked for a whole project. This has to come
    // before the platform list takes its visibility from the box.
    mBanks->setChecked(!wholeProject);
    auto* project = qobject_cast<WorkspaceDataSet*>(dataSet);
    Workspace* workspace = project ? project->workspace() : nullptr;
    if (workspace) {
        for (ManagedObject* platform : workspace->platforms())
            mPlatforms->addItem(
                platform->stringPropertyValue("name"), QVariant::fromValue<QObject*>(platform));
    }
    // With a single platform there is nothing to choose: the list is hidden, but its one item
    // stays current and selectedPlatforms() still returns it.
    if (mPlatforms->count() < 2) {
        mPlatforms->setVisible(false);
    } else {
        // This item carries no data, and selectedPlatforms() reads that as the request for all
        // platforms.
        mPlatforms->addItem(QCoreApplication::translate("PackageProjectDialog", "All Platforms"));
        mPlatforms->setVisible(mBanks->isChecked());
        // clicked is sent when the user operates the box, not on setChecked, so the starting
        // visibility is set by hand above.
        connect(mBanks, &QCheckBox::clicked, mPlatforms, &QWidget::setVisible);
    }
    layout->addStretch();
    mPath->setNameFilter(QStringLiteral("*.zip"));
    mPath->setDefaultSuffix(QStringLiteral(".zip"));
    const QString folder = project && project->fileSystem()
        ? project->fileSystem()->sourceDirectory().absolutePath()
        : QString();
    mPath->setText(QStringLiteral("%1/Package.zip").arg(folder));
    layout->addWidget(mPath);
}

QString PackageProjectOptionsWidget::packagePath() const
{
    return mPath->text();
}

QList<ManagedObject*> PackageProjectOptionsWidget::selectedPlatforms() const
{
    if (!mBanks->isChecked() || mPlatforms->count() == 0)
        return {};
    // The items store the platform as QObject*, so it must be read back as that type and then
    // cast.
    if (auto* platform = qobject_cast<ManagedObject*>(mPlatforms->currentData().value<QObject*>()))
        return { platform };
    auto* project = qobject_cast<WorkspaceDataSet*>(mDataSet.data());
    return project && project->workspace() ? project->workspace()->platforms() : QList<ManagedObject*>();
}

PackageOptions PackageProjectOptionsWidget::options() const
{
    PackageOptions options;
    options.audioAssets = mAudioAssets->isChecked();
    // isVisible() is true only while the dialog itself is on screen, so the options must be read
    // before it closes; afterwards the sessions would count as not wanted.
    options.profilerSessions = mProfilerSessions->isVisible() && mProfilerSessions->isChecked();
    options.platforms = selectedPlatforms();
    return options;
}

PackageProjectDialog::PackageProjectDialog(const QList<ManagedObject*>& selection, QWidget* parent)
    : QDialog(parent)
    , mSelection(selection)
    , mOptions(nullptr)
    , mStatus(new ElidedPathLabel)
    , mProgress(new QProgressBar)
    , mPackage(new QPushButton(QStringLiteral("Package")))
    , mCancel(new QPushButton(QStringLiteral("Cancel")))
    , mDataSet(selection.isEmpty() || !selection.first() ? nullptr : selection.first()->dataSet())
{
    setWindowTitle(tr("Package Project"));
    setSizeGripEnabled(false);
    auto* grid = new QGridLayout(this);
    auto* tabs = new QTabWidget(this);
    tabs->setStyleSheet(appStyleString(QStringLiteral("Preferences.TabWidget.StyleSheet")));
    grid->addWidget(tabs, 0, 0);
    auto* page = new QWidget;
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setSpacing(12);
    // The widget takes the page as its parent, so it is created here and not in the initializer
    // list.
    mOptions = new PackageProjectOptionsWidget(mDataSet, isWholeProject(selection), page);
    pageLayout->addWidget(mOptions);
    auto* progressRow = new QGridLayout;
    progressRow->setSpacing(6);
    // The status label lies over the bar in the same grid cell, so the bar's own text is turned
    // off.
    mProgress->setTextVisible(false);
    progressRow->addWidget(mProgress, 0, 0);
    auto* overlay = new QHBoxLayout;
    overlay->setContentsMargins(2, 2, 2, 2);
    overlay->addWidget(mStatus);
    progressRow->addLayout(overlay, 0, 0);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(mPackage);
    buttons->addWidget(mCancel);
    progressRow->addLayout(buttons, 0, 1);
    pageLayout->addLayout(progressRow);
    tabs->addTab(page, tr("Package"));

    // Return in the path field finishes the path; it does not start packaging.
    mPackage->setAutoDefault(false);
    mCancel->setAutoDefault(false);
    connect(mPackage, &QPushButton::clicked, this, &PackageProjectDialog::package);
    connect(mCancel, &QPushButton::clicked, this, &PackageProjectDialog::cancel);
    connect(mOptions->pathField(), &PathLineEdit::editingFinished, this,
        &PackageProjectDialog::updatePackageButtonState);
    // Both calls set the starting state: nothing has reported the default path yet, so the button
    // state is worked out from it here.
    resetState();
    updatePackageButtonState(mOptions->packagePath());
    // Larger fonts than the tool's own get room for every line.
    grid->setSizeConstraint(QLayout::SetMinimumSize);
    resize(555, 345);
}

PackageProjectDialog::~PackageProjectDialog() = default;

void PackageProjectDialog::resetState()
{
    // A flag left over from a cancelled run would stop the next one at its first entry.
    mCancelled = false;
    mOptions->setEnabled(true);
    mProgress->reset();
    mStatus->setText(QString());
    mPackage->setVisible(true);
    mCancel->setVisible(false);
}

void PackageProjectDialog::cancel()
{
    // Sets the flag and nothing more. The click is handled inside processEvents() during writing,
    // and the loop stops when it next looks; the dialog stays open.
    mCancelled = true;
}

void PackageProjectDialog::updatePackageButtonState(const QString& packagePath)
{
    mPackage->setEnabled(!packagePath.isEmpty());
}

void PackageProjectDialog::warn(const QString& title, const QString& text)
{
    ExtendedMessageBox box;
    box.setIcon(QMessageBox::Warning);
    box.setWindowTitle(title);
    box.setText(text);
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
}

// Runs one packaging from start to end on the calling thread. An empty path or a declined
// replacement returns before anything changes; the later exits go through resetState(), so the
// dialog can be used again.
void PackageProjectDialog::package()
{
    const QString path = mOptions->packagePath();
    if (path.isEmpty())
        return;
    if (QFileInfo::exists(path)) {
        ExtendedMessageBox box;
        box.setIcon(QMessageBox::Warning);
        box.setWindowTitle(tr("Package Project"));
        box.setText(tr("The file \"%1\" already exists. Are you sure you want to replace it?").arg(path));
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        if (box.exec() != QMessageBox::Yes)
            return;
    }
    // Writing serves the event loop, so clicks still arrive. Hiding the Package button prevents a
    // second run inside this one, and disabling the options keeps them as they were when the list
    // was made.
    mPackage->setVisible(false);
    mCancel->setVisible(true);
    mOptions->setEnabled(false);

    const QList<PackageEntry> entries = collectPackageEntries(mDataSet, mSelection, mOptions->options());
    // Refused before the archive is opened, so that an existing file stays as it is.
    const QString refusal = packageRefusal(entries);
    if (!refusal.isEmpty()) {
        warn(tr("Package Project"), refusal);
        resetState();
        return;
    }
    // Uses the same rounding per file as writeEntries(), so that the bar ends exactly at its
    // maximum: files of 100 and 1500 bytes count 1 + 2 = 3.
    qint64 total = 0;
    for (const PackageEntry& entry : entries)
        total += kibibytes(entry.size);
    // The cast to int fits, because packageRefusal() has limited the total to under 4 GiB, which
    // is about 4.26 million units even with rounding.
    mProgress->setRange(0, int(total));
    mProgress->setValue(0);
    bool written = false;
    {
        QZipWriter writer(path);
        // writeEntries() must come first in this condition, since the flag and the status tell the
        // outcome only after it has run.
        written
            = writeEntries(writer, entries, path) && !mCancelled && writer.status() == QZipWriter::NoError;
        // Closing writes the archive's directory and can itself fail, so the status is checked
        // once more. The block also ends the writer before the user is offered the finished file.
        writer.close();
        written = written && writer.status() == QZipWriter::NoError;
    }
    if (written) {
        ExtendedMessageBox box;
        box.setIcon(QMessageBox::Question);
        box.setWindowTitle(tr("Packaging Completed"));
        box.setText(
            tr("Packaging completed. Would you like to open the package in %1?").arg(fileManagerName()));
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        if (box.exec() == QMessageBox::Yes)
            revealInExplorer(path);
    }
    resetState();
}

bool PackageProjectDialog::writeEntries(
    QZipWriter& writer, const QList<PackageEntry>& entries, const QString& packagePath)
{
    // The status and the event loop are served a few times a second rather than per file, so
    // that thousands of small object files do not pay a repaint each; Cancel is still seen
    // within a fraction of a second.
    QElapsedTimer sinceUpdate;
    qint64 done = 0;
    for (int i = 0; i < entries.size(); ++i) {
        if (mCancelled)
            return false;
        const PackageEntry& entry = entries.at(i);
        // The test for the first entry must stand before elapsed(), because the timer is not
        // started until the restart() below.
        if (i == 0 || sinceUpdate.elapsed() >= 50) {
            mStatus->setText(tr("Compressing %1").arg(entry.sourcePath));
            mProgress->setValue(int(done));
            QCoreApplication::processEvents();
            sinceUpdate.restart();
            // A click on Cancel is handled within processEvents(), so checking again here avoids
            // adding one more, possibly large, file.
            if (mCancelled)
                return false;
        }
        QFile file(entry.sourcePath);
        // The file is handed over unopened and addFile() opens it for reading. A missing or
        // unreadable file therefore appears as an error status, and the whole run stops with a
        // message naming it.
        writer.addFile(entry.archivePath, &file);
        if (writer.status() != QZipWriter::NoError) {
            warn(tr("Error Adding File to Package"),
                tr("Failed to add \"%1\" to package. Please make sure you have permission to \"%2\".")
                    .arg(entry.sourcePath, packagePath));
            return false;
        }
        done += kibibytes(entry.size);
    }
    // The last update may be up to 50 ms old, so the bar is brought to its end here.
    mProgress->setValue(int(done));
    return true;
}
