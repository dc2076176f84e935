#pragma once

// Registers the current schema model (":/ManagedObjectModel/main.model") with Qt's
// resource system. The resources live in a static library, so every program that reads
// them calls this once before the model manager loads the folder. Calling it again is
// harmless.
void initSchemaResources();
