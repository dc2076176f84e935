#pragma once

// Installs the handlers of fatal signals, terminate and exhausted memory.
// Stand-in: installs nothing yet and logs so at verbose level.
void installCrashHandlers();
