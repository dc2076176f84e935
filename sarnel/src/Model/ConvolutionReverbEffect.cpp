/*
 * Keeps an impulse response in stored properties and works on it through an
 * OfflineImpulseProcessor owned by the effect. Loading a file fills a separate reader, hands its
 * samples to that processor, then stores the path, the original response, the trim frames and the
 * processed response. Changes to the stored original or the trim frames arrive in propertyChanged,
 * which updates the processor and emits the matching signal. This class forwards the processed
 * response and the table's properties to the twin, but not the path, the original or the trim
 * frames.
 */
#include "ConvolutionReverbEffect.h"

#include "ManagedProperty.h"
#include "ManagedPropertyChangeEvent.h"
#include "Model/BoolPropertyDescriptor.h"
#include "Model/BuiltInEffectScales.h"
#include "Model/DecibelPropertyDescriptor.h"
#include "Model/OfflineImpulseProcessor.h"
#include "PropertyDescription.h"

#include <QtDebug>

namespace {

constexpr int ConvolutionTypeIndex = 15;

} // namespace

ConvolutionReverbEffect::ConvolutionReverbEffect()
    : BuiltInEffect(ConvolutionTypeIndex)
{
}

void ConvolutionReverbEffect::initialized()
{
    BuiltInEffect::initialized();
    // propertyChanged may have made the processor already; a second one would lack the response
    // loaded into the first.
    if (!mImpulseProcessor)
        mImpulseProcessor = new OfflineImpulseProcessor(this);
}

const PropertyDescriptorSet::DescriptorTable& ConvolutionReverbEffect::descriptorTable() const
{
    static const PropertyDescriptorSet::SharedTable table({
        { "wetLevel", new DecibelPropertyDescriptor(QStringLiteral("Wet Level"), 0.0f, stripVolumeScale(), DecibelAdditive) },
        { "dryLevel", new DecibelPropertyDescriptor(QStringLiteral("Dry Level"), -80.0f, stripVolumeScale(), DecibelAdditive) },
        { "linkChannels", new BoolPropertyDescriptor(QStringLiteral("Channels"), true) },
    });
    return table.table();
}

bool ConvolutionReverbEffect::forwardsProperty(const QByteArray& name) const
{
    // The processed response has no descriptor in the table, so the base test alone would keep it
    // from the twin.
    return name == "impulseResponse" || BuiltInEffect::forwardsProperty(name);
}

void ConvolutionReverbEffect::propertyChanged(ManagedPropertyChangeEvent* event)
{
    const QByteArray name = event->property()->description()->name;
    // The processor may not exist yet while object set-up replays the stored values.
    if (!mImpulseProcessor)
        mImpulseProcessor = new OfflineImpulseProcessor(this);
    if (name == "impulseFilePath") {
        emit impulseFilePathChanged(event->value().toString());
    } else if (name == "originalIR") {
        // The processor is updated before the signal goes out, so a receiver that asks for the
        // envelope or the times gets the new samples.
        mImpulseProcessor->loadOriginalIR(event->value().toByteArray());
        emit originalIRChanged(event->value().toByteArray());
    } else if (name == "startFrame") {
        // The event carries one end of the range; the other comes from its stored property.
        mImpulseProcessor->setRange(event->value().toInt(), endFrame());
        emit startFrameChanged(event->value().toInt());
    } else if (name == "endFrame") {
        mImpulseProcessor->setRange(startFrame(), event->value().toInt());
        emit endFrameChanged(event->value().toInt());
    }
    BuiltInEffect::propertyChanged(event);
}

void ConvolutionReverbEffect::setIRFromFilePath(const QString& path)
{
    // A null path clears the response and everything stored with it; an empty path that is not
    // null goes on to the reader.
    if (path.isNull()) {
        setImpulseFilePath(QString());
        setOriginalIR(QByteArray());
        setStartFrame(0);
        setEndFrame(0);
        setPropertyValue("impulseResponse", QByteArray());
        return;
    }
    // Read apart first, so that a file without samples leaves the effect as it was.
    OfflineImpulseProcessor reader;
    reader.setSoundFilePath(path);
    reader.readFile();
    if (!reader.hasSamples()) {
        qWarning().noquote() << QStringLiteral("No impulse response could be read from \"%1\"; the effect keeps its "
                                               "impulse response.")
                                    .arg(path);
        return;
    }
    setImpulseFilePath(path);
    // The samples were read straight into the stored blob. The effect's processor takes it over,
    // so that the change handler does not measure it again.
    mImpulseProcessor->takeResponse(reader);
    setOriginalIR(mImpulseProcessor->originalIRBlob());
    setStartFrame(0);
    OfflineImpulseProcessor* processor = mImpulseProcessor;
    const int last = processor->frameCount() - 1;
    // Single precision throughout, in this order: the trim end goes through milliseconds.
    const float tail = processor->lastTimeAbove(-80.0f);
    // A tail of 1500 ms at 48000 Hz gives frame 72000. If the file has only 60000 frames, the end
    // becomes 59999, the last valid index.
    const int t = int(tail / 1000.0f * processor->sampleRate());
    setEndFrame(qMin(t, last));
    // Taken last, once both trim frames are set, because this blob is what the twin receives.
    setPropertyValue("impulseResponse", processor->impulseResponseBlob());
}

float ConvolutionReverbEffect::startTimeMs() const
{
    // Without samples there is no sample rate to divide by, so the time is 0.
    if (!mImpulseProcessor || !mImpulseProcessor->hasSamples())
        return 0.0f;
    // The cast makes this a float division: frame 24000 at 48000 Hz gives 500 ms.
    return float(startFrame()) / mImpulseProcessor->sampleRate() * 1000.0f;
}

float ConvolutionReverbEffect::endTimeMs() const
{
    if (!mImpulseProcessor || !mImpulseProcessor->hasSamples())
        return 0.0f;
    return float(endFrame()) / mImpulseProcessor->sampleRate() * 1000.0f;
}

float ConvolutionReverbEffect::impulseLengthMs() const
{
    if (!mImpulseProcessor || !mImpulseProcessor->hasSamples())
        return 0.0f;
    // Measures the whole response, regardless of the trim frames.
    return float(mImpulseProcessor->frameCount()) / mImpulseProcessor->sampleRate() * 1000.0f;
}

QVector<float> ConvolutionReverbEffect::energyEnvelope(int pointCount) const
{
    return mImpulseProcessor ? mImpulseProcessor->energyEnvelope(pointCount) : QVector<float>();
}
