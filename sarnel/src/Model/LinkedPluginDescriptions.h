#pragma once

#include <vector>

struct ZEVO_DSP_DESCRIPTION;

// The DSP plug-ins of other firms linked into the tool, in registration order: the ML1 limiter
// effect, the AudioWeather and AudioMotors sound generators and the 3Dception spatialiser. Each
// carries its name, input count and parameters; each passes its audio through unchanged.
const std::vector<const ZEVO_DSP_DESCRIPTION*>& linkedPluginDescriptions();
