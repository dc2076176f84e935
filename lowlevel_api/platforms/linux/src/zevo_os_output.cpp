#include "zevo_os_output.h"

#include "zevo_debug.h"
#include "zevo_os_audio_endpoint.h"
#include "zevo_pluginfactory.h"

ZEVO_RESULT ZEVO_OS_Output_GetDefault(int* outputType)
{
    if (!outputType)
        return ZEVO_ERR_INVALID_PARAM;
    // The device output is the default wherever the device list can be read; the answer does not depend on
    // whether a device is present (without one its init reports no drivers and the engine falls back).
    *outputType = Zevo::ZEVO_OS_AudioEndpoint_IsAvailable() ? ZEVO_OUTPUTTYPE_WASAPI : ZEVO_OUTPUTTYPE_DSOUND;
    return ZEVO_OK;
}

namespace Zevo {

ZEVO_RESULT registerPlatformOutputs(PluginFactory* factory)
{
    if (!factory)
        return ZEVO_ERR_INVALID_PARAM;
    // Each getter fills its description anew: they run once for the process, so that engines that start on
    // several threads at once copy descriptions no one is writing.
    static ZEVO_OUTPUT_DESCRIPTION* const outputs[] = { getDSoundOutputDescription(), getWinMMOutputDescription(),
                                                        getWASAPIOutputDescription(), getASIOOutputDescription(),
                                                        getAtmosOutputDescription() };
    for (ZEVO_OUTPUT_DESCRIPTION* description : outputs)
        ZEVO_CHECK_RESULT(factory->registerOutputEx(description, nullptr));
    return ZEVO_OK;
}

} // namespace Zevo
