// The test signal in every codec the engine streams, made with the encoders the other codec tests use (and a
// tracker song of our own writer): the files the stream tests serve and compare with.
#pragma once

#include "zevo_test_support.h"

#include <functional>
#include <string>
#include <vector>

namespace CodecFiles {

constexpr unsigned int kRate = 44100;
constexpr unsigned int kChannels = 2;

struct Codec
{
    const char* name;
    /// Writes the file from the signal's WAV (and the signal), gives its path.
    std::function<std::string(const ZevoTest::TempFolder&, const std::string& wav, const std::vector<short>& pcm)>
        make;
};

/// WAV, AIFF, FLAC, Vorbis and MP3.
const std::vector<Codec>& streamedCodecs();

/// The streamed codecs, and FLAC without a seek table, whose decoder finds a frame far into the file by reading
/// its way there: the files a seek test seeks in.
const std::vector<Codec>& seekingCodecs();

/// 16-bit stereo AIFF of the signal at kRate.
std::string writeAiff(const std::string& path, const std::vector<short>& pcm);

/// The signal (seed 7) of `frames` frames in `codec`, made once per run and length.
const std::string& codecFile(const Codec& codec, unsigned int frames);

/// Runs an encoder's command line; gives `out`.
std::string run(const std::string& command, const std::string& out);

} // namespace CodecFiles
