#pragma once

// Registers the editor, audio and metering settings classes; called before the model manager
// first reads the schema.
void registerToolSettingsClasses();
