#pragma once

// The replay's memory bound (replay_memory.cpp): between beginInput and endInput, live allocations more than
// limitBytes above those at the start end the process with a message naming the input.
namespace zevo_replay {

void beginInput(const char* path, long long limitBytes);
// The most the input held at once above what was live at its start, in bytes.
long long endInput();

} // namespace zevo_replay
