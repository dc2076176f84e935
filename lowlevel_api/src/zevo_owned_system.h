// Marks an engine instance as run by its owner (a runtime system) alone.
#pragma once

namespace Zevo {

class System;

/// From now until the instance's slot is reused, the blocking memory statistics run no update on it.
void setDrivenByOwner(System* system);

} // namespace Zevo
