#pragma once

// The values the bundled example project is authored with: the generator writes its audio and
// objects from them, and the end-to-end test derives what each event must sound like from them.
namespace example {

constexpr int SampleRate = 48000;

// Audio files: mono 16-bit at 48 kHz unless said otherwise. Tones are sines of the frequency at
// the peak level (dB full scale) with 5 ms ramps at both ends.
struct Tone
{
    const char* path;
    double frequency;
    double seconds;
    double peakDb;
};

// The beep: 0.4 s at 880 Hz, peak 16000.
constexpr Tone Beep { "SFX/Beep.wav", 880.0, 0.4, -6.25 };
// The three steps of the footsteps playlists, told apart by frequency.
constexpr Tone Steps[3] = { { "SFX/Footsteps/Step 1.wav", 400.0, 0.15, -6.0 },
    { "SFX/Footsteps/Step 2.wav", 600.0, 0.15, -6.0 }, { "SFX/Footsteps/Step 3.wav", 800.0, 0.15, -6.0 } };
// The surfaces the "Surface" parameter chooses between.
constexpr Tone Grass { "SFX/Footsteps/Grass.wav", 330.0, 0.3, -6.0 };
constexpr Tone Gravel { "SFX/Footsteps/Gravel.wav", 990.0, 0.3, -6.0 };
// The hum a sustain point holds (a loop of it) and the tone that follows the cue.
constexpr Tone ChargeHum { "SFX/Charge Hum.wav", 300.0, 0.5, -12.0 };
constexpr Tone ChargeRelease { "SFX/Charge Release.wav", 1200.0, 0.3, -6.0 };
// The looping engine tone the "RPM" parameter moves in volume and pitch.
constexpr Tone Engine { "Vehicles/Engine.wav", 220.0, 1.0, -6.0 };
// A bird call the scatterer spreads.
constexpr Tone Bird { "Ambience/Bird.wav", 2000.0, 0.08, -12.0 };
// The fountain the 3D event places (a loop of it).
constexpr Tone Fountain { "Ambience/Fountain.wav", 500.0, 1.0, -6.0 };
// The announcer line a game gives the programmer instrument, and its placeholder.
constexpr Tone AnnouncerLine { "Dialogue/Announcer Line.wav", 700.0, 0.6, -6.0 };

// The music theme: two seconds of a slow stereo chord (the existing asset).
constexpr const char* ThemePath = "Music/Theme.wav";
constexpr double ThemeSeconds = 2.0;

// A chirp from 200 Hz to 2 kHz over its length, at -6 dB; an envelope modulator follows the
// Dialogue bus's side chain on its volume.
constexpr const char* WhooshPath = "SFX/Whoosh.wav";
constexpr double WhooshSeconds = 0.6;

// The marker music: ten steps of 0.25 s, step i a sine of StepBase + i * StepSpacing Hz.
constexpr const char* MarkerMusicPath = "Music/Arrangement.wav";
constexpr int MarkerSteps = 10;
constexpr double MarkerStepSeconds = 0.25;
constexpr double MarkerStepBase = 300.0;
constexpr double MarkerStepSpacing = 150.0;
constexpr double MarkerPeakDb = -6.0;
// Its event: a loop region over steps 2 and 3 while "Loop Music" is 1; a transition marker at
// the start of step 6 jumps to the marker "Coda" at the start of step 8.
constexpr double LoopStart = 0.5;
constexpr double LoopEnd = 1.0;
constexpr double TransitionAt = 1.5;
constexpr double CodaAt = 2.0;

// Wind noise: its RMS level in dB full scale. The long file streams from disk; the gust is its
// first two seconds, loaded into memory.
constexpr const char* WindPath = "Ambience/Wind.wav";
constexpr double WindSeconds = 8.0;
constexpr const char* GustPath = "Ambience/Wind Gust.wav";
constexpr double GustSeconds = 2.0;
constexpr double WindRmsDb = -20.0;

// Plug-ins of the test plug-in library (built once per variant of what it exports), which the
// project's "Plugins" folder holds when the example is written, built or played: a gain effect
// that scales its input by its "Gain" parameter, and a generator of a steady level.
constexpr const char* GainPluginLibrary = "libzevo_test_plugins_7.so";
constexpr const char* GainPlugin = "Zevo Test Gain";
constexpr const char* TonePluginLibrary = "libzevo_test_plugins_10.so";
constexpr const char* TonePlugin = "Zevo Test Tone";
constexpr const char* PluginLibraries[] = { GainPluginLibrary, TonePluginLibrary };

// The drone: the generator plug-in as the instrument of an event, for this long; the generator
// writes a steady mono level.
constexpr double DroneSeconds = 0.5;
constexpr double ToneLevel = 0.25;

// Event and bus levels.
constexpr float BeepTrackDb = -6.0f; // the beep event's master track
constexpr float BeepPluginGainDb = -5.0f; // the gain plug-in on the beep event's master track
constexpr float GameplayVcaDb = -4.0f; // the "Gameplay" VCA over the SFX and Ambience buses
constexpr float PauseSnapshotMusicDb = -12.0f; // the "Pause Menu" snapshot on the Music bus
constexpr float ReverbSendDb = -6.0f; // the Ambience bus's send to the Reverb return

// The engine's "RPM" parameter (0 to 1): automation points of its sound's volume (dB) and pitch
// (semitones) at five positions.
constexpr int EnginePoints = 5;
constexpr double EngineRpm[EnginePoints] = { 0.0, 0.25, 0.5, 0.75, 1.0 };
constexpr float EngineVolumeDb[EnginePoints] = { -18.0f, -12.0f, -8.0f, -4.0f, 0.0f };
constexpr float EnginePitch[EnginePoints] = { 0.0f, 3.0f, 5.0f, 7.0f, 12.0f };
constexpr double EngineSoundSeconds = 8.0;

// The fountain's spatialiser: linear roll-off between these distances.
constexpr float FountainMinDistance = 1.0f;
constexpr float FountainMaxDistance = 21.0f;

// The scatterer: bird calls 150 to 300 ms apart over the instrument's 2 s.
constexpr double BirdsSeconds = 2.0;
constexpr float BirdsMinIntervalMs = 150.0f;
constexpr float BirdsMaxIntervalMs = 300.0f;

// The nested event: the beep event placed at this time.
constexpr double StingerBeepAt = 0.5;

// The programmer instrument's region.
constexpr double AnnouncerSeconds = 1.0;

// The charge: the hum loops from 0 until the sustain point is released, then the release tone
// follows at ChargeReleaseAt.
constexpr double ChargeSustainAt = 0.5;
constexpr double ChargeReleaseAt = 1.0;

// The swell: a tone with an ADSR envelope on its volume, rising from silence over the attack.
constexpr Tone Swell { "SFX/Swell.wav", 450.0, 1.5, -6.0 };
constexpr float SwellAttackMs = 400.0f;

// The impact: a burst of noise of this RMS level, its volume lowered at random by up to the
// random modulator's amount on every start.
constexpr const char* ImpactPath = "SFX/Impact.wav";
constexpr double ImpactSeconds = 0.25;
constexpr double ImpactRmsDb = -12.0;
constexpr float ImpactRandomDb = 3.0f;

} // namespace example
