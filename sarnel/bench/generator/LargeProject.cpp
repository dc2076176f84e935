/*
 * Writes a project with a chosen number of events to disk, giving each event its own short WAV
 * file. A single loop drives a ProjectBuilder over a new data set, and the event's index decides
 * its names, its tones and which extras it gets, such as automation, a send or a second sound. The
 * project is saved once before the loop and again after it. The data set then closes before the
 * per-user folders are deleted. Failures return false with a message in error.
 */
#include "LargeProject.h"

#include "ProjectBuilder.h"

#include "../../tests/audio/WavFixtures.h"
#include "AudioBin/MasterAssetFolder.h"
#include "AudioFile.h"
#include "Model/Bank.h"
#include "Model/Event.h"
#include "Model/GameParameter.h"
#include "Model/GroupTrack.h"
#include "Model/Mixer.h"
#include "Model/MixerBusEffectChain.h"
#include "Model/MixerGroup.h"
#include "Model/MixerInput.h"
#include "Model/MixerReturn.h"
#include "Model/MixerSend.h"
#include "Model/Platform.h"
#include "Model/Sound.h"
#include "Workspace.h"
#include "WorkspaceDataSet.h"

#include <QDir>

#include <cmath>

namespace {

constexpr int SampleRate = 48000;
constexpr double SoundSeconds = 0.1;
// These divide the event index, so groups fill in order: event 60 belongs to folder group 2, bus 1
// and bank 0.
constexpr int EventsPerFolder = 25;
constexpr int EventsPerBus = 50;
constexpr int EventsPerBank = 250;

// Pads to five digits so that names sort in numeric order up to 99999: 42 with "Sound %1" gives
// "Sound 00042". The pattern must contain %1.
QString numbered(const char* pattern, int n)
{
    return QString::fromLatin1(pattern).arg(n, 5, 10, QLatin1Char('0'));
}

// A tenth of a second of two tones and noise, different for each event.
bool writeSound(const QString& path, int index)
{
    WavFixture wav;
    wav.rate = SampleRate;
    // Unsigned arithmetic wraps, and an odd multiplier maps different indexes to different seeds.
    // The tone below repeats after 1,000 events, but the noise still tells such files apart.
    quint32 noise = quint32(index) * 2654435761u + 1u;
    const double tone = 110.0 + 1.5 * (index % 1000);
    return wav.write(path, int(SampleRate * SoundSeconds), [&](int frame, int) {
        // The generator's state carries over from frame to frame, so the samples depend on the
        // callback being run in frame order.
        noise = noise * 1664525u + 1013904223u;
        const double t = double(frame) / SampleRate;
        // The top 12 bits, less 2048, give noise from -2048 to 2047. Together with the tones the
        // peak stays within 8000 + 3000 + 2048 = 13048, well inside 16 bits.
        return std::round(8000.0 * std::sin(2.0 * M_PI * tone * t) + 3000.0 * std::sin(2.0 * M_PI * tone * 2.5 * t)
            + double(int(noise >> 20) - 2048));
    });
}

} // namespace

QString largeProjectFile(const QString& folder)
{
    return QDir(folder).filePath(QStringLiteral("Large.kavro"));
}

namespace {

bool fillProject(WorkspaceDataSet& dataSet, const QString& folder, int events, QString* error)
{
    // Always returns false, so a caller can report and leave in one statement. It writes through
    // error unchecked, so the pointer must not be null.
    auto fail = [error](const QString& what) {
        *error = what;
        return false;
    };
    Workspace* workspace = dataSet.workspace();
    if (!workspace || !dataSet.saveAs(largeProjectFile(folder)))
        return fail(QStringLiteral("Cannot save a new project in \"%1\".").arg(folder));
    auto* assets = qobject_cast<MasterAssetFolder*>(workspace->masterAssetFolder());
    auto* desktop = qobject_cast<Platform*>(workspace->findPlatform(QStringLiteral("Desktop"), QString(), QVariant()));
    auto* mixer = qobject_cast<Mixer*>(workspace->mixer());
    if (!assets || !desktop || !mixer)
        return fail(QStringLiteral("The new project has no assets folder, Desktop platform or mixer."));
    ProjectBuilder builder(workspace);
    builder.addAssetFolder(QStringLiteral("Sounds/"), desktop, -1);
    // A new project's mixer has its reverb return already.
    MixerReturn* reverb = mixer->returnBuses().value(0);
    if (!reverb)
        return fail(QStringLiteral("Cannot make the reverb return."));

    // Bus, bank and previous file outlive an iteration. Index 0 is a multiple of both group sizes,
    // so the first event already creates its bus and bank before using them.
    MixerGroup* bus = nullptr;
    Bank* bank = nullptr;
    AudioFile* previous = nullptr;
    for (int i = 0; i < events; ++i) {
        const QString group = numbered("Group %1", i / EventsPerFolder);
        const QString path = QStringLiteral("Sounds/%1/%2.wav").arg(group, numbered("Sound %1", i));
        if (!assets->assetsFolder().mkpath(QFileInfo(path).path())
            || !writeSound(assets->assetsFolder().absoluteFilePath(path), i))
            return fail(QStringLiteral("Cannot write \"%1\".").arg(path));
        AudioFile* file = builder.addAudioFile(path, SoundSeconds, 1);

        const QString folderPath = QStringLiteral("Events/%1").arg(group);
        const QString name = numbered("Event %1", i);
        Event* event = builder.addEvent(folderPath, name, i % 16 != 15);
        if (!event)
            return fail(QStringLiteral("Cannot make the event \"%1\".").arg(name));
        Sound* sound = builder.addSound(event, file, 0.0, SoundSeconds);
        // Events 7, 15, 23 and so on also play the preceding event's file, so some audio files are
        // used by more than one event.
        if (i % 8 == 7 && previous)
            builder.addMultiSound(event, { file, previous }, SoundSeconds, SoundSeconds);
        // Every fourth event, from number 3, has its sound's volume fall from 0 to -20 as Distance
        // goes from 0 to 10.
        if (i % 4 == 3) {
            GameParameter* distance = builder.addParameter(event, QStringLiteral("Distance"), 0.0, 10.0, 0.0);
            builder.addAutomation(sound, QStringLiteral("volume"), distance, { { 0.0, 0.0f }, { 10.0, -20.0f } });
        }
        // Event 0 opens the first bus and event 50 the next; those between reuse the current one.
        if (i % EventsPerBus == 0)
            bus = mixer->createGroupBus(numbered("Bus %1", i / EventsPerBus));
        if (!bus || !event->mixerInput() || !event->mixerInput()->setOutput(bus))
            return fail(QStringLiteral("Cannot route the event \"%1\".").arg(name));
        // One event in ten, from number 9, feeds the shared reverb. The send joins the effect
        // chain before it is connected.
        if (i % 10 == 9) {
            auto* send = qobject_cast<MixerSend*>(builder.make(workspace, "MixerSend"));
            event->masterTrack()->mixerGroup()->effectChain()->addEffect(send);
            send->connectToReturn(reverb, -6.0f);
        }
        if (i % EventsPerBank == 0)
            bank = builder.addBank(numbered("Bank %1", i / EventsPerBank), {});
        bank->addEvent(event);
        previous = file;
    }
    if (!dataSet.saveAs(largeProjectFile(folder)))
        return fail(QStringLiteral("Cannot save the project in \"%1\".").arg(folder));
    return true;
}

} // namespace

bool writeLargeProject(const QString& folder, int events, QString* error)
{
    {
        // The builder lets go of what it made before the project closes.
        WorkspaceDataSet dataSet;
        // A failure returns before the clean-up below, so whatever was written by then stays in
        // the folder.
        if (!fillProject(dataSet, folder, events, error))
            return false;
    }
    // What each user keeps for themselves is no part of the project.
    QDir(QDir(folder).filePath(QStringLiteral(".user"))).removeRecursively();
    // Removing a folder that doesn't exist counts as success in Qt, and the result isn't looked
    // at, so a project without these folders is fine.
    QDir(QDir(folder).filePath(QStringLiteral(".cache"))).removeRecursively();
    return true;
}
