#include "RuntimeSingleSound.h"

#include "RuntimeAudioFile.h"
#include "RuntimeGuid.h"
#include "ZevoErrors.h"

#include "zevo_runtime_manager.h"

RuntimeSingleSound::RuntimeSingleSound(const QUuid& id, QObject* parent)
    : RuntimeSound(id, parent)
{
}

void RuntimeSingleSound::setRuntimeAudioFile(RuntimeAudioFile* file)
{
    setBlockingFlag(HeldInvalid, true);
    updateValidity();
    if (file != mRuntimeAudioFile) {
        if (mRuntimeAudioFile) {
            disconnect(mRuntimeAudioFile, &RuntimeObject::isValidChanged, this, nullptr);
            disconnect(mRuntimeAudioFile, &RuntimeAudioFile::loadingModeChanged, this, nullptr);
        }
        mRuntimeAudioFile = file;
        if (file) {
            connect(file, &RuntimeObject::isValidChanged, this, &RuntimeSingleSound::refreshForAudioFileChanged);
            connect(file, &RuntimeAudioFile::loadingModeChanged, this,
                &RuntimeSingleSound::updateForLoadingModeChanged);
        }
    }
    setBlockingFlag(HeldInvalid, false);
    updateValidity();
}

void RuntimeSingleSound::refreshForAudioFileChanged()
{
    setRuntimeAudioFile(mRuntimeAudioFile);
}

void RuntimeSingleSound::updateOutputFormat()
{
    const int before = outputFormat();
    setOutputChannelLayoutFromAudioFile(mRuntimeAudioFile);
    const int after = outputFormat();
    if (after != before)
        reportOutputFormat(after);
}

void RuntimeSingleSound::updateForLoadingModeChanged()
{
    if (isValid())
        updateEventSchedulingMode();
}

void RuntimeSingleSound::createRuntime(Zevo::Manager* runtime)
{
    LOG_ZEVO_ERROR(runtime->createWaveformInstrument(QUuid_toZevoGuid(id()), &mWaveformInstrumentHandle));
    if (mRuntimeAudioFile)
        connect(mRuntimeAudioFile, &RuntimeAudioFile::channelCountChanged, this,
            &RuntimeSingleSound::updateOutputFormat, Qt::UniqueConnection);
    LOG_ZEVO_ERROR(mWaveformInstrumentHandle.setResource(mRuntimeAudioFile && mRuntimeAudioFile->isValid()
            ? mRuntimeAudioFile->resourceHandle()
            : Zevo::LooseWaveformResourceHandle()));
    updateOutputFormat();
    RuntimeSound::createRuntime(runtime);
}

void RuntimeSingleSound::destroyRuntime()
{
    RuntimeSound::destroyRuntime();
    LOG_ZEVO_ERROR(mWaveformInstrumentHandle.setResource(Zevo::LooseWaveformResourceHandle()));
    LOG_ZEVO_ERROR(mWaveformInstrumentHandle.destroy());
    if (mRuntimeAudioFile)
        disconnect(mRuntimeAudioFile, &RuntimeAudioFile::channelCountChanged, this,
            &RuntimeSingleSound::updateOutputFormat);
    reportOutputFormat(outputFormat());
}
