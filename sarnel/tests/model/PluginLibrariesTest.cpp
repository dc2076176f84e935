// Plug-in libraries built by the tests, loaded through a project's sound system: which plug-ins
// are accepted and what the log says, names split into vendor and product, the linked DSPs, the
// folder scan, replacement of a plug-in by a later one, scripts and menus.
#include "PluginTestSupport.h"

#include "../framework/LogWatch.h"
#include "Model/PluginInfo.h"
#include "Model/WorkspacePlugins.h"

#include "zevo.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// Adds a temporary folder and a count of the engine's DSPs to the project fixture, whose sound
// system and plug-in registry the tests use through sound and plugins.
class PluginLibrariesTest : public PluginProjectTest
{
protected:
    void SetUp() override
    {
        PluginProjectTest::SetUp();
        // A fatal failure in SetUp keeps the test body from running, so no test copies files to a
        // folder that was never made.
        ASSERT_TRUE(scratch.isValid());
    }

    // Asks the engine itself and not the registry in plugins, so a test can tell whether unloading
    // a plug-in reached the engine as well.
    int engineDspCount() const
    {
        int count = 0;
        sound->system()->getNumPlugins(ZEVO_PLUGINTYPE_DSP, &count);
        return count;
    }

    // Creates the folders on the way first, since QFile::copy makes none. It does not overwrite
    // either, so a test can use each relative path once. The path is returned even if the copy
    // failed; that failure is only reported.
    QString copyLibrary(int variant, const QString& relativePath)
    {
        const QString target = scratch.filePath(relativePath);
        QDir().mkpath(QFileInfo(target).absolutePath());
        EXPECT_TRUE(QFile::copy(testLibrary(variant), target)) << relativePath.toStdString();
        return target;
    }

    QTemporaryDir scratch;
};

} // namespace

TEST_F(PluginLibrariesTest, SecondDspWithTwoOutputsIsRefusedAfterTheFirstIsLogged)
{
    LogWatch log;
    const QString path = testLibrary(1);
    const QList<PluginInfo> infos = PluginInfo::load(QFileInfo(path), plugins);
    // One info although the library holds two DSPs: the refused second one adds no entry and does
    // not take the first one with it.
    ASSERT_EQ(infos.size(), 1);
    const PluginInfo& gain = infos.constFirst();
    EXPECT_EQ(gain.name(), QStringLiteral("Zevo Test Gain"));
    EXPECT_EQ(gain.type(), 2);
    EXPECT_EQ(gain.filePath(), QFileInfo(path).absoluteFilePath());
    EXPECT_EQ(gain.companyName(), QStringLiteral("Zevo"));
    EXPECT_EQ(gain.productName(), QStringLiteral("Test Gain"));
    EXPECT_NE(gain.handle(), 0u);
    EXPECT_EQ(gain.inputBufferCount(), 1);

    // indexOf gives -1 for a line that was not logged. Once loaded is known to be 0 or more, each
    // following comparison proves both that its line exists and that it comes later, so the other
    // two need no check of their own.
    const int loaded = log.texts().indexOf(QStringLiteral("Loaded plugin library \"Zevo Test Gain\" (type 2) from %1").arg(path));
    const int parameter = log.texts().indexOf(QStringLiteral("Zevo Test Gain #2: \"Mode\" (type 1)"));
    const int refused = log.texts().indexOf(QStringLiteral("Error loading plugin %1: Unsupported buffer inputs/outputs").arg(path));
    ASSERT_GE(loaded, 0);
    EXPECT_GT(parameter, loaded);
    EXPECT_GT(refused, parameter);
}

TEST_F(PluginLibrariesTest, RefusalsOfFilesAndNames)
{
    // Both files have the same content, so only the names differ: notes.txt is turned away as not
    // being a library file, while libfake.so gets as far as a loading error.
    const QString text = scratch.filePath(QStringLiteral("notes.txt"));
    const QString fake = scratch.filePath(QStringLiteral("libfake.so"));
    for (const QString& path : { text, fake }) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The file is closed at the end of each pass, so its content is on disk before anything
        // tries to load it.
        file.write("not a library");
    }
    const struct
    {
        QString path;
        QString line;
        int infos;
    } cases[] = {
        { text, QStringLiteral("Failed to load library: %1 is not a valid library file").arg(text), 0 },
        { fake, QStringLiteral("Error loading plugin %1: ").arg(fake), 0 },
        { testLibrary(8), QStringLiteral("Error loading plugin %1: VST not supported").arg(testLibrary(8)), 0 },
        { testLibrary(9), QStringLiteral("Loaded plugin library \"MyVST\" (type 2) from %1").arg(testLibrary(9)), 1 },
    };
    // The last row is the counterpart of the one before: a name that contains VST, here MyVST, is
    // not refused for that alone.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // A new watch for each row, so a line is looked for among that row's own messages.
        LogWatch log;
        EXPECT_EQ(PluginInfo::load(QFileInfo(c.path), plugins).size(), c.infos);
        bool found = false;
        // Only the start of a line is compared, because the row for libfake.so gives no more than
        // the part before the reason.
        for (const QString& line : log.texts())
            found = found || line.startsWith(c.line);
        EXPECT_TRUE(found) << log.texts().join(QLatin1Char('\n')).toStdString();
    }
}

TEST(PluginNames, VendorAndProduct)
{
    // A vendor is split off only if the name starts with it, in the same case, followed by a space
    // and a product, so the last three rows keep the whole name as product. Vendors may have
    // several words, as in Two Big Ears Spatial. 3Dception Source is a case of its own: its vendor
    // does not occur in the name, and its product loses the second word.
    const struct
    {
        const char* name;
        const char* vendor;
        const char* product;
    } cases[] = {
        { "AudioGaming AudioMotors", "AudioGaming", "AudioMotors" },
        { "McDSP ML1 Limiter", "McDSP", "ML1 Limiter" },
        { "3Dception Source", "Two Big Ears", "3Dception" },
        { "Two Big Ears Spatial", "Two Big Ears", "Spatial" },
        { "dear reality dearVR", "dear reality", "dearVR" },
        { "Zevo", "", "Zevo" },
        { "ZevoGain", "", "ZevoGain" },
        { "zevo Gain", "", "zevo Gain" },
    };
    for (const auto& c : cases) {
        const QPair<QString, QString> parts = PluginInfo::splitName(QString::fromLatin1(c.name));
        EXPECT_EQ(parts.first, QString::fromLatin1(c.vendor)) << c.name;
        EXPECT_EQ(parts.second, QString::fromLatin1(c.product)) << c.name;
    }
}

TEST_F(PluginLibrariesTest, LinkedDspsAreKnownAfterEveryStart)
{
    QStringList names;
    for (const PluginInfo& info : plugins->pluginList())
        names.append(info.name());
    const QStringList linked = { QStringLiteral("McDSP ML1 Limiter"), QStringLiteral("AudioGaming AudioWeather"),
        QStringLiteral("AudioGaming AudioMotors"), QStringLiteral("3Dception Source") };
    // The linked DSPs come first and in this order. Only the first four entries are compared, so
    // others after them would not matter here.
    EXPECT_EQ(names.mid(0, 4), linked);
    for (const PluginInfo& info : plugins->pluginList().mid(0, 4)) {
        EXPECT_NE(info.handle(), 0u) << info.name().toStdString();
        // A linked DSP comes from no library file, so it has a handle in the engine but no path.
        EXPECT_TRUE(info.filePath().isNull());
    }
    QStringList effects;
    for (const PluginInfo& info : plugins->effectPlugins())
        effects.append(info.name());
    EXPECT_EQ(effects, (QStringList { QStringLiteral("McDSP ML1 Limiter"), QStringLiteral("3Dception Source") }));
    QStringList instruments;
    for (const PluginInfo& info : plugins->instrumentPlugins())
        instruments.append(info.name());
    // AudioMotors comes before AudioWeather here, although pluginList() has them the other way
    // round: instruments are not listed in order of registration.
    EXPECT_EQ(instruments,
        (QStringList { QStringLiteral("AudioGaming AudioMotors"), QStringLiteral("AudioGaming AudioWeather") }));
    EXPECT_TRUE(plugins->pluginInfoByIdentifier(QStringLiteral("3Dception Source")).has3DAttributesParameter());

    // A restart registers them again without duplicates.
    sound->reinitialize();
    // Four as before; adding without replacing would give eight.
    EXPECT_EQ(plugins->pluginInfos(2).size(), 4);
}

TEST_F(PluginLibrariesTest, FolderScanOrderAndLinksLeadingOut)
{
    // The folder ends up with liba.so, x/libc.so and b.txt, plus three links: libz.so to a file
    // outside, y to a folder outside, and x/loop back to the folder itself.
    const QDir root(scratch.filePath(QStringLiteral("Plugins")));
    copyLibrary(7, QStringLiteral("Plugins/liba.so"));
    copyLibrary(7, QStringLiteral("Plugins/x/libc.so"));
    {
        // Opening for writing is enough to create the file, which stays empty; the block closes it
        // before the scan.
        QFile note(root.filePath(QStringLiteral("b.txt")));
        ASSERT_TRUE(note.open(QIODevice::WriteOnly));
    }
    const QString outside = copyLibrary(7, QStringLiteral("elsewhere/libout.so"));
    ASSERT_TRUE(QFile::link(outside, root.filePath(QStringLiteral("libz.so"))));
    ASSERT_TRUE(QFile::link(scratch.filePath(QStringLiteral("elsewhere")), root.filePath(QStringLiteral("y"))));
    // A link back to the folder itself is scanned once.
    ASSERT_TRUE(QFile::link(root.absolutePath(), root.filePath(QStringLiteral("x/loop"))));

    const QStringList confined = WorkspacePlugins::libraryFiles(root, true);
    // Compared as a whole list, so the order counts too. The text file is no library, and libz.so
    // and y are left out because they lead out of the folder.
    EXPECT_EQ(confined, (QStringList { root.filePath(QStringLiteral("liba.so")), root.filePath(QStringLiteral("x/libc.so")) }));
    // Folders the user names are loaded as they are, links included.
    const QStringList open = WorkspacePlugins::libraryFiles(root, false);
    // Linked files are listed under their path in the scanned folder and not under that of their
    // target.
    EXPECT_TRUE(open.contains(root.filePath(QStringLiteral("libz.so"))));
    EXPECT_TRUE(open.contains(root.filePath(QStringLiteral("y/libout.so"))));
    EXPECT_EQ(open.count(root.filePath(QStringLiteral("liba.so"))), 1);
}

TEST_F(PluginLibrariesTest, ALaterCopyReplacesAndUnloadsTheEarlierOne)
{
    // The same library at two paths: the plug-in name is equal and only the file differs, which
    // makes the second load a replacement.
    const QString first = copyLibrary(7, QStringLiteral("project/libgain.so"));
    const QString second = copyLibrary(7, QStringLiteral("application/libgain.so"));
    // The linked DSPs are in the engine already, so only the difference to this count says
    // something.
    const int before = engineDspCount();
    plugins->loadPluginFile(QFileInfo(first));
    ASSERT_EQ(engineDspCount(), before + 1);
    // A copy held across the second load. Its handle reads 0 afterwards, so a PluginInfo sees the
    // unloading even when it was copied before.
    const PluginInfo earlier = plugins->pluginInfoByIdentifier(QStringLiteral("Zevo Test Gain"));
    ASSERT_EQ(earlier.filePath(), first);
    plugins->loadPluginFile(QFileInfo(second));
    const PluginInfo later = plugins->pluginInfoByIdentifier(QStringLiteral("Zevo Test Gain"));
    EXPECT_EQ(later.filePath(), second);
    EXPECT_EQ(earlier.handle(), 0u);
    // Still one more than at the start and not two: the engine has let go of the earlier DSP.
    EXPECT_EQ(engineDspCount(), before + 1);
    int copies = 0;
    for (const PluginInfo& info : plugins->pluginList())
        copies += info.name() == QLatin1String("Zevo Test Gain") ? 1 : 0;
    EXPECT_EQ(copies, 1);
}

TEST(PluginScripts, OnlyNamesWhoseWholeSuffixIsPluginJs)
{
    // The suffix starts at the first dot. For my.reverb.plugin.js that makes it reverb.plugin.js
    // and for plugin.js just js, so both fail, while .plugin.js has an empty base name and passes.
    const struct
    {
        const char* name;
        bool script;
    } cases[] = {
        { "reverb.plugin.js", true },
        { "my.reverb.plugin.js", false },
        { "plugin.js", false },
        { ".plugin.js", true },
        { "reverb.plugin.js.bak", false },
        { "reverb.js", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(WorkspacePlugins::isPluginScriptName(QString::fromLatin1(c.name)), c.script) << c.name;
}

TEST_F(PluginLibrariesTest, MenusGroupByCompanyAndScriptsRename)
{
    // The structure is zeroed first and the name copied with one byte less than fits, so it stays
    // terminated even when cut off.
    const auto description = [](const char* name, int inputs) {
        auto* d = new ZEVO_DSP_DESCRIPTION;
        std::memset(d, 0, sizeof(*d));
        std::strncpy(d->name, name, sizeof(d->name) - 1);
        d->numinputbuffers = inputs;
        d->numoutputbuffers = 1;
        return std::unique_ptr<ZEVO_DSP_DESCRIPTION>(d);
    };
    // Owns the descriptions the infos are made from. It is declared before infos and so destroyed
    // after it, and a growing vector moves only the pointers, not the descriptions.
    std::vector<std::unique_ptr<ZEVO_DSP_DESCRIPTION>> held;
    QList<PluginInfo> infos;
    for (const char* name : { "McDSP Second", "Plain B", "AudioGaming First", "McDSP First", "Plain A" }) {
        held.push_back(description(name, 1));
        infos.append(PluginInfo::fromDescription(held.back().get()));
    }
    QMenu menu;
    WorkspacePlugins::populateMenu(&menu, infos, nullptr, nullptr);
    QStringList entries;
    // Writes a submenu as its title and entries in brackets and a plain action as its text, so one
    // list comparison covers the grouping and the order.
    for (QAction* action : menu.actions())
        entries.append(action->menu() ? QStringLiteral("[%1: %2]").arg(action->text(),
                                            [&] {
                                                QStringList inner;
                                                for (QAction* a : action->menu()->actions())
                                                    inner.append(a->text());
                                                return inner.join(QLatin1Char(','));
                                            }())
                                      : action->text());
    // Companies appear in the order they are first met, and so do the plug-ins inside them: Second
    // stays before First. Names without a known company follow the submenus, sorted: Plain A was
    // given last but comes before Plain B.
    EXPECT_EQ(entries, (QStringList { QStringLiteral("[McDSP: Second,First]"), QStringLiteral("[AudioGaming: First]"),
                           QStringLiteral("Plain A"), QStringLiteral("Plain B") }));
    // Behind the two submenus, index 2 is Plain A, the fifth info given. The action carries its
    // PluginInfo as data.
    EXPECT_EQ(menu.actions().at(2)->data().value<PluginInfo>(), infos.at(4));

    // A linked DSP that a script gives the company "Zevo" is neither offered nor passed on.
    plugins->registerPluginDescription(QStringLiteral("McDSP ML1 Limiter"),
        { { QStringLiteral("companyName"), QStringLiteral("Zevo") },
            { QStringLiteral("parameters"),
                QVariantMap { { QStringLiteral("Knee"), QVariantMap { { QStringLiteral("displayName"), QStringLiteral("Soft Knee") } } } } } });
    const PluginInfo limiter = plugins->pluginInfoByIdentifier(QStringLiteral("McDSP ML1 Limiter"));
    EXPECT_EQ(limiter.companyName(), QStringLiteral("Zevo"));
    // The script changes only what it names: the product still comes from the plug-in's own name,
    // and Release, which the script does not mention, keeps its name for display.
    EXPECT_EQ(limiter.productName(), QStringLiteral("ML1 Limiter"));
    EXPECT_EQ(limiter.parameterDisplayName(QStringLiteral("Knee")), QStringLiteral("Soft Knee"));
    EXPECT_EQ(limiter.parameterDisplayName(QStringLiteral("Release")), QStringLiteral("Release"));
    for (const PluginInfo& info : plugins->effectPlugins())
        EXPECT_NE(info.name(), QStringLiteral("McDSP ML1 Limiter"));

    // A second engine system, counted before and after, since it may bring DSPs of its own.
    Zevo::System* other = nullptr;
    ASSERT_EQ(Zevo::createSystem(&other), ZEVO_OK);
    int before = 0;
    other->getNumPlugins(ZEVO_PLUGINTYPE_DSP, &before);
    plugins->registerPluginsWith(other);
    int after = 0;
    other->getNumPlugins(ZEVO_PLUGINTYPE_DSP, &after);
    // The three other linked DSPs.
    EXPECT_EQ(after, before + 3);
    // Nothing else owns this system, so the test has to release it.
    other->release();
}
