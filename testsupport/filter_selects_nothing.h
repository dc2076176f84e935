#pragma once

// A filter that selects no test runs nothing: a mistyped name must not pass (a parameterised suite's name starts
// with its instance's prefix, "Loaders/Suite.Test/...", which "*Suite.Test*" takes). Called with what
// RUN_ALL_TESTS returned; the executable's exit status.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

inline int failWhenTheFilterSelectsNothing(int result)
{
    const std::string filter = ::testing::GTEST_FLAG(filter);
    if (result == 0 && !::testing::GTEST_FLAG(list_tests) && filter != "*"
        && ::testing::UnitTest::GetInstance()->test_to_run_count() == 0) {
        std::fprintf(stderr, "The filter '%s' selects no test of this executable (--gtest_list_tests lists them).\n",
            filter.c_str());
        return 1;
    }
    return result;
}
