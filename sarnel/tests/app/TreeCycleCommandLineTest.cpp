// Command-line runs on copies of the example whose folders or bus routing were edited into a cycle
// (a merge of two branches gives one in a single line): the open names every file of the cycle and
// no other, and the run ends with exit code 1, never with a crash or a hang.
#include "ExampleCommandLineTest.h"
#include "ProjectTestSupport.h"
#include "TreeCycleEdits.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <functional>

using namespace tree_cycles;

namespace {

// These wordings are matched letter for letter inside "\n<path> (<wording>)\n", so they have to
// follow the tool's output exactly. The first test also counts reasons by how they open, "one of
// the ", "an item " or "a bus ". A new wording with another opening would slip past that count
// unless it is added there.
const char kFolderCycle[] = "one of the folders of a cycle, each inside the next";
const char kOwnFolder[] = "an item that is its own folder";
const char kRoutingCycle[] = "one of the buses of a routing cycle, each routed into the next";
const char kOwnOutput[] = "a bus routed into itself";
const char kControlLoop[] = "one of the VCAs of a control loop, each controlled by the next";
const char kOwnMaster[] = "a VCA that controls itself";

QString L(const char* text)
{
    return QString::fromUtf8(text);
}

// The id of the only object file of the project's Metadata folder, its root folder or list.
QString onlyObjectId(const QString& project, const char* folder)
{
    // The names come back without their folder, and an object's id is its file name less ".xml".
    // With no file or with several there is no single answer, so the result is empty, which the
    // caller takes as a failure.
    const QStringList files = QDir(QDir(project).filePath(QStringLiteral("Metadata/") + L(folder)))
                                  .entryList({ QStringLiteral("*.xml") }, QDir::Files);
    return files.size() == 1 ? QFileInfo(files.first()).completeBaseName() : QString();
}

// Adds a destination to the first link of the relationship in the file.
bool addDestination(const QString& path, const char* relationship, const QString& id)
{
    // Where relink replaces the destination a link already has, this keeps it and puts another
    // beside it, which is how an object comes to have two masters.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QString text = QString::fromUtf8(file.readAll());
    // QFile refuses to open a file that is still open, so the read handle is closed before the
    // same object is opened again for writing.
    file.close();
    const QString link = QStringLiteral("<relationship name=\"%1\">").arg(L(relationship));
    const int at = text.indexOf(link);
    // The relationship is not created when the file lacks it, so a caller has to run relink on it
    // first. The tag is also searched as exact text: one space, double quotes, no further
    // attribute.
    if (at < 0)
        return false;
    // The new destination goes right behind the opening tag and so ahead of those already listed.
    // After relink to Cutscene, adding Menu gives the order Menu, Cutscene.
    text.insert(at + link.size(), QStringLiteral("<destination>%1</destination>").arg(id));
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text.toUtf8()) > 0;
}

// Two new folders of the kind, inside each other, the first inside the root folder of the kind.
bool twoNewFoldersInsideEachOther(const QString& project, const char* folder, const char* className)
{
    // The root is looked up before anything is written: once the first new folder's file lies
    // beside it, onlyObjectId finds two files and returns an empty id.
    const QString root = onlyObjectId(project, folder);
    const QString first = root.isEmpty() ? QString()
                                         : writeObjectFile(project, L(folder), L(className), QStringLiteral("Weapons"),
                                             QStringLiteral("folder"), root);
    // An empty path from one step passes through the next ones, so a failure anywhere ends as
    // false in the return below instead of a half-made edit being tested.
    const QString second = first.isEmpty() ? QString()
                                           : writeObjectFile(project, L(folder), L(className), QStringLiteral("Vehicles"),
                                               QStringLiteral("folder"), idOfFile(first));
    // Vehicles was written inside Weapons, whose id exists only after its file does, so the loop
    // can be closed only now. Weapons moves from the root into Vehicles, and from then on neither
    // folder leads to the root.
    return !second.isEmpty() && relink(first, QStringLiteral("folder"), idOfFile(second));
}

class TreeCycleCommandLineTest : public ExampleCommandLineTest
{
};

} // namespace

TEST_F(TreeCycleCommandLineTest, ACycleOfFoldersOrOfBusRoutingFailsTheOpenNamingEachFileOfTheCycle)
{
    // Some cases lean on links the example already has. "two buses" edits only SFX, to route into
    // Vehicles, and expects both files because Vehicles already routes into SFX; "three buses"
    // closes SFX, Dialogue, Vehicles, SFX the same way. The "input" and "items" cases state the
    // link from the receiving end, and must give the same cycle as one stated by "output" or
    // "folder".
    const struct
    {
        const char* what;
        std::vector<Link> links;
        // The files named, and how.
        std::vector<Object> cycle;
        const char* text;
        // Files that lead into the cycle without being on it: not named.
        std::vector<Object> outside;
    } cases[] = {
        { "two buses routed into each other", { { "Group", "SFX", "output", "Vehicles" } },
            { { "Group", "SFX" }, { "Group", "Vehicles" } }, kRoutingCycle, {} },
        { "three buses", { { "Group", "SFX", "output", "Dialogue" }, { "Group", "Dialogue", "output", "Vehicles" } },
            { { "Group", "SFX" }, { "Group", "Dialogue" }, { "Group", "Vehicles" } }, kRoutingCycle, {} },
        { "a bus into itself", { { "Group", "Music", "output", "Music" } }, { { "Group", "Music" } }, kOwnOutput, {} },
        { "two folders inside each other",
            { { "EventFolder", "Ambience", "folder", "Music" }, { "EventFolder", "Music", "folder", "Ambience" } },
            { { "EventFolder", "Ambience" }, { "EventFolder", "Music" } }, kFolderCycle, {} },
        { "a folder inside its own folder", { { "EventFolder", "SFX", "folder", "Footsteps" } },
            { { "EventFolder", "SFX" }, { "EventFolder", "Footsteps" } }, kFolderCycle, { { "Event", "Beep" } } },
        { "a group bus listing the group it routes into as its input", { { "Group", "Vehicles", "input", "SFX" } },
            { { "Group", "SFX" }, { "Group", "Vehicles" } }, kRoutingCycle, {} },
        { "a folder listing the folder it is in as an item", { { "EventFolder", "Footsteps", "items", "SFX" } },
            { { "EventFolder", "SFX" }, { "EventFolder", "Footsteps" } }, kFolderCycle, { { "Event", "Beep" } } },
        { "an event that is its own folder", { { "Event", "Beep", "folder", "Beep" } }, { { "Event", "Beep" } },
            kOwnFolder, {} },
    };
    for (const auto& c : cases) {
        // Both options have to open the project first, so the same messages and exit code are
        // expected from the validation and from the build.
        for (const char* option : { "-diagnostic", "-build" }) {
            SCOPED_TRACE(std::string(c.what) + " " + option);
            // Declared inside both loops, so each run edits a fresh copy and no link of an earlier
            // case or option is left in it.
            QTemporaryDir folder;
            // With its plug-in libraries: only the cycle may fail the open, the validation or the build.
            copyExample(folder);
            for (const Link& link : c.links) {
                const QString from = namedObjectFile(folder.path(), QString::fromLatin1(link.folder),
                    QString::fromLatin1(link.name));
                const QString to = namedObjectFile(folder.path(), QString::fromLatin1(link.folder),
                    QString::fromLatin1(link.to));
                // An edit that did not take would leave a project without the cycle, and the
                // checks below would blame the tool for it. The assertion ends the whole test, not
                // just this case.
                ASSERT_FALSE(from.isEmpty() || to.isEmpty()) << link.name << " " << link.to;
                ASSERT_TRUE(relink(from, QString::fromLatin1(link.relationship), idOfFile(to))) << link.name;
            }
            const CommandLineResult result
                = runCli({ QString::fromLatin1(option), exampleProjectFile(folder.path()) });
            EXPECT_EQ(result.exitCode, 1) << result.said().toStdString();
            EXPECT_TRUE(result.said().contains(
                QStringLiteral("Error: The project is incomplete: these object files could not be loaded:\n")))
                << result.said().toStdString();
            for (const Object& object : c.cycle) {
                const QString path = namedObjectFile(
                    folder.path(), QString::fromLatin1(object.folder), QString::fromLatin1(object.name));
                // The line breaks on both sides demand a line of its own for the file, with this
                // path and this reason and nothing else. The path is the absolute one
                // namedObjectFile gives. An object that is not found gives an empty path, which
                // matches no such line, so the check fails rather than passing unnoticed.
                EXPECT_TRUE(result.said().contains(QStringLiteral("\n%1 (%2)\n").arg(path, QString::fromLatin1(c.text))))
                    << object.name << "\n" << result.said().toStdString();
            }
            for (const Object& object : c.outside) {
                const QString path = namedObjectFile(
                    folder.path(), QString::fromLatin1(object.folder), QString::fromLatin1(object.name));
                // Looks for the path followed by a reason, the form in which a file of the cycle
                // is listed. Beep lies in Footsteps, which is on the cycle, but no folder leads
                // back to Beep.
                EXPECT_FALSE(result.said().contains(path + QStringLiteral(" ("))) << object.name;
            }
            // The checks above prove that the expected files are listed; this total proves that no
            // others are. With SFX and Footsteps on the cycle it must be 2, so a third file given
            // any of these reasons makes it 3.
            EXPECT_EQ(result.said().count(QStringLiteral(" (one of the ")) + result.said().count(QStringLiteral(" (an item "))
                    + result.said().count(QStringLiteral(" (a bus ")),
                int(c.cycle.size()))
                << result.said().toStdString();
            EXPECT_FALSE(result.said().contains(QStringLiteral("crashed"))) << result.said().toStdString();
            EXPECT_FALSE(result.said().contains(QStringLiteral("completed successfully"))) << result.said().toStdString();
            // A project that fails to open must not leave a bank behind, not even one the cycle
            // does not touch.
            EXPECT_FALSE(QFileInfo::exists(QDir(folder.path()).filePath(QStringLiteral("Build/Desktop/SFX.bank"))));
        }
    }
}

TEST_F(TreeCycleCommandLineTest, AVcaControlLoopOrACycleOfNewFoldersFailsTheOpenNamingEachFileOfTheCycle)
{
    const auto vca = [](const QString& project, const char* name) {
        return namedObjectFile(project, QStringLiteral("VCA"), L(name));
    };
    // The link is kept in the controlled VCA's file, under "masters". relink adds that
    // relationship when the file has none and otherwise replaces its first destination, so calling
    // this twice for one slave changes its master and does not give it a second.
    const auto control = [&](const QString& project, const char* slave, const char* master) {
        return relink(vca(project, slave), QStringLiteral("masters"), idOfFile(vca(project, master)));
    };
    const auto copyVca = [&](const QString& project, const char* name) {
        return !copyObjectFile(project, QStringLiteral("VCA"), QStringLiteral("Gameplay"), L(name)).isEmpty();
    };
    const struct
    {
        const char* what;
        // A function rather than a list of links, because these cases have to create objects
        // before linking them. It returns false as soon as one step fails, and the steps after it
        // are not run.
        std::function<bool(const QString&)> edit;
        // The files named, and how; none: the project opens whole.
        std::vector<Object> cycle;
        // Null in the case without a cycle, which leaves the loop body before the wording is used.
        const char* text;
        // Files that lead into the cycle or are controlled twice without a loop: not named.
        std::vector<Object> outside;
    } cases[] = {
        { "a VCA that controls itself", [&](const QString& p) { return control(p, "Gameplay", "Gameplay"); },
            { { "VCA", "Gameplay" } }, kOwnMaster, {} },
        { "two VCAs controlling each other",
            [&](const QString& p) {
                // Cutscene has to exist before it can be linked, as control finds both VCAs by
                // name in the project's files.
                return copyVca(p, "Cutscene") && control(p, "Gameplay", "Cutscene") && control(p, "Cutscene", "Gameplay");
            },
            { { "VCA", "Gameplay" }, { "VCA", "Cutscene" } }, kControlLoop, {} },
        { "three VCAs and one controlled by the loop",
            [&](const QString& p) {
                // The loop is Gameplay, Cutscene, Menu and back to Gameplay. Ambient has Menu as
                // its master but controls none of them, so following masters from Ambient runs
                // into the loop without coming back to Ambient.
                return copyVca(p, "Cutscene") && copyVca(p, "Menu") && copyVca(p, "Ambient")
                    && control(p, "Gameplay", "Cutscene") && control(p, "Cutscene", "Menu")
                    && control(p, "Menu", "Gameplay") && control(p, "Ambient", "Menu");
            },
            { { "VCA", "Gameplay" }, { "VCA", "Cutscene" }, { "VCA", "Menu" } }, kControlLoop,
            { { "VCA", "Ambient" } } },
        { "a VCA controlled by two VCAs, one of them controlled by the other",
            [&](const QString& p) {
                // Order matters twice. Both copies are taken while Gameplay is unedited: a Menu
                // copied later would start from a file that names Cutscene as master, and with
                // Cutscene controlled by Menu that is a real loop. And control comes before
                // addDestination, which needs the "masters" relationship in place. The result is a
                // diamond: Menu is reached from Gameplay directly and through Cutscene, yet no
                // path returns to its start.
                return copyVca(p, "Cutscene") && copyVca(p, "Menu") && control(p, "Gameplay", "Cutscene")
                    && addDestination(vca(p, "Gameplay"), "masters", idOfFile(vca(p, "Menu")))
                    && control(p, "Cutscene", "Menu");
            },
            {}, nullptr, { { "VCA", "Gameplay" }, { "VCA", "Cutscene" }, { "VCA", "Menu" } } },
        { "two new bank folders inside each other",
            [](const QString& p) { return twoNewFoldersInsideEachOther(p, "BankFolder", "BankFolder"); },
            { { "BankFolder", "Weapons" }, { "BankFolder", "Vehicles" } }, kFolderCycle, {} },
        { "two new snapshot groups inside each other",
            [](const QString& p) { return twoNewFoldersInsideEachOther(p, "SnapshotGroup", "SnapshotGroup"); },
            { { "SnapshotGroup", "Weapons" }, { "SnapshotGroup", "Vehicles" } }, kFolderCycle, {} },
    };
    for (const auto& c : cases) {
        for (const char* option : { "-diagnostic", "-build" }) {
            SCOPED_TRACE(std::string(c.what) + " " + option);
            QTemporaryDir folder;
            // With its plug-in libraries: only the cycle may fail the open, the validation or the build.
            copyExample(folder);
            ASSERT_TRUE(c.edit(folder.path()));
            const CommandLineResult result = runCli({ QString::fromLatin1(option), exampleProjectFile(folder.path()) });
            EXPECT_FALSE(result.said().contains(QStringLiteral("crashed"))) << result.said().toStdString();
            for (const Object& object : c.outside) {
                const QString path = namedObjectFile(folder.path(), L(object.folder), L(object.name));
                // Any text contains the empty string, so without this an object that was not found
                // would be reported as one the tool wrongly named.
                ASSERT_FALSE(path.isEmpty()) << object.name;
                // Stricter than in the test above: the path may not appear anywhere in the output,
                // with or without a reason.
                EXPECT_FALSE(result.said().contains(path)) << object.name << "\n" << result.said().toStdString();
            }
            if (c.cycle.empty()) {
                EXPECT_FALSE(result.said().contains(QStringLiteral("The project is incomplete"))) << result.said().toStdString();
                // The exit code is held to 0 for the validation alone; for the build this case
                // checks that the project is not called incomplete and that nothing crashed.
                if (QLatin1String(option) == QLatin1String("-diagnostic")) {
                    EXPECT_EQ(result.exitCode, 0) << result.said().toStdString();
                }
                continue;
            }
            EXPECT_EQ(result.exitCode, 1) << result.said().toStdString();
            EXPECT_TRUE(result.said().contains(
                QStringLiteral("Error: The project is incomplete: these object files could not be loaded:\n")))
                << result.said().toStdString();
            for (const Object& object : c.cycle) {
                const QString path = namedObjectFile(folder.path(), L(object.folder), L(object.name));
                ASSERT_FALSE(path.isEmpty()) << object.name;
                EXPECT_TRUE(result.said().contains(QStringLiteral("\n%1 (%2)\n").arg(path, L(c.text))))
                    << object.name << "\n" << result.said().toStdString();
            }
            // Counts files listed with a reason of any wording, so it also covers the VCA texts,
            // which open differently from those counted in the test above. Three VCAs in the loop
            // and Ambient outside must give 3.
            EXPECT_EQ(result.said().count(QStringLiteral(".xml (")), int(c.cycle.size())) << result.said().toStdString();
            EXPECT_FALSE(result.said().contains(QStringLiteral("completed successfully"))) << result.said().toStdString();
            EXPECT_FALSE(QFileInfo::exists(QDir(folder.path()).filePath(QStringLiteral("Build/Desktop/SFX.bank"))));
        }
    }
}

// Events may be nested in several others, but never inside themselves: a project whose files make an
// event play itself, directly or through others, fails its validation and the build of the banks that
// hold such an event, naming the events; the other banks build.
TEST_F(TreeCycleCommandLineTest, AnEventPlayingItselfThroughNestedEventsFailsValidationAndItsBankNamingTheEvents)
{
    const auto event = [](const QString& project, const char* name) {
        return namedObjectFile(project, QStringLiteral("Event"), L(name));
    };
    // A copy of the example's event that nests another, playing the event named `played`.
    const auto nesting = [&](const QString& project, const char* name, const char* played) {
        // The copy starts out playing whatever Stinger plays, so renest then points it at the
        // wanted event. That event is found by name and must already exist.
        const QString copy = copyObjectFile(project, QStringLiteral("Event"), QStringLiteral("Stinger"), L(name));
        return !copy.isEmpty() && renest(copy, idOfFile(event(project, played)));
    };
    const auto play = [&](const QString& project, const char* name, const char* played) {
        return renest(event(project, name), idOfFile(event(project, played)));
    };
    const struct
    {
        const char* what;
        std::function<bool(const QString&)> edit;
        // The paths named, in path order; none: the project validates and builds.
        std::vector<const char*> loop;
    } cases[] = {
        { "an event that plays itself", [&](const QString& p) { return play(p, "Stinger", "Stinger"); },
            { "event:/Music/Stinger" } },
        { "two events playing each other",
            [&](const QString& p) { return nesting(p, "Sting B", "Stinger") && play(p, "Stinger", "Sting B"); },
            { "event:/Music/Sting B", "event:/Music/Stinger" } },
        { "three events and one playing into the loop",
            [&](const QString& p) {
                // Sting C is made before Sting B, which plays it. The loop runs Stinger, Sting B,
                // Sting C, Stinger; Sting D plays Sting B, but nothing plays Sting D, so it is not
                // expected among the names.
                return nesting(p, "Sting C", "Stinger") && nesting(p, "Sting B", "Sting C")
                    && play(p, "Stinger", "Sting B") && nesting(p, "Sting D", "Sting B");
            },
            { "event:/Music/Sting B", "event:/Music/Sting C", "event:/Music/Stinger" } },
        { "one event played by two that one plays the other of",
            [&](const QString& p) { return nesting(p, "Sting B", "Stinger") && nesting(p, "Sting C", "Sting B"); }, {} },
    };
    for (const auto& c : cases) {
        for (const char* option : { "-diagnostic", "-build" }) {
            SCOPED_TRACE(std::string(c.what) + " " + option);
            QTemporaryDir folder;
            // With its plug-in libraries: only the cycle may fail the open, the validation or the build.
            copyExample(folder);
            QString error;
            ASSERT_TRUE(placeExamplePlugins(folder.path(), QString::fromUtf8(zevo_test_paths::PLUGIN_LIBRARIES), &error))
                << error.toStdString();
            ASSERT_TRUE(c.edit(folder.path()));
            const CommandLineResult result = runCli({ QString::fromLatin1(option), exampleProjectFile(folder.path()) });
            EXPECT_FALSE(result.said().contains(QStringLiteral("crashed"))) << result.said().toStdString();
            // Unlike a cycle of folders or buses, this one does not stop the project from opening;
            // the validation or the bank's build has to find it.
            EXPECT_FALSE(result.said().contains(QStringLiteral("The project is incomplete"))) << result.said().toStdString();
            EXPECT_EQ(result.exitCode, c.loop.empty() ? 0 : 1) << result.said().toStdString();
            QString names;
            // A line break goes before each path and the expected messages end with one, so the
            // list has to match as a whole. Were Sting D named too, it would stand between Sting C
            // and Stinger in path order, and the text would no longer be found.
            for (const char* path : c.loop)
                names += QLatin1Char('\n') + L(path);
            const bool build = QLatin1String(option) == QLatin1String("-build");
            const QStringList platforms { QStringLiteral("Desktop"), QStringLiteral("Mobile") };
            QStringList expected;
            // The build reports the loop once for each platform, two messages here, while the
            // validation reports it once for the project.
            if (!c.loop.empty() && build) {
                for (const QString& platform : platforms)
                    expected.append(QStringLiteral("Build Error: Failed to build bank \"Music\" for %1: these events "
                                                   "play themselves through nested events:%2\n")
                                        .arg(platform, names));
            } else if (!c.loop.empty()) {
                expected.append(QStringLiteral("Project Error: These events play themselves through nested events, "
                                               "which no build takes:%1\n")
                                    .arg(names));
            }
            for (const QString& text : qAsConst(expected))
                EXPECT_TRUE(result.said().contains(text)) << text.toStdString() << "\n" << result.said().toStdString();
            // Each expected message holds this phrase once, so the count is 2 for a build with a
            // loop, 1 for its validation and 0 without a loop. A repeated report, or one for
            // another bank, would raise it.
            EXPECT_EQ(result.said().count(QStringLiteral("play themselves")), expected.size()) << result.said().toStdString();
            EXPECT_EQ(result.said().contains(QStringLiteral("completed successfully")), c.loop.empty())
                << result.said().toStdString();
            if (build) {
                for (const QString& platform : platforms) {
                    const QDir built(QDir(folder.path()).filePath(QStringLiteral("Build/") + platform));
                    // Music.bank must be there exactly when there is no loop. SFX.bank must be
                    // there in every case and for both platforms, which shows that the failure of
                    // one bank stops neither the next bank nor the next platform.
                    EXPECT_EQ(built.exists(QStringLiteral("Music.bank")), c.loop.empty()) << platform.toStdString();
                    EXPECT_TRUE(built.exists(QStringLiteral("SFX.bank"))) << platform.toStdString();
                }
            }
        }
    }
}
