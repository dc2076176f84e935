// Public DSP methods, and the System methods that create units: check the handle, lock, forward to
// DSPI or SystemI, report failures.
#include "zevo.h"

#include "zevo_api_frame.h"
#include "zevo_held.h"
#include "zevo_dsp_connectioni.h"
#include "zevo_dspi.h"
#include "zevo_systemi.h"
#include "zevo_threadsafe.h"

namespace Zevo {

namespace {

// Object type for failures of the DSP methods. The three System methods report
// ZEVO_ERROR_OBJECT_SYSTEM instead, because there `this` is a System.
const ZEVO_ERROR_OBJECT_TYPE OBJECT = ZEVO_ERROR_OBJECT_DSP;

} // namespace

// Creation, adoption and conversion to a public handle run in the scope of one lock. An invalid
// system handle leaves *dsp untouched, while a failed creation sets it to null.
ZEVO_RESULT System::createDSP(const ZEVO_DSP_DESCRIPTION* description, DSP** dsp)
{
    SystemI* systemi = nullptr;
    AutoUpdateLock lock;
    ZEVO_RESULT result = SystemI::validate(this, &systemi, &lock);
    if (result == ZEVO_OK) {
        DSPI* made = nullptr;
        // A null `dsp` is passed on as null instead of as &made, so SystemI sees that the caller
        // gave no place for the result.
        result = systemi->createDSP(description, dsp ? &made : nullptr);
        if (result == ZEVO_OK)
            systemi->adoptMadeUnit(made);
        // Callers get the public handle, not the DSPI pointer; DSPI::validate turns the handle
        // back in later calls.
        if (dsp)
            *dsp = result == ZEVO_OK ? DSPI::publicHandle(made) : nullptr;
    }
    return ZEVO_REPORT(result, ZEVO_ERROR_OBJECT_SYSTEM, this, "System::createDSP", description, dsp);
}

// Only the system is validated here; the plugin handle goes to SystemI as given, and its result
// decides the outcome.
ZEVO_RESULT System::createDSPByPlugin(unsigned int handle, DSP** dsp)
{
    SystemI* systemi = nullptr;
    AutoUpdateLock lock;
    ZEVO_RESULT result = SystemI::validate(this, &systemi, &lock);
    if (result == ZEVO_OK) {
        DSPI* made = nullptr;
        result = systemi->createDSPByPlugin(handle, dsp ? &made : nullptr);
        // Adoption is for a finished unit only; after a failure `made` may still be null.
        if (result == ZEVO_OK)
            systemi->adoptMadeUnit(made);
        if (dsp)
            *dsp = result == ZEVO_OK ? DSPI::publicHandle(made) : nullptr;
    }
    return ZEVO_REPORT(result, ZEVO_ERROR_OBJECT_SYSTEM, this, "System::createDSPByPlugin", handle, dsp);
}

// The type is not range-checked at this level, so a bad value shows up as the result of
// SystemI::createDSPByType.
ZEVO_RESULT System::createDSPByType(int type, DSP** dsp)
{
    SystemI* systemi = nullptr;
    AutoUpdateLock lock;
    ZEVO_RESULT result = SystemI::validate(this, &systemi, &lock);
    if (result == ZEVO_OK) {
        DSPI* made = nullptr;
        result = systemi->createDSPByType(type, dsp ? &made : nullptr);
        if (result == ZEVO_OK)
            systemi->adoptMadeUnit(made);
        if (dsp)
            *dsp = result == ZEVO_OK ? DSPI::publicHandle(made) : nullptr;
    }
    return ZEVO_REPORT(result, ZEVO_ERROR_OBJECT_SYSTEM, this, "System::createDSPByType", type, dsp);
}

// `this` is the unit that receives the signal and `input` the one that feeds it. Both handles are
// resolved before the graph is changed, so a bad one leaves the connections alone.
ZEVO_RESULT DSP::addInput(DSP* input, DSPConnection** connection, int type)
{
    DSPI* dspi = nullptr;
    AutoUpdateLock lock;
    ZEVO_RESULT result = DSPI::validate(this, &dspi, &lock);
    DSPI* inputi = nullptr;
    // A null input is not refused here; it reaches DSPI::addInput as null. The second validate
    // passes no lock, as the first call already got the one for this scope.
    if (result == ZEVO_OK && input)
        result = DSPI::validate(input, &inputi, nullptr);
    DSPConnectionI* made = nullptr;
    if (result == ZEVO_OK)
        result = dspi->addInput(inputi, connection ? &made : nullptr, type, true, nullptr);
    // Runs on every path, even after a failed validation, so the caller is not left with a stale
    // connection pointer. System::createDSP differs: it keeps *dsp when the system handle is bad.
    if (connection)
        *connection = result == ZEVO_OK ? DSPConnectionI::publicHandle(made) : nullptr;
    return ZEVO_REPORT(result, OBJECT, this, "DSP::addInput", input, connection, type);
}

// Cuts connections between this unit and `unit`, or as DSPI decides when either argument is null.
// The ownership check sits between validating the units and validating the connection, so a
// refusal is reported ahead of a bad connection handle.
ZEVO_RESULT DSP::disconnectFrom(DSP* unit, DSPConnection* connection)
{
    DSPI* dspi = nullptr;
    AutoUpdateLock lock;
    ZEVO_RESULT result = DSPI::validate(this, &dspi, &lock);
    DSPI* uniti = nullptr;
    // Null is a valid argument and leaves uniti null, which the ownership test below has to allow
    // for.
    if (result == ZEVO_OK && unit)
        result = DSPI::validate(unit, &uniti, nullptr);
    // The engine's and the runtime's own units (a voice's or group's fader, a unit its maker holds) stay
    // connected to each other: only a connection to a unit of the caller's may go (or the maker's own call).
    if (result == ZEVO_OK) {
        auto held = [](const DSPI* u) { return u->mHeld; };
        auto reserved = [](const DSPI* u) { return (u->flags() & DSP_FLAG_RESERVED) != 0; };
        // A unit counts as the engine's own if it is held by its maker or carries the reserved
        // flag.
        const bool engineOwn = held(dspi) || reserved(dspi);
        // A null unit names no unit of the caller's, so it counts as engine-owned. Disconnecting a
        // reserved fader from a caller's unit passes, but the same call with null goes on to the
        // Held::refused test.
        const bool otherOwn = !uniti || held(uniti) || reserved(uniti);
        // Held::refused comes last and is asked only when both sides are engine-owned; it lets the
        // maker's own call through. If either unit is held the error is an invalid handle, and if
        // both are merely reserved it is ZEVO_ERR_DSP_RESERVED.
        if (engineOwn && otherOwn && Held::refused(true))
            result = held(dspi) || (uniti && held(uniti)) ? ZEVO_ERR_INVALID_HANDLE : ZEVO_ERR_DSP_RESERVED;
    }
    DSPConnectionI* connectioni = nullptr;
    if (result == ZEVO_OK && connection)
        result = DSPConnectionI::validate(connection, &connectioni, nullptr);
    // Reached with uniti or connectioni null when the caller left that argument out; otherwise
    // both have been validated.
    if (result == ZEVO_OK)
        result = dspi->disconnectFrom(uniti, connectioni);
    return ZEVO_REPORT(result, OBJECT, this, "DSP::disconnectFrom", unit, connection);
}

// No AutoUpdateLock is passed to validate here, and the same goes for the other parameter calls
// and for getInfo, getSystemObject and getUserData. A change that makes one of them touch
// connections or other locked state must add the lock.
ZEVO_RESULT DSP::getDataParameterIndex(int dataType, int* index)
{
    DSPI* dspi = nullptr;
    ZEVO_RESULT result = DSPI::validate(this, &dspi, nullptr);
    if (result == ZEVO_OK)
        result = dspi->getDataParameterIndex(dataType, index);
    return ZEVO_REPORT(result, OBJECT, this, "DSP::getDataParameterIndex", dataType, index);
}

// Takes the lock, unlike the parameter getters. On an invalid handle *idle is not written, so
// callers must check the result before they read it.
ZEVO_RESULT DSP::getIdle(bool* idle)
{
    DSPI* dspi = nullptr;
    AutoUpdateLock lock;
    ZEVO_RESULT result = DSPI::validate(this, &dspi, &lock);
    if (result == ZEVO_OK)
        result = dspi->getIdle(idle);
    return ZEVO_REPORT(result, OBJECT, this, "DSP::getIdle", idle);
}

// The out pointers go to DSPI unchecked, so whether one may be null is settled there and not here.
ZEVO_RESULT DSP::getInfo(char* name, unsigned int* version, int* channels, int* configWidth, int* configHeight)
{
    DSPI* dspi = nullptr;
    ZEVO_RESULT result = DSPI::validate(this, &dspi, nullptr);
    if (result == ZEVO_OK)
        result = dspi->getInfo(name, version, channels, configWidth, configHeight);
    return ZEVO_REPORT(result, OBJECT, this, "DSP::getInfo", name, version, channels, configWidth, configHeight);
}

// Both blocks are filled by one DSPI call within one lock scope, so input and output levels are
// asked for together.
ZEVO_RESULT DSP::getMeteringInfo(DspMeteringInfo* inputInfo, DspMeteringInfo* outputInfo)
{
    DSPI* dspi = nullptr;
    AutoUpdateLock lock;
    ZEVO_RESULT result = DSPI::validate(this, &dspi, &lock);
    if (result == ZEVO_OK)
        result = dspi->getMeteringInfo(inputInfo, outputInfo);
    return ZEVO_REPORT(result, OBJECT, this, "DSP::getMeteringInfo", (void*)inputInfo, (void*)outputInfo);
}

ZEVO_RESULT DSP::getNumParameters(int* count)
{
    DSPI* dspi = nullptr;
    ZEVO_RESULT result = DSPI::validate(this, &dspi, nullptr);
    if (result == ZEVO_OK)
        result = dspi->getNumParameters(count);
    return ZEVO_REPORT(result, OBJECT, this, "DSP::getNumParameters", count);
}

// The first three arguments describe a proposed input format and the last three receive the
// answer. None of them is checked before the forward.
ZEVO_RESULT DSP::getOutputChannelFormat(unsigned int inMask, int inChannels, int inSpeakerMode, unsigned int* outMask,
                                        int* outChannels, int* outSpeakerMode)
{
    DSPI* dspi = nullptr;
    AutoUpdateLock lock;
    ZEVO_RESULT result = DSPI::validate(this, &dspi, &lock);
    if (result == ZEVO_OK)
        result = dspi->getOutputChannelFormat(inMask, inChannels, inSpeakerMode, outMask, outChannels, outSpeakerMode);
    return ZEVO_REPORT(result, OBJECT, this, "DSP::getOutputChannelFormat", inMask, inChannels, inSpeakerMode, outMask,
                       outChannels, (void*)outSpeakerMode);
}

// `data` and `length` receive the value, while `valueText` is a caller's buffer whose size is
// textLength. The cast to void* serves only the report.
ZEVO_RESULT DSP::getParameterData(int index, void** data, unsigned int* length, char* valueText, int textLength)
{
    DSPI* dspi = nullptr;
    ZEVO_RESULT result = DSPI::validate(this, &dspi, nullptr);
    if (result == ZEVO_OK)
        result = dspi->getParameterData(index, data, length, valueText, textLength);
    return ZEVO_REPORT(result, OBJECT, this, "DSP::getParameterData", index, (void*)data, length, valueText,
                       textLength);
}

// Gives the caller a pointer to a description, not a filled copy, so the caller has no structure
// to provide.
ZEVO_RESULT DSP::getParameterInfo(int index, ZEVO_DSP_PARAMETER_DESC** desc)
{
    DSPI* dspi = nullptr;
    ZEVO_RESULT result = DSPI::validate(this, &dspi, nullptr);
    if (result == ZEVO_OK)
        result = dspi->getParameterInfo(index, desc);
    return ZEVO_REPORT(result, OBJECT, this, "DSP::getParameterInfo", index, (void*)desc);
}

// Returns the number and its text form in one call; textLength must be the true size of valueText.
ZEVO_RESULT DSP::getParameterInt(int index, int* value, char* valueText, int textLength)
{
    DSPI* dspi = nullptr;
    ZEVO_RESULT result = DSPI::validate(this, &dspi, nullptr);
    if (result == ZEVO_OK)
        result = dspi->getParameterInt(index, value, valueText, textLength);
    return ZEVO_REPORT(result, OBJECT, this, "DSP::getParameterInt", index, value, valueText, textLength);
}

// The cast lets DSPI write a SystemI pointer straight into the caller's System pointer. This
// depends on the two types sharing one address, as there is no publicHandle step like the one for
// units.
ZEVO_RESULT DSP::getSystemObject(System** system)
{
    DSPI* dspi = nullptr;
    ZEVO_RESULT result = DSPI::validate(this, &dspi, nullptr);
    if (result == ZEVO_OK)
        result = dspi->getSystemObject((SystemI**)system);
    return ZEVO_REPORT(result, OBJECT, this, "DSP::getSystemObject", (void*)system);
}

// Locked, although it reads a single value; keep that in mind before grouping it with getInfo,
// which is not.
ZEVO_RESULT DSP::getType(int* type)
{
    DSPI* dspi = nullptr;
    AutoUpdateLock lock;
    ZEVO_RESULT result = DSPI::validate(this, &dspi, &lock);
    if (result == ZEVO_OK)
        result = dspi->getType(type);
    return ZEVO_REPORT(result, OBJECT, this, "DSP::getType", (void*)type);
}

ZEVO_RESULT DSP::getUserData(void** userData)
{
    DSPI* dspi = nullptr;
    ZEVO_RESULT result = DSPI::validate(this, &dspi, nullptr);
    if (result == ZEVO_OK)
        result = dspi->getUserData(userData);
    return ZEVO_REPORT(result, OBJECT, this, "DSP::getUserData", (void*)userData);
}

// A unit held by its maker is refused with the same error as a bad handle, so the caller cannot
// tell the two apart.
ZEVO_RESULT DSP::release()
{
    DSPI* dspi = nullptr;
    AutoUpdateLock lock;
    ZEVO_RESULT result = DSPI::validate(this, &dspi, &lock);
    // Must stand before dspi->release(), as it reads mHeld from the unit. Nothing reads dspi after
    // the release.
    if (result == ZEVO_OK && Held::refused(dspi->mHeld))
        result = ZEVO_ERR_INVALID_HANDLE;
    if (result == ZEVO_OK)
        result = dspi->release();
    // ZEVO_REPORT0 is the form for methods without arguments. The return expression is evaluated
    // before locals are destroyed, so `lock` is still in scope during the report.
    return ZEVO_REPORT0(result, OBJECT, this, "DSP::release");
}

ZEVO_RESULT DSP::reset()
{
    DSPI* dspi = nullptr;
    AutoUpdateLock lock;
    ZEVO_RESULT result = DSPI::validate(this, &dspi, &lock);
    if (result == ZEVO_OK)
        result = dspi->reset();
    return ZEVO_REPORT0(result, OBJECT, this, "DSP::reset");
}

ZEVO_RESULT DSP::setActive(bool active)
{
    DSPI* dspi = nullptr;
    AutoUpdateLock lock;
    ZEVO_RESULT result = DSPI::validate(this, &dspi, &lock);
    // The second argument is fixed at true for calls through the public method; DSPI's own callers
    // can choose it.
    if (result == ZEVO_OK)
        result = dspi->setActive(active, true);
    return ZEVO_REPORT(result, OBJECT, this, "DSP::setActive", active);
}

ZEVO_RESULT DSP::setBypass(bool bypass)
{
    DSPI* dspi = nullptr;
    AutoUpdateLock lock;
    ZEVO_RESULT result = DSPI::validate(this, &dspi, &lock);
    if (result == ZEVO_OK)
        result = dspi->setBypass(bypass);
    return ZEVO_REPORT(result, OBJECT, this, "DSP::setBypass", bypass);
}

// Mask, count and speaker mode are handed over in one locked call, so they change together.
// Whether they agree with each other is left to DSPI.
ZEVO_RESULT DSP::setChannelFormat(unsigned int channelMask, int channels, int speakerMode)
{
    DSPI* dspi = nullptr;
    AutoUpdateLock lock;
    ZEVO_RESULT result = DSPI::validate(this, &dspi, &lock);
    if (result == ZEVO_OK)
        result = dspi->setChannelFormat(channelMask, channels, speakerMode);
    return ZEVO_REPORT(result, OBJECT, this, "DSP::setChannelFormat", channelMask, channels, speakerMode);
}

// The two switches are set together: to change one, pass the present value of the other.
ZEVO_RESULT DSP::setMeteringEnabled(bool input, bool output)
{
    DSPI* dspi = nullptr;
    AutoUpdateLock lock;
    ZEVO_RESULT result = DSPI::validate(this, &dspi, &lock);
    if (result == ZEVO_OK)
        result = dspi->setMeteringEnabled(input, output);
    return ZEVO_REPORT(result, OBJECT, this, "DSP::setMeteringEnabled", input, output);
}

// Index range and parameter type are not checked here; for all four setters the result of the DSPI
// method is what the caller gets.
ZEVO_RESULT DSP::setParameterBool(int index, bool value)
{
    DSPI* dspi = nullptr;
    ZEVO_RESULT result = DSPI::validate(this, &dspi, nullptr);
    if (result == ZEVO_OK)
        result = dspi->setParameterBool(index, value);
    return ZEVO_REPORT(result, OBJECT, this, "DSP::setParameterBool", index, value);
}

// `length` is in the caller's hands and must match the block at `data`; neither is checked at this
// level.
ZEVO_RESULT DSP::setParameterData(int index, void* data, unsigned int length)
{
    DSPI* dspi = nullptr;
    ZEVO_RESULT result = DSPI::validate(this, &dspi, nullptr);
    if (result == ZEVO_OK)
        result = dspi->setParameterData(index, data, length);
    return ZEVO_REPORT(result, OBJECT, this, "DSP::setParameterData", index, data, length);
}

ZEVO_RESULT DSP::setParameterFloat(int index, float value)
{
    DSPI* dspi = nullptr;
    ZEVO_RESULT result = DSPI::validate(this, &dspi, nullptr);
    if (result == ZEVO_OK)
        result = dspi->setParameterFloat(index, value);
    return ZEVO_REPORT(result, OBJECT, this, "DSP::setParameterFloat", index, value);
}

ZEVO_RESULT DSP::setParameterInt(int index, int value)
{
    DSPI* dspi = nullptr;
    ZEVO_RESULT result = DSPI::validate(this, &dspi, nullptr);
    if (result == ZEVO_OK)
        result = dspi->setParameterInt(index, value);
    return ZEVO_REPORT(result, OBJECT, this, "DSP::setParameterInt", index, value);
}

} // namespace Zevo
