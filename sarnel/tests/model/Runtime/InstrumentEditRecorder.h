/*
 * Turns runtime notifications into plain text lines that a test can compare with an expected list.
 * The constructor puts the object on six of the manager's shared observer lists and the destructor
 * takes it off the same six. In between, each callback formats its arguments and hands the line to
 * write(), which appends it to one shared vector in the order of arrival. Ids and model pointers
 * are left out of the text, so expectations hold although the tests create random ids. A test
 * calls take() to get what has arrived since the last call and start afresh.
 */
#pragma once

#include "zevo_factoryobserver.h"
#include "zevo_observerinterfaces.h"
#include "zevo_runtime_manager.h"
#include "zevo_runtimestring.h"

#include <cstdio>
#include <string>
#include <vector>

// Listens on a runtime manager's lists for instruments, their resources and their placement,
// and writes one line per notification, e.g. "create waveform instrument", "polyphony 64",
// "output layout 3 mask 3", "add to layout 1 2".
class InstrumentEditRecorder : public Zevo::FactoryObserver,
                               public Zevo::InstrumentModelObserver,
                               public Zevo::WaveformInstrumentModelObserver,
                               public Zevo::ProgrammerInstrumentModelObserver,
                               public Zevo::RoutableObserver,
                               public Zevo::ParameterLayoutModelObserver
{
public:
    // Notifications are recorded from here on, so objects created earlier leave no create line.
    // The manager must not be null, as its lists are used at once.
    explicit InstrumentEditRecorder(Zevo::Manager* manager)
        : mManager(manager)
    {
        eachList(Zevo::ObserverLists::registerObserver);
    }
    // Needs the manager to be alive still. Without this step the lists would keep pointers to a
    // destroyed observer.
    ~InstrumentEditRecorder() override { eachList(Zevo::ObserverLists::unregisterObserver); }

    // Swapping with an empty vector hands the lines over without copying them and leaves the
    // recorder empty, so a second call straight after returns nothing.
    std::vector<std::string> take()
    {
        std::vector<std::string> taken;
        taken.swap(lines);
        return taken;
    }

    // Lines not taken yet, oldest first. No lock protects them, so notifications and take() have
    // to run on the same thread.
    std::vector<std::string> lines;

    ZEVO_RESULT onCreateWaveformInstrument(const ZEVO_GUID&) override { return write("create waveform instrument"); }
    ZEVO_RESULT onDestroyWaveformInstrument(Zevo::WaveformInstrumentModel*) override
    {
        return write("destroy waveform instrument");
    }
    ZEVO_RESULT onCreateProgrammerInstrument(const ZEVO_GUID&) override
    {
        return write("create programmer instrument");
    }
    ZEVO_RESULT onDestroyProgrammerInstrument(Zevo::ProgrammerInstrumentModel*) override
    {
        return write("destroy programmer instrument");
    }
    ZEVO_RESULT onCreateEventInstrument(const ZEVO_GUID&) override { return write("create event instrument"); }
    ZEVO_RESULT onDestroyEventInstrument(Zevo::EventInstrumentModel*) override
    {
        return write("destroy event instrument");
    }
    // A null name is written as an empty one, since building a std::string from null is undefined.
    // The line then ends with the space after "effect".
    ZEVO_RESULT onCreatePluginEffect(const ZEVO_GUID&, const char* pluginName) override
    {
        return write("create plugin effect " + std::string(pluginName ? pluginName : ""));
    }
    ZEVO_RESULT onDestroyPluginEffect(Zevo::PluginEffectModel*) override { return write("destroy plugin effect"); }
    ZEVO_RESULT onCreateEffectInstrument(const ZEVO_GUID&, const ZEVO_GUID&) override
    {
        return write("create effect instrument");
    }
    ZEVO_RESULT onDestroyEffectInstrument(Zevo::EffectInstrumentModel*) override
    {
        return write("destroy effect instrument");
    }
    ZEVO_RESULT onCreateLooseWaveformResource(const ZEVO_GUID&) override { return write("create resource"); }
    ZEVO_RESULT onDestroyLooseWaveformResource(Zevo::LooseWaveformResourceModel*) override
    {
        return write("destroy resource");
    }
    // Tells only whether a resource is set or cleared; changing from one resource to another also
    // reads "set resource".
    ZEVO_RESULT onSetResource(Zevo::WaveformInstrumentModel*, ZEVO_GUID resource) override
    {
        return write(resource == Zevo::NULL_GUID ? "set no resource" : "set resource");
    }
    // A null name and an empty name both give "name ''".
    ZEVO_RESULT onSetInstrumentName(Zevo::ProgrammerInstrumentModel*, const Zevo::RuntimeString* name) override
    {
        return write("name '" + std::string(name ? name->c_str() : "") + "'");
    }
    ZEVO_RESULT onSetVolume(Zevo::InstrumentModel*, float volume) override { return write("volume " + number(volume)); }
    ZEVO_RESULT onSetPitch(Zevo::InstrumentModel*, float pitch) override { return write("pitch " + number(pitch)); }
    ZEVO_RESULT onSetLoopCount(Zevo::InstrumentModel*, int count) override
    {
        return write("loop count " + std::to_string(count));
    }
    ZEVO_RESULT onSetCutoff(Zevo::InstrumentModel*, bool cutoff) override
    {
        return write(cutoff ? "cutoff" : "no cutoff");
    }
    ZEVO_RESULT onSetTriggerChance(Zevo::InstrumentModel*, float chance) override
    {
        return write("chance " + number(chance));
    }
    // Both limits go on one line, minimum first: 0.5 and 2 give "delay 0.5 2".
    ZEVO_RESULT onSetTriggerDelay(Zevo::InstrumentModel*, float minimum, float maximum) override
    {
        return write("delay " + number(minimum) + " " + number(maximum));
    }
    ZEVO_RESULT onSetQuantization(Zevo::InstrumentModel*, int multiplier, int unit) override
    {
        return write("quantization " + std::to_string(multiplier) + " " + std::to_string(unit));
    }
    ZEVO_RESULT onSetInitialSeekPercent(Zevo::InstrumentModel*, float percent) override
    {
        return write("seek " + number(percent));
    }
    ZEVO_RESULT onSetMaximumPolyphony(Zevo::InstrumentModel*, int count) override
    {
        return write("polyphony " + std::to_string(count));
    }
    ZEVO_RESULT onSetPolyphonyLimitBehavior(Zevo::InstrumentModel*, int behavior) override
    {
        return write("stealing " + std::to_string(behavior));
    }
    ZEVO_RESULT onSetLeftTrimOffset(Zevo::InstrumentModel*, int offset) override
    {
        return write("left trim " + std::to_string(offset));
    }
    ZEVO_RESULT onSetOutput(Zevo::Routable*, const ZEVO_GUID&) override { return write("routed"); }
    ZEVO_RESULT onClearOutput(Zevo::Routable*, const ZEVO_GUID&) override { return write("unrouted"); }
    // The mask is a bit set, so it is printed unsigned: with a 32-bit int, -1 reads 4294967295 and
    // not -1.
    ZEVO_RESULT onSetOutputChannelLayout(Zevo::Routable*, int speakerMode, int mask) override
    {
        return write("output layout " + std::to_string(speakerMode) + " mask " + std::to_string(unsigned(mask)));
    }
    ZEVO_RESULT onAddInstrument(Zevo::ParameterLayoutModel*, const ZEVO_GUID&, float start, float length) override
    {
        return write("add to layout " + number(start) + " " + number(length));
    }
    ZEVO_RESULT onRemoveInstrument(Zevo::ParameterLayoutModel*, const ZEVO_GUID&, float start, float length) override
    {
        return write("remove from layout " + number(start) + " " + number(length));
    }
    // The old placement comes first: moving from start 1, length 2 to start 3, length 4 gives
    // "reposition 1 2 to 3 4".
    ZEVO_RESULT onRepositionInstrument(Zevo::ParameterLayoutModel*, const ZEVO_GUID&, float oldStart, float oldLength,
        float start, float length) override
    {
        return write("reposition " + number(oldStart) + " " + number(oldLength) + " to " + number(start) + " "
            + number(length));
    }

private:
    // Registering and unregistering both run through this one function, so the two sets of lists
    // cannot drift apart. A further observer interface needs its base class and its entry here, or
    // its callbacks are never called. Each cast selects the base that belongs to the list, as this
    // object has a separate part for each interface.
    template <typename Operation> void eachList(Operation operation)
    {
        Zevo::ManagerModels& models = mManager->models();
        operation(models.list(Zevo::SharedList_Factory), static_cast<Zevo::FactoryObserver*>(this));
        operation(models.list(Zevo::SharedList_InstrumentModel), static_cast<Zevo::InstrumentModelObserver*>(this));
        operation(models.list(Zevo::SharedList_WaveformInstrumentModel),
            static_cast<Zevo::WaveformInstrumentModelObserver*>(this));
        operation(models.list(Zevo::SharedList_ProgrammerInstrumentModel),
            static_cast<Zevo::ProgrammerInstrumentModelObserver*>(this));
        operation(models.list(Zevo::SharedList_Routable), static_cast<Zevo::RoutableObserver*>(this));
        operation(models.list(Zevo::SharedList_ParameterLayoutModel),
            static_cast<Zevo::ParameterLayoutModelObserver*>(this));
    }

    // Seven significant digits hide the rounding of a float widened to double: 0.1f gives "0.1",
    // not 0.1000000015. Negative zero compares equal to 0.0f and is replaced, so it gives "0" and
    // not "-0".
    static std::string number(float value)
    {
        char text[32];
        std::snprintf(text, sizeof(text), "%.7g", value == 0.0f ? 0.0 : double(value));
        return text;
    }
    // Always reports success, so recording a notification never signals an error to the runtime.
    ZEVO_RESULT write(const std::string& line)
    {
        lines.push_back(line);
        return ZEVO_OK;
    }

    // Not owned; kept because the destructor needs the lists again.
    Zevo::Manager* mManager;
};
