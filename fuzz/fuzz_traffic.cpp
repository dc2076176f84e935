// A game's traffic through the public runtime interface against the example project's banks: the first bytes
// choose the runtime's modes and channel count, the rest each step of the game (traffic_game.h), damaged banks
// among them. A failed check of the game (an update that fails, an instance that outlives its length or its
// bank, pool memory kept once every bank is unloaded) is a finding as much as a crash.
#include "traffic_game.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string folder = traffic::exampleFolder();
    if (folder.empty()) {
        std::fprintf(stderr, "no built example project: set ZEVO_EXAMPLE_PROJECT\n");
        std::abort();
    }
    traffic::ByteChooser chooser(data, size);
    const traffic::Options options = traffic::pickOptions(chooser);
    const traffic::Outcome out = traffic::play(folder, options, chooser, 4000);
    if (!out.failure.empty()) {
        std::fprintf(stderr, "%s, %d steps: %s\n", options.describe().c_str(), out.steps, out.failure.c_str());
        std::abort();
    }
    return 0;
}
