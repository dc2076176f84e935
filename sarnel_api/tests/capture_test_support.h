// Helpers of the command capture and replay tests: the capture chunks the monitoring module hands to the
// host, checked against their record layout, and capture text cut into lines.
#pragma once

#include "zevo_common.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string.h>
#include <string>
#include <vector>

namespace PublicApiTest {

struct Chunks
{
    static ZEVO_RESULT callback(const void* packet, bool, void* userData)
    {
        const uint8_t* bytes = (const uint8_t*)packet;
        uint32_t size = 0, kind = 0;
        memcpy(&size, bytes, 4);
        memcpy(&kind, bytes + 12, 4);
        Chunks* self = (Chunks*)userData;
        EXPECT_EQ(bytes[8], 8);
        EXPECT_EQ(bytes[9], 5);
        EXPECT_EQ(bytes[10], 3);
        EXPECT_EQ(kind, 1u);
        EXPECT_EQ(bytes[size - 1], 0) << "the text is terminated";
        self->texts.push_back(std::string((const char*)bytes + 24, size - 25));
        return self->result;
    }
    std::string all() const
    {
        std::string joined;
        for (const std::string& t : texts)
            joined += t;
        return joined;
    }
    std::vector<std::string> texts;
    ZEVO_RESULT result = ZEVO_OK;
};

inline std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

} // namespace PublicApiTest
