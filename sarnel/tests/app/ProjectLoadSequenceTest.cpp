// Opening a project puts off some model work until the load ends (a group bus deriving its
// input format from all its inputs, a panner judging its settings, the master bank gathering
// the global buses, a timeline fitting its length to its contents). The opened project must
// be the same as with that work done at once, object by object: the same model, formats and
// twin states, and each object the same signals and change events in the same order, but for
// the announcements of the formats that work derives.
#include "BuildTestProject.h"
#include "DeferredLoadWork.h"
#include "Entity.h"
#include "ManagedObjectValidityTracker.h"
#include "ManagedProperty.h"
#include "ManagedPropertyChangeEvent.h"
#include "ManagedRelationship.h"
#include "ManagedRelationshipChangeEvent.h"
#include "Model.h"
#include "Model/Event.h"
#include "Model/GroupTrack.h"
#include "Model/MasterBank.h"
#include "Model/MixerBus.h"
#include "Model/MixerBusPanner.h"
#include "Model/Mixer.h"
#include "Model/MixerInput.h"
#include "Model/MixerReturn.h"
#include "Model/MixerSend.h"
#include "Model/MixerBusEffectChain.h"
#include "Model/MixerGroup.h"
#include "Model/Runtime/RuntimeBusPanner.h"
#include "Model/Sound.h"
#include "Model/Ruler.h"
#include "Model/Timeline.h"
#include "PropertyDescription.h"
#include "ProjectTestSupport.h"
#include "RelationshipDescription.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSet>
#include <QHash>
#include <QMetaMethod>
#include <QThread>

#include <algorithm>

// Qt's hook for watching every signal emitted (the one its test library's signal dump uses).
struct QSignalSpyCallbackSet
{
    using BeginCallback = void (*)(QObject* caller, int signalIndex, void** argv);
    using EndCallback = void (*)(QObject* caller, int signalIndex);
    BeginCallback signalBegin;
    BeginCallback slotBegin;
    EndCallback signalEnd;
    EndCallback slotEnd;
};
Q_CORE_EXPORT void qt_register_signal_spy_callbacks(QSignalSpyCallbackSet* callbacks);

namespace {

using Trace = QHash<QUuid, QStringList>;

// What each managed object got while it lives: the signals it emitted, the validity signals
// about it, and the property and relationship change events sent to it, in order. Kept per
// model: another project still in the process (one that a window closed, its teardown not yet
// through the event loop) may hold objects of the same ids.
class LoadRecorder : public QObject
{
public:
    LoadRecorder()
    {
        sCurrent = this;
        static QSignalSpyCallbackSet callbacks { &LoadRecorder::signalEmitted, nullptr, nullptr, nullptr };
        qt_register_signal_spy_callbacks(&callbacks);
        qApp->installEventFilter(this);
    }
    ~LoadRecorder() override
    {
        qApp->removeEventFilter(this);
        qt_register_signal_spy_callbacks(nullptr);
        sCurrent = nullptr;
    }

    // What the objects of one model got.
    Trace traceOf(const Model* model) const { return mTraces.value(model); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* object = qobject_cast<ManagedObject*>(watched);
        if (!object)
            return false;
        if (event->type() == ManagedPropertyChangeEvent::eventType()) {
            auto* change = static_cast<ManagedPropertyChangeEvent*>(event);
            mTraces[object->model()][object->id()].append(QStringLiteral("property %1 = %2")
                                           .arg(QString::fromLatin1(change->property()->description()->name),
                                               change->value().toString()));
        } else if (ManagedRelationshipChangeEvent::isRelationshipEventType(event->type())) {
            auto* change = static_cast<ManagedRelationshipChangeEvent*>(event);
            const QString kind = event->type() == ManagedRelationshipChangeEvent::destinationAddedType()
                ? QStringLiteral("added")
                : event->type() == ManagedRelationshipChangeEvent::destinationRemovedType() ? QStringLiteral("removed")
                                                                                           : QStringLiteral("moved");
            mTraces[object->model()][object->id()].append(QStringLiteral("%1 %2 %3").arg(kind,
                QString::fromLatin1(change->relationship()->description()->name),
                change->destination() ? change->destination()->id().toString() : QString()));
        }
        return false;
    }

private:
    static QString signalName(const QMetaObject* meta, int signalIndex)
    {
        int seen = 0;
        for (int i = 0; i < meta->methodCount(); ++i) {
            const QMetaMethod method = meta->method(i);
            if (method.methodType() != QMetaMethod::Signal)
                continue;
            if (seen++ == signalIndex)
                return QString::fromLatin1(method.methodSignature());
        }
        return QStringLiteral("signal %1").arg(signalIndex);
    }

    static void signalEmitted(QObject* caller, int signalIndex, void** argv)
    {
        LoadRecorder* self = sCurrent;
        if (!self || QThread::currentThread() != qApp->thread())
            return;
        if (auto* object = qobject_cast<ManagedObject*>(caller)) {
            self->mTraces[object->model()][object->id()].append(signalName(caller->metaObject(), signalIndex));
            return;
        }
        if (caller == ManagedObjectValidityTracker::instance() && argv && argv[1]) {
            const QString name = signalName(caller->metaObject(), signalIndex);
            if (ManagedObject* about = *static_cast<ManagedObject**>(argv[1]))
                self->mTraces[about->model()][about->id()].append(name);
        }
    }

    static LoadRecorder* sCurrent;
    QHash<const Model*, Trace> mTraces;
};

LoadRecorder* LoadRecorder::sCurrent = nullptr;

// Every object of the opened project: its values, links, lifecycle, graph membership, the
// formats its buses and effects derived and what its panner's twin was told.
QMap<QUuid, QStringList> dumpProject(Workspace* workspace)
{
    QMap<QUuid, QStringList> dump;
    Entity* base = workspace->model()->entity(QStringLiteral("ManagedObject"));
    for (ManagedObject* object : base->instances(true)) {
        QStringList& lines = dump[object->id()];
        lines.append(QStringLiteral("%1 state %2 in graph %3 connected %4")
                         .arg(object->entity()->name())
                         .arg(int(object->state()))
                         .arg(object->isInGraph())
                         .arg(object->isConnectedToGraph()));
        for (ManagedProperty* property : object->properties())
            lines.append(QStringLiteral("%1 = %2").arg(
                QString::fromLatin1(property->description()->name), property->value().toString()));
        for (ManagedRelationship* relationship : object->relationships()) {
            QStringList ids;
            for (ManagedObject* destination : relationship->destinations(true))
                ids.append(destination->id().toString());
            lines.append(QStringLiteral("%1 -> %2").arg(
                QString::fromLatin1(relationship->description()->name), ids.join(QLatin1Char(' '))));
        }
        if (auto* bus = qobject_cast<MixerBus*>(object))
            lines.append(QStringLiteral("bus formats %1 %2 %3")
                             .arg(bus->automaticInputFormat())
                             .arg(bus->inputFormat())
                             .arg(bus->outputFormat()));
        if (auto* effect = qobject_cast<MixerEffect*>(object))
            lines.append(QStringLiteral("effect formats %1 %2").arg(effect->inputFormat()).arg(effect->outputFormat()));
        if (auto* timeline = qobject_cast<Timeline*>(object))
            lines.append(QStringLiteral("timeline ends %1 ruler %2 %3")
                             .arg(timeline->contentsEnd())
                             .arg(timeline->ruler() ? timeline->ruler()->minimum() : -1.0)
                             .arg(timeline->ruler() ? timeline->ruler()->maximum() : -1.0));
        if (auto* bank = qobject_cast<MasterBank*>(object)) {
            QStringList linked;
            for (MixerBus* bus : bank->linkedBuses())
                linked.append(bus->id().toString());
            linked.sort();
            lines.append(QStringLiteral("global buses %1").arg(linked.join(QLatin1Char(' '))));
        }
        if (auto* panner = qobject_cast<MixerBusPanner*>(object)) {
            const auto* twin = qobject_cast<RuntimeBusPanner*>(panner->runtimeEffect());
            auto* runtimeTwin = qobject_cast<RuntimeBusPanner*>(panner->runtimeEffect());
            lines.append(QStringLiteral("pan mode %1 twin active %2 valid %3")
                             .arg(panner->panMode())
                             .arg(twin ? int(twin->isActive()) : -1)
                             .arg(runtimeTwin ? int(runtimeTwin->isValid()) : -1));
        }
    }
    return dump;
}

struct Opened
{
    QMap<QUuid, QStringList> dump;
    Trace trace;
};

class ProjectLoadSequenceTest : public ProjectFolderTest
{
protected:
    void SetUp() override
    {
        ProjectFolderTest::SetUp();
        if (HasFatalFailure())
            return;
        BuildTestProject made;
        auto* mixer = qobject_cast<Mixer*>(made.workspace->mixer());
        ASSERT_NE(mixer, nullptr);
        MixerReturn* reverb = mixer->returnBuses().value(0);
        ASSERT_NE(reverb, nullptr);
        for (int i = 0; i < 6; ++i) {
            Event* event = made.addEvent(QStringLiteral("Folder %1").arg(i % 2), QStringLiteral("Event %1").arg(i));
            ASSERT_NE(event, nullptr);
            event->setUpNewEvent(made.workspace, i % 2 == 0);
            if (i >= 2) {
                event->addGroupTrack(QString());
                const QList<GroupTrack*> tracks = event->groupTracks();
                for (int s = 0; s < 3; ++s) {
                    ManagedObjectPtr sound
                        = createNewObject(event, QStringLiteral("SingleSound"), [&](ManagedObject* object) {
                              object->addRelationshipDestination("audioTrack", tracks.at(s % tracks.size()));
                              object->addRelationshipDestination("parameter", event->timeline());
                          });
                    auto* single = qobject_cast<SingleSound*>(sound.data());
                    ASSERT_NE(single, nullptr);
                    single->setStart(s * 1.5, false);
                    single->setLength(2.0, false);
                }
            }
            // Sends from every other event: the return derives its format from them while the
            // project is read.
            if (i % 2 == 1) {
                auto* send = made.make<MixerSend>("MixerSend");
                ASSERT_NE(send, nullptr);
                event->masterTrack()->mixerGroup()->effectChain()->addEffect(send);
                send->connectToReturn(reverb, -6.0f);
            }
            // One event routed in surround widens the project's master bus: its format
            // changes while the project is read.
            if (i == 4) {
                MixerBusPanner* panner = event->mixerInput() ? event->mixerInput()->panner() : nullptr;
                ASSERT_NE(panner, nullptr);
                panner->setOutputFormatOverridden(true);
                panner->setOverridingOutputFormat(MixerEffect::Surround);
            }
        }
        ASSERT_TRUE(made.dataSet->saveAs(projectFile()));
    }

    // Opens the project and reads every event in full.
    Opened open(bool deferring)
    {
        Opened result;
        const bool wasSuspended = DeferredLoadWork::setSuspended(!deferring);
        {
            LoadRecorder recorder;
            WorkspaceDataSet dataSet(projectFile(), nullptr);
            if (!dataSet.workspace()) {
                ADD_FAILURE() << "the project did not open";
                DeferredLoadWork::setSuspended(wasSuspended);
                return result;
            }
            Entity* events = dataSet.workspace()->model()->entity(QStringLiteral("Event"));
            const QList<ManagedObject*> all = events->instances(false).values();
            ManagedObject::ensureAllLoaded(all);
            // Compressed announcements wait for the event loop (zero-time timers): deliver
            // them, so both opens end in the same state whenever the load let the loop run.
            QCoreApplication::processEvents();
            QCoreApplication::processEvents();
            result.trace = recorder.traceOf(dataSet.workspace()->model());
            result.dump = dumpProject(dataSet.workspace());
        }
        DeferredLoadWork::setSuspended(wasSuspended);
        return result;
    }
};

TEST_F(ProjectLoadSequenceTest, PuttingWorkOffUntilTheLoadEndsOpensTheSameProjectWithTheSameSignalsPerObject)
{
    const Opened atOnce = open(false);
    const Opened deferred = open(true);
    ASSERT_FALSE(atOnce.dump.isEmpty());
    EXPECT_EQ(deferred.dump.keys(), atOnce.dump.keys());
    for (auto it = atOnce.dump.cbegin(); it != atOnce.dump.cend(); ++it)
        EXPECT_EQ(deferred.dump.value(it.key()), it.value()) << it.value().first().toStdString();

    // The formats derived from other objects and a timeline's length are announced when they
    // are derived: at the end of the load, once or with other steps in between. Compressed
    // routing announcements and the 3D response they update come from the event loop, which a
    // load lets run only after a tenth of a second: where they fall depends on the machine's
    // speed. Everything else arrives as before.
    const QSet<QString> derived { QStringLiteral("inputFormatChanged(int)"), QStringLiteral("outputFormatChanged(int)"),
        QStringLiteral("panModeChanged(int)"), QStringLiteral("contentsChanged()"),
        QStringLiteral("routingChangedCompressed()"), QStringLiteral("respondsTo3DPositionChanged(bool)"),
        QStringLiteral("maximumDistanceFor3DPositioningChanged(float)") };
    const auto withoutDerived = [&](QStringList trace) {
        trace.erase(std::remove_if(trace.begin(), trace.end(), [&](const QString& line) { return derived.contains(line); }),
            trace.end());
        return trace;
    };
    ASSERT_FALSE(atOnce.trace.isEmpty());
    EXPECT_EQ(deferred.trace.size(), atOnce.trace.size());
    int objectsWithDerivedSignals = 0;
    for (auto it = atOnce.trace.cbegin(); it != atOnce.trace.cend(); ++it) {
        const QStringList got = withoutDerived(deferred.trace.value(it.key()));
        const QStringList expected = withoutDerived(it.value());
        if (expected.size() != it.value().size())
            ++objectsWithDerivedSignals;
        if (got != expected)
            ADD_FAILURE() << qPrintable(atOnce.dump.value(it.key()).value(0)) << "\n  at once:  "
                          << qPrintable(expected.join(QStringLiteral(" | "))) << "\n  deferred: "
                          << qPrintable(got.join(QStringLiteral(" | ")));
    }
    EXPECT_GT(objectsWithDerivedSignals, 0) << "the project derives no formats: the comparison shows nothing";

    // The surround event reached the master bus either way.
    int surroundMasters = 0;
    for (const QStringList& lines : atOnce.dump) {
        if (lines.first().startsWith(QStringLiteral("MixerMaster ")) && lines.contains(QStringLiteral("bus formats 2 2 2")))
            ++surroundMasters;
    }
    EXPECT_EQ(surroundMasters, 1);
}

} // namespace
