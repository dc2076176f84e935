/*
 * Extracts, reconstructs or repacks every bank file in a folder, stopping at the first bank that
 * fails. Each bank is loaded through a second runtime system, and its sounds are exported as audio
 * files with one text list per sample bank, in which the line number is the sub-sound index.
 * Reconstructing uses those lists to put missing audio files back into the project; repacking
 * encodes them again for each target and joins the results to a copy of the bank's head. The
 * operations share a temporary folder and an error text that keeps the first specific message.
 */
#include "BankRepacker.h"
#include "BankSoundInfo.h"

#include "AudioFile.h"
#include "BankBuilder.h"
#include "BankBuilderThread.h"
#include "BankWriteVQZAudio.h"
#include "Entity.h"
#include "Framework/DurableFileDevice.h"
#include "Framework/Log.h"
#include "Framework/UserDataPath.h"
#include "Model.h"
#include "Model/Runtime/RuntimeGuid.h"
#include "SoundSystem.h"
#include "Workspace.h"
#include "ZevoErrors.h"

#include "vqzbank.h"
#include "zevo.h"
#include "zevo_bankmodel.h"
#include "zevo_resourcemodel.h"
#include "zevo_runtime_manager.h"
#include "zevo_sarnel.h"
#include "zevo_shadow_bank.h"
#include "zevo_weakhandle_system.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>


// Logs a failed call with its text and source line; evaluates to its result.
#define LOGGED(expr) ZEVO_RESULT(LOG_ZEVO_ERROR(expr))

namespace {

// The five encodings every repack writes, in this order.
const BankRepacker::Target kTargets[] = {
    { "PCM", VQZBANK_FORMAT_PCM, 100 },
    { "Desktop", VQZBANK_FORMAT_VORBIS, 37 },
    { "Mobile", VQZBANK_FORMAT_ZADPCM, 50 },
    { "PS4", VQZBANK_FORMAT_AT9_PS4, 50 },
    { "XBoxOne", VQZBANK_FORMAT_XMA, 60 },
};
const int kTargetCount = int(sizeof(kTargets) / sizeof(kTargets[0]));

// Runtime init flags: stub plug-ins that cannot be initialised, and no update thread.
const unsigned int kRepackerInitFlags = ZEVO_SARNEL_INIT_TOLERATE_MISSING_PLUGINS | ZEVO_SARNEL_INIT_SYNCHRONOUS_UPDATE;

void logInfo(const QString& text)
{
    writeLog(LogCategoryRuntime, LogLevelInformation, text);
}

void logWarning(const QString& text)
{
    writeLog(LogCategoryRuntime, LogLevelWarning, text);
}

// Lowest byte first, whatever the machine's own order: 0x12345678 becomes 78 56 34 12.
QByteArray u32Bytes(quint32 value)
{
    QByteArray bytes(4, 0);
    for (int k = 0; k < 4; ++k)
        bytes[k] = char((value >> (8 * k)) & 0xFF);
    return bytes;
}

// Removes the working folder of a reconstruct or repack whatever the operation returns.
struct TempDirRemover
{
    QString path;
    ~TempDirRemover()
    {
        // An empty path means that no folder was made. QDir would take it for the current
        // directory, so it must not get as far as the removal.
        if (!path.isEmpty())
            QDir(path).removeRecursively();
    }
};

// A bank's waveform resource in this bank: its sample bank and sub-sound, when it has one here.
const Zevo::WaveformSource* sourceInBank(const Zevo::BankWaveformResourceModel* resource,
                                         const Zevo::RuntimeBankModel* bank)
{
    // Banks are compared by address, so the caller has to pass the very model the resource refers
    // to. The resource's own source is tried first, then its list; null means it has no sound in
    // this bank.
    if (resource->mSource.mBank == bank)
        return &resource->mSource;
    auto& list = const_cast<Zevo::BankWaveformResourceModel*>(resource)->mSourceList;
    for (int k = 0; k < list.count(); ++k) {
        if (list[k].mBank == bank)
            return &list[k];
    }
    return nullptr;
}

// Reads from the highest byte down, so the bytes 10 27 (hex) give 0x2710, or 10000. The cast to
// quint8 keeps bytes above 0x7F from being sign-extended. There is no range check: the caller
// makes sure that at + size lies within the array.
quint32 readLe(const QByteArray& bytes, qint64 at, int size)
{
    quint32 value = 0;
    for (int b = size - 1; b >= 0; --b)
        value = value << 8 | quint8(bytes[int(at + b)]);
    return value;
}

void appendLe(QByteArray& bytes, quint32 value, int size)
{
    for (int b = 0; b < size; ++b)
        bytes.append(char(value >> (8 * b)));
}

// A decoded sub-sound as the project's source had it: `frames` frames at `rate`. The bank holds the source
// resampled to the encoding's rate and made whole blocks of the encoder, padded with silence after a sound that
// plays once and stretched over the blocks when it loops; the decoded frames that hold the source are taken
// back to the source's length and rate (linear interpolation). Empty when the decoded file is already that, or is
// no WAV of integer PCM (8 to 32 bits) or 32-bit float: it is then copied as it is.
QByteArray sourceAsStored(const QByteArray& decoded, int rate, qint64 frames, bool looped)
{
    if (decoded.size() < 12 || !decoded.startsWith("RIFF") || decoded.mid(8, 4) != "WAVE" || rate <= 0 || frames <= 0)
        return QByteArray();
    int format = 0, channels = 0, decodedRate = 0, bits = 0;
    qint64 dataAt = -1, dataBytes = 0;
    // Walks the RIFF chunks, so "fmt " and "data" are found whatever other chunks stand between
    // them. The format fields are read only when 16 bytes of them are really there.
    for (qint64 at = 12; at + 8 <= decoded.size();) {
        const QByteArray id = decoded.mid(int(at), 4);
        const qint64 size = readLe(decoded, at + 4, 4);
        if (id == "fmt " && size >= 16 && at + 8 + 16 <= decoded.size()) {
            format = int(readLe(decoded, at + 8, 2));
            channels = int(readLe(decoded, at + 10, 2));
            decodedRate = int(readLe(decoded, at + 12, 4));
            bits = int(readLe(decoded, at + 22, 2));
        } else if (id == "data") {
            dataAt = at + 8;
            // A data size larger than what is left in the file is cut to the bytes present, so the
            // later reads stay inside the array.
            dataBytes = std::min<qint64>(size, decoded.size() - dataAt);
        }
        // Chunks start at even positions: one of 5 bytes takes 8 + 5 + 1 = 14. The position is
        // 64-bit and grows by at least 8, so a huge size ends the walk rather than wrapping round.
        at += 8 + size + (size & 1);
    }
    const bool isFloat = format == 3 && bits == 32;
    if (dataAt < 0 || channels <= 0 || decodedRate <= 0 || !(isFloat || (format == 1 && bits % 8 == 0 && bits >= 8 && bits <= 32)))
        return QByteArray();
    const int sampleBytes = bits / 8;
    // The division drops an incomplete last frame.
    const qint64 decodedFrames = dataBytes / (sampleBytes * channels);
    if (decodedFrames <= 0 || (decodedRate == rate && decodedFrames == frames))
        return QByteArray();
    // Gives a sample at its own bit depth's scale, centred on zero; 32-bit floats come back
    // unchanged.
    auto sample = [&](qint64 frame, int channel) -> double {
        const qint64 at = dataAt + (frame * channels + channel) * sampleBytes;
        const quint32 raw = readLe(decoded, at, sampleBytes);
        if (isFloat) {
            float f;
            std::memcpy(&f, &raw, 4);
            return f;
        }
        // 8-bit WAV samples are unsigned with silence at 128, while the wider ones are signed.
        if (bits == 8)
            return double(int(raw) - 128);
        // Shifting up and back down spreads the sign bit: the 24-bit value 0xFFFFFF becomes
        // 0xFFFFFF00 and then -1.
        const int shift = 32 - bits;
        return double(qint32(raw << shift) >> shift);
    };
    // The decoded frames the source fills: all of them for a loop, its length at the decoded rate otherwise.
    const double span = looped ? double(decodedFrames)
                               : std::min(double(decodedFrames), double(frames) * decodedRate / rate);
    // How far the read position moves for each frame written. Take 44100 frames at 44100 Hz,
    // decoded to 49152 frames at 48000 Hz: played once, the span is 48000 and the step about
    // 1.088, which leaves the padding out; looped, the span is 49152 and the step about 1.115.
    const double step = span / double(frames);
    QByteArray data;
    data.reserve(int(frames * channels * sampleBytes));
    const double top = isFloat ? 0.0 : std::ldexp(1.0, bits - 1);
    for (qint64 k = 0; k < frames; ++k) {
        const double x = double(k) * step;
        const qint64 i = qint64(x);
        const double f = x - double(i);
        for (int c = 0; c < channels; ++c) {
            const double a = sample(std::min(i, decodedFrames - 1), c);
            // Past the last decoded frame a loop blends towards its first frame, so the seam stays
            // continuous, while a sound that plays once holds its last value. At position 2.25,
            // between samples 100 and 200, the result is 125.
            const double b = i + 1 < decodedFrames ? sample(i + 1, c) : (looped ? sample(0, c) : a);
            const double value = a + (b - a) * f;
            if (isFloat) {
                const float v = float(value);
                quint32 raw;
                std::memcpy(&raw, &v, 4);
                appendLe(data, raw, 4);
            } else {
                // Rounds first and then clamps to the integer range, -32768 to 32767 for 16 bits,
                // so that a value cannot wrap to the other sign. 8-bit samples get their offset of
                // 128 back.
                const double clamped = std::max(-top, std::min(top - 1.0, std::round(value)));
                appendLe(data, bits == 8 ? quint32(int(clamped) + 128) : quint32(qint32(clamped)), sampleBytes);
            }
        }
    }
    QByteArray wav("RIFF");
    // The RIFF size counts everything after its own first 8 bytes: 4 for "WAVE", 24 for the format
    // chunk and 8 for the data chunk's header make 36, plus the samples.
    appendLe(wav, quint32(36 + data.size()), 4);
    wav.append("WAVEfmt ");
    appendLe(wav, 16, 4);
    appendLe(wav, quint32(format), 2);
    appendLe(wav, quint32(channels), 2);
    appendLe(wav, quint32(rate), 4);
    appendLe(wav, quint32(rate * channels * sampleBytes), 4);
    appendLe(wav, quint32(channels * sampleBytes), 2);
    appendLe(wav, quint32(bits), 2);
    wav.append("data");
    appendLe(wav, quint32(data.size()), 4);
    wav.append(data);
    return wav;
}

} // namespace

const BankRepacker::Target* BankRepacker::targets()
{
    return kTargets;
}

int BankRepacker::targetCount()
{
    return kTargetCount;
}

unsigned int BankRepacker::containerBuildFlags()
{
    return VQZBANK_BUILD_VQZ5_WRITEPEAK;
}

BankRepacker::BankRepacker(Workspace* workspace)
    : mWorkspace(workspace)
    , mTempDir(QString())
{
    // Without a workspace or sound system no runtime system is made. The object can still be
    // constructed, but loadBank() then answers that the runtime is uninitialised.
    SoundSystem* sound = workspace ? soundSystemForObject(workspace) : nullptr;
    mRuntimeSystem = sound ? sound->createOtherSystem(0, kRepackerInitFlags, nullptr) : nullptr;
    if (mRuntimeSystem)
        LOGGED(mRuntimeSystem->getLowLevelSystem(&mLowLevelSystem));
}

BankRepacker::~BankRepacker()
{
    if (mRuntimeSystem)
        LOGGED(mRuntimeSystem->release());
}

ZEVO_RESULT BankRepacker::extractBanksInFolder(const QString& folder)
{
    return runInFolder(Operation::Extract, folder);
}

ZEVO_RESULT BankRepacker::repackBanksInFolder(const QString& folder)
{
    return runInFolder(Operation::Repack, folder);
}

ZEVO_RESULT BankRepacker::reconstructBanksInFolder(const QString& folder)
{
    return runInFolder(Operation::Reconstruct, folder);
}

ZEVO_RESULT BankRepacker::runInFolder(Operation operation, const QString& folder)
{
    mTempDir = QDir(QString());
    mError.clear();
    // Declared before any folder exists, so that every return below, early or not, runs its
    // destructor. Its path stays empty for an extraction, which writes beside the banks and needs
    // no working folder.
    TempDirRemover remover;
    const QDir dir(folder);
    const QStringList banks = dir.entryList({ QStringLiteral("*.bank") }, QDir::Files, QDir::Unsorted);
    if (banks.isEmpty())
        return ZEVO_OK;
    if (operation != Operation::Extract) {
        remover.path = makeUnpackFolder();
        if (remover.path.isEmpty())
            return LOGGED(ZEVO_ERR_FILE_BAD);
        mTempDir = QDir(remover.path);
    }
    for (const QString& bankName : banks) {
        ZEVO_RESULT result = ZEVO_OK;
        switch (operation) {
        case Operation::Extract:
            result = LOGGED(extractBankFile(dir.absoluteFilePath(bankName)));
            break;
        case Operation::Reconstruct:
            result = LOGGED(reconstructBankFile(dir.absoluteFilePath(bankName)));
            break;
        case Operation::Repack:
            result = LOGGED(repackBankFile(dir.absoluteFilePath(bankName)));
            break;
        }
        // Whatever failed is told with the bank it failed on.
        if (result != ZEVO_OK) {
            // A message set deeper down names the cause more closely, so this general one is used
            // only when there is none.
            if (mError.isEmpty())
                mError = tr("The bank \"%1\" could not be %2: %3")
                             .arg(QDir::toNativeSeparators(dir.absoluteFilePath(bankName)),
                                 operation == Operation::Extract ? tr("extracted")
                                     : operation == Operation::Repack ? tr("repacked") : tr("reconstructed"),
                                 QString::fromUtf8(ZEVO_ErrorString(result)));
            return result;
        }
    }
    return ZEVO_OK;
}

QString BankRepacker::makeUnpackFolder()
{
    // mkdtemp makes the folder atomically, for the user alone (mode 0700).
    const QString parent = userDataPath(QStringLiteral("UnsavedProjects"));
    QDir().mkpath(parent);
    // mkdtemp replaces the X characters inside this array, so afterwards the pattern holds the
    // name of the folder made. A failure gives an empty string, which runInFolder() turns into an
    // error.
    QByteArray pattern = QFile::encodeName(parent + QStringLiteral("/Unpack-XXXXXX"));
    return mkdtemp(pattern.data()) ? QFile::decodeName(pattern) : QString();
}

QString BankRepacker::loadFailure(const QString& bankPath, ZEVO_RESULT result)
{
    return tr("The bank \"%1\" could not be loaded: %2")
        .arg(QDir::toNativeSeparators(QFileInfo(bankPath).absoluteFilePath()), QString::fromUtf8(ZEVO_ErrorString(result)));
}

ZEVO_RESULT BankRepacker::loadBank(const QString& bankPath, Zevo::RuntimeBankModel** bankModel)
{
    *bankModel = nullptr;
    if (!mRuntimeSystem)
        return ZEVO_ERR_RUNTIME_UNINITIALIZED;
    Zevo::Sarnel::Bank* bank = nullptr;
    ZEVO_RESULT result = mRuntimeSystem->loadBankFile(bankPath.toUtf8().constData(), 0, &bank);
    if (result != ZEVO_OK) {
        logWarning(QStringLiteral("LoadBank %1 returned %2").arg(bankPath, zevoErrorText(result)));
        if (mError.isEmpty())
            mError = loadFailure(bankPath, result);
        return LOGGED(result);
    }
    // The Bank pointer is used as a handle value and not dereferenced. The handle leads first to
    // its manager, which must be initialised, and then to the shadow bank that holds the model.
    const uint32_t bankHandle = uint32_t(uintptr_t(bank));
    Zevo::Manager* manager = nullptr;
    result = Zevo::WeakHandleSystem::lookupManager(bankHandle, &manager);
    if (result == ZEVO_OK && !manager->mIsInitialized)
        result = ZEVO_ERR_RUNTIME_UNINITIALIZED;
    Zevo::ShadowBank* shadow = nullptr;
    if (result == ZEVO_OK)
        result = Zevo::WeakHandleSystem::lookupAs(bankHandle, &shadow);
    if (result == ZEVO_OK && !shadow->mBank)
        result = ZEVO_ERR_INVALID_HANDLE;
    // The three checks above meet here, so a failed look-up is logged and described once. The
    // caller's model pointer is still null in that case.
    if (LOGGED(result) != ZEVO_OK) {
        if (mError.isEmpty())
            mError = loadFailure(bankPath, result);
        return result;
    }
    *bankModel = shadow->mBank;
    return ZEVO_OK;
}

ZEVO_RESULT BankRepacker::extractBankFile(const QString& bankPath)
{
    Zevo::RuntimeBankModel* bankModel = nullptr;
    ZEVO_RESULT result = LOGGED(loadBank(bankPath, &bankModel));
    if (result != ZEVO_OK)
        return result;
    const QFileInfo pathInfo(bankPath);
    // The output goes into the bank's own folder, the one exportedFolder() looks in first.
    result = LOGGED(extractLoadedBankFile(pathInfo.absoluteDir(), bankPath, bankModel));
    if (result != ZEVO_OK)
        return result;
    ++mBankCount;
    return ZEVO_OK;
}

ZEVO_RESULT BankRepacker::extractLoadedBankFile(const QDir& outDir, const QString& bankPath,
                                                Zevo::RuntimeBankModel* bankModel)
{
    if (!QDir().mkpath(outDir.filePath(QStringLiteral("audio"))))
        return LOGGED(ZEVO_ERR_FILE_BAD);
    const QFileInfo pathInfo(bankPath);
    // The index and the written names are handed to every call, so they carry on from one sample
    // bank to the next instead of starting afresh.
    int overallSoundIndex = 0;
    BankWrittenNames written;
    for (int i = 0; i < bankModel->mSoundBankOffsets.count(); ++i) {
        const Zevo::SampleDataLocation offset = bankModel->mSoundBankOffsets[i];
        logInfo(QStringLiteral("Extracting Bank VQZ %1 #%2").arg(pathInfo.fileName()).arg(i));
        const ZEVO_RESULT result = LOGGED(BankWriteVQZAudio(mLowLevelSystem,
            pathInfo.absoluteDir().path().toUtf8().constData(), pathInfo.fileName().toUtf8().constData(),
            outDir.path().toUtf8().constData(), i, offset.offset, offset.size, &overallSoundIndex, &written));
        if (result != ZEVO_OK)
            return result;
    }
    return ZEVO_OK;
}

ZEVO_RESULT BankRepacker::exportedFolder(const QString& bankPath, Zevo::RuntimeBankModel* bankModel, QDir* exported)
{
    const QFileInfo pathInfo(bankPath);
    const QDir bankDir = pathInfo.absoluteDir();
    // The list of sample bank 0 beside the bank marks an earlier export, and its files are then
    // used as they are now, including changes made to them since. Otherwise the bank is extracted
    // into the temporary folder, which only reconstructing and repacking have.
    if (QFileInfo::exists(QStringLiteral("%1/%2.0.txt").arg(bankDir.path(), pathInfo.fileName()))) {
        *exported = bankDir;
        return ZEVO_OK;
    }
    const ZEVO_RESULT result = LOGGED(extractLoadedBankFile(mTempDir, bankPath, bankModel));
    *exported = mTempDir;
    return result;
}

ZEVO_RESULT BankRepacker::loadAudioList(const QString& fileName, QStringList* lines)
{
    lines->clear();
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return ZEVO_ERR_FILE_NOTFOUND;
    QByteArray text = file.readAll();
    // Only one final line break is dropped, as it ends the last line and does not begin another.
    // Blank lines inside the text are kept, because removing one would shift the sub-sound index
    // of every line after it.
    if (text.endsWith('\n'))
        text.chop(1);
    // A file of no bytes has no lines, but one holding just a line break has one empty line; the
    // file size tells the two apart.
    if (text.isEmpty() && file.size() == 0)
        return ZEVO_OK;
    for (QByteArray line : text.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        lines->append(QString::fromUtf8(line));
    }
    return ZEVO_OK;
}

// Accepts only a relative path that names no parent folder, and is asked before a list line is
// joined to the exported folder. A colon is refused wherever it stands, which covers drive
// letters, and both kinds of slash separate parts on every platform. "audio/a..b.wav" passes
// because only a whole part of ".." counts; "audio/../b.wav" does not.
bool BankRepacker::isContainedListLine(const QString& line)
{
    if (line.isEmpty() || QDir::isAbsolutePath(line) || line.startsWith(QLatin1Char('\\')) || line.contains(QLatin1Char(':')))
        return false;
    for (const QString& part : line.split(QRegularExpression(QStringLiteral("[/\\\\]")))) {
        if (part == QLatin1String(".."))
            return false;
    }
    return true;
}

ZEVO_RESULT BankRepacker::reconstructBankFile(const QString& bankPath)
{
    logInfo(QStringLiteral("Reconstructing Bank %1 start...").arg(bankPath));
    Zevo::RuntimeBankModel* bankModel = nullptr;
    ZEVO_RESULT result = LOGGED(loadBank(bankPath, &bankModel));
    if (result != ZEVO_OK)
        return result;
    const int offsetCount = bankModel->mSoundBankOffsets.count();
    if (offsetCount == 0)
        return ZEVO_OK;
    QDir exported;
    result = exportedFolder(bankPath, bankModel, &exported);
    if (result != ZEVO_OK)
        return result;
    const QString bankFileName = QFileInfo(bankPath).fileName();
    // All lists are read before the first audio file is written, so a missing list fails the bank
    // while the project is still untouched.
    std::vector<QStringList> chunkList(static_cast<size_t>(offsetCount));
    for (int i = 0; i < offsetCount; ++i) {
        const QString textFileName = QStringLiteral("%1/%2.%3.txt").arg(exported.path(), bankFileName).arg(i);
        result = LOGGED(loadAudioList(textFileName, &chunkList[size_t(i)]));
        if (result != ZEVO_OK)
            return result;
    }

    Model* model = mWorkspace ? mWorkspace->model() : nullptr;
    Entity* audioFileEntity = model ? model->entity(QStringLiteral("AudioFile")) : nullptr;
    auto& resources = bankModel->mModels[Zevo::ModelType_BankWaveformResource];
    QSet<QString> looped;
    bool loopedRead = false;
    for (int k = 0; k < resources.count(); ++k) {
        // The resource's id is also the id of the project's audio file, which is how a sound in
        // the bank finds its place in the project. Resources without such a file are passed over.
        const auto* resource = static_cast<const Zevo::BankWaveformResourceModel*>(resources[k]);
        auto* audioFile = audioFileEntity
            ? qobject_cast<AudioFile*>(audioFileEntity->instanceWithId(ZevoGuid_toQUuid(resource->id()), true))
            : nullptr;
        if (!audioFile)
            continue;
        const QString target = audioFile->absoluteFilePath();
        const Zevo::WaveformSource* location = sourceInBank(resource, bankModel);
        // Both indexes come from the bank file, so each is compared with its list's length before
        // it is used.
        if (!location || int(location->mSoundBankIndex) >= offsetCount)
            continue;
        const QStringList& lines = chunkList[location->mSoundBankIndex];
        if (int(location->mSubsoundIndex) >= lines.count())
            continue;
        const QString line = lines.at(int(location->mSubsoundIndex));
        if (!isContainedListLine(line)) {
            logWarning(QStringLiteral("Skipping list line outside the exported folder: %1").arg(line));
            continue;
        }
        const QString source = exported.filePath(line);
        // A file already in the project is never overwritten; only missing ones are brought back
        // and counted.
        if (!QFileInfo::exists(source) || QFileInfo::exists(target))
            continue;
        QDir().mkpath(QFileInfo(target).absolutePath());
        logInfo(QStringLiteral("Reconstructing audio file %1").arg(QFileInfo(target).absoluteFilePath()));
        // The source as the project had it: the rate and length its audio file stores. A decoded file already
        // at both is copied as it is.
        const int storedRate = int(std::lround(double(audioFile->floatPropertyValue("frequencyInKHz")) * 1000.0));
        // The length is in seconds, so 1.5 at 48000 Hz gives 72000 frames. Rounding matters for
        // the rate as well: 44.1 as a float is slightly too small, and cutting off the fraction
        // would give 44099 Hz.
        const qint64 storedFrames = std::llround(audioFile->doublePropertyValue("length") * storedRate);
        QByteArray restored;
        if (storedRate > 0 && storedFrames > 0) {
            // The looped paths are asked of the whole workspace, so they are read at most once for
            // each bank, and only when a sound needs them.
            if (!loopedRead) {
                looped = BankBuilder::loopedSourcePaths(mWorkspace);
                loopedRead = true;
            }
            QFile decoded(source);
            // If the file cannot be opened the bytes stay empty, nothing is restored, and the
            // plain copy below is tried instead.
            const QByteArray bytes = decoded.open(QIODevice::ReadOnly) ? decoded.readAll() : QByteArray();
            restored = sourceAsStored(bytes, storedRate, storedFrames, looped.contains(target));
        }
        QString error;
        if (restored.isEmpty() ? !DurableFile::copyWhole(source, target, error)
                               : !DurableFile::writeWhole(target, restored, error)) {
            // A disk that takes no more fails the operation rather than leaving assets out unsaid.
            logWarning(QStringLiteral("Error copying file %1 to %2: %3").arg(source, target, error));
            if (mError.isEmpty())
                mError = error;
            return LOGGED(ZEVO_ERR_FILE_BAD);
        }
        const QString sourceSuffix = QFileInfo(source).suffix();
        const QString targetSuffix = QFileInfo(target).suffix();
        if (sourceSuffix != targetSuffix) {
            const QString assetPath = audioFile->assetPath();
            // The new path is made by cutting off the old suffix, which is right only if the asset
            // path ends with it: "sfx/shot.ogg" with a decoded "wav" becomes "sfx/shot.wav".
            if (!assetPath.endsWith(targetSuffix, Qt::CaseSensitive))
                return LOGGED(ZEVO_ERR_INTERNAL);
            const QString newPath = assetPath.left(assetPath.size() - targetSuffix.size()) + sourceSuffix;
            logWarning(QStringLiteral("Renaming audio asset from %1 to %2").arg(assetPath, newPath));
            QStringList errors;
            // The audio was written under the old name above, so the asset's path is changed
            // afterwards. Errors from the move are logged and do not end the reconstruction.
            audioFile->setAssetPath(newPath, errors);
            for (const QString& error : errors)
                logWarning(QStringLiteral("Error moving file: %1").arg(error));
        }
        ++mAssetCount;
    }
    logInfo(QStringLiteral("Reconstructing Bank %1 done").arg(bankPath));
    ++mBankCount;
    return ZEVO_OK;
}

ZEVO_RESULT BankRepacker::repackBankFile(const QString& bankPath)
{
    logInfo(QStringLiteral("Repacking Bank %1 start...").arg(bankPath));
    const QFileInfo pathInfo(bankPath);
    const QDir bankDir = pathInfo.absoluteDir();
    // The target folders are made before anything is written, as both the plain copy and the
    // repacked banks go into them.
    for (const BankRepacker::Target& target : kTargets)
        bankDir.mkpath(QString::fromLatin1(target.name));
    Zevo::RuntimeBankModel* bankModel = nullptr;
    ZEVO_RESULT result = LOGGED(loadBank(bankPath, &bankModel));
    if (result != ZEVO_OK)
        return result;
    const int offsetCount = bankModel->mSoundBankOffsets.count();
    if (offsetCount == 0) {
        // A bank without sounds is the same for every target.
        for (const BankRepacker::Target& target : kTargets) {
            QString error;
            if (!DurableFile::copyWhole(bankPath,
                    QStringLiteral("%1/%2/%3").arg(bankDir.absolutePath(), QString::fromLatin1(target.name), pathInfo.fileName()),
                    error)) {
                logWarning(error);
                if (mError.isEmpty())
                    mError = error;
                return LOGGED(ZEVO_ERR_FILE_BAD);
            }
        }
        return ZEVO_OK;
    }
    QDir exportedDir;
    result = exportedFolder(bankPath, bankModel, &exportedDir);
    if (result != ZEVO_OK)
        return result;
    qint64 soundInfoFilePos = 0;
    qint64 soundChunkFilePos = 0;
    // The positions are looked up once in the source bank and hold for every target, because each
    // output starts with the same unchanged head.
    result = LOGGED(parseBankSoundInfo(bankPath, offsetCount, &soundInfoFilePos, &soundChunkFilePos));
    if (result != ZEVO_OK)
        return result;

    // The cache lies inside the working folder and is removed along with it, so encoded data is
    // shared among the banks of one run but not between runs.
    const QString cacheDir = mTempDir.absolutePath() + QStringLiteral("/.cache");
    QDir().mkpath(cacheDir);
    const int initResult = VQZBank_Init(VQZBANK_VQZVERSION_VQZ5, VQZBANK_INIT_NORMAL, 8, cacheDir.toUtf8().constData());
    if (initResult != 0) {
        logVQZBankResult(initResult, "vqzbank.init(VQZBANK_VQZVERSION_VQZ5, VQZBANK_INIT_NORMAL, 8, cacheDir.toUtf8())",
            SARNEL_SOURCE_NAME, __LINE__);
        return ZEVO_ERR_FILE_BAD;
    }
    for (int i = 0; i < offsetCount; ++i) {
        QStringList audioFiles;
        const QString textFileName = QStringLiteral("%1/%2.%3.txt").arg(exportedDir.path(), pathInfo.fileName()).arg(i);
        // The library was initialised above, so this early way out has to release it too.
        if (LOGGED(loadAudioList(textFileName, &audioFiles)) != ZEVO_OK) {
            logVQZBankResult(VQZBank_Release(), "VQZBank_Release()", SARNEL_SOURCE_NAME, __LINE__);
            return ZEVO_ERR_FILE_NOTFOUND;
        }
        // A failed encoding does not stop the other targets. Its container cannot be opened later,
        // and repackBankVQZ() then gives up on that target's bank.
        for (int j = 0; j < kTargetCount; ++j)
            LOGGED(buildVQZ(exportedDir, bankPath, audioFiles, i, j));
    }
    logVQZBankResult(VQZBank_Release(), "VQZBank_Release()", SARNEL_SOURCE_NAME, __LINE__);
    // A target whose sounds could not be encoded is left out (logged); one whose bank could not be
    // written fails the repack.
    for (int j = 0; j < kTargetCount; ++j)
        LOGGED(repackBankVQZ(bankPath, offsetCount, j, soundInfoFilePos, soundChunkFilePos));
    // Only a failed output sets mError in repackBankVQZ(), so a target without its container
    // passes here while a bank that could not be written does not.
    if (!mError.isEmpty())
        return LOGGED(ZEVO_ERR_FILE_BAD);
    logInfo(QStringLiteral("Repacking Bank %1 done...").arg(bankPath));
    ++mBankCount;
    return ZEVO_OK;
}

// buildVQZ() writes to this path and repackBankVQZ() reads from it, so both must build it here.
// Sample bank 0 of Master.bank for the first target is "Master.bank.0.PCM.vqz".
QString BankRepacker::tempContainerPath(const QString& bankPath, int i, int j) const
{
    return QStringLiteral("%1/%2.%3.%4.vqz")
        .arg(mTempDir.absolutePath(), QFileInfo(bankPath).fileName())
        .arg(i)
        .arg(QString::fromLatin1(kTargets[j].name));
}

ZEVO_RESULT BankRepacker::buildVQZ(const QDir& exportedDir, const QString& bankPath, const QStringList& audioFiles,
                                   int i, int j)
{
    // Owns the path bytes for the whole build: the descriptions point into pathPointers, and those
    // point into these arrays, so none of the three may change size once the pointers are taken.
    std::vector<QByteArray> paths;
    paths.reserve(size_t(audioFiles.size()));
    for (const QString& line : audioFiles) {
        if (!isContainedListLine(line)) {
            logWarning(QStringLiteral("List line outside the exported folder: %1").arg(line));
            // The whole container is refused, not just the line. Leaving one out would move every
            // later sub-sound to a lower index, and the bank's resources would then play the wrong
            // sounds.
            return ZEVO_ERR_FILE_BAD;
        }
        paths.push_back(QStringLiteral("%1/%2").arg(exportedDir.path(), line).toUtf8());
    }
    std::vector<const char*> pathPointers(paths.size());
    std::vector<VQZBANK_SUBSOUND_DESC> descriptions(paths.size());
    for (size_t k = 0; k < paths.size(); ++k) {
        pathPointers[k] = paths[k].constData();
        descriptions[k] = VQZBANK_SUBSOUND_DESC {};
        descriptions[k].sourcePaths = &pathPointers[k];
        descriptions[k].sourceCount = 1;
    }
    const QString output = tempContainerPath(bankPath, i, j);
    logInfo(QStringLiteral("Building VQZ %1").arg(output));
    const int result = VQZBank_Build(descriptions.data(), unsigned(descriptions.size()), kTargets[j].format,
        containerBuildFlags(), kTargets[j].quality, nullptr, output.toUtf8().constData());
    if (result != 0) {
        logVQZBankResult(result, "VQZBank_Build", SARNEL_SOURCE_NAME, __LINE__);
        return ZEVO_ERR_FILE_BAD;
    }
    return ZEVO_OK;
}

ZEVO_RESULT BankRepacker::parseBankSoundInfo(const QString& bankPath, int offsetCount, qint64* soundInfoFilePos,
                                             qint64* soundChunkFilePos)
{
    if (!mRuntimeSystem)
        return ZEVO_ERR_RUNTIME_UNINITIALIZED;
    QFile file(bankPath);
    if (!file.open(QIODevice::ReadOnly))
        return ZEVO_ERR_FILE_NOTFOUND;
    return findBankSoundInfo(file, offsetCount, soundInfoFilePos, soundChunkFilePos);
}

// Writes one target's bank in three steps: the source bank's head as it is, then each new
// container in a chunk of its own, and last the values that depend on where those chunks ended up,
// filled in by seeking back.
ZEVO_RESULT BankRepacker::repackBankVQZ(const QString& bankPath, int offsetCount, int j, qint64 soundInfoFilePos,
                                        qint64 soundChunkFilePos)
{
    const QFileInfo pathInfo(bankPath);
    const QString outputPath = QStringLiteral("%1/%2/%3")
                                   .arg(pathInfo.absoluteDir().absolutePath(), QString::fromLatin1(kTargets[j].name),
                                       pathInfo.fileName());
    logInfo(QStringLiteral("Repacking bank %1").arg(outputPath));
    QFile bank(bankPath);
    // The repacked bank replaces an earlier one only once it is whole.
    DurableFileDevice output(outputPath);
    if (!bank.open(QIODevice::ReadOnly))
        return LOGGED(ZEVO_ERR_FILE_NOTFOUND);
    if (!output.open(QIODevice::WriteOnly)) {
        logWarning(output.errorString());
        if (mError.isEmpty())
            mError = output.errorString();
        return LOGGED(ZEVO_ERR_FILE_NOTFOUND);
    }
    // Closes the output without committing it. The message is kept only if the output device
    // itself failed, which is how the caller tells a disk error from a missing container.
    auto fail = [this, &output](ZEVO_RESULT result) {
        if (output.failed()) {
            logWarning(output.errorString());
            if (mError.isEmpty())
                mError = output.errorString();
        }
        output.close();
        return LOGGED(result);
    };
    // soundChunkFilePos lies just past a chunk's 8-byte header, so stopping 8 bytes earlier leaves
    // that header out and the first new chunk takes its place.
    const QByteArray head = bank.read(soundChunkFilePos - 8);
    if (head.size() != soundChunkFilePos - 8 || output.write(head) != head.size())
        return fail(ZEVO_ERR_FILE_BAD);
    QByteArray entries;
    for (int i = 0; i < offsetCount; ++i) {
        QFile container(tempContainerPath(bankPath, i, j));
        if (!container.open(QIODevice::ReadOnly))
            return fail(ZEVO_ERR_FILE_NOTFOUND);
        const QByteArray data = container.readAll();
        const qint64 p = output.pos();
        // The container's data must start at a multiple of 32, counted from the start of the file
        // and after the chunk's 8-byte header. At p = 1000 the data goes to 1024 with 16 bytes of
        // padding; at p = 1016 it goes to 1024 with none.
        const qint64 d = (p + 8 + 31) & ~qint64(31);
        const qint64 padding = d - p - 8;
        // The chunk's size counts the padding as well as the data, so a reader that skips by size
        // lands on the next chunk.
        QByteArray chunk = QByteArrayLiteral("SND ") + u32Bytes(quint32(padding + data.size()));
        chunk.append(QByteArray(int(padding), 0));
        chunk.append(data);
        if (output.write(chunk) != chunk.size())
            return fail(ZEVO_ERR_FILE_BAD);
        // Each entry is the data's position in the file, past header and padding, followed by its
        // size without the padding. That is 8 bytes for each sample bank, in the order of their
        // indexes.
        entries.append(u32Bytes(quint32(d)));
        entries.append(u32Bytes(quint32(data.size())));
    }
    // The length is taken before the seeks, with all chunks written. The size at byte 4 leaves out
    // the first 8 bytes, and the entries overwrite the old ones in the copied head, so nothing
    // after them moves.
    const qint64 length = output.size();
    if (!output.seek(4) || output.write(u32Bytes(quint32(length - 8))) != 4 || !output.seek(soundInfoFilePos)
        || output.write(entries) != entries.size())
        return fail(ZEVO_ERR_FILE_BAD);
    if (!output.commit())
        return fail(ZEVO_ERR_FILE_BAD);
    return ZEVO_OK;
}
