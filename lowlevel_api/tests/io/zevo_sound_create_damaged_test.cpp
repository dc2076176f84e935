// Sound creation over damaged files that fuzzing found, kept in the fuzz regressions (their first byte chooses
// the fuzz entry's mode; here every one is made a sample): from memory and from a disk file, each ends in its
// result without taking memory its bytes cannot fill, and a sample-bank container whose MPEG sub-sound is
// refused after the codec opened leaves its file to the sound creation alone.
#include "zevo.h"
#include "zevo_codec_test_support.h"
#include "zevo_test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace zevo_test_paths {
extern const char FUZZ_REGRESSIONS[];
}

using namespace Zevo;
using namespace ZevoTest;

namespace {

/// Growth of the pool's peak that no input of a few KB may cause.
const int kMostPeakGrowth = 64 << 20;

struct Damaged
{
    const char* input; ///< Below the fuzz regressions: entry folder and file.
    int type; ///< The type the fuzz entry suggests, or unknown.
    ZEVO_RESULT result;
    unsigned int length; ///< Frames of the sample made.
};

const Damaged kDamaged[] = {
    // Sub-sound lengths of 1.2 to 2 GB of PCM in containers of a few KB.
    { "vqz5_container/vqz5_mpeg_length_1200MB", ZEVO_SOUND_TYPE_VQZ, ZEVO_ERR_FILE_BAD, 0 },
    { "vqz5_container/vqz5_mpeg_length_2GB_min", ZEVO_SOUND_TYPE_VQZ, ZEVO_ERR_FILE_BAD, 0 },
    { "vqz5_container/vqz5_mpeg_oom_fuzzed", ZEVO_SOUND_TYPE_VQZ, ZEVO_ERR_FILE_BAD, 0 },
    { "vqz5_container/vqz5_vorbis_length_1200MB", ZEVO_SOUND_TYPE_VQZ, ZEVO_ERR_FILE_BAD, 0 },
    // MPEG sub-sounds refused after the container's codec opened: the file was closed twice.
    { "vqz5_container/vqz5_mpeg_zero_length_uaf", ZEVO_SOUND_TYPE_VQZ, ZEVO_ERR_PLUGIN, 0 },
    { "vqz5_container/vqz5_mpeg_uaf_fuzzed", ZEVO_SOUND_TYPE_VQZ, ZEVO_ERR_PLUGIN, 0 },
    // A FLAC total and an Ogg last granule of 500 million frames: the frames there load, as many as the flac
    // tool and oggdec decode.
    { "sound_create/flac_total_samples_500M", ZEVO_SOUND_TYPE_UNKNOWN, ZEVO_OK, 3307 },
    { "sound_create/ogg_last_granule_500M", ZEVO_SOUND_TYPE_UNKNOWN, ZEVO_OK, 3584 },
};

int poolPeak()
{
    int current = 0, peak = 0;
    EXPECT_EQ(getMemoryStats(&current, &peak, false), ZEVO_OK);
    return peak;
}

class DamagedSoundCreate : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(startNoSoundEngine(&mSystem, 4)); }
    void TearDown() override
    {
        if (mSystem) {
            EXPECT_EQ(mSystem->release(), ZEVO_OK);
        }
    }

    /// Creates the sample from memory or from `path` and checks its result, its length and the pool's peak.
    void create(const Damaged& d, const Bytes& file, const std::string& path)
    {
        ZEVO_CREATESOUNDEXINFO exinfo = {};
        exinfo.cbsize = (int)sizeof(exinfo);
        exinfo.suggestedsoundtype = d.type;
        unsigned int mode = ZEVO_CREATESAMPLE | ZEVO_MODE_2D;
        const char* source = path.c_str();
        if (path.empty()) {
            mode |= ZEVO_OPENMEMORY;
            exinfo.length = (unsigned int)file.size();
            source = (const char*)file.data();
        }
        const int before = poolPeak();
        Sound* sound = nullptr;
        EXPECT_EQ(mSystem->createSound(source, mode, &exinfo, &sound), d.result);
        EXPECT_LT(poolPeak() - before, kMostPeakGrowth);
        if (!sound)
            return;
        unsigned int length = 0;
        EXPECT_EQ(sound->getLength(&length, ZEVO_TIMEUNIT_PCM), ZEVO_OK);
        EXPECT_EQ(length, d.length);
        EXPECT_EQ(sound->release(), ZEVO_OK);
    }

    TempFolder mFolder;
    System* mSystem = nullptr;
};

} // namespace

TEST_F(DamagedSoundCreate, FromMemoryAndFromAFileEndInTheirResultWithinTheirBytes)
{
    for (const Damaged& d : kDamaged) {
        SCOPED_TRACE(d.input);
        const Bytes kept = readFile(std::string(zevo_test_paths::FUZZ_REGRESSIONS) + "/" + d.input);
        ASSERT_GT(kept.size(), 1u) << "the fuzz regressions hold the input";
        const Bytes file(kept.begin() + 1, kept.end());
        {
            SCOPED_TRACE("from memory");
            create(d, file, "");
        }
        const std::string path = mFolder.file("damaged");
        ASSERT_TRUE(writeFile(path, file));
        {
            SCOPED_TRACE("from a file");
            create(d, file, path);
        }
    }
}
