// The submit list of a real project against head-revision copies in its cache folder: one item
// per changed file, categories of plain files, both halves of a move linked, a migrated project
// read-only, and the descriptions.
#include "WindowedStartUp.h"
#include "SourceControl/SubmitChangeListGenerator.h"

#include "SourceControlProjectTestSupport.h"
#include "AppStyleProperties.h"
#include "Entity.h"
#include "FileSystem.h"
#include "Framework/PaintedIcon.h"
#include "ManagedObjectDataSetRegistry.h"
#include "ManagedObjectFileMapper.h"
#include "Model/Mixer.h"
#include "Model/MixerReturn.h"
#include "Model/NewObject.h"
#include "SourceControl/SubmitItem.h"
#include "SourceControl/SubmitItemTreeWidget.h"
#include "Browser/BrowserItemAdapter.h"
#include "Model/Event.h"
#include "UndoMacroScope.h"
#include "../audio/WarningCatcher.h"
#include "Model/MixerMaster.h"
#include "Workspace.h"
#include "WorkspaceDataSet.h"

#include <QSettings>

#include <memory>

namespace {

using Stat = SourceControlFileStat;

using sc_test::readAll;

// ASSERT_TRUE may only stand in a function that returns void. A failed write is recorded as a
// failure of the test, but it ends just this helper, so the caller runs on.
void writeAll(const QString& path, const QByteArray& data)
{
    ASSERT_TRUE(sc_test::writeAll(path, data));
}

// Fixture that plays the depot by hand: change() registers a file status and the matching head
// copy, generate() runs the generator over them and returns the items by key. The items stay in
// the fixture because they outlive the generator that made them.
class SubmitChangeListGeneratorTest : public sc_test::SavedProjectTest
{
protected:
    void SetUp() override
    {
        // The base set-up has to run first, since dataSet is used right after it.
        SavedProjectTest::SetUp();
        // Known in the depot: saving asks nothing.
        dataSet->setLocationInDepot(QStringLiteral("//depot/game"));
    }

    void TearDown() override
    {
        // The items are freed while the project still exists, and only then does the base take it
        // down. Clearing the list keeps no dangling pointers behind.
        qDeleteAll(generated);
        generated.clear();
        SavedProjectTest::TearDown();
    }

    // A changed file with its head copy in the cache folder.
    void change(const QString& path, int action, const QByteArray& head, int headRevision = 3, const QString& moved = QString())
    {
        Stat stat;
        stat.clientFile = path;
        stat.movedFile = moved;
        stat.action = action;
        stat.headRevision = headRevision;
        // Have and head are the same revision, so the file counts as up to date and only the
        // action makes it a change.
        stat.haveRevision = headRevision;
        fake->stats.insert(path, stat);
        // An empty head writes no copy. Added files need none, and the bank below is an edited
        // file that has no copy either.
        if (!head.isEmpty()) {
            // The condition groups as (no moved path, or MovedFrom) ? path : moved. The target of
            // a move thus takes the name of its source, because the head revision lies under the
            // old path. Only the file name counts, not its folder: Metadata/Return/old.xml at
            // revision 2 becomes "old.xml#2".
            const QString local = moved.isEmpty() || action == Stat::MovedFrom ? path : moved;
            writeAll(dataSet->cacheDirectory().absoluteFilePath(
                         QStringLiteral("%1#%2").arg(QFileInfo(local).fileName()).arg(headRevision)),
                head);
        }
    }

    // Runs a fresh generator over the statuses set so far. It replaces the list in generated
    // without freeing the former items, so a test that calls it twice must delete them in between.
    QHash<QString, SubmitItem*> generate()
    {
        SubmitChangeListGenerator generator(dataSet.get());
        generator.generate();
        generated = generator.items();
        QHash<QString, SubmitItem*> byPath;
        // The key of an item is its file path, which is what the tests look up. Two items with one
        // key would collapse into a single entry here, while generated still holds both for
        // deletion.
        for (SubmitItem* item : generated)
            byPath.insert(item->key(), item);
        return byPath;
    }

    // Owned by the fixture through plain pointers; freed in TearDown, or earlier by a test that
    // generates again.
    QList<SubmitItem*> generated;
};

TEST_F(SubmitChangeListGeneratorTest, ChangedFilesBecomeItemsWithTheirCategoriesAndDescriptions)
{
    ManagedObject* reverb = mixer()->returnBuses().first();
    const QString reverbFile = fileOf(reverb);
    // Read before the rename and the save, so that the head copy still says "Reverb" while the
    // file on disk says "Hall".
    const QByteArray head = readAll(reverbFile);
    reverb->setPropertyValue("name", QStringLiteral("Hall"));
    ASSERT_TRUE(dataSet->saveAs(projectFile()));
    change(reverbFile, Stat::Edit, head);
    const QDir project(QDir(folder.path()).absolutePath());
    const QString asset = dataSet->assetsDirectory().absoluteFilePath(QStringLiteral("steps/a.wav"));
    const QString bank = project.absoluteFilePath(QStringLiteral("Build/Desktop/Master.bank"));
    const QString other = project.absoluteFilePath(QStringLiteral("notes.txt"));
    writeAll(asset, "RIFF");
    writeAll(bank, "bank");
    writeAll(other, "notes");
    change(asset, Stat::Add, {});
    change(bank, Stat::Edit, {});
    change(other, Stat::Add, {});
    // A file with a status but no action must yield no item. Five files are registered, and four
    // items are expected.
    change(dataSet->projectFilePath(), Stat::None, {});
    const auto items = generate();
    ASSERT_EQ(items.size(), 4);

    SubmitItem* bus = items.value(reverbFile);
    // A file that holds a project object gets the object kind of item, which can name the object
    // and describe its changes.
    ASSERT_NE(qobject_cast<ManagedObjectSubmitItem*>(bus), nullptr);
    EXPECT_EQ(bus->displayName(), QStringLiteral("Hall"));
    EXPECT_EQ(bus->categoryName(), QStringLiteral("Mixer Buses"));
    EXPECT_TRUE(bus->description().startsWith(QStringLiteral("Object Type: ")));
    // The line comes from comparing the head copy with the saved file: the name was Reverb in the
    // one and is Hall in the other.
    EXPECT_TRUE(bus->description().contains(QStringLiteral("  * Changed name from Reverb to Hall")));
    EXPECT_FALSE(bus->isFixed());

    EXPECT_EQ(items.value(asset)->categoryName(), QStringLiteral("Assets"));
    EXPECT_EQ(items.value(asset)->displayName(), QStringLiteral("a.wav"));
    EXPECT_EQ(items.value(bank)->categoryName(), QStringLiteral("Build"));
    // A built file keeps its path below the Build folder, so Build/Desktop/Master.bank shows as
    // Desktop/Master.bank. An asset shows its bare file name: steps/a.wav is just a.wav.
    EXPECT_EQ(items.value(bank)->displayName(), QStringLiteral("Desktop/Master.bank"));
    EXPECT_EQ(items.value(other)->categoryName(), QStringLiteral("Legacy"));
    // Plain files carry no description, whether they were added (the asset) or edited (the bank).
    for (const QString& path : { asset, bank })
        EXPECT_TRUE(items.value(path)->description().isEmpty());
}

// Builds the items by hand, one for each kind of object, without the generator or any file behind
// them. This checks only what an item derives from its object and its status.
TEST_F(SubmitChangeListGeneratorTest, ObjectItemsTakeTheirNameIconAndCategoryFromTheirKind)
{
    struct Case
    {
        const char* entity;
        const char* name;
        const char* iconKey;
        const char* category;
    };
    // The icons come from the style table.
    initAppStyleResource();
    QSettings style(QString::fromLatin1(AppStyleResourcePath), QSettings::IniFormat);
    setAppStyleProperties(loadAppStyleProperties(style));
    struct ResetStyle
    {
        // Runs on each way out of the test, also when an ASSERT returns early, so the style set
        // here does not leak into later tests.
        ~ResetStyle() { loadAppStyleTable(); }
    } resetStyle;
    // Names that the table gives fixed; others are the object's own ("n").
    const Case cases[] = {
        { "Snapshot", "n", "Browser.Icon.SnapshotOverride", "Snapshots" },
        { "MixerReturn", "n", "Browser.Icon.MixerReturn", "Mixer Buses" },
        { "MixerGroup", "n", "Browser.Icon.MixerGroup", "Mixer Buses" },
        { "MixerVCA", "n", "Browser.Icon.MixerVCA", "VCAs" },
        { "Event", "n", "Browser.Icon.Event", "Events & Folders" },
        { "BankFolder", "n", "Browser.Icon.Folder", "Banks" },
        { "SnapshotGroup", "n", "Browser.Icon.Folder", "Snapshots" },
        { "EventFolder", "n", "Browser.Icon.Folder", "Events & Folders" },
        { "Bank", "n", "Browser.Icon.Bank", "Banks" },
        { "MasterTagFolder", "Project Tags", "Browser.Icon.Tag", "Project" },
    };
    for (const Case& c : cases) {
        Entity* entity = dataSet->model()->entity(QLatin1String(c.entity));
        ASSERT_NE(entity, nullptr) << c.entity;
        // Declared before the item, so the object is destroyed after it; the item is given only a
        // plain pointer.
        ManagedObjectPtr object(entity->createGenericInstance(QUuid::createUuid()));
        // Not each kind need have a name property. Where it exists it is set to "n", and a kind
        // with a fixed name, such as MasterTagFolder with "Project Tags", must still show the
        // fixed one.
        if (object->property("name"))
            object->setPropertyValue("name", QStringLiteral("n"));
        ManagedObjectSubmitItem item(object.data(), {}, QStringLiteral("/p/x.xml"), Stat());
        EXPECT_EQ(item.displayName(), QLatin1String(c.name)) << c.entity;
        EXPECT_EQ(item.categoryName(), QLatin1String(c.category)) << c.entity;
        // The icon of the style key the kind names (icons are shared per key).
        EXPECT_EQ(item.icon().cacheKey(), styleIcon(QLatin1String(c.iconKey)).cacheKey()) << c.entity;
        // Two null icons have equal cache keys, so the comparison above would also pass with no
        // pictures loaded. This check proves for one kind that there is a real icon.
        if (QLatin1String(c.entity) == QLatin1String("Event")) {
            EXPECT_FALSE(item.icon().isNull());
        }
        EXPECT_TRUE(item.isShown()) << c.entity;
    }

    // The project's own objects are listed under "Project".
    ManagedObjectSubmitItem project(dataSet->workspace(), {}, dataSet->projectFilePath(), Stat());
    EXPECT_EQ(project.displayName(), QStringLiteral("Project"));
    EXPECT_EQ(project.categoryName(), QStringLiteral("Project"));
    ManagedObjectSubmitItem desk(mixer(), {}, fileOf(mixer()), Stat());
    EXPECT_EQ(desk.displayName(), QStringLiteral("Mixing Desk"));
    EXPECT_EQ(desk.categoryName(), QStringLiteral("Project"));

    // A new file of a singleton object cannot be held back.
    Stat added;
    // The same object is tried with two statuses: with Add the item is fixed, with the default
    // status it is not. So the action decides here, not the object alone.
    added.action = Stat::Add;
    EXPECT_TRUE(ManagedObjectSubmitItem(mixer(), {}, fileOf(mixer()), added).isFixed());
    EXPECT_FALSE(ManagedObjectSubmitItem(mixer(), {}, fileOf(mixer()), Stat()).isFixed());

    // A mixer input without output is not shown.
    ManagedObjectPtr input(dataSet->model()->entity(QStringLiteral("MixerInput"))->createGenericInstance(QUuid::createUuid()));
    ManagedObjectSubmitItem hidden(input.data(), {}, QStringLiteral("/p/Event{1}.xml"), Stat());
    EXPECT_FALSE(hidden.isShown());
    EXPECT_TRUE(hidden.icon().isNull());
}

TEST_F(SubmitChangeListGeneratorTest, TheSubmitTreeShowsEveryGeneratedObjectUnderItsCategoryAndFolder)
{
    initAppStyleResource();
    BrowserItemAdapter::initBrowserIcons();
    QSettings style(QString::fromLatin1(AppStyleResourcePath), QSettings::IniFormat);
    setAppStyleProperties(loadAppStyleProperties(style));
    struct ResetStyle
    {
        // Puts the style table back at the end of the test, also after a failed ASSERT.
        ~ResetStyle() { loadAppStyleTable(); }
    } resetStyle;
    // A folder with an event in it and a group bus, saved: three new object files.
    const auto make = [&](const char* entity, const QString& name) {
        ManagedObject* made = dataSet->model()->entity(QLatin1String(entity))->createInstance(QUuid::createUuid());
        made->objectCreated();
        made->setPropertyValue("name", name);
        return made;
    };
    ManagedObject* weapons = nullptr;
    ManagedObject* shot = nullptr;
    ManagedObject* music = nullptr;
    // Declared outside the block so that the pointer to the new bus is held until the end of the
    // test; music is a plain pointer to the same object.
    ManagedObjectPtr bus;
    {
        // Gathers the edits in one undo macro, which closes at the end of the block and so before
        // the save.
        UndoMacroScope edit(QStringLiteral("Make"));
        weapons = make("EventFolder", QStringLiteral("Weapons"));
        dataSet->workspace()->masterEventFolder()->addRelationshipDestination("items", weapons);
        auto* event = qobject_cast<Event*>(make("Event", QStringLiteral("Shot")));
        ASSERT_NE(event, nullptr);
        event->setUpNewEvent(dataSet->workspace(), false);
        // Named again after the set-up, so that the row text checked below does not depend on what
        // the set-up does to the name.
        event->setPropertyValue("name", QStringLiteral("Shot"));
        weapons->addRelationshipDestination("items", event);
        shot = event;
        // A bus made as the tool makes one, with its effect chain and panner: a save refuses a new bus without.
        bus = createNewObject(mixer()->masterBus(), QStringLiteral("MixerGroup"));
        music = bus.data();
        music->setPropertyValue("name", QStringLiteral("Music"));
        mixer()->masterBus()->addRelationshipDestination("input", music);
    }
    ASSERT_TRUE(dataSet->saveAs(projectFile()));
    // Added files have no head copy. The folders and buses they hang from get no status, so they
    // get no item either.
    for (ManagedObject* object : { weapons, shot, music })
        change(fileOf(object), Stat::Add, {});
    const auto items = generate();
    ASSERT_EQ(items.size(), 3);

    // The items' objects are the ones decoded from the files, as a submit lists them.
    struct NoStatus : SubmitItemStyledItemDelegate
    {
        // An empty picture, so the tree can be built without any status lookup; this test looks
        // only at rows and texts.
        QPixmap statusPixmap(const QModelIndex&) const override { return {}; }
    };
    // Local to the test body, so the tree is gone before TearDown deletes the items it shows.
    SubmitItemTreeWidget tree(dataSet.get(), nullptr, new NoStatus);
    for (SubmitItem* item : generated)
        tree.addSubmitItem(item);
    const QModelIndex shotRow = tree.indexOf(items.value(fileOf(shot)));
    ASSERT_TRUE(shotRow.isValid()) << "the event has a row";
    EXPECT_EQ(shotRow.data().toString(), QStringLiteral("Shot"));
    const QModelIndex folderRow = tree.indexOf(items.value(fileOf(weapons)));
    ASSERT_TRUE(folderRow.isValid()) << "the folder has a row";
    EXPECT_EQ(folderRow.data().toString(), QStringLiteral("Weapons"));
    // The folder and the event come from two separate files and items, and the tree must still
    // nest one in the other, whichever was added first.
    EXPECT_EQ(shotRow.parent(), folderRow) << "the event sits in its folder";
    // The master event folder has no item here, so Weapons sits directly under the category row.
    EXPECT_EQ(folderRow.parent().data().toString(), QStringLiteral("Events & Folders"));
    const QModelIndex busRow = tree.indexOf(items.value(fileOf(music)));
    ASSERT_TRUE(busRow.isValid()) << "the bus has a row";
    EXPECT_EQ(busRow.data().toString(), QStringLiteral("Music"));
    EXPECT_EQ(busRow.parent().data().toString(), QStringLiteral("Mixer Buses"));
}

TEST_F(SubmitChangeListGeneratorTest, TheTwoHalvesOfAMoveAreSubmittedTogether)
{
    ManagedObject* reverb = mixer()->returnBuses().first();
    const QString to = fileOf(reverb);
    // The content of the present file serves as the old head copy, so both halves hold an object
    // with the same id.
    const QByteArray content = readAll(to);
    const QString from = QDir(QDir(folder.path()).absolutePath()).absoluteFilePath(QStringLiteral("Metadata/Return/old.xml"));
    // The old path is gone locally; its head copy holds the same object.
    change(from, Stat::MovedFrom, content, 2);
    // No head copy is written for the target: "old.xml#2" from the line above already holds the
    // head of the move.
    change(to, Stat::MovedTo, {}, 2, from);
    const auto items = generate();
    ASSERT_EQ(items.size(), 2);
    SubmitItem* source = items.value(from);
    SubmitItem* target = items.value(to);
    ASSERT_TRUE(source && target);
    // Each half lists the other, so it does not matter which one the user picks.
    EXPECT_TRUE(source->dependents().contains(target));
    EXPECT_TRUE(target->dependents().contains(source));
    // Set on the target only; the source must follow through the link. The links form a loop of
    // two, so passing the state on has to end there.
    target->setSubmitState(SubmitItem::OnHold, true);
    EXPECT_EQ(source->submitState(), SubmitItem::OnHold);
    EXPECT_EQ(source->description(), QStringLiteral("Deleted item"));
}

TEST_F(SubmitChangeListGeneratorTest, AMigratedProjectIsSubmittedWholeAndDescribedAsNew)
{
    const QString projectPath = dataSet->projectFilePath();
    // The head copy of the project file names another serialization model than the saved project,
    // and that is what marks the project as migrated.
    change(projectPath, Stat::Edit, QByteArray("<?xml version=\"1.0\"?>\n<objects serializationModel=\"Old.1\"/>\n"));
    const QString mixerFile = fileOf(mixer());
    // Head copy and local file are identical, so a plain comparison would find no change. The
    // description "Newly added item" can therefore only come from the migration.
    change(mixerFile, Stat::Edit, readAll(mixerFile));
    const auto items = generate();
    SubmitItem* item = items.value(mixerFile);
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isFixed());
    EXPECT_EQ(item->description(), QStringLiteral("Newly added item"));
    // A fixed item ignores the request and stays among the changes.
    item->setSubmitState(SubmitItem::OnHold, true);
    EXPECT_EQ(item->submitState(), SubmitItem::InChanges);
}

TEST_F(SubmitChangeListGeneratorTest, ABusOfAHeadCopyShowsTheBusItsOutputNamesWithoutTouchingTheProject)
{
    ManagedObject* reverb = mixer()->returnBuses().first();
    ManagedObject* master = mixer()->masterBus();
    const QString reverbFile = fileOf(reverb);
    const QString masterFile = fileOf(master);
    // The master bus needs a file of its own, or the case where only the return has changed could
    // not be set up.
    ASSERT_NE(reverbFile, masterFile);
    const QByteArray reverbHead = readAll(reverbFile);
    const QByteArray masterHead = readAll(masterFile);
    const QString masterId = master->id().toString();
    // The return names its output by the id of the master bus. The replacement in goneHead below
    // relies on finding that text.
    ASSERT_TRUE(reverbHead.contains(masterId.toLatin1()));
    const QUuid unknown = QUuid::createUuid();
    const QDir project(QDir(folder.path()).absolutePath());
    const QString goneFile = project.absoluteFilePath(QStringLiteral("Metadata/Return/gone.xml"));
    // A return deleted locally whose head copy names a bus that exists nowhere.
    QByteArray goneHead = reverbHead;
    // The copy gets an id of its own, so that it is not taken for the reverb, and the next line
    // points its output at an id that no object has.
    goneHead.replace(reverb->id().toString().toLatin1(), QUuid::createUuid().toString().toLatin1());
    goneHead.replace(masterId.toLatin1(), unknown.toString().toLatin1());

    const struct
    {
        const char* name;
        bool masterChanged;
    } cases[] = { { "master bus unchanged: a stand-in", false }, { "master bus changed: its item's bus", true } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both cases run in one fixture. The items and statuses of the first must go, or they
        // would be lost or counted in the second.
        qDeleteAll(generated);
        generated.clear();
        fake->stats.clear();
        change(reverbFile, Stat::Edit, reverbHead);
        change(goneFile, Stat::Delete, goneHead);
        if (c.masterChanged)
            change(masterFile, Stat::Edit, masterHead);
        // Must exist before generate(), since the warning is given while the items are made.
        WarningCatcher warnings;
        const auto items = generate();

        auto* reverbItem = qobject_cast<ManagedObjectSubmitItem*>(items.value(reverbFile));
        ASSERT_NE(reverbItem, nullptr);
        // The item shows an object decoded for the list, not the live one of the project, although
        // both have the same id.
        ASSERT_NE(reverbItem->managedObject(), reverb);
        const QList<ManagedObject*> output = reverbItem->managedObject()->relationshipDestinations("output");
        ASSERT_EQ(output.size(), 1);
        ManagedObject* shown = output.first();
        // A different object with the id and name of the master bus: the list can show the output
        // without linking to the live bus.
        EXPECT_NE(shown, master);
        EXPECT_EQ(shown->id(), master->id());
        EXPECT_EQ(shown->stringPropertyValue("name"), master->stringPropertyValue("name"));
        // When the master bus has an item itself, the output must be the very object of that item,
        // not a second copy.
        if (c.masterChanged) {
            EXPECT_EQ(shown, managedObjectOf(items.value(masterFile)));
        }
        // The project's own buses are as they were.
        EXPECT_EQ(reverb->relationshipDestinations("output"), QList<ManagedObject*> { master });
        // Input is the other side of output. A link made to the live bus by mistake would show up
        // here.
        EXPECT_FALSE(master->relationshipDestinations("input").contains(shown));

        auto* goneItem = qobject_cast<ManagedObjectSubmitItem*>(items.value(goneFile));
        ASSERT_NE(goneItem, nullptr);
        EXPECT_TRUE(goneItem->managedObject()->relationshipDestinations("output").isEmpty());
        // The unknown id leaves the output empty and must be reported exactly once, with the
        // missing id first and the id of the deleted return second.
        EXPECT_EQ(warnings.caught().count(QStringLiteral("Unable to locate the destination (%1) for source (%2) relationship output")
                                              .arg(unknown.toString(), goneItem->managedObject()->id().toString())),
            1)
            << qPrintable(warnings.caught().join(QLatin1Char('\n')));
    }
}

} // namespace
