#pragma once

// Lets audio files reach the events, sounds and encoding settings of the project model, and
// gives encoding-setting lookups the enclosing folders of assets.
void installAudioFileModelHooks();
