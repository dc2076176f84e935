/*
 * Keeps the stored properties and relationships of sounds in step with their runtime twins.
 * initializeRuntime pushes the current values once; after that propertyChanged, destinationAdded
 * and destinationRemoved pass changes to the twin if there is one, usually emit a signal, and
 * always hand the event on to the base class. The output format is not stored: it comes from the
 * audio file or from the twin and goes through setOutputFormat. Single sounds on a timeline also
 * shift and rescale their source offset, which depends on isAsynchronous() and pitchRatio().
 */
#include "Sound.h"

#include "AudioFile.h"
#include "AutomationPoint.h"
#include "Entity.h"
#include "LinearPiecewiseCurveStrategy.h"
#include "ManagedProperty.h"
#include "ManagedPropertyChangeEvent.h"
#include "ManagedRelationship.h"
#include "ManagedRelationshipChangeEvent.h"
#include "Model/BoolPropertyDescriptor.h"
#include "Model/DecibelPropertyDescriptor.h"
#include "Model/FadeCurve.h"
#include "Model/MixerStrip.h"
#include "Model/NewObject.h"
#include "Model/OrderedDescriptorTable.h"
#include "Model/PlayPercentage.h"
#include "Model/SemitonePropertyDescriptor.h"
#include "Model/Timeline.h"
#include "PropertyDescription.h"
#include "Runtime/RuntimeProgrammerSound.h"
#include "Runtime/RuntimeSingleSound.h"
#include "SchemaNameMatch.h"

#include <QThread>
#include <QtDebug>

#include <cmath>

namespace {

const QByteArray& propertyName(ManagedPropertyChangeEvent* event)
{
    return event->property()->description()->name;
}

// "looping" is described for every sound, whether its kind stores it or not.
const OrderedDescriptorTable& soundDescriptors()
{
    // Built on the first call and kept from then on, so that all sounds register from the same
    // table.
    static const OrderedDescriptorTable table({
        { "looping", new BoolPropertyDescriptor(QStringLiteral("Looping"), false) },
    });
    return table;
}

} // namespace

namespace {

// Fills the caller's static pointer on first use, and again should the curve it holds have no
// segments. In other cases the points passed in are ignored, so a curve cannot be changed by
// calling with different ones.
CurveStrategyPointer sharedCurve(CurveStrategyPointer& curve, const std::map<float, float>& points)
{
    if (!curve || curve->segmentCount() == 0)
        curve = std::make_shared<LinearPiecewiseCurveStrategy>(points, 2);
    return curve;
}

} // namespace

// Distances are spread unevenly over the positions 0 to 27: the first 10 positions cover distances
// 0 to 10, while the last 7 cover 1000 to 10000. Position 15 gives 100.
CurveStrategyPointer Sound::distanceCurve()
{
    static CurveStrategyPointer curve;
    return sharedCurve(curve,
        { { 0.0f, 0.0f }, { 2.0f, 1.0f }, { 5.0f, 5.0f }, { 10.0f, 10.0f }, { 15.0f, 100.0f }, { 20.0f, 1000.0f },
            { 27.0f, 10000.0f } });
}

// The positions 0 to 1 cover the whole circle evenly, so the middle, 0.5, gives 0 and 0.75 gives
// 90.
CurveStrategyPointer Sound::azimuthCurve()
{
    static CurveStrategyPointer curve;
    return sharedCurve(curve, { { 0.0f, -180.0f }, { 1.0f, 180.0f } });
}

CurveStrategyPointer Sound::elevationCurve()
{
    static CurveStrategyPointer curve;
    return sharedCurve(curve, { { 0.0f, -90.0f }, { 1.0f, 90.0f } });
}

// These names have no stored property behind them that could describe how they combine, so they
// are answered here; the rest is left to Module.
int Sound::combiningBehaviorForProperty(const QString& propertyName) const
{
    if (propertyName == QLatin1String("fadeLevel"))
        return Multiplicative;
    if (propertyName == QLatin1String("distanceOffset") || propertyName == QLatin1String("azimuthOffset")
        || propertyName == QLatin1String("elevationOffset"))
        return Additive;
    return Module::combiningBehaviorForProperty(propertyName);
}

bool SingleSound::isMissing() const
{
    const AudioFile* file = audioFile();
    return file && file->assetPath().isEmpty();
}

void Sound::initialized()
{
    Module::initialized();
    // The very descriptors mixer strips use: a sound adds no copy.
    addDescriptor("volume", MixerStrip::volumeDescriptor());
    addDescriptor("pitch", MixerStrip::pitchDescriptor());
    soundDescriptors().registerWith(this);
}

QString SingleSound::typeDisplayName() const
{
    return tr("Sound");
}

// Only the last dot is cut at: "drums/kick.01.wav" gives "kick.01", and a name without a dot is
// returned whole. A file with an empty path gives an empty name, not the type name, which is used
// only when there is no file.
QString SingleSound::fallbackName() const
{
    const AudioFile* file = audioFile();
    if (!file)
        return typeDisplayName();
    const QString fileName = file->assetPath().section(QLatin1Char('/'), -1);
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? fileName : fileName.left(dot);
}

QString ProgrammerSound::typeDisplayName() const
{
    return tr("Programmer Sound");
}

// Higher pitch plays faster and so takes less time: pitch 12 gives 0.5, pitch -12 gives 2.
// Automated pitch has no single value to compute from, hence the neutral 1. The result is never
// zero for a finite pitch in normal range, so trimStart can divide by it.
double Sound::pitchRatio() const
{
    if (automationTrackForProperty(QStringLiteral("pitch")))
        return 1.0;
    return 1.0 / std::pow(2.0, double(pitch()) / 12.0);
}

// The kind is told by the name of the entity, not by the C++ class. A sound without an entity
// compares as an empty name and supports no choice.
bool Sound::supportsAsync() const
{
    const QString kind = entity() ? entity()->name() : QString();
    return kind == QLatin1String("SingleSound") || kind == QLatin1String("MultiSound")
        || kind == QLatin1String("ProgrammerSound");
}

// The answer is false in one case only: a kind that supports the choice, with its flag off, placed
// on a Timeline. Kinds without the choice count as asynchronous, and so does a sound whose
// parameter is something else or null.
bool Sound::isAsynchronous() const
{
    if (!supportsAsync() || isAsync())
        return true;
    return !qobject_cast<Timeline*>(parameter());
}

// Null both when there is no twin and when the twin is not a RuntimeSound, so callers here test
// the result before using it.
RuntimeSound* Sound::runtimeSound() const
{
    return qobject_cast<RuntimeSound*>(runtimeModule());
}

void Sound::initializeRuntime()
{
    if (RuntimeSound* twin = runtimeSound()) {
        twin->setVolume(volume());
        twin->setPitch(pitch());
        // From here on the twin can report a format of its own, which replaces the one held by the
        // sound.
        connect(twin, &RuntimeSound::outputFormatChanged, this, &Sound::setOutputFormat);
    }
    Module::initializeRuntime();
}

std::unique_ptr<RuntimeModule> SingleSound::createRuntimeObject()
{
    return std::make_unique<RuntimeSingleSound>(id(), this);
}

void SingleSound::initializeRuntime()
{
    // Kinds push their own settings first and then call Sound, which adds volume and pitch before
    // the Module settings.
    if (RuntimeSound* twin = runtimeSound())
        twin->setLooping(looping());
    Sound::initializeRuntime();
}

std::unique_ptr<RuntimeModule> ProgrammerSound::createRuntimeObject()
{
    return std::make_unique<RuntimeProgrammerSound>(id(), this);
}

void ProgrammerSound::initializeRuntime()
{
    if (auto* twin = qobject_cast<RuntimeProgrammerSound*>(runtimeModule())) {
        twin->setLooping(looping());
        // Unnamed, the instrument keeps its id's text as its name.
        if (!name().isEmpty())
            twin->setName(name());
    }
    Sound::initializeRuntime();
}

// A repeated format is dropped here, so listeners hear about real changes only and callers need
// not compare first.
void Sound::setOutputFormat(int format)
{
    if (format == mOutputFormat)
        return;
    mOutputFormat = format;
    emit outputFormatChanged(format);
}

// The levels are set only if the new object really is a FadeCurve; whatever was made is returned
// either way, so the result can be null or lack the levels.
ManagedObjectPtr Sound::createFade(float startValue, float endValue)
{
    ManagedObjectPtr made = createNewObject(this, QStringLiteral("FadeCurve"));
    if (auto* fade = qobject_cast<FadeCurve*>(made.data()))
        fade->setLevels(startValue, endValue);
    return made;
}

ManagedObjectPtr Sound::createFadeInCurve()
{
    return createFade(0.0f, 1.0f);
}

ManagedObjectPtr Sound::createFadeOutCurve()
{
    return createFade(1.0f, 0.0f);
}

// The twin receives the value before the signal goes out, so a listener that reacts by using the
// twin finds the new setting there. The value is taken from the event.
void Sound::propertyChanged(ManagedPropertyChangeEvent* event)
{
    const QByteArray& name = propertyName(event);
    if (sameName(name, "volume")) {
        if (RuntimeSound* twin = runtimeSound())
            twin->setVolume(event->value().toFloat());
        emit volumeChanged(event->value().toFloat());
    } else if (sameName(name, "pitch")) {
        if (RuntimeSound* twin = runtimeSound())
            twin->setPitch(event->value().toFloat());
        emit pitchChanged(event->value().toFloat());
    }
    Module::propertyChanged(event);
}

PlayPercentage* Sound::playPercentage() const
{
    return relationshipDestinations<PlayPercentage>("playPercentage").value(0);
}

void Sound::destinationAdded(ManagedRelationshipChangeEvent* event)
{
    if (event->relationship()->name() == "playPercentage")
        emit playPercentageChanged(qobject_cast<PlayPercentage*>(event->destination()));
    Module::destinationAdded(event);
}

// Announces null, not the object that is leaving, because the signal carries the percentage now
// held.
void Sound::destinationRemoved(ManagedRelationshipChangeEvent* event)
{
    if (event->relationship()->name() == "playPercentage")
        emit playPercentageChanged(nullptr);
    Module::destinationRemoved(event);
}

AudioFile* SingleSound::audioFile() const
{
    return relationshipDestinations<AudioFile>(QByteArrayLiteral("audioFile")).value(0);
}

void SingleSound::setAudioFile(AudioFile* file)
{
    if (file)
        addRelationshipDestination("audioFile", file);
    else
        removeRelationshipDestinations("audioFile");
}

double SingleSound::sourceLength() const
{
    AudioFile* file = audioFile();
    return file ? file->doublePropertyValue(QByteArrayLiteral("length")) : 0.0;
}

// The base trims the module first; the offset follows only for a time-locked sound with a file.
// The update flag concerns the base alone.
void SingleSound::trimStart(double delta, bool update)
{
    Module::trimStart(delta, update);
    if (isAsynchronous() || !audioFile())
        return;
    // Timeline seconds become source seconds: trimming 1 s at pitch 12 (ratio 0.5) skips 2 s of
    // the file.
    const double d = delta / pitchRatio();
    const double length = sourceLength();
    // A file whose length is not known yet gives no length to wrap around.
    if (!(length > 0.0))
        return;
    // With a length of 4, an offset of 3 moved by 2 wraps to 1. fmod keeps the sign of its first
    // operand, so 0.5 moved by -2 gives -1.5, and the length is added below to reach 2.5.
    double f = std::fmod(timelockedOffset() + d, length);
    // A result within rounding error of zero or of the full length counts as the start of the
    // file. Without this, a tiny negative remainder such as -1e-13 would wrap to the very end.
    if (std::fabs(f) <= 1e-12 || std::fabs(f - length) * 1e12 <= std::min(std::fabs(f), std::fabs(length)))
        f = 0.0;
    else if (f < 0.0)
        f += length;
    setTimelockedOffset(f);
}

// Length and offset are scaled by the same factor: a sound of 3 s at offset 1.5 in a 6 s file
// becomes 2 s at offset 1 when the file shrinks to 4 s. A new length of zero or less is ignored.
void SingleSound::rescaleForAudioFileLength(double newLength, double oldLength)
{
    if (isAsynchronous() || newLength <= 0.0)
        return;
    // With no usable old length the factor becomes newLength / newLength, that is 1, which avoids
    // a division by zero and leaves the values as they are.
    const double k = oldLength > 0.0 ? oldLength : newLength;
    setLength(length() * newLength / k, true);
    setTimelockedOffset(timelockedOffset() * newLength / k);
}

void SingleSound::propertyChanged(ManagedPropertyChangeEvent* event)
{
    if (sameName(propertyName(event), "looping")) {
        if (RuntimeSound* twin = runtimeSound())
            twin->setLooping(event->value().toBool());
        emit loopingChanged(event->value().toBool());
    }
    Sound::propertyChanged(event);
}

void SingleSound::destinationAdded(ManagedRelationshipChangeEvent* event)
{
    if (sameName(event->relationship()->name(), "audioFile")) {
        ManagedObject* destination = event->destination();
        if (auto* file = qobject_cast<AudioFile*>(destination)) {
            // More than one channel gives format 1, while one channel or an unset count gives 0.
            setOutputFormat(file->intPropertyValue(QByteArrayLiteral("channelCount")) > 1 ? 1 : 0);
            if (auto* twin = qobject_cast<RuntimeSingleSound*>(runtimeModule()))
                twin->setRuntimeAudioFile(file->runtimeAudioFile());
            // Renaming or moving the file relabels the sound.
            connect(file, &Asset::assetPathChanged, this, &SingleSound::emitFallbackNameChanged);
            // Sent after the format and the twin are up to date, so listeners see the sound with
            // its new file in place.
            emit audioFileAdded(file);
            emitFallbackNameChanged();
        } else {
            // Reached for a null destination as well as for an object of another class; the
            // details below can be read only in the second case. The event still goes on to the
            // base.
            qWarning() << "Audio file is null!!";
            if (destination) {
                qWarning() << "destination is of type" << destination->metaObject()->className() << "of thread"
                           << destination->thread() << "and singlesound is of thread" << thread()
                           << "and current thread is" << QThread::currentThread();
                qWarning() << "destination id is" << destination->id() << "singlesound id is" << id();
            }
        }
    }
    Sound::destinationAdded(event);
}

void SingleSound::destinationRemoved(ManagedRelationshipChangeEvent* event)
{
    if (sameName(event->relationship()->name(), "audioFile")) {
        auto* file = qobject_cast<AudioFile*>(event->destination());
        // Undoes the path connection made on adding. Otherwise a file no longer used would keep
        // relabelling this sound, and adding it again would connect twice.
        if (file)
            disconnect(file, nullptr, this, nullptr);
        if (auto* twin = qobject_cast<RuntimeSingleSound*>(runtimeModule()))
            twin->setRuntimeAudioFile(nullptr);
        // Back to the initial value, which stands for no known format.
        setOutputFormat(-1);
        emit audioFileRemoved(file);
        emitFallbackNameChanged();
    }
    Sound::destinationRemoved(event);
}

AudioFile* ProgrammerSound::placeholder() const
{
    return relationshipDestinations<AudioFile>(QByteArrayLiteral("placeholder")).value(0);
}

void ProgrammerSound::setPlaceholder(AudioFile* file)
{
    if (file)
        addRelationshipDestination("placeholder", file);
    else
        removeRelationshipDestinations("placeholder");
}

void ProgrammerSound::propertyChanged(ManagedPropertyChangeEvent* event)
{
    const QByteArray& name = propertyName(event);
    if (sameName(name, "looping")) {
        if (RuntimeSound* twin = runtimeSound())
            twin->setLooping(event->value().toBool());
        emit loopingChanged(event->value().toBool());
    } else if (sameName(name, "name")) {
        if (auto* twin = qobject_cast<RuntimeProgrammerSound*>(runtimeModule()))
            twin->setName(event->value().toString());
    }
    Sound::propertyChanged(event);
}

void ProgrammerSound::destinationAdded(ManagedRelationshipChangeEvent* event)
{
    if (sameName(event->relationship()->name(), "placeholder")) {
        auto* file = qobject_cast<AudioFile*>(event->destination());
        // A destination that is no AudioFile is treated like an empty placeholder, for the twin
        // and for listeners alike.
        if (auto* twin = qobject_cast<RuntimeProgrammerSound*>(runtimeModule()))
            twin->setPlaceholder(file ? file->runtimeAudioFile() : nullptr);
        emit placeholderChanged(file);
    }
    Sound::destinationAdded(event);
}

void ProgrammerSound::destinationRemoved(ManagedRelationshipChangeEvent* event)
{
    if (sameName(event->relationship()->name(), "placeholder")) {
        if (auto* twin = qobject_cast<RuntimeProgrammerSound*>(runtimeModule()))
            twin->setPlaceholder(nullptr);
        emit placeholderChanged(nullptr);
    }
    Sound::destinationRemoved(event);
}
