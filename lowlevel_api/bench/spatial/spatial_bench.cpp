// 3D and occlusion costs: what one more virtual 3D voice adds to an update, a mix of 1,000 moving 3D voices
// against the same mix in 2D, and line tests through 10,000 polygons with the tree against a plain loop.
#include "zevo.h"
#include "zevo_channeli.h"
#include "zevo_geometry_mgr.h"
#include "zevo_geometry_object.h"
#include "zevo_sound.h"
#include "zevo_systemi.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <random>
#include <time.h>
#include <vector>

using namespace Zevo;

namespace {

using Clock = std::chrono::steady_clock;

// CPU time of the calling thread.
double threadCpuSeconds()
{
    timespec now = {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return (double)now.tv_sec + (double)now.tv_nsec * 1e-9;
}

// A second of a quiet 16-bit mono constant, filled by the user-sound callback.
ZEVO_RESULT fillQuiet(ZEVO_SOUND* /*sound*/, void* data, unsigned int bytes)
{
    int16_t* samples = (int16_t*)data;
    for (unsigned int i = 0; i < bytes / 2; i++)
        samples[i] = 1000;
    return ZEVO_OK;
}

// An engine mixing one block per update with `real` software voices and room for `channels` voices.
struct BenchEngine
{
    System* system = nullptr;
    SystemI* s = nullptr;
    SoundI* sound = nullptr;
    std::vector<ChannelI*> voices;

    bool start(int channels, int real, bool is3D)
    {
        if (createSystem(&system) != ZEVO_OK)
            return false;
        s = (SystemI*)system;
        s->mNumSoftwareChannels = real;
        if (system->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT) != ZEVO_OK || system->init(channels, 0, nullptr) != ZEVO_OK)
            return false;
        ZEVO_CREATESOUNDEXINFO exinfo;
        memset(&exinfo, 0, sizeof(exinfo));
        exinfo.cbsize = (int)sizeof(exinfo);
        exinfo.format = ZEVO_SOUND_FORMAT_PCM16;
        exinfo.numchannels = 1;
        exinfo.defaultfrequency = 48000;
        exinfo.length = 48000 * 2;
        exinfo.pcmreadcallback = fillQuiet;
        return s->createSound(nullptr,
                              ZEVO_OPENUSER | ZEVO_CREATESAMPLE | ZEVO_LOOP_FORWARD | (is3D ? ZEVO_MODE_3D : ZEVO_MODE_2D),
                              &exinfo, &sound)
               == ZEVO_OK;
    }
    ChannelI* play(float distance)
    {
        ChannelI* voice = nullptr;
        if (s->playSound(sound, nullptr, true, &voice) != ZEVO_OK)
            return nullptr;
        unsigned int mode = 0;
        voice->getMode(&mode);
        if (mode & ZEVO_MODE_3D) {
            voice->set3DMinMaxDistance(1.0f, 10000.0f);
            const ZEVO_VECTOR at = { 0.0f, 0.0f, distance };
            voice->set3DAttributes(&at, nullptr);
        }
        voice->setPaused(false);
        voices.push_back(voice);
        return voice;
    }
    // Every 3D voice moves a little around its place.
    void move(int step)
    {
        for (size_t i = 0; i < voices.size(); i++) {
            ZEVO_VECTOR at = voices[i]->mPosition;
            at.x = (float)((step + (int)i) % 7) - 3.0f;
            const ZEVO_VECTOR velocity = { 1.0f, 0.0f, 0.0f };
            voices[i]->set3DAttributes(&at, &velocity);
        }
    }
    ~BenchEngine()
    {
        if (sound)
            sound->release();
        if (system)
            system->release();
    }
};

// (update with N virtual 3D voices - update with none) / N, the 64 real voices in both.
void BM_VirtualVoiceUpdateCost(benchmark::State& state)
{
    const int virtuals = (int)state.range(0);
    BenchEngine plain, crowded;
    if (!plain.start(64, 64, true) || !crowded.start(64 + virtuals, 64, true)) {
        state.SkipWithError("no engine");
        return;
    }
    for (int i = 0; i < 64; i++) {
        plain.play(2.0f);
        crowded.play(2.0f);
    }
    for (int i = 0; i < virtuals; i++)
        crowded.play(500.0f + (float)i);
    for (int i = 0; i < 8; i++) {
        plain.system->update();
        crowded.system->update();
    }
    double plainSeconds = 0.0, crowdedSeconds = 0.0;
    int step = 0;
    for (auto _ : state) {
        plain.move(step);
        crowded.move(step);
        step++;
        Clock::time_point t0 = Clock::now();
        plain.system->update();
        Clock::time_point t1 = Clock::now();
        crowded.system->update();
        Clock::time_point t2 = Clock::now();
        plainSeconds += std::chrono::duration<double>(t1 - t0).count();
        crowdedSeconds += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(std::chrono::duration<double>(t2 - t1).count());
    }
    const double iterations = (double)state.iterations();
    state.counters["us_per_virtual_voice"] = (crowdedSeconds - plainSeconds) / iterations / virtuals * 1e6;
    state.counters["goal_us"] = 1.0;
}

// Each engine's update in a frame of its own, so that an instruction profile of one run splits the two mixes
// (callgrind_annotate --inclusive=yes: updateFlat against updateSpatial). The counts keep the two bodies apart,
// so the compiler cannot fold them into one.
int gFlatUpdates = 0, gSpatialUpdates = 0;
__attribute__((noinline)) void updateFlat(System* system)
{
    system->update();
    gFlatUpdates++;
}
__attribute__((noinline)) void updateSpatial(System* system)
{
    system->update();
    gSpatialUpdates += 2;
}

// A mix of 1,000 real voices whose 3D positions move, against the same 1,000 voices in 2D, in one run.
void BM_Mix1000Real3DAgainst2D(benchmark::State& state)
{
    BenchEngine flat, spatial;
    if (!flat.start(1000, 1000, false) || !spatial.start(1000, 1000, true)) {
        state.SkipWithError("no engine");
        return;
    }
    for (int i = 0; i < 1000; i++) {
        flat.play(0.0f);
        spatial.play(2.0f + (float)(i % 50));
    }
    flat.system->update();
    spatial.system->update();
    double flatSeconds = 0.0, spatialSeconds = 0.0, flatCpu = 0.0, spatialCpu = 0.0;
    int step = 0;
    for (auto _ : state) {
        spatial.move(step++);
        const double c0 = threadCpuSeconds();
        Clock::time_point t0 = Clock::now();
        updateFlat(flat.system);
        Clock::time_point t1 = Clock::now();
        const double c1 = threadCpuSeconds();
        updateSpatial(spatial.system);
        Clock::time_point t2 = Clock::now();
        const double c2 = threadCpuSeconds();
        flatSeconds += std::chrono::duration<double>(t1 - t0).count();
        spatialSeconds += std::chrono::duration<double>(t2 - t1).count();
        flatCpu += c1 - c0;
        spatialCpu += c2 - c1;
        state.SetIterationTime(std::chrono::duration<double>(t2 - t1).count());
    }
    state.counters["ratio_3d_to_2d"] = flatSeconds > 0.0 ? spatialSeconds / flatSeconds : 0.0;
    // The same ratio in this thread's CPU time (the no-sound output mixes inside the update), which time slices
    // lost to other processes on a busy machine do not count.
    state.counters["cpu_ratio_3d_to_2d"] = flatCpu > 0.0 ? spatialCpu / flatCpu : 0.0;
    state.counters["goal_ratio"] = 1.25;
}

// 10,000 small walls scattered over a 400-unit world.
struct Walls
{
    BenchEngine engine;
    GeometryObject* object = nullptr;
    std::vector<std::pair<ZEVO_VECTOR, ZEVO_VECTOR>> segments;

    bool build()
    {
        if (!engine.start(8, 8, true) || engine.s->createGeometry(10000, &object) != ZEVO_OK)
            return false;
        std::mt19937 random(99);
        std::uniform_real_distribution<float> place(-200.0f, 200.0f);
        for (int i = 0; i < 10000; i++) {
            const float x = place(random), y = place(random), z = place(random);
            const ZEVO_VECTOR square[] = { { x - 1, y - 1, z }, { x - 1, y + 1, z }, { x + 1, y + 1, z },
                                           { x + 1, y - 1, z } };
            if (object->addPolygon(0.1f, 0.1f, true, 4, square, nullptr) != ZEVO_OK)
                return false;
        }
        for (int i = 0; i < 256; i++)
            segments.push_back({ { place(random), place(random), place(random) },
                                 { place(random), place(random), place(random) } });
        float direct = 0.0f;
        // The first query rebuilds the polygons.
        return engine.s->mGeometryManager->lineTestAll(&segments[0].first, &segments[0].second, &direct, nullptr)
               == ZEVO_OK;
    }
};

bool collectPolygon(GeometryTreeNode* node, void* list)
{
    ((std::vector<GeometryPolygon*>*)list)->push_back((GeometryPolygon*)node);
    return true;
}

void BM_LineTest10000Polygons(benchmark::State& state)
{
    const bool bruteForce = state.range(0) != 0;
    Walls walls;
    if (!walls.build()) {
        state.SkipWithError("no geometry");
        return;
    }
    // Every polygon, for the plain loop (the object sits at the origin unrotated).
    std::vector<GeometryPolygon*> polygons;
    GeometryTree* tree = &walls.object->mPolygonTree;
    std::vector<GeometryTreeNode*> stack;
    if (tree->root())
        stack.push_back(tree->root());
    while (!stack.empty()) {
        GeometryTreeNode* node = stack.back();
        stack.pop_back();
        for (GeometryTreeNode* chained = node->mNext; chained; chained = chained->mNext)
            collectPolygon(chained, &polygons);
        if (node->isLeaf()) {
            collectPolygon(node, &polygons);
        } else {
            stack.push_back(node->mHigh);
            stack.push_back(node->mLow);
        }
    }
    if (polygons.size() != 10000) {
        state.SkipWithError("polygons missing from the tree");
        return;
    }
    GeometryMgr* manager = walls.engine.s->mGeometryManager;
    size_t at = 0;
    float sum = 0.0f;
    for (auto _ : state) {
        const auto& segment = walls.segments[at++ % walls.segments.size()];
        if (bruteForce) {
            OcclusionQuery query = {};
            memcpy(query.mStart, &segment.first, sizeof(query.mStart));
            memcpy(query.mEnd, &segment.second, sizeof(query.mEnd));
            query.mDirect = query.mReverb = 1.0f;
            for (GeometryPolygon* polygon : polygons)
                if (!GeometryObject::testPolygon(polygon, &query))
                    break;
            sum += query.mDirect;
        } else {
            float direct = 0.0f;
            manager->lineTestAll(&segment.first, &segment.second, &direct, nullptr);
            sum += 1.0f - direct;
        }
    }
    benchmark::DoNotOptimize(sum);
}

} // namespace

BENCHMARK(BM_VirtualVoiceUpdateCost)->Arg(1000)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Mix1000Real3DAgainst2D)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LineTest10000Polygons)->ArgName("brute_force")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
