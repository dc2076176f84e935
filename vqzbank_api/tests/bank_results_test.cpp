// Every result of the library from a scenario that produces it, with its text. The other results are produced
// by the tests of what reports them: 1 and 13 by the retry tests (a cached encoding without its format chunk,
// allocations made to fail), 4 by the XMA tests, and 5 and 21 by the fake encoder libraries and kits of their own
// test folders.
#include "bank_encoder.h"
#include "bank_writer_vqz5.h"
#include "vqzbank.h"
#include "zevo_codec_test_support.h"
#include "zevo_test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

using namespace ZevoTest;

namespace {

// Helpers for the table of scenarios. They share one folder, cache included, and the library is
// released after the test whatever state the last scenario left it in.
class BankResultScenarios : public ::testing::Test
{
protected:
    void TearDown() override { VQZBank_Release(); }

    // Writes a mono 16-bit file and returns its path. EXPECT is used because the function has a
    // result, so a failed write is reported while the scenario still goes on.
    std::string source(const std::string& name, unsigned int frames)
    {
        const std::string path = mFolder.file(name);
        EXPECT_TRUE(writeFile(path, riffWave({ fmtChunk(1, 1, 48000, 16), chunk("data", patternBytes(frames, 1, 2, 3)) })));
        return path;
    }

    /// Builds one sub-sound of `path` after initialising with `initFlags`.
    int buildOne(const std::string& path, unsigned int initFlags, int format, unsigned int buildFlags,
                 const std::string& out)
    {
        // The previous scenario may have left the library initialised, and a second init would
        // then answer 10 instead of the result under test.
        VQZBank_Release();
        int r = VQZBank_Init(0, initFlags, 1, mFolder.file("cache").c_str());
        // A failed init is passed on as the scenario's result, without trying to build.
        if (r != VQZBANK_RESULT_OK)
            return r;
        const char* p = path.c_str();
        VQZBANK_SUBSOUND_DESC d;
        memset(&d, 0, sizeof(d));
        d.sourcePaths = &p;
        d.sourceCount = 1;
        return VQZBank_Build(&d, 1, format, buildFlags, 0, nullptr, out.c_str());
    }

    TempFolder mFolder;
};

TEST_F(BankResultScenarios, EveryResultComesFromARealScenarioWithItsText)
{
    const std::string good = source("good.wav", 2000);
    const std::string out = mFolder.file("out.vqz");
    // Codes are written as plain numbers and not as the library's constants, so a renumbered
    // constant shows up as a failure.
    struct Row
    {
        int code;
        const char* text;
        std::function<int()> scenario;
    };
    const Row rows[] = {
        { 0, "No errors.", [&] { return buildOne(good, 0, VQZBANK_FORMAT_PCM, 0, out); } },
        { 2, "The build process was cancelled during compilation by the user.",
          [&] {
              // 32 sounds of one second each give two workers enough to do for the cancel to
              // arrive while the build runs.
              std::vector<std::string> paths;
              for (int i = 0; i < 32; i++)
                  paths.push_back(source("c" + std::to_string(i) + ".wav", 48000));
              // Filled after all the paths exist, since growing the vector of strings could move
              // them and invalidate their pointers.
              std::vector<const char*> p;
              for (const std::string& s : paths)
                  p.push_back(s.c_str());
              std::vector<VQZBANK_SUBSOUND_DESC> d(p.size());
              for (size_t i = 0; i < d.size(); i++) {
                  memset(&d[i], 0, sizeof(d[i]));
                  d[i].sourcePaths = &p[i];
                  d[i].sourceCount = 1;
              }
              VQZBank_Release();
              VQZBank_Init(0, VQZBANK_INIT_PROGRESS | VQZBANK_INIT_NOCACHEREUSE, 2, mFolder.file("cache").c_str());
              auto running = std::async(std::launch::async, [&] {
                  return VQZBank_Build(d.data(), (unsigned)d.size(), VQZBANK_FORMAT_ZADPCM, 0, 0, nullptr, out.c_str());
              });
              bool encoding = false;
              // Waits for the first encoding record, but also stops if the build ends by itself.
              // In that case the cancel comes too late, and the row fails on the build's own
              // result instead of hanging.
              while (!encoding && running.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
                  const VQZBANK_PROGRESSITEM* item = nullptr;
                  VQZBank_FetchNextProgressItem(&item);
                  if (item) {
                      encoding = item->stage == VQZBANK_STAGE_ENCODING;
                      VQZBank_ReleaseProgressItem(item);
                  } else {
                      std::this_thread::yield();
                  }
              }
              VQZBank_BuildCancel();
              // Waits for the build thread, which still reads the local paths and descriptors
              // through its captures.
              return (int)running.get();
          } },
        { 3, "The build process cannot continue due to previously ignored errors.",
          [&] {
              VQZBank_Release();
              VQZBank_Init(0, VQZBANK_INIT_CONTINUEONERROR, 1, mFolder.file("cache").c_str());
              // One good and one missing source. With errors ignored along the way, the build ends
              // in 3 rather than in the 8 that a missing file gives on its own further down.
              const std::string missing = mFolder.file("missing.wav");
              const char* p[2] = { good.c_str(), missing.c_str() };
              VQZBANK_SUBSOUND_DESC d[2];
              memset(d, 0, sizeof(d));
              for (int i = 0; i < 2; i++) {
                  d[i].sourcePaths = &p[i];
                  d[i].sourceCount = 1;
              }
              return (int)VQZBank_Build(d, 2, VQZBANK_FORMAT_PCM, 0, 0, nullptr, out.c_str());
          } },
        { 6, "Encoder for chosen format is not supported on this platform.",
          [&] {
              // Asked of the encoder factory directly, without going through the library's init
              // and build calls.
              VqzBank::BankEncoder* encoder = nullptr;
              return (int)VqzBank::BankEncoder::create(7, VqzBank::BankEncodeContext(), &encoder);
          } },
        { 7, "An operating system based file error was encountered.",
          [&] { return buildOne(good, 0, VQZBANK_FORMAT_PCM, 0, mFolder.file("no/such/folder/out.vqz")); } },
        { 8, "A specified file could not be found.",
          [&] { return buildOne(mFolder.file("absent.wav"), 0, VQZBANK_FORMAT_PCM, 0, out); } },
        { 9, "Internal error from Zevo sub-system.",
          [&] { return buildOne("http://audio.invalid/a.wav", 0, VQZBANK_FORMAT_PCM, 0, out); } },
        { 10, "Already initialized.",
          [&] {
              // Released first so that the first init succeeds and the second, with the same
              // arguments, is the one that is refused.
              VQZBank_Release();
              VQZBank_Init(0, 0, 1, nullptr);
              return (int)VQZBank_Init(0, 0, 1, nullptr);
          } },
        { 11, "The format of the source file is invalid.",
          [&] {
              // The file exists and can be read, but 400 letters hold no WAV header, so the
              // failure concerns its format and not a missing file.
              const std::string text = mFolder.file("text.wav");
              EXPECT_TRUE(writeFile(text, Bytes(400, 'x')));
              return buildOne(text, 0, VQZBANK_FORMAT_PCM, 0, out);
          } },
        { 12, "An invalid parameter has been passed to this function.",
          [&] { return (int)VQZBank_Init(1, 0, 1, nullptr); } },
        { 14, "Not initialized yet.",
          [&] {
              // Needed because buildOne in an earlier row leaves the library initialised.
              VQZBank_Release();
              VQZBANK_SUBSOUND_DESC d;
              memset(&d, 0, sizeof(d));
              return (int)VQZBank_Build(&d, 1, VQZBANK_FORMAT_PCM, 0, 0, nullptr, out.c_str());
          } },
        { 15, "Chosen encode format is not supported by this VQZ version.",
          [&] {
              // The writer is called directly with a single default entry, so no build has to
              // produce one. The format number 7 is the same one the encoder factory refuses
              // above.
              std::vector<VqzBank::BankEncoded> subs(1);
              std::atomic<bool> cancel { false };
              std::vector<uint8_t> bytes;
              std::string message;
              return (int)VqzBank::BankWriterVQZ5().write(subs, 7, nullptr, cancel, &bytes, &message);
          } },
        { 16, "Source file is too short for seamless looping. Looping disabled.",
          [&] { return buildOne(source("short.wav", 100), VQZBANK_INIT_STRICT, VQZBANK_FORMAT_ZADPCM, 0, out); } },
        { 17, "VQZBANK_BUILD_FILTERHIGHFREQ flag ignored: feature only supported by XMA format.",
          [&] { return buildOne(good, VQZBANK_INIT_STRICT, VQZBANK_FORMAT_PCM, VQZBANK_BUILD_FILTERHIGHFREQ, out); } },
        { 18, "VQZBANK_BUILD_DISABLESEEKING flag ignored: feature only supported by XMA format.",
          [&] { return buildOne(good, VQZBANK_INIT_STRICT, VQZBANK_FORMAT_PCM, VQZBANK_BUILD_DISABLESEEKING, out); } },
        { 19, "VQZBANK_BUILD_VQZ5_DONTWRITENAMES flag forced: cannot write names when source is from memory.",
          [&] {
              VQZBank_Release();
              // In strict mode a condition that would otherwise be a warning becomes the result of
              // the build; the rows for 16, 17 and 18 depend on this as well.
              VQZBank_Init(0, VQZBANK_INIT_STRICT, 1, mFolder.file("cache").c_str());
              // The descriptor refers to these bytes by pointer, so they have to stay alive until
              // the build returns.
              const Bytes wav = readFile(good);
              const void* buffers[1] = { wav.data() };
              unsigned int sizes[1] = { (unsigned int)wav.size() };
              VQZBANK_SUBSOUND_DESC d;
              memset(&d, 0, sizeof(d));
              // The path field stays null from the memset, which leaves the memory buffers as the
              // source. The sizes run parallel to the buffers, one entry each.
              d.sourceBuffers = buffers;
              d.sourceBufferSizes = sizes;
              d.sourceCount = 1;
              return (int)VQZBank_Build(&d, 1, VQZBANK_FORMAT_PCM, 0, 0, nullptr, out.c_str());
          } },
        { 20, "External encoder dynamic library not found",
          [&] { return buildOne(good, 0, VQZBANK_FORMAT_AT9_PS4, 0, out); } },
    };
    // Rows run in order on the same library state, so a scenario that needs a certain state sets
    // it up itself. The row for 12 does not release first: it expects the bad argument to be
    // reported even though the row before it has initialised the library.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.code);
        EXPECT_EQ(row.scenario(), row.code);
        // The text is looked up by the row's code and not by what the scenario returned, so the
        // two checks fail independently.
        EXPECT_STREQ(VQZBank_ResultText(row.code), row.text);
    }
    // A number outside the known results gets a fallback text, so callers can print any code.
    EXPECT_STREQ(VQZBank_ResultText(22), "Unknown error.");
}

} // namespace
