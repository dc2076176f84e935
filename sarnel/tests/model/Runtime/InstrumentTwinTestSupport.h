#pragma once

#include "InstrumentEditRecorder.h"
#include "RuntimeTwinTestSupport.h"

#include "Model/Runtime/RuntimeAudioFile.h"
#include "Model/Runtime/RuntimeAudioTrack.h"
#include "Model/Runtime/RuntimeModule.h"
#include "Model/Runtime/RuntimeParameter.h"
#include "Model/Runtime/RuntimeStrip.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

// A twin standing for an event: valid on its own; it counts how often its sounds ask it to
// re-evaluate its scheduling mode.
class SchedulingEventTwin : public LoggingTwin
{
    Q_OBJECT
public:
    SchedulingEventTwin(QObject* parent)
        : LoggingTwin("event", parent, nullptr)
    {
    }
    Q_INVOKABLE void updateSchedulingMode() { ++schedulingUpdates; }
    int schedulingUpdates = 0;
};

// What instrument twins sit on in an event: a game parameter (range 0 to 10) of an event twin
// and a track whose bus is an event mixer's master bus, all valid, with a recorder on the
// runtime's instrument lists.
class InstrumentTwinTest : public RuntimeTwinTest
{
protected:
    using Lines = std::vector<std::string>;

    void SetUp() override
    {
        RuntimeTwinTest::SetUp();
        holder = modelObject("Event");
        event = std::make_unique<SchedulingEventTwin>(holder);
        bus = std::make_unique<RuntimeMasterBus>(QUuid::createUuid(), modelObject("Bus"), RuntimeBus::EventMixerBus);
        track = std::make_unique<RuntimeGroupTrack>(holder);
        track->findLink("event")->setTarget(event.get());
        track->findLink("mixerStrip")->setTarget(bus.get());
        parameter = std::make_unique<RuntimeGameParameter>(QUuid::createUuid(), 0, holder);
        parameter->setRange(0.0, 10.0);
        parameter->setOwner(event.get());
        ASSERT_TRUE(track->isValid());
        ASSERT_TRUE(parameter->isValid());
        recorder = std::make_unique<InstrumentEditRecorder>(sound->runtime());
    }
    void TearDown() override
    {
        recorder.reset();
        twins.clear();
        parameter.reset();
        track.reset();
        bus.reset();
        event.reset();
        RuntimeTwinTest::TearDown();
    }

    // A twin below the event's model object, kept until the test ends.
    template <typename T> T* make()
    {
        auto twin = std::make_unique<T>(QUuid::createUuid(), holder);
        T* made = twin.get();
        twins.push_back(std::move(twin));
        return made;
    }
    RuntimeAudioFile* makeFile(int channels, const QString& path = QStringLiteral("/audio/file.wav"))
    {
        auto* file = make<RuntimeAudioFile>();
        file->setChannelCount(channels);
        file->setFilePath(path);
        return file;
    }
    // Puts the module on the game parameter and the track.
    void place(RuntimeModule* module)
    {
        module->findLink("parameter")->setTarget(parameter.get());
        module->findLink("audioTrack")->setTarget(track.get());
    }
    void unplace(RuntimeModule* module) { module->findLink("parameter")->setTarget(nullptr); }

    // True when `expected` appears in `lines` in this order, other lines between allowed.
    static bool inOrder(const Lines& lines, const Lines& expected)
    {
        auto at = lines.begin();
        for (const std::string& line : expected) {
            at = std::find(at, lines.end(), line);
            if (at == lines.end())
                return false;
            ++at;
        }
        return true;
    }
    static bool contains(const Lines& lines, const std::string& line)
    {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    ManagedObject* holder = nullptr;
    std::unique_ptr<SchedulingEventTwin> event;
    std::unique_ptr<RuntimeMasterBus> bus;
    std::unique_ptr<RuntimeGroupTrack> track;
    std::unique_ptr<RuntimeGameParameter> parameter;
    std::unique_ptr<InstrumentEditRecorder> recorder;
    std::vector<std::unique_ptr<RuntimeObject>> twins;
};
