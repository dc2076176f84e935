// A game's traffic through the public runtime interface against the example project's banks: the first bytes
// choose the runtime's modes and channel count, the rest each step of the game (traffic_game.h), damaged banks
// among them. With $ZEVO_TRAFFIC_SEED set, the bytes choose the modes only and the runtime test's seeded generator
// the steps ($ZEVO_TRAFFIC_STEPS, default 2000), to replay a seed of that test under this build; $ZEVO_TRAFFIC_CHECKS
// and $ZEVO_TRAFFIC_AVOID narrow the checks and the steps as there; with $ZEVO_TRAFFIC_ENTRIES set, the callbacks of a
// synchronous game that ask nothing call entries of the public headers from inside (off in the replay of the
// corpus, which it makes a third longer). A failed check of the game (an update
// that fails, an instance that outlives its length or its bank, sound where everything is silenced, callbacks out
// of the header's order, a handed-out group freed, a bus or pool memory kept once every bank is unloaded) is a
// finding as much as a crash.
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
    traffic::Options options = traffic::pickOptions(chooser);
    if (const char* checks = std::getenv("ZEVO_TRAFFIC_CHECKS"))
        options = traffic::withChecks(options, checks);
    if (const char* avoid = std::getenv("ZEVO_TRAFFIC_AVOID"))
        options.avoid = traffic::avoidFrom(avoid);
    options.callbackEntries = std::getenv("ZEVO_TRAFFIC_ENTRIES") != nullptr;
    traffic::Outcome out;
    if (const char* seed = std::getenv("ZEVO_TRAFFIC_SEED")) {
        const char* steps = std::getenv("ZEVO_TRAFFIC_STEPS");
        const int count = steps ? std::atoi(steps) : 2000;
        traffic::SeededChooser seeded(uint32_t(std::strtoul(seed, nullptr, 10)), count);
        out = traffic::play(folder, options, seeded, count);
    } else {
        out = traffic::play(folder, options, chooser, 4000);
    }
    if (!out.failure.empty()) {
        std::fprintf(stderr, "%s, %d steps: %s\n", options.describe().c_str(), out.steps, out.failure.c_str());
        std::abort();
    }
    return 0;
}
