// Projects of the versions before 01.07.00, generated with the object writer in each version's
// own file layout, go through the shipped chain: every step from their version runs, and what
// the last step wrote reads back with the current schema as the project the user had.
#include "OlderProject.h"
#include "OlderProjectFiles.h"

#include "Exception.h"

using namespace migration_test;

namespace {

QSet<QUuid> fixtureIds()
{
    QSet<QUuid> ids;
    for (int n = 1; n <= 30; ++n)
        ids.insert(OlderProjectFiles::id(n));
    return ids;
}

const QStringList kOlderVersions = { "Sarnel.1.DeveloperPreview.0", "Sarnel.01.03.01", "Sarnel.01.05.00" };

} // namespace

TEST(OlderVersions, EachVersionRunsEveryStepFromItToTheCurrentSchema)
{
    struct Case
    {
        const char* version;
        QStringList path;
    };
    const QStringList fromFirstRelease
        = { "Sarnel.01.05.00", "Sarnel.01.07.00", "Sarnel.01.08.00", kCurrent };
    const Case cases[] = {
        { "Sarnel.1.DeveloperPreview.0", QStringList { "Sarnel.01.03.01" } + fromFirstRelease },
        { "Sarnel.01.03.01", fromFirstRelease },
        { "Sarnel.01.05.00", fromFirstRelease.mid(1) },
        { "Sarnel.01.07.00", fromFirstRelease.mid(2) },
        { "Sarnel.01.08.00", { kCurrent } },
        // The current version needs no step; a newer one is no schema the tool knows.
        { "Sarnel.01.09.00", {} },
        { "Sarnel.01.10.00", {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        EXPECT_EQ(shippedManager().migrationPath(QString::fromLatin1(c.version), kCurrent), c.path);
    }
    EXPECT_EQ(shippedManager().model(QStringLiteral("Sarnel.01.10.00")), nullptr);

    for (const QString& version : kOlderVersions) {
        SCOPED_TRACE(version.toStdString());
        QTemporaryDir folder;
        OlderProjectFiles project(
            std::unique_ptr<Model>(shippedManager().createModelCopy(version)), folder.path());
        project.write();
        MigrationRun run;
        try {
            run = migrateProjectFolder(folder.path(), version);
        } catch (const Exception& error) {
            FAIL() << error.message().toStdString();
        }
        EXPECT_EQ(run.steps, shippedManager().migrationPath(version, kCurrent).size());
    }
}

TEST(OlderVersions, AMigratedProjectReadsBackWithTheCurrentSchemaAsTheUserHadIt)
{
    for (const QString& version : kOlderVersions) {
        SCOPED_TRACE(version.toStdString());
        QTemporaryDir folder;
        OlderProjectFiles project(
            std::unique_ptr<Model>(shippedManager().createModelCopy(version)), folder.path());
        const OlderProjectFiles::Ids ids = project.write();
        const QMap<QString, QByteArray> before = filesBelow(folder.path());
        ASSERT_NO_THROW(migrateProjectFolder(folder.path(), version));
        const QString staging = folder.path() + QStringLiteral("/.unsaved/");

        // The project's own files are as they were: the migration wrote into its staging folder.
        QMap<QString, QByteArray> after = filesBelow(folder.path());
        for (const QString& path : after.keys()) {
            if (path.startsWith(QLatin1String(".unsaved/")))
                after.remove(path);
        }
        EXPECT_EQ(after, before);

        // The upgrade to 01.07.00 gives the workspace an id of its own.
        const Migrated workspace(staging + QStringLiteral("Metadata/Workspace.xml"));
        const QList<QUuid> roots = workspace.idsOf(QStringLiteral("Workspace"));
        ASSERT_EQ(roots.size(), 1);
        EXPECT_NE(roots.first(), ids.workspace);
        EXPECT_EQ(workspace.links(roots.first(), "masterEventFolder"), QList<QUuid> { ids.masterFolder });
        EXPECT_EQ(
            workspace.links(roots.first(), "masterAssetFolder"), QList<QUuid> { OlderProjectFiles::id(13) });
        EXPECT_EQ(workspace.links(roots.first(), "mixer"), QList<QUuid> { OlderProjectFiles::id(11) });
        // The master bank's build setting became the project's platform.
        const QList<QUuid> platforms = workspace.links(roots.first(), "platforms");
        ASSERT_EQ(platforms.size(), 1);
        EXPECT_EQ(workspace.stored(platforms.first(), "name"), QStringLiteral("Desktop"));

        const Migrated event(staging + QStringLiteral("Metadata/Event/%1.xml").arg(ids.event.toString()));
        EXPECT_EQ(event.entity(ids.event), QStringLiteral("Event"));
        EXPECT_EQ(event.stored(ids.event, "name"), QStringLiteral("Wind"));
        EXPECT_EQ(event.links(ids.event, "folder"), QList<QUuid> { ids.folder });
        // The plain input is folded into the event, whose new input feeds the old one's bus.
        const QList<QUuid> inputs = event.links(ids.event, "mixerInput");
        ASSERT_EQ(inputs.size(), 1);
        EXPECT_NE(inputs.first(), ids.input);
        EXPECT_EQ(event.links(inputs.first(), "output"), QList<QUuid> { ids.master });
        EXPECT_EQ(event.links(ids.event, "banks"), QList<QUuid> { ids.bank });
        // The scale curve became the parameter's range.
        EXPECT_DOUBLE_EQ(event.stored(ids.parameter, "minimum").toDouble(), 0.0);
        EXPECT_DOUBLE_EQ(event.stored(ids.parameter, "maximum").toDouble(), 10.0);
        // The instrument's voice stealing and volume as the later steps leave them.
        const QUuid sound = OlderProjectFiles::id(17);
        EXPECT_EQ(event.entity(sound), QStringLiteral("SingleSound"));
        EXPECT_EQ(event.links(sound, "audioFile"), QList<QUuid> { ids.audioFile });
        EXPECT_EQ(event.stored(sound, "voiceStealing").toInt(), 3);
        // Sound volumes are rescaled unless the project is older than 01.05.00 (or an 01.05.00
        // project that lists automation scales).
        EXPECT_FLOAT_EQ(event.stored(sound, "volume").toFloat(),
            version == QLatin1String("Sarnel.01.05.00") ? -12.0f : -6.0f);

        const Migrated folderFile(
            staging + QStringLiteral("Metadata/EventFolder/%1.xml").arg(ids.folder.toString()));
        EXPECT_EQ(folderFile.entity(ids.folder), QStringLiteral("EventFolder"));
        EXPECT_EQ(folderFile.stored(ids.folder, "name"), QStringLiteral("Ambience"));
        const Migrated masterFolder(
            staging + QStringLiteral("Metadata/EventFolder/%1.xml").arg(ids.masterFolder.toString()));
        EXPECT_EQ(masterFolder.entity(ids.masterFolder), QStringLiteral("MasterEventFolder"));
        if (version != QLatin1String("Sarnel.1.DeveloperPreview.0")) {
            const Migrated bankFolder(
                staging + QStringLiteral("Metadata/BankFolder/%1.xml").arg(ids.bankFolder.toString()));
            EXPECT_EQ(bankFolder.entity(ids.bankFolder), QStringLiteral("BankFolder"));
        }

        const Migrated bank(staging + QStringLiteral("Metadata/Bank/%1.xml").arg(ids.bank.toString()));
        EXPECT_EQ(bank.entity(ids.bank), QStringLiteral("Bank"));
        EXPECT_EQ(bank.links(ids.bank, "folder").size(), 1);

        const Migrated audio(
            staging + QStringLiteral("Metadata/AudioFile/%1.xml").arg(ids.audioFile.toString()));
        EXPECT_EQ(audio.entity(ids.audioFile), QStringLiteral("AudioFile"));
        EXPECT_EQ(audio.stored(ids.audioFile, "assetPath"), QStringLiteral("Wind.wav"));
    }
}

// Hash order and the order in which the files were made change nothing of what is written.
TEST(OlderVersions, TwoMigrationsWriteTheSameBytesWhateverTheHashOrderAndFileOrder)
{
    for (const QString& version : kOlderVersions) {
        SCOPED_TRACE(version.toStdString());
        QMap<QString, QByteArray> first;
        for (const bool reversed : { false, true }) {
            // Each run in a process of its own: the seed reaches every hash, the models' loaded at its start too.
            for (const int seed : { 0, 97 }) {
                QTemporaryDir folder;
                OlderProjectFiles project(
                    std::unique_ptr<Model>(shippedManager().createModelCopy(version)), folder.path());
                project.write(reversed);
                const QString failure = migrateProjectFolderInChild(folder.path(), version, seed);
                ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
                const QMap<QString, QByteArray> staged
                    = normalizedStaging(folder.path() + QStringLiteral("/.unsaved"), fixtureIds());
                ASSERT_FALSE(staged.isEmpty());
                if (first.isEmpty()) {
                    first = staged;
                    continue;
                }
                EXPECT_EQ(QStringList(staged.keys()).join(QLatin1Char('\n')).toStdString(),
                    QStringList(first.keys()).join(QLatin1Char('\n')).toStdString())
                    << "reversed " << reversed << ", seed " << seed;
                for (auto it = first.cbegin(); it != first.cend(); ++it)
                    EXPECT_EQ(staged.value(it.key()).toStdString(), it.value().toStdString())
                        << it.key().toStdString() << ", reversed " << reversed << ", seed " << seed;
            }
        }
    }
}

// Older files are read with rebuilt schemas: a name the schema lacks refuses the migration,
// naming the file, rather than dropping what it holds; the project's files stay as they were.
TEST(OlderVersions, AFileNamingWhatItsSchemaLacksRefusesTheMigrationAndLeavesTheProject)
{
    struct Case
    {
        const char* what;
        QByteArray from;
        QByteArray to;
    };
    const Case cases[] = {
        { "an unknown entity", "<object class=\"MixerInput\"", "<object class=\"MixerStripe\"" },
        { "an unknown property", "<property name=\"name\">", "<property name=\"title\">" },
        { "an unknown relationship", "<relationship name=\"folder\">",
            "<relationship name=\"parentFolder\">" },
    };
    for (const QString& version : kOlderVersions) {
        for (const Case& c : cases) {
            SCOPED_TRACE(version.toStdString() + ", " + c.what);
            QTemporaryDir folder;
            OlderProjectFiles project(
                std::unique_ptr<Model>(shippedManager().createModelCopy(version)), folder.path());
            const OlderProjectFiles::Ids ids = project.write();
            // The event file holds all three: its input's object is changed in the input file.
            const QString path
                = QDir(folder.path())
                      .filePath(QString::fromLatin1(
                          c.from.contains("MixerInput") ? "Mixing Desk/%1.input" : "Events/%1.event")
                                    .arg((c.from.contains("MixerInput") ? ids.input : ids.event).toString()));
            QByteArray bytes = readAll(path);
            ASSERT_TRUE(bytes.contains(c.from)) << path.toStdString();
            writeAll(path, bytes.replace(c.from, c.to));
            const QMap<QString, QByteArray> before = filesBelow(folder.path());
            try {
                migrateProjectFolder(folder.path(), version);
                ADD_FAILURE() << "the migration ran";
            } catch (const Exception& error) {
                // An earlier step may have copied the file into the staging folder first.
                EXPECT_TRUE(error.message().startsWith(QStringLiteral("Invalid Sarnel file ")))
                    << error.message().toStdString();
                EXPECT_TRUE(error.message().endsWith(QFileInfo(path).fileName()))
                    << error.message().toStdString();
            }
            QMap<QString, QByteArray> after = filesBelow(folder.path());
            for (auto it = after.begin(); it != after.end();)
                it = it.key().startsWith(QLatin1String(".unsaved")) ? after.erase(it) : std::next(it);
            EXPECT_EQ(after, before);
        }
    }
}
