/*
 * Turns one generated signal into a file of each codec, through a table of makers that take the
 * signal's WAV and return the path of what they wrote. WAV hands its input back, AIFF is put
 * together here byte by byte, and the others run command-line encoders. codecFile ties it
 * together: under one lock it writes the WAV, calls the maker and keeps the path in a static map,
 * with the files in a static temporary folder. A failed write or encoder is reported as a test
 * failure, but the path is returned all the same.
 */
#include "zevo_codec_files.h"

#include "zevo_codec_test_support.h"
#include "zevo_mpeg_test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <mutex>

using namespace ZevoTest;

namespace CodecFiles {

namespace {

// Appends the low bytes of v, highest first: 0x1234 in 2 bytes gives 0x12, 0x34. At most 4 bytes,
// the width of v.
void putBE(Bytes& b, unsigned int v, int bytes)
{
    for (int i = bytes - 1; i >= 0; i--)
        b.push_back((unsigned char)(v >> (8 * i)));
}

} // namespace

std::string writeAiff(const std::string& path, const std::vector<short>& pcm)
{
    Bytes comm;
    putBE(comm, kChannels, 2);
    putBE(comm, (unsigned int)(pcm.size() / kChannels), 4);
    putBE(comm, 16, 2);
    // 44100 as an 80-bit extended: exponent 16383 + 15, mantissa 44100 << 16.
    putBE(comm, 16383 + 15, 2);
    // kRate is unsigned, so 0xAC440000 fits, and its top bit is set as the format's explicit
    // integer bit requires.
    putBE(comm, kRate << 16, 4);
    putBE(comm, 0, 4);
    // The sound chunk starts with two 4-byte fields, offset and block size, both 0 here.
    Bytes ssnd(8, 0);
    for (short s : pcm)
        putBE(ssnd, (unsigned short)s, 2);
    Bytes body = { 'A', 'I', 'F', 'F', 'C', 'O', 'M', 'M' };
    putBE(body, (unsigned int)comm.size(), 4);
    append(body, comm);
    for (char c : { 'S', 'S', 'N', 'D' })
        body.push_back((unsigned char)c);
    putBE(body, (unsigned int)ssnd.size(), 4);
    append(body, ssnd);
    Bytes file = { 'F', 'O', 'R', 'M' };
    putBE(file, (unsigned int)body.size(), 4);
    append(file, body);
    EXPECT_TRUE(writeFile(path, file));
    return path;
}

std::string run(const std::string& command, const std::string& out)
{
    EXPECT_EQ(std::system(command.c_str()), 0) << command << " (scripts/setup.sh installs the encoders)";
    return out;
}

const std::vector<Codec>& streamedCodecs()
{
    static const std::vector<Codec> codecs = {
        { "WAV", [](const TempFolder&, const std::string& wav, const std::vector<short>&) { return wav; } },
        { "AIFF",
          [](const TempFolder& f, const std::string& wav, const std::vector<short>& pcm) {
              return writeAiff(wav.substr(0, wav.size() - 4) + ".aiff", pcm);
          } },
        { "FLAC",
          [](const TempFolder&, const std::string& wav, const std::vector<short>&) {
              const std::string out = wav.substr(0, wav.size() - 4) + ".flac";
              return run("flac -s -f -o '" + out + "' '" + wav + "'", out);
          } },
        { "Vorbis",
          [](const TempFolder&, const std::string& wav, const std::vector<short>&) {
              const std::string out = wav.substr(0, wav.size() - 4) + ".ogg";
              return run("oggenc -Q -q 3 -o '" + out + "' '" + wav + "'", out);
          } },
        { "MP3",
          [](const TempFolder&, const std::string& wav, const std::vector<short>&) {
              const std::string out = wav.substr(0, wav.size() - 4) + ".mp3";
              EXPECT_TRUE(encodeMpeg("lame", "-b 128 -m j", wav, out)) << "scripts/setup.sh installs lame";
              return out;
          } },
    };
    return codecs;
}

// Starts from a copy, so the list of streamed codecs stays without the extra entry.
const std::vector<Codec>& seekingCodecs()
{
    static const std::vector<Codec> codecs = [] {
        std::vector<Codec> all = streamedCodecs();
        all.push_back({ "FLACNoSeekTable",
            [](const TempFolder&, const std::string& wav, const std::vector<short>&) {
                const std::string out = wav.substr(0, wav.size() - 4) + ".flac";
                return run("flac -s -f --no-seektable -o '" + out + "' '" + wav + "'", out);
            } });
        return all;
    }();
    return codecs;
}

const std::string& codecFile(const Codec& codec, unsigned int frames)
{
    static std::mutex lock;
    std::lock_guard<std::mutex> hold(lock);
    static TempFolder folder;
    static std::map<std::string, std::string> made;
    // The codec's name is part of the file name too, which keeps the two kinds of .flac file
    // apart.
    const std::string key = std::string(codec.name) + "-" + std::to_string(frames);
    auto found = made.find(key);
    if (found != made.end())
        return found->second;
    const std::vector<short> pcm = mpegTestSignal(frames, kChannels, kRate, 7);
    const std::string wav = folder.file(key + ".wav");
    EXPECT_TRUE(writePcmWav(wav, pcm, kChannels, kRate));
    // The returned reference stays valid as the map grows, because std::map does not move its
    // entries.
    return made[key] = codec.make(folder, wav, pcm);
}

} // namespace CodecFiles
