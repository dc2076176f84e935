/*
 * Builds a graph of linked objects in memory and then writes its roots to separate files. In
 * write(), make() creates each object, link() connects them and writeLater() queues one write per
 * root; the queue runs at the end, forwards or backwards. One sequence of calls serves several
 * schemas because these helpers pass over what a schema lacks. The objects live in mKept, on which
 * the queued writes depend, and the returned ids let a test find them again after a migration.
 */
#pragma once
// A small project of one of the schemas before 01.07.00 (the developer preview, 01.03.01 or
// 01.05.00), made of objects of that schema and written with the object writer in its file
// layout: the project file, the master folders (or the developer preview's lists), an event
// folder and a bank folder, the mixer with its master bus, an event with its own mixer input
// that plays an audio file of the audio bin, and a bank that holds the event.
#include "Entity.h"
#include "ManagedObject.h"
#include "ManagedObjectWriteFilter.h"
#include "ManagedObjectXmlWriter.h"
#include "ManagedProperty.h"
#include "ManagedRelationship.h"
#include "Model.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QUuid>

#include <functional>
#include <memory>

namespace migration_test {

class OlderProjectFiles
{
public:
    // The ids are filled in for each version, even where no object carries them: bankFolder is set
    // for the developer preview too, which gets no bank folder.
    struct Ids
    {
        QUuid workspace, masterFolder, folder, bankFolder, event, input, master, audioFile, bank, masterBank,
            parameter;
    };

    // `model` is a copy of the version's schema; objects are made in the order given, or in
    // the reverse order when `reversed` (the files then are created the other way round too).
    OlderProjectFiles(std::unique_ptr<Model> model, const QString& folder)
        : mModel(std::move(model))
        , mFolder(folder)
    {
    }
    ~OlderProjectFiles()
    {
        // Objects that link to each other, such as the mixer and its master, could otherwise keep
        // each other alive after mKept is gone.
        for (const ManagedObjectPtr& object : qAsConst(mKept)) {
            for (ManagedRelationship* relationship : object->relationships())
                relationship->setStoredDestinations({});
        }
    }

    // Writes the project; fixed ids make two writes of one version give the same files.
    Ids write(bool reversed = false)
    {
        const QString version = mModel->name();
        const bool preview = version == QLatin1String("Sarnel.1.DeveloperPreview.0");
        Ids ids;
        // Tests also look up 11, 13 and 17 by number, so keep the numbers as they are. 20 and 21
        // serve either the lists of the developer preview or the master folders of the other
        // versions. OlderVersionsTest.cpp takes 1 to 30 as the fixture's ids, so a new object
        // needs a free number from 26 to 30, or that range has to grow.
        ids.workspace = id(1);
        ids.masterFolder = id(2);
        ids.folder = id(3);
        ids.bankFolder = id(4);
        ids.event = id(5);
        ids.input = id(6);
        ids.master = id(7);
        ids.audioFile = id(8);
        ids.bank = id(9);
        ids.parameter = id(10);
        ids.masterBank = id(25);

        ManagedObject* workspace = make("Workspace", ids.workspace);
        ManagedObject* masterFolder = make("MasterFolder", ids.masterFolder);
        link(workspace, "masterEventFolder", masterFolder);
        ManagedObject* folder = make("Folder", ids.folder, { { "name", QStringLiteral("Ambience") } });
        link(folder, "folder", masterFolder);

        ManagedObject* mixer = make("Mixer", id(11));
        link(workspace, "mixer", mixer);
        ManagedObject* master = make("MixerMaster", ids.master);
        link(mixer, "masterBus", master);
        link(master, "mixer", mixer);

        ManagedObject* audioBin = make("AudioBinManager", id(12));
        link(workspace, "audioBinManager", audioBin);
        ManagedObject* audioFolder = make("MasterAudioBinFolder", id(13));
        link(audioBin, "masterAudioBinFolder", audioFolder);
        // After the migration the asset path is expected to be Wind.wav, without the
        // $(AUDIO_BIN_DIR)/ in front.
        ManagedObject* audioFile = make("AudioFile", ids.audioFile,
            { { "audioFilePath", QStringLiteral("$(AUDIO_BIN_DIR)/Wind.wav") }, { "length", 4.0 } });
        link(audioFile, "container", audioFolder);

        ManagedObject* event = make("Event", ids.event, { { "name", QStringLiteral("Wind") } });
        link(event, "folder", folder);
        ManagedObject* properties = make("EventAutomatableProperties", id(14));
        link(event, "automatableProperties", properties);
        ManagedObject* timeline = make("Timeline", id(15));
        link(event, "timeline", timeline);
        ManagedObject* track = make("GroupTrack", id(16));
        link(event, "groupTracks", track);
        // The volume shows whether a migration rescales sounds: -6 is expected to become -12 from
        // 01.05.00 and to stay -6 from the two older versions.
        ManagedObject* sound
            = make("SingleSound", id(17), { { "start", 0.0 }, { "length", 4.0 }, { "volume", -6.0f } });
        link(track, "modules", sound);
        link(sound, "parameter", timeline);
        link(sound, "audioFile", audioFile);
        ManagedObject* parameter
            = make("GameParameter", ids.parameter, { { "name", QStringLiteral("Speed") } });
        link(event, "parameters", parameter);
        // Made only where the schema has the entity. The curve runs from (0,0) to (1,10), and the
        // migrated parameter is expected to have minimum 0 and maximum 10, the second number of
        // each point.
        ManagedObject* scale = mModel->entity(QStringLiteral("AutomationScale"))
            ? make("AutomationScale", id(18),
                { { "curve", QStringLiteral("LinearCurveStrategy{(0,0)(1,10)}") } })
            : nullptr;
        if (scale)
            link(parameter, "automationScale", scale);
        ManagedObject* input = make("MixerInput", ids.input);
        link(event, "mixerInput", input);
        link(input, "output", master);

        ManagedObject* bank = make("Bank", ids.bank, { { "name", QStringLiteral("Ambience") } });
        link(event, "banks", bank);
        // The master bank says how the project is encoded for the desktop.
        ManagedObject* masterBank
            = make("MasterBank", ids.masterBank, { { "name", QStringLiteral("Master") } });
        ManagedObject* build = make("DesktopBuildSetting", id(23));
        link(masterBank, "buildSettings", build);
        ManagedObject* vorbis = make("LossyCompressionSetting", id(24),
            { { "type", QStringLiteral("Vorbis") }, { "quality", 60.0f } });
        link(build, "compressionSettings", vorbis);
        link(build, "activeCompressionSetting", vorbis);
        // This stays null for the developer preview, and its write below is then skipped.
        ManagedObject* bankFolder = nullptr;
        ManagedObject* tags = nullptr;
        ManagedObject* snapshots = make("SnapshotList", id(19));
        link(snapshots, "mixer", mixer);
        if (preview) {
            ManagedObject* banks = make("BankList", id(20));
            link(workspace, "banklist", banks);
            for (ManagedObject* listed : { masterBank, bank }) {
                link(banks, "banks", listed);
                link(listed, "banklist", banks);
            }
            tags = make("TagList", id(21));
            link(workspace, "taglist", tags);
            ManagedObject* tag = make("Tag", id(22), { { "name", QStringLiteral("Outdoor") } });
            link(tags, "tags", tag);
            link(event, "tags", tag);
        } else {
            ManagedObject* masterBanks = make("MasterBankFolder", id(20));
            link(workspace, "masterBankFolder", masterBanks);
            bankFolder = make("Folder", ids.bankFolder, { { "name", QStringLiteral("Music") } });
            link(bankFolder, "folder", masterBanks);
            link(bank, "folder", bankFolder);
            link(masterBank, "folder", masterBanks);
            tags = make("MasterTagFolder", id(21));
            link(workspace, "masterTagFolder", tags);
            writeLater(masterBanks);
        }

        writeLater(workspace, QStringLiteral("Game.kavro"));
        // Only queued roots get files. The timeline, track, sound, parameter and build setting are
        // not queued, so they reach a file only through a root that leads to them.
        for (ManagedObject* object : { masterFolder, folder, mixer, master, audioFolder, audioFile, event,
                 input, bank, masterBank, snapshots, tags })
            writeLater(object);
        // A folder of the bank tree lies in the directory of that tree.
        if (bankFolder)
            writeLater(bankFolder, QStringLiteral("Banks/Music %1.folder").arg(ids.bankFolder.toString()));
        // Only the queue of writes is turned round; the objects above are made in the same order
        // either way.
        if (reversed)
            std::reverse(mWrites.begin(), mWrites.end());
        // Writing starts once all objects are linked, so the order of the queue cannot change what
        // a root holds. Both mKept and mWrites only grow, so use an instance for one write().
        for (const auto& write : qAsConst(mWrites))
            write();
        return ids;
    }

    // The fixed id number n of the fixture.
    static QUuid id(int n)
    {
        // Pads n with zeros to twelve decimal digits, so id(17) ends in 000000000017 and can be
        // recognized in a file.
        return QUuid(QStringLiteral("{0a1b2c3d-0000-4000-8000-%1}").arg(n, 12, 10, QLatin1Char('0')));
    }

private:
    ManagedObject* make(
        const char* entity, const QUuid& id, const QList<QPair<const char*, QVariant>>& values = {})
    {
        // An entity the schema lacks gives null instead of an error, and a property it lacks is
        // passed over below, so a misspelt name goes unreported here.
        Entity* description = mModel->entity(QString::fromLatin1(entity));
        if (!description)
            return nullptr;
        ManagedObjectPtr object(description->createGenericInstance(id));
        for (const auto& [name, value] : values) {
            if (ManagedProperty* property = object->property(name))
                property->applyValue(value);
        }
        mKept.append(object);
        return object.data();
    }
    static void link(ManagedObject* object, const char* relationship, ManagedObject* destination)
    {
        // Accepts the nulls that make() returns and ignores a relationship the schema lacks, so
        // write() need not ask before each link.
        if (!object || !destination)
            return;
        if (ManagedRelationship* held = object->relationship(relationship))
            held->addDestinationWithoutUndo(destination);
    }
    void writeLater(ManagedObject* root, const QString& relative = QString())
    {
        if (!root)
            return;
        // The path is settled now, the content only when the queue runs. Without a relative path
        // the root's own filePath() decides.
        const QString path = QDir(mFolder).filePath(relative.isEmpty() ? root->filePath() : relative);
        const QString version = mModel->name();
        // Path and version are captured as copies, but root is a plain pointer that mKept has to
        // keep alive until the queue has run.
        mWrites.append([path, version, root] {
            QDir().mkpath(QFileInfo(path).absolutePath());
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
                return;
            const ProjectFileFilter filter;
            ManagedObjectXmlWriter writer;
            writer.writeHeader(&file, version, &filter);
            writer.writeObject(root);
            writer.finish();
        });
    }

    // The first member is destroyed last, after the objects made from it.
    std::unique_ptr<Model> mModel;
    QString mFolder;
    QList<ManagedObjectPtr> mKept;
    QList<std::function<void()>> mWrites;
};

} // namespace migration_test
