#include "spatial_test_support.h"

#include "zevo_dsp_connectioni.h"
#include "zevo_dsp_fader.h"
#include "zevo_sound.h"

#include <algorithm>
#include <stdio.h>
#include <string.h>

using namespace Zevo;

namespace SpatialTest {

void Engine::start(int speakerMode, int maxChannels, unsigned int flags, int output, const std::string& wavPath)
{
    ASSERT_EQ(createSystem(&system), ZEVO_OK);
    s = (SystemI*)system;
    if (speakerMode != ZEVO_SPEAKERMODE_DEFAULT) {
        ASSERT_EQ(system->setSoftwareFormat(48000, speakerMode, 0), ZEVO_OK);
    }
    ASSERT_EQ(system->setOutput(output), ZEVO_OK);
    ASSERT_EQ(system->init(maxChannels, flags | ZEVO_INIT_STREAM_FROM_UPDATE,
                           wavPath.empty() ? nullptr : (void*)wavPath.c_str()),
              ZEVO_OK);
}

void Engine::makeSound(const std::vector<float>& samples, bool is3D)
{
    if (sound)
        sound->release();
    sound = nullptr;
    const std::string path = folder.file("source.wav");
    ASSERT_TRUE(ZevoTest::writeMonoFloatWav(path, 48000, samples));
    ASSERT_EQ(s->createSound(path.c_str(), ZEVO_CREATESAMPLE | ZEVO_LOOP_FORWARD | (is3D ? ZEVO_MODE_3D : 0u),
                             nullptr, &sound),
              ZEVO_OK);
}

ChannelI* Engine::play(bool paused)
{
    ChannelI* voice = nullptr;
    EXPECT_EQ(s->playSound(sound, nullptr, paused, &voice), ZEVO_OK);
    return voice;
}

void Engine::update(int times)
{
    for (int i = 0; i < times; i++)
        ASSERT_EQ(system->update(), ZEVO_OK);
}

void Engine::stop()
{
    if (sound)
        sound->release();
    sound = nullptr;
    if (system) {
        EXPECT_EQ(system->release(), ZEVO_OK);
    }
    system = nullptr;
    s = nullptr;
}

std::vector<float> readWavSamples(const std::string& path, int* channels)
{
    std::vector<float> out;
    *channels = 0;
    FILE* file = fopen(path.c_str(), "rb");
    if (!file)
        return out;
    std::vector<unsigned char> b;
    unsigned char chunk[4096];
    size_t n;
    while ((n = fread(chunk, 1, sizeof(chunk), file)) > 0)
        b.insert(b.end(), chunk, chunk + n);
    fclose(file);
    int format = 0, bits = 0;
    for (size_t at = 12; at + 8 <= b.size();) {
        const uint32_t size = b[at + 4] | b[at + 5] << 8 | b[at + 6] << 16 | (uint32_t)b[at + 7] << 24;
        if (!memcmp(&b[at], "fmt ", 4) && at + 24 <= b.size()) {
            format = b[at + 8] | b[at + 9] << 8;
            *channels = b[at + 10] | b[at + 11] << 8;
            bits = b[at + 22] | b[at + 23] << 8;
        } else if (!memcmp(&b[at], "data", 4) && bits >= 8) {
            const size_t end = std::min(b.size(), at + 8 + (size_t)size);
            for (size_t p = at + 8; p + (size_t)bits / 8 <= end; p += (size_t)bits / 8) {
                if (bits == 32 && format != 1) {
                    float f;
                    memcpy(&f, &b[p], 4);
                    out.push_back(f);
                } else if (bits == 16) {
                    out.push_back((float)(int16_t)(b[p] | b[p + 1] << 8) / 32768.0f);
                }
            }
            break;
        }
        at += 8 + size + (size & 1);
    }
    return out;
}

void connectionMatrix(ChannelI* voice, float matrix[8 * 32], int* outputs, int* inputs)
{
    for (int i = 0; i < 8 * 32; i++)
        matrix[i] = 0.0f;
    *outputs = *inputs = 0;
    ASSERT_NE(voice->mDSPFader, nullptr);
    DSPConnectionI* connection = ((DSPFader*)voice->mDSPFader)->mConnection;
    ASSERT_NE(connection, nullptr);
    ASSERT_EQ(connection->getMixMatrix(matrix, outputs, inputs, 32), ZEVO_OK);
}

} // namespace SpatialTest
