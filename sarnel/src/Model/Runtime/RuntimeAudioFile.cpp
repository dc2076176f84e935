/*
 * Gives the runtime a waveform resource for an audio file and answers its requests for the path. A
 * path change takes the twin through an invalid state, and createRuntime publishes the path it
 * will serve. The model's own path and the published copy are separate because getFilePath may run
 * on a loading thread; only the copy is read there, under its mutex.
 */
#include "RuntimeAudioFile.h"

#include "AppStyleProperties.h"
#include "RuntimeGuid.h"
#include "ZevoErrors.h"

#include "zevo_runtime_manager.h"

namespace {

// The runtime refuses a string that reaches this size with its terminator.
constexpr int kLongestRuntimeString = 1024 * 1024;

} // namespace

RuntimeAudioFile::RuntimeAudioFile(const QUuid& id, QObject* parent)
    : RuntimeObject(id, parent)
{
}

RuntimeAudioFile::~RuntimeAudioFile()
{
    // The resource must not call back into a twin that is gone. Without a runtime it went with
    // the old one.
    if (runtimeManager() && Zevo::guidIsValid(mWaveformResourceHandle.id()) && mWaveformResourceHandle.model())
        LOG_ZEVO_ERROR(mWaveformResourceHandle.destroy());
}

void RuntimeAudioFile::setFilePath(const QString& path)
{
    // Validity is updated once with the flag set and once after it is cleared, with the path
    // changed in between. Assigning mFilePath alone would not reach the callback, which reads the
    // copy made in createRuntime.
    setBlockingFlag(HeldInvalid, true);
    updateValidity();
    mFilePath = path;
    setBlockingFlag(HeldInvalid, false);
    updateValidity();
}

void RuntimeAudioFile::setLoadingMode(int mode)
{
    if (mode == mLoadingMode)
        return;
    mLoadingMode = mode;
    updateLoadingMode();
    emit loadingModeChanged();
}

void RuntimeAudioFile::setChannelCount(int count)
{
    if (count == mChannelCount)
        return;
    mChannelCount = count;
    emit channelCountChanged();
}

void RuntimeAudioFile::updateLoadingMode()
{
    if (isValid())
        LOG_ZEVO_ERROR(mWaveformResourceHandle.setLoadingMode(uint32_t(mLoadingMode)));
}

ZEVO_RESULT RuntimeAudioFile::getFilePath(const char** path)
{
    QString published;
    {
        // The lock covers only the copy of the string, so the conversion does not hold up a thread
        // publishing a new path.
        QMutexLocker lock(&mPublishedPathMutex);
        published = mPublishedPath;
    }
    // Keeps the bytes alive after the return, with a separate buffer per thread so that concurrent
    // calls do not overwrite each other.
    thread_local QByteArray text;
    text = appStyleStringOr(QLatin1String(PathOverrideProperty), published).toUtf8();
    // The size counts UTF-8 bytes, not characters: the longest path accepted is 1048574 bytes. A
    // longer one yields an empty string together with the error.
    if (text.size() + 1 >= kLongestRuntimeString) {
        text.clear();
        *path = text.constData();
        return ZEVO_ERR_INTERNAL;
    }
    *path = text.constData();
    return ZEVO_OK;
}

void RuntimeAudioFile::createRuntime(Zevo::Manager* runtime)
{
    {
        // Published before the resource exists, so a request that follows its creation finds the
        // new path.
        QMutexLocker lock(&mPublishedPathMutex);
        mPublishedPath = mFilePath;
    }
    LOG_ZEVO_ERROR(runtime->createLooseWaveformResource(QUuid_toZevoGuid(id()), &mWaveformResourceHandle));
    LOG_ZEVO_ERROR(mWaveformResourceHandle.setCallbackInterface(this));
    updateLoadingMode();
}

void RuntimeAudioFile::destroyRuntime()
{
    LOG_ZEVO_ERROR(mWaveformResourceHandle.destroy());
}
