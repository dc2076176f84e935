// The bank builder as the bank writer's encoder: encoding settings by id, and sample-bank
// containers built by the library on a second thread into a temporary file, then copied into
// the bank.
#include "BankBuilder.h"

#include "AudioFile.h"
#include "BankBuilderThread.h"
#include "CommandLine.h"
#include "Entity.h"
#include "Framework/Log.h"
#include "Model.h"
#include "Framework/UserDataPath.h"
#include "ManagedObjectDataSetRegistry.h"
#include "Model/Bank.h"
#include "Model/Encodable.h"
#include "Model/EncodingSetting.h"
#include "Model/Platform.h"
#include "Model/Runtime/RuntimeBank.h"
#include "SoundSystem.h"
#include "ProjectValidator.h"
#include "Workspace.h"

#include "vqzbank.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QSet>
#include <QTemporaryFile>

#include <memory>
#include <vector>

namespace {

// A missing file in quotes, with what the disk holds where only the letter case differs.
QString quotedMissingFile(const QString& path)
{
    const QString line = missingAudioFileLine(path);
    const QString native = QDir::toNativeSeparators(path);
    return QStringLiteral("\"%1\"%2").arg(native, line.mid(native.size()));
}

QUuid toQUuid(const ZEVO_GUID& id)
{
    return QUuid(id.Data1, id.Data2, id.Data3, id.Data4[0], id.Data4[1], id.Data4[2], id.Data4[3], id.Data4[4],
        id.Data4[5], id.Data4[6], id.Data4[7]);
}

void fill(const EncodingSetting* setting, int32_t* format, int32_t* quality, float* sampleRate, int32_t* flags)
{
    const EncodingSetting::Values values = setting->values();
    *format = values.format;
    *quality = values.quality;
    *sampleRate = values.sampleRate;
    // The fourth value is reserved and always 0.
    *flags = 0;
}

constexpr int CopyBlockSize = 1024;
constexpr int ProgressPollMilliseconds = 10;
// Events loaded between two looks at what their banks' sample data needs.
constexpr int PreEncodeEventGroup = 50;

} // namespace

QSet<QString> BankBuilder::loopedSourcePaths(Workspace* workspace)
{
    // A waveform needs stretching to whole blocks of the encoder only where its end must meet its start without a
    // gap: a single sound that loops, or one in a multi sound that loops (whose entries follow one another). A sound
    // that plays once is padded with silence instead, and keeps its length and its pitch.
    QSet<QString> paths;
    Model* model = workspace ? workspace->model() : nullptr;
    Entity* singleSound = model ? model->entity(QStringLiteral("SingleSound")) : nullptr;
    if (!singleSound)
        return paths;
    for (ManagedObject* sound : singleSound->instances(true)) {
        if (!sound->isConnectedToGraph())
            continue;
        bool looped = sound->boolPropertyValue("looping");
        for (ManagedObject* owner = sound->relationshipDestinations("owner").value(0); owner && !looped;
             owner = owner->relationshipDestinations("owner").value(0)) {
            if (!owner->entity() || !owner->entity()->isOfType(QStringLiteral("MultiSound"), true))
                break;
            looped = owner->boolPropertyValue("looping");
        }
        auto* file = looped ? qobject_cast<AudioFile*>(sound->relationshipDestinations("audioFile").value(0)) : nullptr;
        if (file)
            paths.insert(file->absoluteFilePath());
    }
    return paths;
}

QSet<QString> BankBuilder::loopedSourcePaths() const
{
    QMutexLocker lock(&mLoopedSourcesLock);
    Model* model = mWorkspace ? mWorkspace->model() : nullptr;
    Entity* singleSound = model ? model->entity(QStringLiteral("SingleSound")) : nullptr;
    // Read before the walk: sounds the walk itself loads make the next look walk again.
    const quint64 changes = singleSound ? singleSound->instanceChanges(true) : 0;
    if (!mLoopedSourcesFound || changes != mLoopedSourcesChanges || mCurrentPlatform != mLoopedSourcesPlatform) {
        mLoopedSources = loopedSourcePaths(mWorkspace);
        mLoopedSourcesChanges = changes;
        mLoopedSourcesPlatform = mCurrentPlatform;
        mLoopedSourcesFound = true;
    }
    return mLoopedSources;
}

void BankBuilder::forgetLoopedSourcePaths() const
{
    QMutexLocker lock(&mLoopedSourcesLock);
    mLoopedSources.clear();
    mLoopedSourcesFound = false;
}

const EncodingSetting* BankBuilder::waveformEncoding(const QUuid& audioFileId, const Platform* platform) const
{
    ManagedObjectDataSetRegistry* registry = mWorkspace->dataSetRegistry();
    auto* audioFile = qobject_cast<AudioFile*>(registry ? registry->loadObjectWithId(audioFileId) : nullptr);
    return audioFile ? Encodable::resolvedEncodingSetting(audioFile, platform) : nullptr;
}

ZEVO_RESULT BankBuilder::getWaveformEncoding(const ZEVO_GUID& audioFileId, int32_t* format, int32_t* quality,
    float* sampleRate, int32_t* flags)
{
    const EncodingSetting* setting = waveformEncoding(toQUuid(audioFileId), mCurrentPlatform);
    if (!setting)
        return ZEVO_ERR_INVALID_HANDLE;
    fill(setting, format, quality, sampleRate, flags);
    return ZEVO_OK;
}

ZEVO_RESULT BankBuilder::getAudioTableEncoding(const ZEVO_GUID& bankId, int32_t* format, int32_t* quality,
    float* sampleRate, int32_t* flags)
{
    ManagedObjectDataSetRegistry* registry = mWorkspace->dataSetRegistry();
    auto* bank = qobject_cast<Bank*>(registry ? registry->loadObjectWithId(toQUuid(bankId)) : nullptr);
    ManagedObject* table = bank ? bank->audioTable() : nullptr;
    const EncodingSetting* setting = table ? Encodable::resolvedEncodingSetting(table, mCurrentPlatform) : nullptr;
    if (!setting)
        return ZEVO_ERR_INVALID_HANDLE;
    fill(setting, format, quality, sampleRate, flags);
    return ZEVO_OK;
}

void BankBuilder::loadEventsToBuild(bool encodeAhead) const
{
    Platform* platform = mPlatforms.value(0);
    SoundSystem* soundSystem = soundSystemForObject(mWorkspace);
    // Nothing is encoded ahead for a build that writes no sample data.
    if (!encodeAhead || !platform || !soundSystem || !soundSystem->runtime() || mPreEncoder
        || CommandLine::instance().isSet(CommandLine::SkipExportSoundData)) {
        for (Bank* bank : mBanks)
            bank->loadEvents();
        return;
    }
    mPreEncoder = std::make_unique<BankPreEncoder>(
        BankBuilderThread::encodingCacheFolder(platform), std::max(1, QThread::idealThreadCount() - 1));
    // The flags the writer builds each sound bank with, as encodeSoundBank adds to them.
    const unsigned int names = mWorkspace->builtBanksIncludeFileNames() ? Zevo::RuntimeAPI::BUILD_FLAGS_WITH_NAMES
                                                                        : Zevo::RuntimeAPI::BUILD_FLAGS_WITHOUT_NAMES;
    QSet<QByteArray> handedIn;
    for (Bank* bank : mBanks) {
        RuntimeBank* twin = bank->runtimeBank();
        const unsigned int bankFlags = names | (bank->dontLoopOptionEnabled() ? VQZBANK_BUILD_NOSEAMLESSLOOP : 0u);
        // Each look walks the whole bank loaded so far: looking after groups 1, 2, 4, 8, ... keeps
        // the walks' sum within twice the bank's events. The sample data of the events loaded
        // after the last look is encoded by the build itself.
        int groups = 0;
        int nextLook = 1;
        bank->loadEvents(PreEncodeEventGroup, [&] {
            if (++groups < nextLook)
                return;
            nextLook *= 2;
            if (!twin || !mPreEncoder->takesMore())
                return;
            QList<QPair<QUuid, QByteArray>> sources;
            {
                QMutexLocker lock(&soundSystem->runtimeLock());
                sources = twin->sampleSources();
            }
            QList<BankPreEncoder::SubSound> subSounds;
            const QSet<QString> looped = loopedSourcePaths();
            for (const auto& source : qAsConst(sources)) {
                // As the build's own run flags it (see encodeSoundBank), so that it finds what was encoded here.
                const unsigned int buildFlags = bankFlags
                    | (looped.contains(QString::fromUtf8(source.second)) ? 0u : VQZBANK_BUILD_NOSEAMLESSLOOP);
                if (handedIn.contains(source.second))
                    continue;
                // An id the writer gets no encoding for is written without sample data.
                const EncodingSetting* setting = waveformEncoding(source.first, platform);
                if (!setting)
                    continue;
                handedIn.insert(source.second);
                noteSourceRead(QString::fromUtf8(source.second));
                const EncodingSetting::Values values = setting->values();
                BankPreEncoder::SubSound subSound;
                subSound.path = source.second;
                subSound.format = uint32_t(values.format);
                subSound.buildFlags = buildFlags;
                subSound.quality = values.quality < 0 ? 0u : uint32_t(values.quality);
                subSound.sampleRate = values.sampleRate;
                subSounds.append(subSound);
            }
            mPreEncoder->add(subSounds);
        });
    }
}

ZEVO_RESULT BankBuilder::encodeSoundBank(const Zevo::RuntimeAPI::SubSoundRecord* records, int count, int32_t format,
    unsigned int buildFlags, int soundBankIndex, int soundBankCount, Zevo::RuntimeAPI::OutputStream* stream)
{
    const QString bankName = mCurrentBank ? mCurrentBank->name() : QString();
    QDir(userDataPath(QStringLiteral("Temp"))).mkpath(QStringLiteral("."));
    // Held by this process while it builds: a later start removes it if a killed build left it.
    const QString pattern = QDir(userDataPath(QStringLiteral("Temp"))).filePath(QStringLiteral("BankBuild-XXXXXX.vqz"));
    std::unique_ptr<QTemporaryFile> held;
    for (int attempt = 0; attempt < 4 && !held; ++attempt) {
        auto file = std::make_unique<QTemporaryFile>(pattern);
        if (!file->open()) {
            reportError(tr("Failed to create the temporary file \"%1\": %2")
                            .arg(QDir::toNativeSeparators(pattern), file->errorString()),
                QString());
            return ZEVO_ERR_FILE_BAD;
        }
        if (holdTemporaryFile(int(file->handle()), file->fileName()))
            held = std::move(file);
    }
    if (!held) {
        reportError(tr("Failed to create the temporary file \"%1\".").arg(QDir::toNativeSeparators(pattern)) + supportTail(),
            QString());
        return ZEVO_ERR_INTERNAL;
    }
    QTemporaryFile& container = *held;

    // The library serves one run at a time: what was encoded ahead is in the cache by now.
    if (mPreEncoder)
        mPreEncoder->finish();
    BankBuilderThread thread;
    if (!mCurrentPlatform)
        return ZEVO_ERR_INTERNAL;
    const int started = thread.initLibrary(mCurrentPlatform, QThread::idealThreadCount());
    if (started != VQZBANK_RESULT_OK) {
        // The library takes its cache folder at start: name it, and why it cannot be used. It refuses a path
        // longer than it takes as an invalid argument, whether or not the folder exists.
        const QString folder = BankBuilderThread::encodingCacheFolder(mCurrentPlatform);
        QString reason = tr("it cannot be created");
        if (started == VQZBANK_RESULT_INVALID_ARGUMENT) {
            reason = tr("its path is too long for the encoder");
        } else if (QFileInfo(folder).isDir()) {
            QTemporaryFile probe(QDir(folder).filePath(QStringLiteral("probe-XXXXXX")));
            reason = probe.open() ? tr("the encoder cannot start there") : probe.errorString();
        }
        reportError(tr("Failed to encode bank \"%1\": the encoding cache folder \"%2\" cannot be used: %3.")
                        .arg(bankName, folder, reason),
            QString());
        return ZEVO_ERR_FILE_BAD;
    }

    const unsigned int bankFlags
        = buildFlags | (mCurrentBank && mCurrentBank->dontLoopOptionEnabled() ? VQZBANK_BUILD_NOSEAMLESSLOOP : 0u);
    const QSet<QString> looped = loopedSourcePaths();
    std::vector<VQZBANK_SUBSOUND_DESC> descriptions(size_t(std::max(count, 0)));
    for (int i = 0; i < count; ++i) {
        VQZBANK_SUBSOUND_DESC& description = descriptions[size_t(i)];
        description = VQZBANK_SUBSOUND_DESC {};
        description.sourcePaths = records[i].fileNames;
        description.sourceCount = records[i].fileCount;
        description.flagToggles = unsigned(records[i].flags);
        // A waveform no sound loops is padded to whole blocks of the encoder, not stretched out of its pitch.
        bool loops = false;
        for (unsigned int f = 0; records[i].fileNames && f < records[i].fileCount; ++f)
            loops = loops || looped.contains(QString::fromUtf8(records[i].fileNames[f]));
        if (!loops && !(bankFlags & VQZBANK_BUILD_NOSEAMLESSLOOP))
            description.flagToggles |= VQZBANK_BUILD_NOSEAMLESSLOOP;
        description.qualityOverride = records[i].quality < 0 ? 0u : unsigned(records[i].quality);
        description.targetRate = records[i].sampleRate;
    }
    // A sound file cut short builds into a shorter sound: built as it is, with a warning that names it.
    for (int i = 0; i < count; ++i) {
        for (unsigned int f = 0; records[i].fileNames && f < records[i].fileCount; ++f) {
            const QString path = QString::fromUtf8(records[i].fileNames[f]);
            if (mCheckedSourceFiles.contains(path))
                continue;
            mCheckedSourceFiles.insert(path);
            noteSourceRead(path);
            const QString reason = AudioFile::cutShortReason(path);
            if (!reason.isEmpty()) {
                const QString text = tr("The audio file \"%1\" is cut short: %2. It is built from what the file holds.")
                                         .arg(path, reason);
                writeLog(LogCategoryGeneral, LogLevelWarning, text);
                emit warning(text);
            }
        }
    }
    BankBuildRequest request;
    request.subSounds = descriptions.data();
    request.count = uint32_t(count);
    request.format = uint32_t(format);
    request.buildFlags = bankFlags;
    request.quality = 100;
    request.outputPath = QFileInfo(container.fileName()).absoluteFilePath();
    thread.startBuild(request);

    int progressRecords = 0;
    QStringList messages;
    QSet<QString> missingFiles;
    // The source files the encoder could not make a sound of, each with its reason.
    QStringList unbuildableSources;
    for (bool finished = false;;) {
        const VQZBANK_PROGRESSITEM* item = nullptr;
        if (VQZBank_FetchNextProgressItem(&item) != VQZBANK_RESULT_OK || !item) {
            if (finished)
                break;
            // One poll interval, cut short when the build ends, so that its last records are
            // drained at once instead of up to an interval later.
            finished = thread.tryAcquireFinished(ProgressPollMilliseconds);
            continue;
        }
        if ((item->stage == VQZBANK_STAGE_DECODING || item->stage == VQZBANK_STAGE_ENCODING
                || item->stage == VQZBANK_STAGE_DONE)
            && item->subSound >= 0) {
            ++progressRecords;
            const float share = (float(soundBankIndex) + float(progressRecords) / float(3 * std::max(count, 1)))
                / float(std::max(soundBankCount, 1));
            setProgress(mStepsDone, share);
        } else if (item->stage == VQZBANK_STAGE_FAILED && item->detail) {
            QString message = QString::fromUtf8(item->detail->text);
            if (item->subSound >= 0 && item->subSound < count && records[item->subSound].fileNames
                && records[item->subSound].fileCount > 0) {
                const QString path = QString::fromUtf8(records[item->subSound].fileNames[0]);
                if (item->detail->code == VQZBANK_RESULT_FILE_NOT_FOUND) {
                    if (!QFileInfo::exists(path)) {
                        missingFiles.insert(path);
                        message.clear();
                    }
                } else {
                    // The file with the library's reason: a line of the report that names the files.
                    const QString line = tr("%1 (%2)").arg(QDir::toNativeSeparators(path), QString::fromUtf8(item->detail->text));
                    if (!unbuildableSources.contains(line))
                        unbuildableSources.append(line);
                    message = line;
                }
            }
            if (!message.isEmpty() && !messages.contains(message))
                messages.append(message);
            writeLog(LogCategoryRuntime, LogLevelError, message);
        }
        VQZBank_ReleaseProgressItem(item);
    }

    const int result = int(thread.result());
    const QString details = messages.join(QLatin1Char('\n'));
    const QString code = QString::number(result);
    // A failure that named its source files is the files' fault, told with them and their reasons (the
    // library's result for it only says the engine refused, which no designer can act on); damaged sources,
    // missing files and file errors have reports of their own below.
    if (!unbuildableSources.isEmpty() && result != VQZBANK_RESULT_OK && result != VQZBANK_RESULT_CANCELLED
        && result != VQZBANK_RESULT_OS_FILE_ERROR && result != VQZBANK_RESULT_FILE_NOT_FOUND
        && result != VQZBANK_RESULT_BAD_SOURCE) {
        reportError(tr("Failed to encode bank \"%1\": these audio files cannot be built into a sound:\n%2")
                        .arg(bankName, unbuildableSources.join(QLatin1Char('\n'))),
            QString());
        return ZEVO_ERR_FORMAT;
    }
    switch (result) {
    case VQZBANK_RESULT_OK: {
        if (container.size() == 0) {
            reportError(tr("Failed to encode bank \"%1\".").arg(bankName) + supportTail(), QString());
            return ZEVO_ERR_INTERNAL;
        }
        container.seek(0);
        char block[CopyBlockSize];
        qint64 read = 0;
        while ((read = container.read(block, CopyBlockSize)) > 0) {
            const ZEVO_RESULT written = stream->write(block, unsigned(read));
            if (written != ZEVO_OK)
                return written;
        }
        // A read that fails would cut the bank short.
        if (read < 0) {
            reportError(tr("Failed to encode bank \"%1\": cannot read the temporary file \"%2\": %3")
                            .arg(bankName, request.outputPath, container.errorString()),
                QString());
            return ZEVO_ERR_FILE_BAD;
        }
        setProgress(mStepsDone, float(soundBankIndex + 1) / float(std::max(soundBankCount, 1)));
        return ZEVO_OK;
    }
    case VQZBANK_RESULT_CANCELLED:
        return ZEVO_ERR_INTERNAL;
    case VQZBANK_RESULT_ENCODER_FAILED:
    case VQZBANK_RESULT_ENCODER_INIT_FAILED:
    case VQZBANK_RESULT_ENCODER_UNSUPPORTED:
        reportError(tr("Either the compression format is not supported, or there was an error while encoding bank "
                       "\"%1\" (error code: %2).")
                    .arg(bankName, code)
                + supportTail(),
            details);
        return ZEVO_ERR_INTERNAL;
    case VQZBANK_RESULT_OS_FILE_ERROR:
        // The library names the file it could not write and the system's reason.
        reportError(tr("Failed to encode bank \"%1\" due an error accessing file.").arg(bankName) + QLatin1Char(' ')
                + (details.isEmpty() ? tr("The temporary file is \"%1\".").arg(request.outputPath) : details),
            details);
        return ZEVO_ERR_FILE_BAD;
    case VQZBANK_RESULT_FILE_NOT_FOUND:
        if (missingFiles.size() == 1) {
            reportError(tr("Failed to encode bank \"%1\" due to missing file %2.")
                            .arg(bankName, quotedMissingFile(*missingFiles.cbegin())),
                details);
            return ZEVO_ERR_FILE_NOTFOUND;
        }
        if (missingFiles.size() > 1) {
            QStringList sorted = missingFiles.values();
            sorted.sort();
            QString message = tr("Failed to encode bank \"%1\" due to missing files.\n").arg(bankName);
            for (const QString& path : qAsConst(sorted))
                message += missingAudioFileLine(path) + QLatin1Char('\n');
            reportError(message, details);
            return ZEVO_ERR_FILE_NOTFOUND;
        }
        reportError(tr("Failed to encode bank \"%1\" due a file error (error code: %2).").arg(bankName, code)
                + supportTail(),
            details);
        return ZEVO_ERR_INTERNAL;
    case VQZBANK_RESULT_BAD_SOURCE:
        reportError(tr("Failed to encode bank \"%1\" due to an error in the source audio.").arg(bankName), details);
        return ZEVO_ERR_FORMAT;
    case VQZBANK_RESULT_ENCODER_LIBRARY_MISSING:
        reportError(tr("Failed to encode bank \"%1\". %2").arg(bankName, details), QString());
        return ZEVO_ERR_INTERNAL;
    default:
        reportError(tr("Failed to encode bank \"%1\" (error code: %2).").arg(bankName, code) + supportTail(), details);
        return ZEVO_ERR_INTERNAL;
    }
}
