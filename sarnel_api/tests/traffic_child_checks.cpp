// The test framework's checks made inside a traffic game's child process fail the game, and so the test that
// played it: the child's own copy of the framework would only print them.
#include "traffic_game.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string gTrafficChildFailures;

class TrafficChildFailures : public ::testing::EmptyTestEventListener
{
public:
    void OnTestPartResult(const ::testing::TestPartResult& result) override
    {
        if (!result.failed())
            return;
        gTrafficChildFailures += std::string("a check failed in the game's process: ") + (result.file_name() ? result.file_name() : "?")
            + ":" + std::to_string(result.line_number()) + ": " + result.summary() + "\n";
    }
};

[[maybe_unused]] const bool gTrafficChildChecksSet = [] {
    traffic::setChildChecks({
        [] {
            gTrafficChildFailures.clear();
            // Owned by the framework; the child ends without giving it back.
            ::testing::UnitTest::GetInstance()->listeners().Append(new TrafficChildFailures);
        },
        [] { return gTrafficChildFailures; },
    });
    return true;
}();

} // namespace
