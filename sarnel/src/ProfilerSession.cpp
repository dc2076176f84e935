#include "ProfilerSession.h"

#include "Commands/ProjectOf.h"
#include "ExtendedMessageBox.h"
#include "FileSystem.h"
#include "Framework/DurableFile.h"
#include "GlobalSingleton.h"
#include "ManagedObjectDataSet.h"
#include "ManagedObjectFileMapper.h"
#include "Model/GroupTrack.h"
#include "Model/Mixer.h"
#include "Model/MixerMaster.h"
#include "Model/Runtime/RuntimeLink.h"
#include "Model/Runtime/RuntimeProfilerSession.h"
#include "Model/Runtime/RuntimeSingleSound.h"
#include "Model/Runtime/RuntimeStrip.h"
#include "Model/Timeline.h"
#include "Profiler/ProfilerAudioCapture.h"
#include "Profiler/ProfilerSessionData.h"
#include "Profiler/ProfilerSessionFile.h"

#include <QBuffer>
#include <QDataStream>
#include <QDebug>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>

#include <algorithm>

ProfilerSession::ProfilerSession() = default;

ProfilerSession::~ProfilerSession()
{
    if (mKeptBy)
        mKeptBy->removeStagingKeeper(this);
    destroyCapturePlayback();
}

RuntimeEvent* ProfilerSession::createRuntimeObject()
{
    auto* twin = new RuntimeProfilerSession(id(), this, this);
    connect(twin, &RuntimeEvent::playStateChanged, this, &ProfilerSession::updateRecordingState);
    // The editor settings' class lives in the application library above this one: reached by name.
    ManagedObject* settings = globalSingleton("EditorSettings");
    if (settings && settings->metaObject()->indexOfSignal("apiPlaybackEnabledChanged(bool)") >= 0) {
        connect(settings, SIGNAL(apiPlaybackEnabledChanged(bool)), twin, SLOT(setApiPlaybackEnabled(bool)));
        twin->setApiPlaybackEnabled(settings->boolPropertyValue("apiPlaybackEnabled"));
    }
    return twin;
}

RuntimeProfilerSession* ProfilerSession::runtimeProfilerSession() const
{
    return qobject_cast<RuntimeProfilerSession*>(runtimeEvent());
}

void ProfilerSession::enteredGraph()
{
    Event::enteredGraph();
    // The session plays through its twin's own input bus, not an input of the project mixer.
    if (RuntimeProfilerSession* twin = runtimeProfilerSession()) {
        if (RuntimeLink* input = twin->findLink("input"))
            input->setTarget(twin->inputBus());
    }
    rebuildCapturePlayback();
}

void ProfilerSession::leftGraph()
{
    destroyCapturePlayback();
    Event::leftGraph();
}

void ProfilerSession::didLoad()
{
    if (Mixer* mixer = projectMixerOf(this))
        addTrackForStrip(mixer->masterBus());
    ProfilerSessionData* data = sessionData();
    const QString folder = dataFolder();
    if (data->endTime() == 0.0 && !folder.isEmpty()) {
        // The path resolveFilePath gives, without making either folder.
        QString path = QDir(folder).filePath(graphDataFileName());
        const QString unsaved = unsavedFolder();
        if (!QFileInfo::exists(path) && !unsaved.isEmpty())
            path = QDir(unsaved).filePath(graphDataFileName());
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            QDataStream stream(&file);
            data->read(stream);
        }
    }
    // A recording rebuilds the playback when it stops; rebuilt during one (a new session's hook runs
    // at the next event-loop turn), it changes the audition that records.
    if (!isRecording())
        rebuildCapturePlayback();
    Event::didLoad();
}

void ProfilerSession::rebuildCapturePlayback()
{
    MasterTrack* master = masterTrack();
    Timeline* line = timeline();
    const QVector<ProfilerAudioCapture*>& captures = sessionData()->audioCaptures();
    int channels = 1;
    for (int index = 0; index < captures.size(); ++index) {
        const ProfilerAudioCapture* capture = captures.at(index);
        channels = std::max(channels, capture->channelCount());
        RuntimeSingleSound* sound = mCapturePlayback.value(index);
        if (!sound) {
            auto* file = new RuntimeAudioFile(QUuid::createUuid(), this);
            file->setChannelCount(capture->channelCount());
            file->setFrequency(float(capture->sampleRate()) / 1000.0f);
            file->setLoadingMode(2);
            sound = new RuntimeSingleSound(QUuid::createUuid(), this);
            sound->setRuntimeAudioFile(file);
            sound->findLink("audioTrack")->setTarget(master ? master->runtimeObject() : nullptr);
            sound->findLink("parameter")->setTarget(line ? line->runtimeObject() : nullptr);
            sound->setStart(capture->startTime());
            sound->setPitch(0.0f);
            mCapturePlayback.insert(index, sound);
        }
        // A twin made while its capture was written takes the capture's final length.
        const double seconds = capture->sampleRate() > 0 ? double(capture->frameCount()) / capture->sampleRate() : 0.0;
        sound->setLength(seconds);
        if (RuntimeAudioFile* file = sound->runtimeAudioFile()) {
            file->setLength(seconds);
            file->setFilePath(capture->isWriting() ? QString() : resolveFilePath(capture->name()));
        }
    }
    // The session plays through the speaker format of its widest capture.
    if (RuntimeProfilerSession* twin = runtimeProfilerSession())
        twin->setChannelCount(channels);
}

void ProfilerSession::destroyCapturePlayback()
{
    for (const QPointer<RuntimeSingleSound>& sound : qAsConst(mCapturePlayback)) {
        if (!sound)
            continue;
        RuntimeAudioFile* file = sound->runtimeAudioFile();
        sound->setRuntimeAudioFile(nullptr);
        delete sound.data();
        delete file;
    }
    mCapturePlayback.clear();
}

double ProfilerSession::recordedLength() const
{
    return sessionData()->endTime();
}

RuntimeSingleSound* ProfilerSession::capturePlayback(int index) const
{
    return mCapturePlayback.value(index).data();
}

QString ProfilerSession::dataFolder() const
{
    const ManagedObjectFileMapper* mapper = fileMapper();
    // The session's own place in the project, also while its file was read from the staging
    // folder (an imported session): what is written there goes with the next save.
    const ManagedObjectDataSet* data = mapper ? dataSet() : nullptr;
    const FileSystem* files = data ? data->fileSystem() : nullptr;
    const QString pattern = mapper ? mapper->patternPath() : QString();
    if (files && !pattern.isEmpty())
        return QFileInfo(files->sourceDirectory().absoluteFilePath(pattern)).absolutePath();
    const QString file = mapper ? mapper->filePath() : QString();
    return file.isEmpty() ? QString() : QFileInfo(file).absolutePath();
}

QString ProfilerSession::graphDataPath() const
{
    const QString folder = dataFolder();
    return folder.isEmpty() ? QString() : QDir(folder).filePath(graphDataFileName());
}

QByteArray ProfilerSession::graphData() const
{
    if (mHoldsGraphData)
        return mGraphData;
    QFile file(graphDataPath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void ProfilerSession::setGraphData(const QByteArray& data)
{
    mGraphData = data;
    mHoldsGraphData = true;
}

QString ProfilerSession::unsavedFolder() const
{
    const ManagedObjectDataSet* data = fileMapper() ? dataSet() : nullptr;
    const FileSystem* files = data ? data->fileSystem() : nullptr;
    const QString folder = dataFolder();
    if (!files || folder.isEmpty())
        return QString();
    return files->unsavedDirectory().absoluteFilePath(files->sourceDirectory().relativeFilePath(folder));
}

QString ProfilerSession::sessionFilePath(const QString& name) const
{
    const QString folder = dataFolder();
    if (folder.isEmpty())
        return QString();
    QDir().mkpath(folder);
    return QDir(folder).filePath(name);
}

QString ProfilerSession::unsavedFilePath(const QString& name) const
{
    const QString folder = unsavedFolder();
    if (folder.isEmpty())
        return QString();
    QDir().mkpath(folder);
    return QDir(folder).filePath(name);
}

QString ProfilerSession::resolveFilePath(const QString& name) const
{
    const QString saved = sessionFilePath(name);
    return !saved.isEmpty() && QFileInfo::exists(saved) ? saved : unsavedFilePath(name);
}

ProfilerSessionData* ProfilerSession::sessionData() const
{
    if (mSessionData)
        return mSessionData;
    auto* self = const_cast<ProfilerSession*>(this);
    mSessionData = new ProfilerSessionData(self);
    mSessionData->setOwnEventId(id());
    mSessionData->setFileResolver([self](const QString& name) { return self->resolveFilePath(name); });
    QByteArray bytes = graphData();
    if (!bytes.isEmpty()) {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QDataStream stream(&buffer);
        mSessionData->read(stream);
    }
    connect(mSessionData, &ProfilerSessionData::recordingFileFailed, self, &ProfilerSession::tellRecordingFailure,
        Qt::QueuedConnection);
    // Recorded data makes the session's file due for the next save, which writes the data with it.
    connect(mSessionData, &ProfilerSessionData::packetProcessed, self, [self] {
        self->mRecorded = true;
        if (!self->mDueForSave) {
            self->mDueForSave = true;
            if (ManagedObjectFileMapper* mapper = self->fileMapper())
                mapper->markModifiedUntilSaved();
        }
        self->keepRecordingsOnSave();
    });
    keepRecordingsOnSave();
    return mSessionData;
}

void ProfilerSession::keepRecordingsOnSave() const
{
    const ManagedObjectDataSet* data = fileMapper() ? dataSet() : nullptr;
    FileSystem* files = data ? data->fileSystem() : nullptr;
    if (!files || files == mKeptBy)
        return;
    if (mKeptBy)
        mKeptBy->removeStagingKeeper(this);
    mKeptBy = files;
    const QPointer<ProfilerSession> self(const_cast<ProfilerSession*>(this));
    files->setStagingKeeper(this, [self](bool saved) { return self ? self->unsavedRecordings(saved) : QStringList(); });
}

QStringList ProfilerSession::unsavedRecordings(bool saved) const
{
    QStringList kept;
    const QString unsaved = unsavedFolder();
    const QString folder = dataFolder();
    if (!mSessionData || unsaved.isEmpty())
        return kept;
    const auto keep = [&](const QString& name, bool stillWritten) {
        if (saved && !stillWritten && QFileInfo::exists(QDir(folder).filePath(name)))
            return;
        kept.append(QDir(unsaved).filePath(name));
    };
    for (const ProfilerAudioCapture* capture : mSessionData->audioCaptures()) {
        if (capture->errorString().isEmpty())
            keep(capture->name(), capture->isWriting());
    }
    for (const ProfilerSessionFile* command : mSessionData->commandFiles()) {
        if (command->errorString().isEmpty())
            keep(command->name(), command->isOpen());
    }
    return kept;
}

void ProfilerSession::tellRecordingFailure(const QString& error)
{
    ExtendedMessageBox::warning(nullptr, tr("Recording"),
        tr("The profiler session \"%1\" lost a file of its recording, which goes on without it: %2")
            .arg(stringPropertyValue("name"), error),
        QMessageBox::Ok);
}

QStringList ProfilerSession::files() const
{
    const QString data = graphDataPath();
    if (data.isEmpty())
        return {};
    QStringList paths { data };
    // Only a session that was read or recorded lists its captures: listing reads the data file.
    if (mSessionData || mHoldsGraphData || QFileInfo::exists(data)) {
        for (const ProfilerAudioCapture* capture : sessionData()->audioCaptures())
            paths << sessionFilePath(capture->name());
        for (const ProfilerSessionFile* file : sessionData()->commandFiles())
            paths << sessionFilePath(file->name());
    }
    return paths;
}

bool ProfilerSession::saveSessionData()
{
    const QString path = sessionFilePath(graphDataFileName());
    if (path.isEmpty())
        return false;
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QDataStream stream(&buffer);
        sessionData()->write(stream);
    }
    if (!DurableFile::writeWhole(path, bytes, mWriteError))
        return false;
    // A capture still written or a command file still open is not copied: a truncated copy would
    // shadow the full file, as the session folder is looked in first. It stays in the unsaved folder,
    // which the save keeps, and is copied by the first save after it was finished. A file whose writing
    // failed has nothing to copy. A copy is put back by the save's restore point when the save fails,
    // and the unsaved folder's file stays for the next save.
    QStringList finished;
    for (const ProfilerAudioCapture* capture : sessionData()->audioCaptures()) {
        if (!capture->isWriting() && capture->errorString().isEmpty())
            finished << capture->name();
    }
    for (const ProfilerSessionFile* command : sessionData()->commandFiles()) {
        if (!command->isOpen() && command->errorString().isEmpty())
            finished << command->name();
    }
    for (const QString& name : qAsConst(finished)) {
        const QString destination = sessionFilePath(name);
        if (QFileInfo::exists(destination))
            continue;
        QString error;
        if (!DurableFile::copyWhole(unsavedFilePath(name), destination, error)) {
            mWriteError = error;
            return false;
        }
    }
    return true;
}

QStringList ProfilerSession::ownedFilePaths() const
{
    return files();
}

bool ProfilerSession::writeData(QString* errorMessage)
{
    // Data that was only read stays as it is on disk.
    if (!mHoldsGraphData && !mRecorded)
        return true;
    const QString path = graphDataPath();
    bool written = false;
    if (mRecorded) {
        mDueForSave = false;
        written = saveSessionData();
    } else {
        written = !path.isEmpty() && QDir().mkpath(QFileInfo(path).absolutePath())
            && DurableFile::writeWhole(path, mGraphData, mWriteError);
    }
    if (!written) {
        if (errorMessage) {
            *errorMessage = QCoreApplication::translate(
                "ProfilerSession", "Failed to write profiler session data for \"%1\" to \"%2\".")
                                .arg(stringPropertyValue("name"), path);
            // The file and the system's reason, when the write itself failed.
            if (!mWriteError.isEmpty())
                *errorMessage += QLatin1Char(' ') + mWriteError;
        }
        mWriteError.clear();
        return false;
    }
    return true;
}
