#include "RuntimeMultiSound.h"

RuntimeMultiSound::RuntimeMultiSound(const QUuid& id, QObject* owner)
    : RuntimeSound(id, owner)
{
}

void RuntimeMultiSound::setOutputFormat(int format)
{
    const int previous = outputFormat();
    mFormat = format;
    reportFormat(previous);
}

void RuntimeMultiSound::setSpawnedByScatterer(bool spawned)
{
    const int previous = outputFormat();
    mSpawnedByScatterer = spawned;
    reportFormat(previous);
}

void RuntimeMultiSound::reportFormat(int previous)
{
    if (outputFormat() != previous)
        emit outputFormatChanged(outputFormat());
}

void RuntimeMultiSound::attachSound(RuntimeObject* entry, int index)
{
    if (!entry)
        return;
    mSounds.removeAll(entry);
    mSounds.insert(qBound(0, index, mSounds.size()), entry);
    applyPlayPercentages();
}

void RuntimeMultiSound::detachSound(RuntimeObject* entry)
{
    mSounds.removeAll(entry);
    applyPlayPercentages();
}

QList<RuntimeObject*> RuntimeMultiSound::sounds() const
{
    QList<RuntimeObject*> result;
    for (const QPointer<RuntimeObject>& entry : mSounds) {
        if (entry)
            result.append(entry.data());
    }
    return result;
}

void RuntimeMultiSound::setPlayPercentage(const RuntimeObject* entry, float percentage)
{
    mPercentages.insert(entry, percentage);
    applyPlayPercentages();
}

void RuntimeMultiSound::removePlayPercentage(const RuntimeObject* entry)
{
    mPercentages.remove(entry);
    applyPlayPercentages();
}

float RuntimeMultiSound::totalPercentage() const
{
    float total = 0.0f;
    for (float percentage : mPercentages)
        total += percentage;
    return total;
}

void RuntimeMultiSound::applyPlayPercentages()
{
    const QList<RuntimeObject*> entries = sounds();
    int held = 0;
    float total = 0.0f;
    for (RuntimeObject* entry : entries) {
        const auto percentage = mPercentages.constFind(entry);
        if (percentage != mPercentages.constEnd()) {
            ++held;
            total += *percentage;
        }
    }
    const int n = entries.size();
    mWeights.clear();
    const bool allZero = held == n && total == 0.0f;
    const float share = held < n ? (100.0f - total) / float(n - held) : 0.0f;
    for (RuntimeObject* entry : entries) {
        if (allZero)
            mWeights.append(1.0f);
        else
            mWeights.append(mPercentages.value(entry, share));
    }
}
