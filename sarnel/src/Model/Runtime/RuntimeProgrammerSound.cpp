#include "RuntimeProgrammerSound.h"

#include "RuntimeAudioFile.h"
#include "RuntimeGuid.h"
#include "SoundSystem.h"
#include "ZevoErrors.h"

#include "zevo.h"
#include "zevo_runtime_manager.h"
#include "zevo_runtimestring.h"

RuntimeProgrammerSound::RuntimeProgrammerSound(const QUuid& id, QObject* parent)
    : RuntimeSound(id, parent)
    , mName(id.toString())
{
}

void RuntimeProgrammerSound::setName(const QString& name)
{
    mName = name;
    if (!isValid())
        return;
    // A name the runtime refuses to copy is pushed empty.
    Zevo::RuntimeString text;
    LOG_ZEVO_ERROR(text.assign(name.toLatin1().constData()));
    LOG_ZEVO_ERROR(mProgrammerInstrumentHandle.setInstrumentName(text));
}

void RuntimeProgrammerSound::setPlaceholder(RuntimeAudioFile* file)
{
    if (mPlaceholder)
        disconnect(mPlaceholder, nullptr, this, nullptr);
    mPlaceholder = file;
    if (file)
        connect(file, &RuntimeAudioFile::channelCountChanged, this, &RuntimeProgrammerSound::updateOutputFormat);
    updateOutputFormat();
}

void RuntimeProgrammerSound::updateOutputFormat()
{
    if (!isValid())
        return;
    const int before = outputFormat();
    setOutputChannelLayoutFromAudioFile(mPlaceholder);
    const int after = outputFormat();
    if (after != before)
        reportOutputFormat(after);
}

void RuntimeProgrammerSound::createSound(Zevo::Sound** sound)
{
    if (!mPlaceholder || !mPlaceholder->isValid())
        return;
    Zevo::System* system = soundSystem() ? soundSystem()->system() : nullptr;
    if (!system)
        return;
    // An engine failure to open the file is the caller's to see in the empty sound.
    system->createSound(mPlaceholder->filePath().toUtf8().constData(), ZEVO_LOOP_FORWARD, nullptr, sound);
}

void RuntimeProgrammerSound::createRuntime(Zevo::Manager* runtime)
{
    LOG_ZEVO_ERROR(
        runtime->createProgrammerInstrument(QUuid_toZevoGuid(id()), &mProgrammerInstrumentHandle));
    setName(mName);
    setOutputChannelLayoutFromAudioFile(mPlaceholder);
    reportOutputFormat(outputFormat());
    RuntimeSound::createRuntime(runtime);
}

void RuntimeProgrammerSound::destroyRuntime()
{
    RuntimeSound::destroyRuntime();
    LOG_ZEVO_ERROR(mProgrammerInstrumentHandle.destroy());
}
