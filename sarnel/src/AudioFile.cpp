/*
 * Inspects sound files through the engine and keeps an audio asset's stored facts and its runtime
 * twin in step with what the file holds. Static checks open a path for inspection, or walk its
 * WAVE chunks by hand, and answer with result codes or translated reasons. On the object,
 * reloadFileInfo() stores what was read as properties, propertyChanged() passes these on to the
 * twin, and length() and its sibling getters read the twin. The twin is made in initialized() by a
 * hook shared by all audio files, so the hooks have to be set before that. Twin paths are set on
 * the application's thread.
 */
#include "AudioFile.h"

#include "AudioBin/AssetPaths.h"
#include "AudioBin/MasterAssetFolder.h"
#include "FileSystem.h"
#include "ManagedObjectDataSet.h"
#include "ManagedObjectFileMapper.h"
#include "ManagedProperty.h"
#include "ManagedPropertyChangeEvent.h"
#include "ManagedRelationship.h"
#include "ManagedRelationshipChangeEvent.h"
#include "Model/Runtime/RuntimeAudioFile.h"
#include "PropertyDescription.h"
#include "RestorePoint.h"
#include "SoundSystem.h"
#include "ZevoErrors.h"

#include "zevo.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSet>
#include <QThread>
#include <QTimer>
#include <QXmlStreamReader>
#include <QtEndian>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// One set of hooks serves all audio files and is built on first use. A hook may be unset, so
// callers test it before they call it.
AudioFile::ModelHooks& modelHooks()
{
    static AudioFile::ModelHooks hooks;
    return hooks;
}

QByteArray changedPropertyName(ManagedPropertyChangeEvent* event)
{
    return event->property()->description()->name;
}

// One stored property of one object of an object file, read without decoding the file;
// an invalid value when the file cannot be read or has no such property.
QVariant storedPropertyValue(const QString& path, const QUuid& objectId, const QString& propertyName)
{
    QFile file(path);
    // An id that does not parse becomes a null QUuid, so a null objectId would match an object
    // whose id is missing or malformed; it is turned away before the file is opened.
    if (objectId.isNull() || !file.open(QIODevice::ReadOnly))
        return QVariant();
    QXmlStreamReader reader(&file);
    bool inObject = false;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::EndElement && reader.name() == QLatin1String("object")) {
            inObject = false;
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        if (reader.name() == QLatin1String("object")) {
            inObject = QUuid::fromString(reader.attributes().value(QLatin1String("id"))) == objectId;
            // Skipping the whole element keeps the properties of other objects from being taken
            // for those of the wanted one.
            if (!inObject)
                reader.skipCurrentElement();
            continue;
        }
        if (inObject && reader.name() == QLatin1String("property")) {
            if (reader.attributes().value(QLatin1String("name")) != propertyName) {
                reader.skipCurrentElement();
                continue;
            }
            // The text of the first value, empty for a property stored without one.
            return reader.readNextStartElement() ? reader.readElementText() : QString();
        }
    }
    // Malformed XML ends up here too, since atEnd() turns true on a parse error; a property found
    // before the bad spot has already been returned.
    return QVariant();
}

// Engine sound types the tool does not take as assets: DLS, sample banks, IT, MIDI, MOD,
// playlists, S3M and XM.
const QSet<int>& rejectedSoundTypes()
{
    static const QSet<int> types { 3, 5, 6, 7, 8, 11, 13, 16 };
    return types;
}

// A file the engine inspects through the tool's own calls on it: its descriptor, and the system's error of the call
// that failed (0 while none did), which the engine's own file layer does not hand on.
struct InspectedFile
{
    // -1 stands for no open file. inspectedClose() puts it back, so that a second close does
    // nothing.
    int descriptor = -1;
    int error = 0;
};

// The system's error is kept in the InspectedFile passed as user data, which also becomes the
// handle for the later calls. A missing file or a missing folder in the path is told apart from
// one that exists but does not open.
ZEVO_RESULT inspectedOpen(const char* name, unsigned int* size, void** handle, void* userdata)
{
    auto* file = static_cast<InspectedFile*>(userdata);
    const int descriptor = ::open(name, O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        file->error = errno;
        return errno == ENOENT || errno == ENOTDIR ? ZEVO_ERR_FILE_NOTFOUND : ZEVO_ERR_FILE_BAD;
    }
    struct stat st;
    // A read-only open() also succeeds on a folder, so folders have to be turned away after it.
    if (::fstat(descriptor, &st) != 0 || S_ISDIR(st.st_mode)) {
        file->error = S_ISDIR(st.st_mode) ? EISDIR : errno;
        ::close(descriptor);
        return ZEVO_ERR_FILE_BAD;
    }
    file->descriptor = descriptor;
    *size = (unsigned int)st.st_size;
    *handle = file;
    return ZEVO_OK;
}

ZEVO_RESULT inspectedClose(void* handle, void*)
{
    auto* file = static_cast<InspectedFile*>(handle);
    if (file && file->descriptor >= 0)
        ::close(file->descriptor);
    if (file)
        file->descriptor = -1;
    return ZEVO_OK;
}

// read() may deliver less than asked for, so the loop goes on until the buffer is full, the file
// ends or an error comes. With 1000 bytes left and 4096 wanted, the engine gets the 1000 bytes,
// their count and ZEVO_ERR_FILE_EOF, which leaves `error` at 0: reaching the end is no system
// failure.
ZEVO_RESULT inspectedRead(void* handle, void* buffer, unsigned int size, unsigned int* bytesRead, void*)
{
    auto* file = static_cast<InspectedFile*>(handle);
    unsigned int total = 0;
    while (total < size) {
        const ssize_t got = ::read(file->descriptor, static_cast<char*>(buffer) + total, size - total);
        // A signal interrupted the read before it delivered anything; trying again loses no data.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            file->error = errno;
            *bytesRead = total;
            return ZEVO_ERR_FILE_BAD;
        }
        if (got == 0)
            break;
        total += unsigned(got);
    }
    *bytesRead = total;
    return total < size ? ZEVO_ERR_FILE_EOF : ZEVO_OK;
}

// The position counts from the start of the file, not from the current place.
ZEVO_RESULT inspectedSeek(void* handle, unsigned int position, void*)
{
    auto* file = static_cast<InspectedFile*>(handle);
    if (::lseek(file->descriptor, off_t(position), SEEK_SET) < 0) {
        file->error = errno;
        return ZEVO_ERR_FILE_BAD;
    }
    return ZEVO_OK;
}

// Opens the file for inspection only; 0 and the sound, or the engine's result. A plain path the engine's file layer
// would take is read through the calls above, which keep the system's error in `file`; a longer name is left to the
// engine.
int openForInspection(const QString& path, Zevo::Sound** sound, InspectedFile* file = nullptr)
{
    SoundSystem* reader = globalSoundSystem();
    Zevo::System* system = reader ? reader->system() : nullptr;
    if (!system)
        return ZEVO_ERR_NOT_READY;
    const QByteArray name = path.toUtf8();
    ZEVO_CREATESOUNDEXINFO info;
    memset(&info, 0, sizeof info);
    info.cbsize = int(sizeof info);
    // The limit counts UTF-8 bytes, not characters: 200 characters of two bytes each make 400 and
    // go to the engine's own file layer. Names with "://" go there as well, since open() takes
    // plain paths. In both cases `file` stays untouched and its error 0.
    const bool ownCalls = file && name.size() <= 254 && !name.contains("://");
    if (ownCalls) {
        info.useropen = reinterpret_cast<void*>(&inspectedOpen);
        info.userclose = reinterpret_cast<void*>(&inspectedClose);
        info.userread = reinterpret_cast<void*>(&inspectedRead);
        info.userseek = reinterpret_cast<void*>(&inspectedSeek);
        info.fileuserdata = file;
    }
    // On success the caller owns the sound and has to release it. With the tool's own calls the
    // engine holds a pointer to `file`, so that struct must outlive the sound.
    return system->createStream(name.constData(), ZEVO_OPENONLY | ZEVO_ACCURATETIME, ownCalls ? &info : nullptr, sound);
}

// Opens the file and reads past its header when it is a RIFF WAVE file: its chunks follow.
bool openWave(QFile& file)
{
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Reading these 12 bytes leaves the position at the first chunk header, which
    // undecodedWaveEncoding() relies on.
    const QByteArray head = file.read(12);
    return head.size() == 12 && head.startsWith("RIFF") && head.mid(8, 4) == "WAVE";
}

} // namespace

AudioFile::AudioFile() = default;

AudioFile::~AudioFile() = default;

// Replaces the whole set. Audio files that are already initialized keep the twin they were given,
// as the hooks that create twins and add descriptors run in initialized().
void AudioFile::setModelHooks(const ModelHooks& hooks)
{
    modelHooks() = hooks;
}

int AudioFile::audioFileInfo(const QString& path, unsigned int* samples, int* channels, float* frequency)
{
    return inspectAudioFile(path, samples, channels, frequency, nullptr);
}

// The outputs stay untouched when the file does not open, so callers set them to 0 beforehand. The
// length is counted in PCM samples; dividing it by the frequency in Hz gives seconds.
int AudioFile::inspectAudioFile(
    const QString& path, unsigned int* samples, int* channels, float* frequency, QString* systemReason)
{
    if (systemReason)
        systemReason->clear();
    if (path.isEmpty() || !QFileInfo::exists(path))
        return ZEVO_ERR_FILE_NOTFOUND;
    Zevo::Sound* sound = nullptr;
    InspectedFile file;
    const int result = openForInspection(path, &sound, &file);
    // Filled whatever the result is: the engine may still open a sound after one of its reads
    // failed.
    if (systemReason && file.error)
        *systemReason = QString::fromLocal8Bit(strerror(file.error));
    if (result != ZEVO_OK)
        return result;
    LOG_ZEVO_ERROR(sound->getFormat(nullptr, nullptr, channels, nullptr));
    LOG_ZEVO_ERROR(sound->getDefaults(frequency, nullptr));
    LOG_ZEVO_ERROR(sound->getLength(samples, ZEVO_TIMEUNIT_PCM));
    LOG_ZEVO_ERROR(sound->release());
    return ZEVO_OK;
}

// Separates files that hold no usable sound from other refusals. reloadFileInfo() marks the first
// kind as damaged, while an existing file refused for another reason, such as too many channels,
// counts as present.
bool AudioFile::isNoAudioResult(int result)
{
    // ZEVO_ERR_PLUGIN: a codec took the file but found no sound in it to decode (no samples,
    // channels, format or frequency), as in a WAV file without samples.
    return result == ZEVO_ERR_FORMAT || result == ZEVO_ERR_FILE_BAD || result == ZEVO_ERR_FILE_EOF
        || result == ZEVO_ERR_FILE_CHUNK_END || result == ZEVO_ERR_PLUGIN;
}

// An empty string means there is nothing to tell here: the file opened, is missing or holds no
// audio, which callers report in their own way. The channel count is tested first because the
// engine may open a file and still report more channels than the limit.
QString AudioFile::unopenableReason(int result, int channels)
{
    if (channels > ZEVO_MAX_CHANNEL_WIDTH)
        return tr("its header claims %1 channels, and a sound has no more than %2").arg(channels).arg(ZEVO_MAX_CHANNEL_WIDTH);
    if (result == ZEVO_ERR_TOO_MANY_CHANNELS)
        return tr("its header claims more channels than the %1 a sound may have").arg(ZEVO_MAX_CHANNEL_WIDTH);
    if (result == ZEVO_OK || result == ZEVO_ERR_FILE_NOTFOUND || isNoAudioResult(result))
        return QString();
    return tr("it cannot be opened as a sound (error %1)").arg(result);
}

QString AudioFile::unbuildableReason(const QString& path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        return QString();
    if (info.isDir())
        return tr("a folder, not a file");
    unsigned int samples = 0;
    int channels = 0;
    float frequency = 0.0f;
    const int result = audioFileInfo(path, &samples, &channels, &frequency);
    // Only what the file itself claims: any other refusal of the engine (a path too long for it) is told by
    // the encoder, with the file and its reason.
    if (channels <= ZEVO_MAX_CHANNEL_WIDTH && result != ZEVO_ERR_TOO_MANY_CHANNELS)
        return QString();
    return unopenableReason(result, channels);
}

QString AudioFile::unreadableReason(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return file.errorString();
    // Opening can succeed where reading fails, so one byte is read as a trial. An empty file
    // yields 0 bytes, not a negative count, and passes.
    char byte = 0;
    if (file.read(&byte, 1) < 0)
        return file.errorString();
    return QString();
}

// Walks the chunks up to the first "data" chunk and compares its claimed length with what is left
// of the file. An empty string means nothing was found to be short, which includes files that are
// no RIFF WAVE or have no data chunk.
QString AudioFile::cutShortReason(const QString& path)
{
    QFile file(path);
    if (!openWave(file))
        return {};
    const qint64 size = file.size();
    for (qint64 at = 12; at + 8 <= size;) {
        if (!file.seek(at))
            return {};
        const QByteArray chunk = file.read(8);
        if (chunk.size() < 8)
            return {};
        const quint32 length = qFromLittleEndian<quint32>(chunk.constData() + 4);
        // In a file of 1000 bytes with the data chunk at 36, 1000 - 44 = 956 bytes are present; a
        // claim of 2000 is reported with both numbers.
        const qint64 present = size - (at + 8);
        if (chunk.startsWith("data")) {
            if (qint64(length) <= present)
                return {};
            return tr("its data chunk claims %1 bytes, the file holds %2 of them").arg(length).arg(present);
        }
        // Chunks of odd length are followed by a pad byte: one of 5 bytes at 12 puts the next
        // header at 12 + 8 + 5 + 1 = 26. The 64-bit sum keeps a length near 4 GB from wrapping
        // round and sending the walk backwards.
        at += 8 + qint64(length) + (length & 1u);
    }
    return {};
}

// Names the sample encoding when it is not among those let through below. An empty string stands
// both for an accepted encoding and for a header that could not be followed to its "fmt " chunk.
QString AudioFile::undecodedWaveEncoding(const QString& path)
{
    QFile file(path);
    if (!openWave(file))
        return {};
    // Reads a little-endian number of up to four bytes, highest byte first: 10 00 (hex) gives 0,
    // then 0x10, that is 16.
    const auto le = [](const QByteArray& bytes, int at, int count) {
        quint32 value = 0;
        for (int i = count - 1; i >= 0; --i)
            value = (value << 8) | quint8(bytes.at(at + i));
        return value;
    };
    // The chunks before "fmt " are skipped by their sizes; a header that does not read is no finding here.
    for (int chunks = 0; chunks < 64; ++chunks) {
        // The walk gives up after 64 chunks, so a file made of many tiny ones cannot hold it up
        // for long.
        const QByteArray chunk = file.read(8);
        if (chunk.size() < 8)
            return {};
        const quint32 size = le(chunk, 4, 4);
        if (chunk.left(4) != "fmt ") {
            // The position is already past the 8-byte header, so only the body and the pad byte of
            // an odd size are left to skip.
            if (!file.seek(file.pos() + qint64(size) + (size & 1)))
                return {};
            continue;
        }
        // The fields used end at byte 26, so 40 bytes are enough, and a huge size in the header
        // cannot ask for a huge buffer.
        const QByteArray format = file.read(qMin<quint32>(size, 40));
        if (format.size() < 16)
            return {};
        quint32 tag = le(format, 0, 2);
        const quint32 bits = le(format, 14, 2);
        // An extensible header names its encoding by the first field of its sub-format.
        if (tag == 0xFFFE) {
            if (format.size() < 26)
                return {};
            // Only the tag is replaced; the bit depth still comes from offset 14. A sub-format
            // starting with 01 00 is then judged as tag 1.
            tag = le(format, 24, 2);
        }
        switch (tag) {
        case 1:
            if (bits == 8 || bits == 16 || bits == 24 || bits == 32)
                return {};
            return tr("%1-bit integer samples").arg(bits);
        case 3:
            if (bits == 32)
                return {};
            return tr("%1-bit floating-point samples").arg(bits);
        case 6:
            return tr("A-law samples");
        case 7:
            return tr("\u00b5-law samples");
        case 0x11:
        case 0x69:
            return {};
        default:
            // Padded to four hex digits: a tag of 0x55 reads 0x0055.
            return tr("samples of the encoding 0x%1").arg(tag, 4, 16, QLatin1Char('0'));
        }
    }
    return {};
}

bool AudioFile::isSupportedAudioFile(const QString& path)
{
    if (path.isEmpty() || isDirectoryPath(path))
        return false;
    // A relative path is accepted on its form alone; the file is not opened.
    if (QDir::isRelativePath(path))
        return true;
    Zevo::Sound* sound = nullptr;
    if (openForInspection(path, &sound) != ZEVO_OK)
        return false;
    int type = -1;
    const int result = sound->getFormat(&type, nullptr, nullptr, nullptr);
    LOG_ZEVO_ERROR(sound->release());
    return result == ZEVO_OK && !rejectedSoundTypes().contains(type);
}

// The order of the checks decides which reason the user sees: folder, unreadable file, too many
// channels, no usable audio. A file that passes them all is still looked at for missing data.
AudioImportCheck AudioFile::checkImport(const QString& path)
{
    AudioImportCheck check;
    const QFileInfo info(path);
    if (info.isDir()) {
        check.kind = AudioImportCheck::Refused;
        check.reason = tr("a folder, not a file");
        return check;
    }
    // A file the system does not let be read is no damaged one: its reason is the system's.
    QString unreadable = info.exists() ? unreadableReason(path) : QString();
    // The file is opened once, through calls that keep the system's error: a read that fails there (a disk error
    // on one read, where the next would work) is told with its reason, never as a file that is no audio.
    int type = -1;
    int channels = 0;
    int result = ZEVO_ERR_FILE_NOTFOUND;
    if (unreadable.isEmpty() && info.exists() && !QDir::isRelativePath(path)) {
        Zevo::Sound* sound = nullptr;
        InspectedFile file;
        result = openForInspection(path, &sound, &file);
        // An error kept here refuses the file even if the engine opened it, since part of it could
        // not be read.
        if (file.error)
            unreadable = QString::fromLocal8Bit(strerror(file.error));
        if (result == ZEVO_OK) {
            if (sound->getFormat(&type, nullptr, &channels, nullptr) != ZEVO_OK)
                type = -1;
            LOG_ZEVO_ERROR(sound->release());
        }
    }
    if (!unreadable.isEmpty()) {
        check.kind = AudioImportCheck::Refused;
        check.reason = tr("it cannot be read: %1").arg(unreadable);
        return check;
    }
    // A header that claims more channels than a sound has would make an audio file of none.
    if (channels > ZEVO_MAX_CHANNEL_WIDTH || result == ZEVO_ERR_TOO_MANY_CHANNELS) {
        check.kind = AudioImportCheck::Refused;
        check.reason = unopenableReason(result, channels);
        return check;
    }
    // Applies the rules of isSupportedAudioFile() to the result and type found above, so that the
    // file is not opened a second time.
    const bool supported = !path.isEmpty() && !isDirectoryPath(path)
        && (QDir::isRelativePath(path) || (result == ZEVO_OK && type >= 0 && !rejectedSoundTypes().contains(type)));
    if (!supported) {
        static const QStringList audioSuffixes { QStringLiteral("wav"), QStringLiteral("mp3"), QStringLiteral("ogg"),
            QStringLiteral("aif"), QStringLiteral("aiff"), QStringLiteral("wma"), QStringLiteral("flac"),
            QStringLiteral("raw") };
        // A file named as a sound file that does not read as one is damaged, empty or cut short.
        if (audioSuffixes.contains(info.suffix().toLower())) {
            check.kind = AudioImportCheck::NotReadingAsAudio;
            check.reason = tr("it does not read as audio (the file is damaged, empty or cut short)");
        } else {
            check.kind = AudioImportCheck::NoAudioFile;
            check.reason = tr("it is no audio file (MIDI files, tracker modules, sample banks, playlists and DLS "
                              "collections are not imported)");
        }
        return check;
    }
    // A file cut short is not refused: the reason travels with the accepted result.
    check.cutShort = cutShortReason(path);
    return check;
}

// The object's id is taken from the name of its file, without the suffix. A name that is no id
// gives an empty string.
QString AudioFile::audioBinAssetFilePathFromAudioFileXml(const QString& objectFilePath)
{
    return storedPropertyValue(objectFilePath, QUuid::fromString(QFileInfo(objectFilePath).completeBaseName()),
                               QStringLiteral("assetPath"))
        .toString();
}

// A removed asset whose twin reports no channels has not been read yet, so its file is read when a
// getter first asks. If that fails, the count stays 0 and the next getter tries again. The cast is
// needed because the getters are const.
void AudioFile::reloadIfUnread() const
{
    if (state() == Removed && mRuntime && mRuntime->channelCount() == 0)
        const_cast<AudioFile*>(this)->reloadFileInfo();
}

double AudioFile::length() const
{
    reloadIfUnread();
    return mRuntime ? mRuntime->length() : 0.0;
}

int AudioFile::channelCount() const
{
    reloadIfUnread();
    return mRuntime ? mRuntime->channelCount() : 0;
}

float AudioFile::frequencyInKHz() const
{
    reloadIfUnread();
    return mRuntime ? mRuntime->frequency() : 0.0f;
}

// Does not read the file: the loading mode comes from settings and the streaming flag, not from
// the file's content.
int AudioFile::activeLoadingMode() const
{
    return mRuntime ? mRuntime->loadingMode() : 0;
}

void AudioFile::reloadFileInfo()
{
    // Peak data of the old content, and a thread that may still be reading the file, have to go
    // before the file is read anew.
    releaseFile();
    unsigned int samples = 0;
    int channels = 0;
    float frequency = 0.0f;
    const QString path = absoluteFilePath();
    const int result = audioFileInfo(path, &samples, &channels, &frequency);
    // 88200 samples at 44100 Hz are stored as 44.1 kHz and 2 seconds. The test for a frequency
    // above 0 keeps the division valid; when it or the opening fails, the facts stored earlier
    // stay as they are.
    if (result == ZEVO_OK && frequency > 0.0f)
        setFileInfo(frequency / 1000.0f, double(samples) / double(frequency), channels);
    if (path.isEmpty() || !QFileInfo::exists(path))
        setFileStatus(AssetMissing);
    else
        setFileStatus(isNoAudioResult(result) ? AssetDamaged : AssetPresent);
    updateRuntimeFilePath();
    emit audioFileChanged();
}

void AudioFile::setFileInfo(float frequencyInKHz, double length, int channelCount)
{
    setPropertyValue("channelCount", channelCount);
    if (modelHooks().channelCountChanged)
        modelHooks().channelCountChanged(this);
    setPropertyValue("frequencyInKHz", frequencyInKHz);
    // Fetched before the new length is stored, because the hook is given both.
    const double oldLength = doublePropertyValue("length");
    setPropertyValue("length", length);
    if (modelHooks().lengthChanged)
        modelHooks().lengthChanged(this, length, oldLength);
}

void AudioFile::applyStreamingThreshold()
{
    MasterAssetFolder* master = masterAssetFolder();
    const double threshold = master ? master->streamingAssetThresholdLength() : 10.0;
    // With the threshold of 10 seconds used when there is no master folder, a file of 12 seconds
    // streams and one of exactly 10 does not. A negative threshold turns streaming off for all
    // lengths.
    const bool streaming = threshold >= 0.0 && threshold < length();
    setPropertyValue("isStreaming", streaming);
}

void AudioFile::initializeAssetPath(const QString& path, bool detached)
{
    Asset::initializeAssetPath(path, detached);
    if (detached)
        return;
    // The file has to be read first, since the threshold is compared with the length found there.
    reloadFileInfo();
    applyStreamingThreshold();
}

bool AudioFile::hasReferences() const
{
    return !relationshipDestinations("sounds").isEmpty() || !relationshipDestinations("programmerSounds").isEmpty();
}

void AudioFile::deleteEncodingSettings()
{
    for (ManagedObject* setting : relationshipDestinations("encodingSettings"))
        setting->deleteObject();
}

QString AudioFile::peakFilePath() const
{
    ManagedObjectDataSet* set = dataSet();
    if (!isConnectedToGraph() || !set || !set->fileSystem())
        return QString();
    const QDir cache(set->fileSystem()->sourceDirectory().absoluteFilePath(QStringLiteral(".cache")));
    // Named by id, so the cache file keeps its name when the asset is moved or renamed.
    return cache.absoluteFilePath(QStringLiteral("%1.pdc").arg(id().toString()));
}

// Takes the path from the object file on disk, not from the property, which may have changed since
// the last save. Empty when there is no saved path or it is not acceptable.
QString AudioFile::savedAbsoluteAssetPath() const
{
    const ManagedObjectFileMapper* mapper = fileMapper();
    if (!mapper)
        return QString();
    const QString saved = storedPropertyValue(mapper->filePath(), id(), QStringLiteral("assetPath")).toString();
    if (saved.isEmpty() || !isAcceptableAssetPath(saved))
        return QString();
    return QDir::cleanPath(assetsDirectory().absoluteFilePath(saved));
}

// Covers the object file at its saved place, its present place if that differs, and a move of the
// sound file since the last save. The first step that fails ends it with false; an object without
// a file mapper has nothing to add.
bool AudioFile::addFilesToRestorePoint(RestorePoint* restorePoint)
{
    const ManagedObjectFileMapper* mapper = fileMapper();
    if (!mapper)
        return true;
    const QString saved = mapper->filePath();
    if (!restorePoint->addFile(saved))
        return false;
    const QString current = mapper->absoluteFilePath();
    // Paths that differ in case alone count as one file and are not added twice.
    if (current.toCaseFolded() != saved.toCaseFolded() && !restorePoint->addFile(current))
        return false;
    const QString savedAsset = savedAbsoluteAssetPath();
    const QString currentAsset = absoluteFilePath();
    // Only a file that now lies at its new place was moved there.
    if (!savedAsset.isEmpty() && !currentAsset.isEmpty() && savedAsset != currentAsset
        && QFileInfo::exists(currentAsset))
        return restorePoint->addMove(savedAsset, currentAsset);
    return true;
}

void AudioFile::initialized()
{
    Asset::initialized();
    // The twin is made before the descriptors are added and before the path signal is connected,
    // so both find it in place. Without the hook it stays null, and the getters answer 0.
    mRuntime = modelHooks().createRuntimeTwin ? modelHooks().createRuntimeTwin(this) : nullptr;
    connect(this, &Asset::assetPathChanged, this, &AudioFile::updateRuntimeFilePath);
    if (modelHooks().addDescriptors)
        modelHooks().addDescriptors(this);
}

PropertyAccessor* AudioFile::createPropertyAccessor(const QByteArray& name, QObject* parent)
{
    return mDescriptorSet.createPropertyAccessor(name, parent);
}

void AudioFile::addDescriptor(const QByteArray& name, PropertyDescriptor* descriptor)
{
    mDescriptorSet.addDescriptor(name, descriptor);
}

void AudioFile::enteredGraph()
{
    const std::optional<QString> resolved = enterGraph();
    // A loaded file's twin starts from the stored facts; property changes keep it current.
    if (mRuntime) {
        mRuntime->setLength(doublePropertyValue("length"));
        mRuntime->setChannelCount(intPropertyValue("channelCount"));
        mRuntime->setFrequency(floatPropertyValue("frequencyInKHz"));
    }
    // The facts and the loading mode reach the twin before the path, because a new path makes it
    // rebuild its resource.
    updateActiveLoadingMode();
    if (resolved)
        setRuntimeFilePath(*resolved);
    else
        updateRuntimeFilePath();
}

void AudioFile::leftGraph()
{
    Asset::leftGraph();
}

void AudioFile::propertyChanged(ManagedPropertyChangeEvent* event)
{
    const QByteArray name = changedPropertyName(event);
    if (name == "isStreaming") {
        emit isStreamingChanged(event->value().toBool());
        updateActiveLoadingMode();
    } else if (mRuntime && name == "frequencyInKHz") {
        mRuntime->setFrequency(event->value().toFloat());
    } else if (mRuntime && name == "channelCount") {
        mRuntime->setChannelCount(event->value().toInt());
    } else if (mRuntime && name == "length") {
        mRuntime->setLength(event->value().toDouble());
    }
    // The base class gets all events, including those handled above, after the twin is up to date.
    Asset::propertyChanged(event);
}

// A setting of 0 or more wins over the streaming flag; a negative value means there is none. A
// setting of 1 thus gives 1 even for a streaming asset.
int AudioFile::computeLoadingMode(ManagedObject* platform) const
{
    const int fromSetting = modelHooks().settingLoadingMode ? modelHooks().settingLoadingMode(this, platform) : -1;
    if (fromSetting >= 0)
        return fromSetting;
    return isStreaming() ? 2 : 0;
}

void AudioFile::updateActiveLoadingMode(ManagedObject* specificPlatform)
{
    if (mRuntime)
        mRuntime->setLoadingMode(computeLoadingMode(specificPlatform));
}

void AudioFile::destinationAdded(ManagedRelationshipChangeEvent* event)
{
    if (event->relationship()->name() == "encodingSettings" && event->destination()) {
        // The signal is looked up by name at run time, as the destination is known here just as a
        // ManagedObject. The unique connection keeps a setting that is added again from triggering
        // the update twice.
        connect(event->destination(), SIGNAL(loadingModeChanged(int)), this, SLOT(updateActiveLoadingMode()),
                Qt::UniqueConnection);
        updateActiveLoadingMode();
    }
    EncodableAsset::destinationAdded(event);
}

void AudioFile::destinationRemoved(ManagedRelationshipChangeEvent* event)
{
    if (event->relationship()->name() == "encodingSettings" && event->destination()) {
        // Without this a setting taken off the asset would go on triggering updates for as long as
        // it exists.
        disconnect(event->destination(), SIGNAL(loadingModeChanged(int)), this, SLOT(updateActiveLoadingMode()));
        updateActiveLoadingMode();
    }
    EncodableAsset::destinationRemoved(event);
}

void AudioFile::releaseFile()
{
    // The pooled peak data and any peak thread reading the file go with it.
    discardPeakData();
}

void AudioFile::markedAsCommitted()
{
    refreshContentFile();
    updateRuntimeFilePath();
}

void AudioFile::updateRuntimeFilePath()
{
    if (QCoreApplication::instance() && QThread::currentThread() != QCoreApplication::instance()->thread()) {
        // Another thread hands the work to the thread of this object and returns at once. The path
        // is worked out when the call runs there, so it is the one valid by then.
        QTimer::singleShot(0, this, &AudioFile::updateRuntimeFilePath);
        return;
    }
    setRuntimeFilePath(absoluteFilePath());
}

void AudioFile::setRuntimeFilePath(const QString& path)
{
    if (QCoreApplication::instance() && QThread::currentThread() != QCoreApplication::instance()->thread()) {
        // The given path is dropped and worked out again on the other side, as it may be outdated
        // by the time the call runs.
        QTimer::singleShot(0, this, &AudioFile::updateRuntimeFilePath);
        return;
    }
    // The twin rebuilds its resource and every sound playing it around a new path only.
    if (mRuntime && mRuntime->filePath() != path)
        mRuntime->setFilePath(path);
}
