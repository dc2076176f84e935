#include "runtime_test_support.h"

#include <cstring>

namespace RuntimeTest {

ZEVO_GUID guidFromWords(uint32_t w0, uint32_t w1, uint32_t w2, uint32_t w3)
{
    uint32_t words[4] = { w0, w1, w2, w3 };
    ZEVO_GUID id;
    std::memcpy(&id, words, sizeof(id));
    return id;
}

ZEVO_GUID guid(uint32_t n) { return guidFromWords(n * 2654435761u + 1u, n, 0x1234u ^ n, 0xABCD0000u + n); }

void ModelsFixture::SetUp()
{
    mModels = new Zevo::ManagerModels();
    ASSERT_EQ(mModels->init(nullptr, &mPlayback), ZEVO_OK);
}

void ModelsFixture::TearDown()
{
    delete mModels;
    mModels = nullptr;
}

} // namespace RuntimeTest
