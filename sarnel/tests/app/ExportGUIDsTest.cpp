// "GUIDs.txt": one CR LF line per event, bus, VCA, snapshot and bank, in that order of
// sections, written into the built-banks folder, replaced on every export.
#include "BuildTestProject.h"
#include "ExportGUIDsCommand.h"
#include "Model/Mixer.h"
#include "Model/MixerGroup.h"
#include "Model/MixerMaster.h"
#include "Model/MixerReturn.h"
#include "Model/MixerVCA.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

// Extends the built test project with its mixer, so that a test can add buses and VCAs to it, and
// with a helper that spells an expected line.
class ExportGUIDsTest : public BuildTestProjectTest
{
protected:
    void SetUp() override
    {
        // The base set-up has to come first: the mixer is read from the project it prepares.
        BuildTestProjectTest::SetUp();
        // A fatal assertion in the base only leaves the base's SetUp(), so without this check the
        // next line could reach through a project that was never made.
        if (HasFatalFailure())
            return;
        mixer = qobject_cast<Mixer*>(project->workspace->mixer());
        ASSERT_NE(mixer, nullptr);
    }

    // Spells one expected line as the id, a single space and the prefixed path. It has no line
    // ending, since guidLines() gives bare lines and only the written file has CR LF.
    QString line(const ManagedObject* object, const QString& path) const
    {
        return object->id().toString() + QLatin1Char(' ') + path;
    }

    Mixer* mixer = nullptr;
};

} // namespace

TEST_F(ExportGUIDsTest, SectionsComeInOrderWithNestedGroupsAfterTheirParent)
{
    Event* theme = project->addEvent(QStringLiteral("Music"), QStringLiteral("Theme"));
    // An empty folder name puts the event at the root, hence "event:/Beep" without a folder part.
    Event* beep = project->addEvent(QString(), QStringLiteral("Beep"));
    ASSERT_TRUE(theme && beep);
    MixerGroup* music = mixer->createGroupBus(QStringLiteral("Music"));
    MixerGroup* drums = mixer->createGroupBus(QStringLiteral("Drums"), music);
    MixerGroup* sfx = mixer->createGroupBus(QStringLiteral("SFX"));
    MixerVCA* vca = mixer->createVca(QStringLiteral("Dialogue"));
    // The bank shares its name with an event folder and a group bus, so only the id and the prefix
    // tell "bank:/Music" from "bus:/Music".
    Bank* bank = project->addBank(QStringLiteral("Music"));
    ASSERT_TRUE(music && drums && sfx && vca && bank);

    const QStringList lines = ExportGUIDsCommand::guidLines(project->workspace);
    // Events first, in folder order, then the buses from the master down.
    const int themeAt = lines.indexOf(line(theme, QStringLiteral("event:/Music/Theme")));
    const int beepAt = lines.indexOf(line(beep, QStringLiteral("event:/Beep")));
    const int masterAt = lines.indexOf(line(mixer->masterBus(), QStringLiteral("bus:/")));
    const int musicAt = lines.indexOf(line(music, QStringLiteral("bus:/Music")));
    const int drumsAt = lines.indexOf(line(drums, QStringLiteral("bus:/Music/Drums")));
    const int sfxAt = lines.indexOf(line(sfx, QStringLiteral("bus:/SFX")));
    const int vcaAt = lines.indexOf(line(vca, QStringLiteral("vca:/Dialogue")));
    const int bankAt = lines.indexOf(line(bank, QStringLiteral("bank:/Music")));
    // indexOf() gives -1 for a missing line, and -1 would pass the "less than" checks below, so
    // presence is settled first. A failure prints the whole list.
    for (int at : { themeAt, beepAt, masterAt, musicAt, drumsAt, sfxAt, vcaAt, bankAt })
        ASSERT_GE(at, 0) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_LT(themeAt, beepAt) << "the Music folder stands before Beep";
    // The master bus stands directly behind the last event, so nothing comes between the two
    // sections.
    EXPECT_EQ(beepAt + 1, masterAt);
    EXPECT_EQ(musicAt + 1, drumsAt) << "a nested group follows its parent at once";
    EXPECT_LT(drumsAt, sfxAt);
    EXPECT_LT(sfxAt, vcaAt);
    EXPECT_LT(vcaAt, bankAt);
    EXPECT_EQ(lines.last(), line(bank, QStringLiteral("bank:/Music")));
    // Events' input buses are never listed.
    for (const QString& text : lines)
        EXPECT_FALSE(text.contains(QStringLiteral("bus:/Theme")) || text.contains(QStringLiteral("bus:/Beep")));
}

TEST_F(ExportGUIDsTest, TheFileHasCrLfLinesAndIsReplacedEachTime)
{
    Event* theme = project->addEvent(QStringLiteral("Music"), QStringLiteral("Theme"));
    ASSERT_NE(theme, nullptr);
    QTemporaryDir out;
    const QString path = QDir(out.path()).filePath(QStringLiteral("GUIDs.txt"));
    // The second round writes over the file of the first. Had the export appended, the bytes would
    // be the expected text twice and the comparison would fail.
    for (int round = 0; round < 2; ++round) {
        // An empty result means success; a failure returns the message to show.
        ASSERT_TRUE(ExportGUIDsCommand::writeGuidsFile(project->workspace, path).isEmpty());
        QFile file(path);
        // Opened without the Text flag, so that no CR LF is translated before the bytes are
        // compared.
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        EXPECT_TRUE(bytes.startsWith((line(theme, QStringLiteral("event:/Music/Theme")) + QStringLiteral("\r\n")).toUtf8()));
        const QStringList expected = ExportGUIDsCommand::guidLines(project->workspace);
        // join() puts CR LF only between lines, so one more is added: the last line is ended too.
        EXPECT_EQ(bytes, (expected.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
    }
}

TEST_F(ExportGUIDsTest, AMissingFolderFailsWithTheUnableToWriteMessage)
{
    QTemporaryDir out;
    // The temporary folder exists but "Never Built" inside it does not, and the export is expected
    // to report that, not to create it.
    const QString path = QDir(out.path()).filePath(QStringLiteral("Never Built/GUIDs.txt"));
    EXPECT_EQ(ExportGUIDsCommand::writeGuidsFile(project->workspace, path),
        QStringLiteral("Sarnel was unable to write the project's GUIDs to \"%1\".\nThe system reported: No such file or "
                       "directory\n")
            .arg(path));
    EXPECT_FALSE(QFileInfo::exists(path));
}
