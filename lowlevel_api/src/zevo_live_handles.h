// The engine objects whose public handle is their address (units, sounds) that are alive: a handle kept past
// its object's end is refused by this set instead of by reading the freed object.
#pragma once

namespace Zevo {

namespace LiveHandles {

void add(const void* object);
void remove(const void* object);
bool contains(const void* object);

} // namespace LiveHandles

} // namespace Zevo
