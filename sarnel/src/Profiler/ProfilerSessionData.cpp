#include "ProfilerSessionData.h"

#include "ManagedObject.h"
#include "Model/Runtime/RuntimeGuid.h"
#include "ProfilerAudioCapture.h"
#include "ProfilerSessionFile.h"

#include "zevo_monitoring_records.h"

#include <QDebug>
#include <QSet>
#include <QVarLengthArray>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <vector>

namespace {

// Instance flag bits of an event monitoring record.
const uint32_t kActive = 0x1;
const uint32_t kPaused = 0x4;
const uint32_t kDelayed = 0x8;
const uint32_t kHas3D = 0x20;
const uint32_t kVirtual = 0x40;
const uint32_t kHasIntensity = 0x80;
const uint32_t kNested = 0x100;
const uint32_t kRestarted = 0x400;
// The flags the playing, waiting, restarted and real series follow.
const uint32_t kStateFlags = kActive | kPaused | kDelayed | kRestarted | kVirtual;

const double kFileRateWindow = 0.25;
const float kFloorDb = -80.0f;
const double kMaxCaptureSeconds = 300.0;

ProfilerAttributes attributesOf(const Zevo::Attributes3D& a)
{
    return { a.position.x, a.position.y, a.position.z, a.velocity.x, a.velocity.y, a.velocity.z,
             a.forward.x,  a.forward.y,  a.forward.z,  a.up.x,       a.up.y,       a.up.z };
}

double distance(const ProfilerAttributes& a, const ProfilerAttributes& b)
{
    const double x = double(a[0]) - b[0], y = double(a[1]) - b[1], z = double(a[2]) - b[2];
    return std::sqrt(x * x + y * y + z * z);
}

float floatOf(uint32_t bits)
{
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

float decibels(double linear)
{
    if (!(linear > 0.0))
        return kFloorDb;
    const double db = 20.0 * std::log10(linear);
    return db < kFloorDb ? kFloorDb : float(db);
}

// A record's lists are indexed by its event entries: an entry with an index outside them is
// dropped whole (a game's packet is outside input).
bool entryInRange(const Zevo::EventMonitoringData& data, const Zevo::ModelData& model)
{
    const qint64 instances = data.eventInstances.count();
    if (model.playingInstanceCount < 0 || model.playingInstanceStartIndex < 0
        || qint64(model.playingInstanceStartIndex) + model.playingInstanceCount > instances)
        return false;
    if (model.parameterCount < 0 || model.parameterStartIndex < 0
        || qint64(model.parameterStartIndex) + model.parameterCount > data.paramGuids.count())
        return false;
    for (int k = 0; k < model.playingInstanceCount; ++k) {
        const Zevo::EventInstanceData& instance = data.eventInstances[model.playingInstanceStartIndex + k];
        if (model.parameterCount > 0
            && (instance.firstParameterValue < 0
                || qint64(instance.firstParameterValue) + model.parameterCount > data.parameterValues.count()))
            return false;
    }
    return true;
}

// How many instances ahead the intake reads the data it writes.
const size_t kIntakeAhead = 3;

} // namespace

// The intake's record of the instances alive after the last event packet: where each one's data
// and parameter series lie, so that a packet reaches them without a lookup. The pointers lie in
// nodes of the session's hashes and maps, which stay put while entries are added; they are used
// only while those containers are not shared (a write would copy a shared one first), else looked
// up again.
class ProfilerIntakeCache
{
public:
    // A series' last value, kept beside the others of its instance: most packets change few of
    // them, and the series themselves lie far apart.
    struct Last
    {
        float value = 0.0f;
        bool has = false;

        void follow(const ProfilerSeries& series)
        {
            value = series.lastValue();
            has = series.hasLastValue();
        }
        bool changes(float added) const { return ProfilerSeries::changes(has, value, added); }
        void add(ProfilerSeries& series, double time, float added)
        {
            if (!changes(added))
                return;
            series.addIfChanged(time, added);
            value = added;
            has = true;
        }
    };

    // Every packet reads the first two cache lines of the record (the series' last values and the
    // flags fed); one with parameters the start of the third too, for their bits; the rest only
    // when parameters change.
    struct alignas(64) Instance
    {
        int key = 0;
        int index = 0;
        // The packet that last listed the instance.
        quint64 packet = 0;
        ProfilerInstanceData* data = nullptr;
        Last playing, waiting, restarted, real, timelinePosition;
        // The event's parameter list the series below were looked up for.
        int parameterGeneration = -1;
        bool repeatedParameter = false;
        // Whether every parameter series has a last value that equals itself (not NaN): then a
        // packet carrying the bits of the last packet's values changes none of them.
        bool parametersSettled = false;
        // The state flags last fed to the four flag series: the same flags change none of them.
        bool flagsFed = false;
        uint32_t fedFlags = 0;
        Last intensity;
        // The parameter values of the last packet that wrote the series, as bits.
        QVarLengthArray<uint32_t, 8> parameterBits;
        QVarLengthArray<Last, 8> parameterValues;
        QVarLengthArray<ProfilerSeries*, 8> parameters;

        void follow(ProfilerInstanceData& instance)
        {
            data = &instance;
            flagsFed = false;
            playing.follow(instance.playing);
            waiting.follow(instance.waitingForSampleData);
            restarted.follow(instance.restarted);
            real.follow(instance.real);
            timelinePosition.follow(instance.timelinePosition);
            intensity.follow(instance.snapshotIntensity);
        }
    };

    // What a packet counted of an event.
    struct Tally
    {
        // The distinct keys of the event's playing instances in the packet.
        int playing = 0;
        int ownReal = 0;
        int childReal = 0;
        int children = 0;
        int realVoices = 0;
        int voices = 0;
        int realVoicesSelf = 0;
        int voicesSelf = 0;
        int totalInstances = 0;
    };

    struct Event
    {
        // In order of appearance; a packet usually lists them in the same order.
        std::vector<Instance> live;
        QVector<QUuid> parameterIds;
        int parameterGeneration = 0;
        // The counts of the packet `tallied`.
        Tally tally;
        quint64 tallied = 0;

        Tally& tallyOf(quint64 packet)
        {
            if (tallied != packet) {
                tally = Tally();
                tallied = packet;
            }
            return tally;
        }

        Instance* find(int key, int hint)
        {
            if (hint >= 0 && size_t(hint) < live.size() && live[size_t(hint)].key == key)
                return &live[size_t(hint)];
            for (Instance& each : live) {
                if (each.key == key)
                    return &each;
            }
            return nullptr;
        }
    };

    QHash<QUuid, Event> events;
    quint64 packet = 0;
};

namespace {

// The lines the intake writes of an instance, read ahead.
void prefetchIntakeOf(const ProfilerIntakeCache::Instance& slot, bool parameters)
{
    const ProfilerInstanceData& instance = *slot.data;
    if (parameters) {
        for (const ProfilerSeries* series : slot.parameters)
            __builtin_prefetch(series, 1);
    }
    // From the end time to the 3D series' end: two lines, or three where it starts late in one.
    const char* first = reinterpret_cast<const char*>(&instance.endTime);
    const char* last = reinterpret_cast<const char*>(&instance.position + 1) - 1;
    static_assert(offsetof(ProfilerInstanceData, position) + sizeof(Profiler3DSeries)
                - offsetof(ProfilerInstanceData, endTime) <= 128,
        "a packet writes at most three cache lines of an instance");
    __builtin_prefetch(first, 1);
    __builtin_prefetch(first + 64, 1);
    __builtin_prefetch(last, 1);
}

// The shared data of a parameter table, read ahead: a write first checks that it is not shared.
void prefetchParameterTable(const QHash<QUuid, ProfilerSeries>& table)
{
    static_assert(sizeof(table) == sizeof(void*), "a hash is its data pointer");
    const void* shared = nullptr;
    std::memcpy(&shared, &table, sizeof(shared));
    __builtin_prefetch(shared);
}

// An instance's parameter series were read ahead: the slots they write next are, too. The series
// lie in nodes of the instance's table, which stay while the record is used.
void prefetchParameterTails(const ProfilerIntakeCache::Instance& slot, int generation)
{
    prefetchParameterTable(slot.data->parameterValues);
    if (slot.parameterGeneration != generation)
        return;
    for (const ProfilerSeries* series : slot.parameters)
        series->prefetchNextSample();
}

} // namespace

ProfilerSessionData::ProfilerSessionData(QObject* parent)
    : QObject(parent)
    , mIntake(std::make_unique<ProfilerIntakeCache>())
{
}

ProfilerSessionData::~ProfilerSessionData()
{
    clearFiles();
}

void ProfilerSessionData::forgetLiveInstances()
{
    mIntake->events.clear();
}

void ProfilerSessionData::clearFiles()
{
    qDeleteAll(mAudioCaptures);
    mAudioCaptures.clear();
    qDeleteAll(mCommandFiles);
    mCommandFiles.clear();
}

QString ProfilerSessionData::resolveFilePath(const QString& name) const
{
    return mResolver ? mResolver(name) : QString();
}

QString ProfilerSessionData::captureName(int index)
{
    return QStringLiteral("capture-%1.wav").arg(index, 4, 10, QLatin1Char('0'));
}

QString ProfilerSessionData::commandFileName(int index)
{
    return QStringLiteral("apicommands-%1.txt").arg(index, 4, 10, QLatin1Char('0'));
}

QList<QUuid> ProfilerSessionData::recordedEventIds() const
{
    QList<QUuid> ids = mEvents.keys();
    std::sort(ids.begin(), ids.end());
    return ids;
}

QList<QUuid> ProfilerSessionData::recordedBusIds() const
{
    QList<QUuid> ids;
    for (auto it = mBuses.cbegin(); it != mBuses.cend(); ++it) {
        if (it.value().peakLevel.count() > 1)
            ids << it.key();
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

void ProfilerSessionData::addFrameData(double time, const Zevo::SystemMonitoringData& frame)
{
    const float* cpu = frame.cpuUsage;
    mGlobal.cpuDsp.addIfChanged(time, cpu[0]);
    mGlobal.cpuTotal.addIfChanged(time, cpu[3] + cpu[0] + cpu[4]);
    mGlobal.memory.addIfChanged(time, float(frame.memoryInUse));
    const ProfilerAttributes listener = attributesOf(frame.listeners[0]);
    if (mGlobal.listener.differsFromLast(listener))
        mGlobal.listener.add(time, listener, distance(listener, ProfilerAttributes {}));
    // The file counters: other files, sample data, streams.
    const double other = double(frame.fileUsage[0]);
    const double sample = double(frame.fileUsage[1]);
    const double stream = double(frame.fileUsage[2]);
    mGlobal.fileTotal.addRate(time, other + sample + stream, kFileRateWindow);
    mGlobal.fileSampleStream.addRate(time, sample + stream, kFileRateWindow);
    mGlobal.fileSample.addRate(time, sample, kFileRateWindow);
}

namespace {

// Ends the event's instances that the packet did not list; `tracked` are the intake's records of
// its live instances, if it has them, and `listed` how many of them the packet listed.
void endInstancesNotIn(ProfilerEventData& event, std::vector<ProfilerIntakeCache::Instance>* tracked, int listed,
    quint64 packet, double time)
{
    // Pointers into a shared map would write to a copy: then every instance is looked up.
    const bool direct = event.instances.isDetached();
    // Most packets list every live instance again: then none ends.
    if (direct && tracked && size_t(listed) == tracked->size()
        && tracked->size() == size_t(event.instanceIndexByKey.size()))
        return;
    const auto end = [&](ProfilerInstanceData& instance) {
        instance.playing.addIfChanged(time, 0.0f);
        instance.real.addIfChanged(time, 0.0f);
        instance.waitingForSampleData.addIfChanged(time, 0.0f);
        instance.restarted.addIfChanged(time, 0.0f);
    };
    if (tracked && tracked->size() == size_t(event.instanceIndexByKey.size())) {
        // Every live instance has its slot: those the packet did not list have ended.
        size_t kept = 0;
        for (ProfilerIntakeCache::Instance& slot : *tracked) {
            if (slot.packet == packet) {
                // Records move down only past ended ones: most packets end none.
                ProfilerIntakeCache::Instance& to = (*tracked)[kept++];
                if (&to != &slot)
                    to = slot;
                continue;
            }
            end(direct ? *slot.data : event.instances[slot.index]);
            event.instanceIndexByKey.remove(slot.key);
        }
        tracked->resize(kept);
    } else {
        // The tracked were dropped since the instances began (a shared table was copied).
        QSet<int> listedKeys;
        for (const ProfilerIntakeCache::Instance& slot : tracked ? *tracked : std::vector<ProfilerIntakeCache::Instance>()) {
            if (slot.packet == packet)
                listedKeys.insert(slot.key);
        }
        for (auto key = event.instanceIndexByKey.begin(); key != event.instanceIndexByKey.end();) {
            if (listedKeys.contains(key.key())) {
                ++key;
                continue;
            }
            end(event.instances[key.value()]);
            key = event.instanceIndexByKey.erase(key);
        }
        if (tracked)
            tracked->clear();
    }
    if (!direct && tracked)
        tracked->clear();
}

} // namespace

void ProfilerSessionData::addEventData(double time, const Zevo::EventMonitoringData& data)
{
    ProfilerIntakeCache& cache = *mIntake;
    const quint64 packet = ++cache.packet;
    // A shared table would be copied by the first write: no pointer into it holds then.
    if (!mEvents.isDetached())
        cache.events.clear();
    using Tally = ProfilerIntakeCache::Tally;

    // The listener of the packet's time: distances of instances are taken to it.
    const ProfilerAttributes listener
        = mGlobal.listener.isEmpty() ? ProfilerAttributes {} : mGlobal.listener.last().attributes;
    QVarLengthArray<QUuid, 16> parameterIds(data.paramGuids.count());
    for (int p = 0; p < parameterIds.size(); ++p)
        parameterIds[p] = ZevoGuid_toQUuid(data.paramGuids[p]);
    // Nested instances find their parents once every instance of the packet has its index.
    struct Nested
    {
        const Zevo::EventInstanceData* entry;
        ProfilerInstanceData* instance;
        int isReal;
    };
    QVarLengthArray<Nested, 16> nested;
    int totalInstancesSum = 0;
    // Each event entry in one pass: its instances' records are still at hand from one step to the next.
    for (int e = 0; e < data.eventModels.count(); ++e) {
        const Zevo::ModelData& model = data.eventModels[e];
        const QUuid id = ZevoGuid_toQUuid(model.eventId);
        if (id == mOwnEventId && !mOwnEventId.isNull())
            continue;
        if (!entryInRange(data, model)) {
            qWarning() << "Profiler: dropped the event record of" << id << "with indexes outside its packet";
            continue;
        }
        ProfilerEventData& event = mEvents[id];
        // Nodes of a hash stay put while others are added: the record is reached through its reference.
        ProfilerIntakeCache::Event& live = cache.events[id];
        if (!event.instances.isDetached())
            live.live.clear();
        Tally& tally = live.tallyOf(packet);

        // Registration: every playing instance gets its index on first sight.
        for (int k = 0; k < model.playingInstanceCount; ++k) {
            const int key = int(data.eventInstances[model.playingInstanceStartIndex + k].handle);
            ProfilerIntakeCache::Instance* slot = live.find(key, k);
            if (!slot) {
                ProfilerIntakeCache::Instance made;
                made.key = key;
                const auto found = event.instanceIndexByKey.constFind(key);
                if (found == event.instanceIndexByKey.cend()) {
                    made.index = event.instances.size();
                    event.instanceIndexByKey.insert(key, made.index);
                    ProfilerInstanceData& instance = event.instances[made.index];
                    instance.startTime = time;
                    instance.endTime = time;
                    made.follow(instance);
                } else {
                    made.index = found.value();
                    made.follow(event.instances[made.index]);
                }
                live.live.push_back(made);
                slot = &live.live.back();
            }
            if (slot->packet != packet) {
                slot->packet = packet;
                ++tally.playing;
            }
        }

        tally.totalInstances = model.instanceCount;
        totalInstancesSum += model.instanceCount;
        if (model.parameterCount > 0
            && (live.parameterIds.size() != model.parameterCount
                || std::memcmp(live.parameterIds.constData(), parameterIds.constData() + model.parameterStartIndex,
                       sizeof(QUuid) * size_t(model.parameterCount))
                    != 0)) {
            live.parameterIds = QVector<QUuid>(parameterIds.cbegin() + model.parameterStartIndex,
                parameterIds.cbegin() + model.parameterStartIndex + model.parameterCount);
            ++live.parameterGeneration;
        }
        // Whether the last instance's parameters moved: one that moves for an instance usually
        // moves for the others of the event too.
        bool parametersMoved = false;
        for (int k = 0; k < model.playingInstanceCount; ++k) {
            const Zevo::EventInstanceData& entry = data.eventInstances[model.playingInstanceStartIndex + k];
            const uint32_t flags = entry.flags;
            // Every instance of the entry got its slot above.
            ProfilerIntakeCache::Instance& slot = *live.find(int(entry.handle), k);
            // The lines a later instance of the entry writes, read while this one is taken in.
            if (size_t(k) + kIntakeAhead < live.live.size())
                prefetchIntakeOf(live.live[size_t(k) + kIntakeAhead], parametersMoved);
            // Then, closer, what those lines lead to: the next instance's parameter table and the
            // slots its parameter series write next.
            if (parametersMoved && size_t(k) + 1 < live.live.size())
                prefetchParameterTails(live.live[size_t(k) + 1], live.parameterGeneration);
            ProfilerInstanceData& instance = *slot.data;
            instance.endTime = time;
            const uint32_t stateFlags = flags & kStateFlags;
            if (!slot.flagsFed || slot.fedFlags != stateFlags) {
                slot.playing.add(instance.playing, time, (flags & kActive) && !(flags & kPaused) ? 1.0f : 0.0f);
                slot.waiting.add(instance.waitingForSampleData, time, (flags & kDelayed) ? 1.0f : 0.0f);
                slot.restarted.add(instance.restarted, time, (flags & kRestarted) ? 1.0f : 0.0f);
                slot.real.add(instance.real, time, (flags & kVirtual) ? 0.0f : 1.0f);
                slot.fedFlags = stateFlags;
                slot.flagsFed = true;
            }
            slot.timelinePosition.add(instance.timelinePosition, time, float(entry.timelinePositionMs / 1000.0));
            const int isReal = (flags & kVirtual) ? 0 : 1;
            if (flags & kNested)
                nested.append({ &entry, &instance, isReal });
            if (flags & kHas3D) {
                const ProfilerAttributes attributes = attributesOf(entry.attributes);
                if (instance.position.differsFromLast(attributes))
                    instance.position.add(time, attributes, distance(attributes, listener));
            }
            if (flags & kHasIntensity)
                slot.intensity.add(instance.snapshotIntensity, time, floatOf(entry.extraValue));
            if (model.parameterCount > 0) {
                const uint32_t* values = data.parameterValues.data() + entry.firstParameterValue;
                // Most packets change no value: then the series are not written, nor their table read.
                // Equal bits change nothing; differing bits may still compare equal (0 and -0),
                // which the series' own test settles.
                const bool writes = slot.repeatedParameter || slot.parameterGeneration != live.parameterGeneration
                    || !slot.parametersSettled
                    || std::memcmp(slot.parameterBits.constData(), values,
                           sizeof(uint32_t) * size_t(model.parameterCount))
                        != 0;
                // Looked up in the packet's order, which is the order a new series joins the table in.
                if (writes
                    && (slot.parameterGeneration != live.parameterGeneration
                        || !instance.parameterValues.isDetached())) {
                    slot.parameters.resize(model.parameterCount);
                    slot.parameterValues.resize(model.parameterCount);
                    slot.repeatedParameter = false;
                    for (int p = 0; p < model.parameterCount; ++p) {
                        ProfilerSeries* series = &instance.parameterValues[parameterIds[model.parameterStartIndex + p]];
                        slot.repeatedParameter = slot.repeatedParameter
                            || std::find(slot.parameters.cbegin(), slot.parameters.cbegin() + p, series)
                                != slot.parameters.cbegin() + p;
                        slot.parameters[p] = series;
                        slot.parameterValues[p].follow(*series);
                    }
                    slot.parameterGeneration = live.parameterGeneration;
                }
                parametersMoved = writes;
                if (writes) {
                    for (int p = 0; p < model.parameterCount; ++p) {
                        // A list naming one parameter twice feeds its series twice: each feed follows the last.
                        if (slot.repeatedParameter)
                            slot.parameterValues[p].follow(*slot.parameters[p]);
                        slot.parameterValues[p].add(*slot.parameters[p], time, floatOf(values[p]));
                    }
                    slot.parameterBits.resize(model.parameterCount);
                    std::memcpy(slot.parameterBits.data(), values, sizeof(uint32_t) * size_t(model.parameterCount));
                    slot.parametersSettled = std::all_of(slot.parameterValues.cbegin(), slot.parameterValues.cend(),
                        [](const ProfilerIntakeCache::Last& last) { return last.has && last.value == last.value; });
                }
            }
            tally.ownReal += isReal;
            tally.realVoices += entry.realChannels;
            tally.voices += entry.allChannels;
            tally.realVoicesSelf += entry.realChannels;
            tally.voicesSelf += entry.allChannels;
        }
    }

    for (const Nested& child : nested) {
        const Zevo::EventInstanceData& entry = *child.entry;
        const QUuid parent = ZevoGuid_toQUuid(entry.parentEventId);
        child.instance->parentEventId = parent;
        const auto found = mEvents.constFind(parent);
        child.instance->parentIndex
            = found == mEvents.cend() ? 0 : found->instanceIndexByKey.value(int(entry.parentHandle), 0);
        Tally& parentTally = cache.events[parent].tallyOf(packet);
        parentTally.childReal += child.isReal;
        parentTally.children += 1;
        parentTally.realVoicesSelf -= entry.realChannels;
        parentTally.voicesSelf -= entry.allChannels;
    }

    int realInstances = 0, instances = 0, realVoices = 0, voices = 0;
    for (auto it = mEvents.begin(); it != mEvents.end(); ++it) {
        ProfilerEventData& event = it.value();
        const auto found = cache.events.find(it.key());
        ProfilerIntakeCache::Event* live = found == cache.events.end() ? nullptr : &found.value();
        const Tally tally = live && live->tallied == packet ? live->tally : Tally();
        // Instances missing from the packet have ended; a later one with the same key is new.
        if (!event.instanceIndexByKey.isEmpty())
            endInstancesNotIn(event, live ? &live->live : nullptr, tally.playing, packet, time);
        event.realInstancesTotal.addIfChanged(time, float(tally.ownReal + tally.childReal));
        event.instancesTotal.addIfChanged(time, float(tally.children + tally.playing));
        event.totalInstancesTotal.addIfChanged(time, float(tally.children + tally.totalInstances));
        event.realInstancesSelf.addIfChanged(time, float(tally.ownReal));
        event.instancesSelf.addIfChanged(time, float(tally.playing));
        event.totalInstancesSelf.addIfChanged(time, float(tally.totalInstances));
        event.realVoicesTotal.addIfChanged(time, float(tally.realVoices));
        event.voicesTotal.addIfChanged(time, float(tally.voices));
        event.realVoicesSelf.addIfChanged(time, float(tally.realVoicesSelf));
        event.voicesSelf.addIfChanged(time, float(tally.voicesSelf));
        realInstances += tally.ownReal;
        instances += tally.playing;
        realVoices += tally.realVoicesSelf;
        voices += tally.voicesSelf;
    }
    mGlobal.realInstances.addIfChanged(time, float(realInstances));
    mGlobal.instances.addIfChanged(time, float(instances));
    mGlobal.totalInstances.addIfChanged(time, float(totalInstancesSum));
    mGlobal.realVoices.addIfChanged(time, float(realVoices));
    mGlobal.voices.addIfChanged(time, float(voices));
    mEndTime = time;
    emit packetProcessed();
}

void ProfilerSessionData::addMeteringData(double time, const Zevo::MixerMonitoringData& metering, int mixerBlockMicros)
{
    QSet<QUuid> seen;
    if (mixerBlockMicros != 0) {
        for (int b = 0; b < metering.buses.count(); ++b) {
            const Zevo::BusData& record = metering.buses[b];
            const QUuid id = ZevoGuid_toQUuid(record.busId);
            ProfilerBusData& bus = mBuses[id];
            bus.cpuSelf.addIfChanged(time, float(double(record.ownProcessingTime) * 100.0 / mixerBlockMicros));
            bus.cpuTotal.addIfChanged(time, float(double(record.processingTime) * 100.0 / mixerBlockMicros));
            const Zevo::DspMeteringInfo& levels = record.outputLevels;
            const int channels = qBound(0, int(levels.numchannels), Zevo::MONITORING_MAX_CHANNELS);
            double peak = 0.0, squares = 0.0;
            for (int c = 0; c < channels; ++c) {
                peak = std::max(peak, double(levels.peaklevel[c]));
                squares += double(levels.rmslevel[c]) * levels.rmslevel[c];
            }
            bus.peakLevel.addIfChanged(time, decibels(peak));
            bus.rmsLevel.addIfChanged(time, decibels(std::sqrt(squares)));
            seen.insert(id);
        }
    }
    for (auto it = mBuses.begin(); it != mBuses.end(); ++it) {
        if (seen.contains(it.key()))
            continue;
        it->cpuSelf.addIfChanged(time, 0.0f);
        it->cpuTotal.addIfChanged(time, 0.0f);
        it->peakLevel.addIfChanged(time, kFloorDb);
        it->rmsLevel.addIfChanged(time, kFloorDb);
    }
}

void ProfilerSessionData::addSoundData(double time, quint64 position, int sampleRate, int channelCount,
                                       const qint16* samples, int frames, float scale)
{
    ProfilerAudioCapture* last = mAudioCaptures.isEmpty() ? nullptr : mAudioCaptures.last();
    if (last && last->isWriting()) {
        if (last->channelCount() != channelCount
            || double(last->frameCount()) / last->sampleRate() > kMaxCaptureSeconds)
            last->stop();
        if (last->isWriting()) {
            last->append(position, samples, frames, scale);
            return;
        }
    }
    const QString name = captureName(mAudioCaptures.size());
    auto* capture = new ProfilerAudioCapture(this, name, resolveFilePath(name), time, sampleRate, channelCount, position);
    mAudioCaptures.append(capture);
    capture->append(position, samples, frames, scale);
}

void ProfilerSessionData::addCommandData(double time, const char* text, qint64 length)
{
    ProfilerSessionFile* last = mCommandFiles.isEmpty() ? nullptr : mCommandFiles.last();
    if (!last || !last->isOpen()) {
        last = new ProfilerSessionFile(this, commandFileName(mCommandFiles.size()), time);
        last->open();
        mCommandFiles.append(last);
    }
    last->write(text, length);
}

void ProfilerSessionData::finishRecording(double time)
{
    addEventData(time, Zevo::EventMonitoringData());
    if (!mAudioCaptures.isEmpty())
        mAudioCaptures.last()->stop();
    if (!mCommandFiles.isEmpty() && mCommandFiles.last()->isOpen())
        mCommandFiles.last()->close();
}
