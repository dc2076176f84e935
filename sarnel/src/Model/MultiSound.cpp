/*
 * Keeps a playlist and its runtime twin in step. Changes to the flags or the entries go to the
 * twin first, are then announced by signals, and end in the base class handler. The output format
 * makes a round trip: the widest entry format is pushed to the twin, and the twin's
 * outputFormatChanged signal sets it on this object.
 */
#include "MultiSound.h"

#include "ManagedProperty.h"
#include "ManagedPropertyChangeEvent.h"
#include "ManagedRelationship.h"
#include "ManagedRelationshipChangeEvent.h"
#include "Model/BoolPropertyDescriptor.h"
#include "Model/MixerEffect.h"
#include "Model/OrderedDescriptorTable.h"
#include "PropertyDescription.h"
#include "Runtime/RuntimeMultiSound.h"
#include "Runtime/RuntimeSound.h"

#include <algorithm>

namespace {

// The table is a function-local static, so it is built on first use and shared by every multi
// sound.
const OrderedDescriptorTable& multiSoundDescriptors()
{
    static const OrderedDescriptorTable table({
        { "randomized", new BoolPropertyDescriptor(QStringLiteral("Randomized"), true) },
    });
    return table;
}

} // namespace

RuntimeMultiSound* MultiSound::runtimeMultiSound() const
{
    // The unchecked cast relies on createRuntimeObject making a RuntimeMultiSound; a null module
    // stays null.
    return static_cast<RuntimeMultiSound*>(runtimeModule());
}

std::unique_ptr<RuntimeModule> MultiSound::createRuntimeObject()
{
    auto twin = std::make_unique<RuntimeMultiSound>(id(), this);
    // Passing this as the context ends the connection with the multi sound, so the lambda cannot
    // run on a destroyed object.
    connect(twin.get(), &RuntimeMultiSound::outputFormatChanged, this, [this](int format) { setOutputFormat(format); });
    return twin;
}

void MultiSound::initializeRuntime()
{
    if (RuntimeMultiSound* twin = runtimeMultiSound()) {
        // Both flags reach the twin before the base initialization runs; later changes arrive
        // through propertyChanged.
        twin->setRandomized(randomized());
        twin->setLooping(looping());
    }
    Sound::initializeRuntime();
}

void MultiSound::initialized()
{
    Sound::initialized();
    multiSoundDescriptors().registerWith(this);
    // A new, empty playlist reports Mono.
    setOutputFormat(runtimeMultiSound()->outputFormat());
}

QString MultiSound::typeDisplayName() const
{
    return tr("Multi Sound");
}

bool MultiSound::isMissing() const
{
    // The list is held in a local because sounds() returns a new list per call, and begin and end
    // must come from the same one.
    const QList<Sound*> entries = sounds();
    return std::any_of(entries.begin(), entries.end(), [](const Sound* entry) { return entry->isMissing(); });
}

bool MultiSound::playsEvent(const Event* event) const
{
    const QList<Sound*> entries = sounds();
    return std::any_of(
        entries.begin(), entries.end(), [event](const Sound* entry) { return entry->playsEvent(event); });
}

double MultiSound::sourceLength() const
{
    // Starting at 0 gives an empty playlist the length 0; entries of 1.5, 4.0 and 2.5 give 4.0.
    double longest = 0.0;
    for (const Sound* entry : sounds())
        longest = std::max(longest, entry->sourceLength());
    return longest;
}

void MultiSound::updateOutputFormat()
{
    int format = MixerEffect::Mono;
    for (const Sound* entry : sounds())
        format = MixerEffect::widerFormat(format, entry->outputFormat());
    // The result is not stored here: it comes back through the twin's signal, so without a twin
    // the reported format stays as it was.
    if (RuntimeMultiSound* twin = runtimeMultiSound())
        twin->setOutputFormat(format);
}

void MultiSound::propertyChanged(ManagedPropertyChangeEvent* event)
{
    const QByteArray& name = event->property()->description()->name;
    if (name == "randomized") {
        runtimeMultiSound()->setRandomized(randomized());
        emit randomizationChanged(randomized());
    } else if (name == "looping") {
        runtimeMultiSound()->setLooping(looping());
        emit loopingChanged(looping());
    }
    Sound::propertyChanged(event);
}

void MultiSound::destinationAdded(ManagedRelationshipChangeEvent* event)
{
    if (event->relationship()->name() == "sounds") {
        if (auto* entry = qobject_cast<Sound*>(event->destination())) {
            // The position is looked up in the relationship itself, so the twin and soundInserted
            // get the same index; an entry placed between two others gets 1.
            const int index = relationshipDestinations("sounds").indexOf(entry);
            // The entry's twin plays inside the multi sound rather than on a track.
            if (auto* twin = qobject_cast<RuntimeSound*>(entry->runtimeObject()))
                twin->setContainer(runtimeMultiSound(), index);
            // UniqueConnection refuses a second identical connection and needs a member function
            // as its target, not a lambda.
            connect(entry, &Sound::outputFormatChanged, this, &MultiSound::updateOutputFormat, Qt::UniqueConnection);
            updateOutputFormat();
            emit soundAdded(entry);
            emit soundInserted(index, entry);
        }
    }
    Sound::destinationAdded(event);
}

void MultiSound::destinationRemoved(ManagedRelationshipChangeEvent* event)
{
    if (event->relationship()->name() == "sounds") {
        if (auto* entry = qobject_cast<Sound*>(event->destination())) {
            if (auto* twin = qobject_cast<RuntimeSound*>(entry->runtimeObject()))
                twin->clearContainer();
            // Disconnected first, so later format changes of the removed entry no longer trigger a
            // recalculation.
            disconnect(entry, &Sound::outputFormatChanged, this, &MultiSound::updateOutputFormat);
            updateOutputFormat();
            emit soundRemoved(entry);
        }
    }
    Sound::destinationRemoved(event);
}
