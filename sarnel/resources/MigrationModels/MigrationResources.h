#pragma once

// Registers the embedded migration models (".mmodel") and the legacy schema models with
// Qt's resource system, under ":/ManagedObjectModel". They live in a static library, so
// the linker keeps them only when this is called before the model manager reads the folder.
void initMigrationResources();
