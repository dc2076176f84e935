// The XMA encoder library shipped beside the executables: its entry points check every argument as designed, and
// since the kit behind it reports failure, an XMA build fails as an encoder failure after the quality retries.
#include "bank_encoder.h"
#include "vqzbank.h"
#include "zevo_codec_test_support.h"
#include "zevo_test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <dlfcn.h>
#include <string>
#include <unistd.h>
#include <vector>

using namespace ZevoTest;

namespace {

// dlsym gives back an untyped pointer, so the compiler cannot check this signature against the
// library and the order has to be kept by hand: stream count, descriptors, quality, flags, block
// size, then three pairs of output pointer and output size.
typedef int32_t (*XmaEncode)(uint32_t, const void*, uint32_t, uint32_t, uint32_t, void**, uint32_t*, void**,
                             uint32_t*, void**, uint32_t*);
typedef void (*XmaFree)(void*);

// Passed to the library as raw memory, so the field order and widths are a binary contract. The
// fields up to extraSize take 18 bytes and rest takes 22, which puts samples at offset 40 with no
// padding; the 8-byte pointer and four 32-bit words then end at 64.
struct Descriptor
{
    uint16_t formatTag, channels;
    uint32_t sampleRate, bytesPerSecond;
    uint16_t blockAlign, bitsPerSample, extraSize;
    uint8_t rest[22];
    const void* samples;
    uint32_t bytes, loopStart, loopLength, reserved;
};
static_assert(sizeof(Descriptor) == 64, "descriptor layout");

class XmaLibrary : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char exe[4096] = {};
        // readlink does not terminate the string, so one byte of the zeroed buffer is held back as
        // the terminator.
        ASSERT_GT(readlink("/proc/self/exe", exe, sizeof(exe) - 1), 0);
        std::string path(exe);
        // Keeping everything up to the last slash makes the lookup independent of the working
        // directory.
        path = path.substr(0, path.rfind('/') + 1) + "libdravik.so";
        // RTLD_NOW resolves the library's symbols here, so an unresolved one fails this load and
        // not a later call.
        mHandle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(mHandle, nullptr) << "libdravik.so beside the tests";
        mEncode = (XmaEncode)dlsym(mHandle, "ZEVO_XMA2InMemoryEncoder");
        mFree = (XmaFree)dlsym(mHandle, "ZEVO_XMA2Free");
        ASSERT_NE(mEncode, nullptr);
        ASSERT_NE(mFree, nullptr);
        resetStreams();
    }
    // Describes the same buffer in both streams: 2048 samples are 4096 bytes, and at 4 bytes per
    // stereo frame that is 1024 frames, the length the loop cases are measured against.
    void resetStreams()
    {
        for (Descriptor& d : mStreams) {
            memset(&d, 0, sizeof(d));
            d.formatTag = 1;
            d.channels = 2;
            d.sampleRate = 44100;
            d.blockAlign = 4;
            d.bitsPerSample = 16;
            d.samples = mSamples.data();
            d.bytes = (uint32_t)(mSamples.size() * 2);
        }
    }
    void TearDown() override
    {
        // TearDown also runs after a failed assertion in SetUp, when the handle may still be null.
        if (mHandle)
            dlclose(mHandle);
    }

    void* mHandle = nullptr;
    XmaEncode mEncode = nullptr;
    XmaFree mFree = nullptr;
    std::vector<int16_t> mSamples = std::vector<int16_t>(2048, 100);
    Descriptor mStreams[2];
};

TEST_F(XmaLibrary, EveryArgumentIsChecked)
{
    struct Case
    {
        const char* name;
        uint32_t streams, quality, flags, block;
        // A plain function pointer, so the lambdas in the table cannot capture; null leaves the
        // streams as resetStreams made them.
        void (*change)(Descriptor* d);
        bool nullOutput;
        uint32_t expected;
    };
    const Case cases[] = {
        { "block size 0", 1, 50, 0, 0, nullptr, false, 0x80070057u },
        { "no streams", 0, 50, 0, 32, nullptr, false, 0x80070057u },
        { "flags of 32", 1, 50, 32, 32, nullptr, false, 0x80070057u },
        { "flag bit 4", 1, 50, 4, 32, nullptr, false, 0x80070057u },
        { "null output", 1, 50, 0, 32, nullptr, true, 0x80070057u },
        { "quality 0", 1, 0, 0, 32, nullptr, false, 0x88890003u },
        { "quality 101", 1, 101, 0, 32, nullptr, false, 0x88890003u },
        { "rates differ", 2, 50, 0, 32, [](Descriptor* d) { d[1].sampleRate = 48000; }, false, 0x80070057u },
        { "three channels", 1, 50, 0, 32, [](Descriptor* d) { d[0].channels = 3; }, false, 0x80070057u },
        { "8 bits", 1, 50, 0, 32, [](Descriptor* d) { d[0].bitsPerSample = 8; }, false, 0x80070057u },
        { "loop one frame past the end", 1, 50, 0, 32, [](Descriptor* d) { d[0].loopLength = 1025; }, false,
          0x88890001u },
        { "loop sum overflows", 1, 50, 0, 32,
          [](Descriptor* d) {
              // The sum wraps in 32 bits to 0x10, or 16, which is below the 1024 frames; a check
              // on the wrapped sum would accept this loop.
              d[0].loopStart = 0xFFFFFFF0u;
              d[0].loopLength = 0x20;
          },
          false, 0x88890001u },
        // Valid arguments reach the kit, which fails even at quality 100 after the retries.
        { "quality 100 accepted", 1, 100, 0, 32, nullptr, false, 0x80004005u },
        { "valid, flag 8", 2, 1, 8, 32, nullptr, false, 0x80004005u },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A change made by one case would otherwise carry over into the next.
        resetStreams();
        if (c.change)
            c.change(mStreams);
        // The outputs start as non-null pointers and sizes of 7, so that the library clearing them
        // can be told from it leaving them alone.
        void* data = &mSamples;
        void* seek = &mSamples;
        uint32_t dataSize = 7, seekSize = 7;
        const int32_t r = mEncode(c.streams, mStreams, c.quality, c.flags, c.block, &data,
                                  c.nullOutput ? nullptr : &dataSize, nullptr, nullptr, &seek, &seekSize);
        EXPECT_EQ((uint32_t)r, c.expected);
        if (c.block != 0 && !c.nullOutput) {
            // Nothing is handed back from a failure.
            EXPECT_EQ(data, nullptr);
            EXPECT_EQ(dataSize, 0u);
            EXPECT_EQ(seek, nullptr);
            EXPECT_EQ(seekSize, 0u);
        }
    }
    mFree(nullptr);
}

TEST(BankXmaBuild, FailsAsAnEncoderFailureWithTheShippedLibrary)
{
    TempFolder folder;
    const std::string source = folder.file("tone.wav");
    ASSERT_TRUE(writeFile(source, riffWave({ fmtChunk(1, 2, 48000, 16), chunk("data", patternBytes(4096, 2, 2, 3)) })));
    ASSERT_EQ(VQZBank_Init(0, VQZBANK_INIT_NORMAL, 2, folder.file("cache").c_str()), VQZBANK_RESULT_OK);
    const char* path = source.c_str();
    VQZBANK_SUBSOUND_DESC desc;
    memset(&desc, 0, sizeof(desc));
    desc.sourcePaths = &path;
    desc.sourceCount = 1;
    EXPECT_EQ(VQZBank_Build(&desc, 1, VQZBANK_FORMAT_XMA, 0, 50, nullptr, folder.file("x.vqz").c_str()),
              VQZBANK_RESULT_ENCODER_FAILED);
    // access returns 0 when the file exists, so any other value is the wanted outcome.
    EXPECT_NE(access(folder.file("x.vqz").c_str(), F_OK), 0) << "no container is written";
    VQZBank_Release();
}

} // namespace
