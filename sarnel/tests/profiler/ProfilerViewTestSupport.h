// A project with an event, a bus and a profiler session, and a profiler that records into the
// session the monitoring records the tests hand in (the clock runs at 48000 per second).
#pragma once

#include "CommandsTestSupport.h"
#include "ProfilerRecords.h"

#include "EditorSettings.h"
#include "Model/GameParameter.h"
#include "Model/MixerInput.h"
#include "Model/MixerMaster.h"
#include "Profiler/ProfilerGraph.h"
#include "Profiler/ProfilerSessionData.h"
#include "Profiler/ProfilerTrack.h"
#include "ProfilerSession.h"
#include "SoundSystem.h"
#include "SoundSystemProfiler.h"

#include "zevo_monitoring_module.h"

#include <QTemporaryDir>

namespace zevo_test_paths {
extern const char SCREENSHOT_FOLDER[];
}

class ProfilerViewTest : public CommandsTest
{
protected:
    static constexpr uint64_t kRate = 48000;

    void SetUp() override
    {
        CommandsTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(saveFolder.isValid());
        sound = new SoundSystem(&owner);
        profiler = sound->profiler();
        ASSERT_NE(profiler, nullptr);
        footstep = newEvent(QStringLiteral("Footstep"));
        music = newBus<MixerGroup>("MixerGroup", QStringLiteral("Music"), mixer()->masterBus());
        session = newSession();
        settings = EditorSettings::instance();
        ASSERT_NE(settings, nullptr);
        // The settings outlive the test: the tests after it see the graph type they had.
        previousGraphType = settings->defaultProfilerGraphType();
    }

    void TearDown() override
    {
        if (profiler->isRecording())
            profiler->stopRecording();
        if (settings)
            settings->setDefaultProfilerGraphType(previousGraphType);
        CommandsTest::TearDown();
    }

    ProfilerSession* newSession()
    {
        return newProfilerSession([&](ProfilerSession* made) { made->setUpNewSession(workspace()); });
    }

    ProfilerSessionData* data() const { return session->sessionData(); }
    ProfilerTrack* masterTrack() const { return session->trackForStrip(mixer()->masterBus()); }
    ProfilerTrack* trackFor(MixerStrip* strip)
    {
        edit([&] { session->addTrackForStrip(strip); });
        return session->trackForStrip(strip);
    }

    // A graph of the type on the track, automating the object (a parameter value graph shows the
    // parameter of the event instance).
    ProfilerGraph* newGraph(ProfilerTrack* track, AutomatableObject* object, int type, int instance = -1)
    {
        ProfilerGraph* graph = nullptr;
        edit([&] {
            ManagedObjectPtr made = createNewObject(track, QStringLiteral("ProfilerGraph"),
                [&](ManagedObject* object) { object->addRelationshipDestination("audioTrack", track); });
            held.append(made);
            graph = qobject_cast<ProfilerGraph*>(made.data());
            ASSERT_NE(graph, nullptr);
            graph->initialize(object, type, instance);
            track->addAutomationTrack(graph);
        });
        return graph;
    }

    GameParameter* newParameter(Event* event, const QString& name)
    {
        GameParameter* parameter = nullptr;
        edit([&] {
            ManagedObjectPtr made = createNewObject(event, QStringLiteral("GameParameter"),
                [&](ManagedObject* object) { event->addRelationshipDestination("parameters", object); });
            held.append(made);
            parameter = qobject_cast<GameParameter*>(made.data());
            ASSERT_NE(parameter, nullptr);
            parameter->setName(name);
        });
        return parameter;
    }

    void record() { profiler->startRecording(data()); }
    void stop() { profiler->stopRecording(); }

    // One system frame: DSP and total CPU, memory in bytes, file reads in bytes.
    void frame(uint64_t clock, float dsp, float events, quint64 memory = 4096, quint64 sampleBytes = 0)
    {
        Zevo::SystemMonitoringData record;
        record.time = clock;
        record.cpuUsage[0] = dsp;
        record.cpuUsage[3] = events;
        record.memoryInUse = memory;
        record.mixerBufferMicroseconds = 10000;
        record.fileUsage[1] = sampleBytes;
        ASSERT_EQ(profiler->processPacket(Zevo::Monitoring::SystemStatistics, &record, true), ZEVO_OK);
    }

    static ProfilerRecords::Instance playing(int key, float parameter = 0.5f)
    {
        ProfilerRecords::Instance instance;
        instance.key = key;
        instance.parameters = { parameter };
        instance.realVoices = 1;
        instance.voices = 2;
        return instance;
    }

    // The playing instances of one event (its parameters' values in the instances).
    void events(uint64_t clock, const QUuid& event, const QVector<ProfilerRecords::Instance>& instances,
        const QVector<QUuid>& parameters = {})
    {
        Zevo::EventMonitoringData record;
        record.time = clock;
        ProfilerRecords::addEvent(record, event, instances.size(), instances, parameters);
        ASSERT_EQ(profiler->processPacket(Zevo::Monitoring::EventInstances, &record, true), ZEVO_OK);
    }

    // One packet of several events' playing instances: an instance left out has stopped.
    void eventsOf(uint64_t clock, const QList<QPair<QUuid, QVector<ProfilerRecords::Instance>>>& playingNow)
    {
        Zevo::EventMonitoringData record;
        record.time = clock;
        for (const auto& entry : playingNow)
            ProfilerRecords::addEvent(record, entry.first, entry.second.size(), entry.second);
        ASSERT_EQ(profiler->processPacket(Zevo::Monitoring::EventInstances, &record, true), ZEVO_OK);
    }

    // Linear peak and RMS levels of the buses.
    void levels(uint64_t clock, const QList<QPair<QUuid, QPair<float, float>>>& buses)
    {
        Zevo::MixerMonitoringData metering;
        metering.time = clock;
        for (const auto& entry : buses) {
            Zevo::BusData bus;
            bus.busId = QUuid_toZevoGuid(entry.first);
            bus.processingTime = 5000;
            bus.ownProcessingTime = 1000;
            bus.outputLevels.numchannels = 1;
            bus.outputLevels.peaklevel[0] = entry.second.first;
            bus.outputLevels.rmslevel[0] = entry.second.second;
            ASSERT_EQ(metering.buses.add(bus), ZEVO_OK);
        }
        ASSERT_EQ(profiler->processPacket(Zevo::Monitoring::Buses, &metering, true), ZEVO_OK);
    }

    void commands(uint64_t clock, const QByteArray& text)
    {
        const QByteArray packet = ProfilerRecords::commandPacket(clock, text);
        ASSERT_EQ(
            profiler->processPacket(Zevo::Monitoring::CommandCapture, packet.constData(), true), ZEVO_OK);
    }

    void sound16(uint64_t position, int frames, const QVector<qint16>& samples)
    {
        const QByteArray packet
            = ProfilerRecords::soundPacket(2, position, uint32_t(frames), 1, 1.0f, 48000, samples);
        ASSERT_EQ(
            profiler->processPacket(Zevo::Monitoring::OutputCapture, packet.constData(), true), ZEVO_OK);
    }

    // The project saved into the temporary folder, so that the session has its folders.
    void saveProject()
    {
        ASSERT_TRUE(project->saveAs(QDir(saveFolder.path()).filePath(QStringLiteral("Project.kavro"))));
    }

    void setPlayhead(double seconds)
    {
        Parameter* timeline = session->timeline();
        ASSERT_NE(timeline, nullptr);
        timeline->setPlayheadPosition(seconds);
    }

    QTemporaryDir saveFolder;
    QObject owner;
    SoundSystem* sound = nullptr;
    SoundSystemProfiler* profiler = nullptr;
    Event* footstep = nullptr;
    MixerGroup* music = nullptr;
    ProfilerSession* session = nullptr;
    EditorSettings* settings = nullptr;
    int previousGraphType = 0;
};
