#include "ExampleProjectWriter.h"

#include "ProjectBuilder.h"

#include "../../sarnel/tests/audio/WavFixtures.h"
#include "AudioBin/MasterAssetFolder.h"
#include "AudioFile.h"
#include "Model/Bank.h"
#include "Model/EncodingSetting.h"
#include "Model/Event.h"
#include "Model/GroupTrack.h"
#include "Model/MasterBankFolder.h"
#include "Model/Mixer.h"
#include "Model/MixerGroup.h"
#include "Model/MixerInput.h"
#include "Model/Platform.h"
#include "Workspace.h"
#include "WorkspaceDataSet.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

constexpr int SampleRate = 48000;
// Every id of the example is derived from this one.
const QUuid Seed(QStringLiteral("{5a4e0045-e8a1-4c0d-9b45-000000000045}"));

// A small linear congruential generator, so that the noise does not depend on the library.
struct Noise
{
    quint32 state = 45;
    double next()
    {
        state = state * 1664525u + 1013904223u;
        return double(state >> 8) / double(1u << 24) * 2.0 - 1.0;
    }
};

bool writeAudio(const QDir& assets, QString* error)
{
    if (!assets.mkpath(QStringLiteral("SFX")) || !assets.mkpath(QStringLiteral("Music"))) {
        *error = QStringLiteral("Cannot make the assets folders in \"%1\".").arg(assets.path());
        return false;
    }
    WavFixture mono;
    mono.rate = SampleRate;
    // A 0.4 s 880 Hz beep with 10 ms ramps.
    const int beepFrames = SampleRate * 2 / 5;
    const bool beep = mono.write(assets.filePath(QStringLiteral("SFX/Beep.wav")), beepFrames, [=](int frame, int) {
        const double ramp = std::min({ 1.0, frame / 480.0, (beepFrames - frame) / 480.0 });
        return std::round(16000.0 * ramp * std::sin(2.0 * M_PI * 880.0 * frame / SampleRate));
    });
    WavFixture stereo = mono;
    stereo.channels = 2;
    Noise noise;
    // Two seconds of a slow A minor chord with a little noise, the channels a fifth apart.
    const bool theme = stereo.write(assets.filePath(QStringLiteral("Music/Theme.wav")), SampleRate * 2,
        [&noise](int frame, int channel) {
            const double t = double(frame) / SampleRate;
            const double root = channel == 0 ? 220.0 : 329.63;
            const double chord = std::sin(2.0 * M_PI * root * t) + 0.5 * std::sin(2.0 * M_PI * root * 1.2 * t)
                + 0.25 * std::sin(2.0 * M_PI * root * 1.5 * t);
            return std::round(6000.0 * chord + 300.0 * noise.next());
        });
    if (!beep || !theme) {
        *error = QStringLiteral("Cannot write the example's audio files.");
        return false;
    }
    return true;
}

// Every id in the saved files, in the order first met (files by relative path), becomes one
// derived from the seed; files named by an id are renamed with it.
bool renumberIds(const QString& folder, QString* error)
{
    static const QRegularExpression idPattern(
        QStringLiteral("\\{[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}\\}"));
    const QDir base(folder);
    QStringList files;
    for (QDirIterator it(folder, { QStringLiteral("*.xml"), QStringLiteral("*.kavro") }, QDir::Files,
             QDirIterator::Subdirectories);
         it.hasNext();)
        files.append(base.relativeFilePath(it.next()));
    // Ordered by what they hold with the ids left out, so that the order does not depend on
    // the ids that were drawn.
    QHash<QString, QString> keys;
    for (const QString& path : qAsConst(files)) {
        QFile file(base.filePath(path));
        if (!file.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("Cannot read \"%1\".").arg(file.fileName());
            return false;
        }
        keys.insert(path, QString(path).replace(idPattern, QString()) + QLatin1Char('\n')
                + QString::fromUtf8(file.readAll()).replace(idPattern, QString()));
    }
    std::sort(files.begin(), files.end(), [&keys](const QString& a, const QString& b) { return keys[a] < keys[b]; });
    QHash<QString, QString> ids;
    QHash<QString, QByteArray> contents;
    for (const QString& path : qAsConst(files)) {
        QFile file(base.filePath(path));
        if (!file.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("Cannot read \"%1\".").arg(file.fileName());
            return false;
        }
        QString text = QString::fromUtf8(file.readAll());
        // The file's own id, in its name, first.
        for (const QString& source : { path, text }) {
            for (auto match = idPattern.globalMatch(source); match.hasNext();) {
                const QString id = match.next().captured(0).toLower();
                if (!ids.contains(id))
                    ids.insert(id, QUuid::createUuidV5(Seed, QString::number(ids.size())).toString());
            }
        }
        QString renumbered;
        int at = 0;
        for (auto match = idPattern.globalMatch(text); match.hasNext();) {
            const QRegularExpressionMatch m = match.next();
            renumbered += text.mid(at, m.capturedStart() - at) + ids.value(m.captured(0).toLower());
            at = m.capturedEnd();
        }
        renumbered += text.mid(at);
        contents.insert(path, renumbered.toUtf8());
    }
    for (const QString& path : qAsConst(files)) {
        QString renamed = path;
        for (auto match = idPattern.globalMatch(path); match.hasNext();) {
            const QString id = match.next().captured(0);
            renamed.replace(id, ids.value(id.toLower()));
        }
        if (!QFile::remove(base.filePath(path))) {
            *error = QStringLiteral("Cannot replace \"%1\".").arg(path);
            return false;
        }
        QFile out(base.filePath(renamed));
        if (!out.open(QIODevice::WriteOnly) || out.write(contents.value(path)) != contents.value(path).size()) {
            *error = QStringLiteral("Cannot write \"%1\".").arg(renamed);
            return false;
        }
    }
    return true;
}

} // namespace

QString exampleProjectFile(const QString& folder)
{
    return QDir(folder).filePath(QStringLiteral("Example.kavro"));
}

bool writeExampleProject(const QString& folder, QString* error)
{
    {
        auto dataSet = std::make_unique<WorkspaceDataSet>();
        Workspace* workspace = dataSet->workspace();
        if (!workspace || !dataSet->saveAs(exampleProjectFile(folder))) {
            *error = QStringLiteral("Cannot save a new project in \"%1\".").arg(folder);
            return false;
        }
        auto* assets = qobject_cast<MasterAssetFolder*>(workspace->masterAssetFolder());
        auto* desktop = qobject_cast<Platform*>(workspace->findPlatform(QStringLiteral("Desktop"), QString(), QVariant()));
        auto* mixer = qobject_cast<Mixer*>(workspace->mixer());
        if (!assets || !desktop || !mixer) {
            *error = QStringLiteral("The new project has no assets folder, Desktop platform or mixer.");
            return false;
        }
        if (!writeAudio(assets->assetsFolder(), error))
            return false;

        ProjectBuilder builder(workspace);
        builder.addAssetFolder(QStringLiteral("SFX/"), desktop, EncodingSetting::PCM);
        builder.addAssetFolder(QStringLiteral("Music/"), desktop, -1);
        AudioFile* beepFile = builder.addAudioFile(QStringLiteral("SFX/Beep.wav"), 0.4, 1);
        AudioFile* themeFile = builder.addAudioFile(QStringLiteral("Music/Theme.wav"), 2.0, 2);
        Event* beep = builder.addEvent(QStringLiteral("SFX"), QStringLiteral("Beep"), beepFile, 0.4);
        Event* theme = builder.addEvent(QStringLiteral("Music"), QStringLiteral("Theme"), themeFile, 2.0);
        beep->masterTrack()->mixerGroup()->setVolume(-6.0f);
        MixerGroup* sfx = mixer->createGroupBus(QStringLiteral("SFX"));
        if (!sfx || !beep->mixerInput() || !beep->mixerInput()->setOutput(sfx)) {
            *error = QStringLiteral("Cannot route the example's events.");
            return false;
        }
        builder.addBank(QStringLiteral("SFX"), beep);
        builder.addBank(QStringLiteral("Music"), theme);
        if (!dataSet->saveAs(exampleProjectFile(folder))) {
            *error = QStringLiteral("Cannot save the example project.");
            return false;
        }
    }
    // What each user keeps for themselves is no part of the example.
    QDir(QDir(folder).filePath(QStringLiteral(".user"))).removeRecursively();
    QDir(QDir(folder).filePath(QStringLiteral(".cache"))).removeRecursively();
    QDir(QDir(folder).filePath(QStringLiteral("Build"))).removeRecursively();
    return renumberIds(folder, error);
}
