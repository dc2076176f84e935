#pragma once

// Lets the sound system's metering reach the meter data of the project's buses.
void installMeteringModelHooks();
