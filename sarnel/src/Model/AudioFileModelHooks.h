#pragma once

#include "PropertyDescriptorSet.h"

// Lets audio files reach the events, sounds and encoding settings of the project model, and
// gives encoding-setting lookups the enclosing folders of assets.
void installAudioFileModelHooks();

// The descriptors every audio file shares: "isStreaming" shown as "Loading".
const PropertyDescriptorSet::DescriptorTable& isStreamingDescriptorTable();
