// Browser trees: cached paths of items in folders, unique sibling names, folder paths made on
// demand, leaves by levels, banks found through the master bank folder and bank names that
// must stay plain file names.
#include "ProjectModelTestSupport.h"

#include "Model/Bank.h"
#include "Model/BankFolder.h"
#include "Model/EventFolder.h"
#include "Model/MasterBank.h"
#include "Model/MasterBankFolder.h"
#include "Model/MasterEventFolder.h"
#include "UndoStack.h"

#include <QSignalSpy>

namespace {

// Builds folder trees below a master event folder that each test gets anew. The bank tests make
// their own bank folders beside it.
class WorkspaceTreeTest : public ProjectModelTest
{
protected:
    void SetUp() override
    {
        // GoogleTest calls only the most derived SetUp, so the base fixture's has to be called
        // here by hand.
        ProjectModelTest::SetUp();
        master = createNew<MasterEventFolder>("MasterEventFolder");
        // A fatal failure in SetUp keeps GoogleTest from running the test body, so the tests use
        // master without checking it again.
        ASSERT_NE(master, nullptr);
    }

    // Makes a named event folder as a child of parent, which must not be null. The name is set
    // before the folder is added, so it joins the tree already named.
    EventFolder* folderIn(Folder* parent, const QString& name)
    {
        auto* folder = createNew<EventFolder>("EventFolder");
        folder->setName(name);
        parent->addItem(folder);
        return folder;
    }

    MasterEventFolder* master = nullptr;
};

} // namespace

TEST_F(WorkspaceTreeTest, MasterFoldersAreNamedMaster)
{
    EXPECT_EQ(master->name(), QStringLiteral("Master"));
    auto* banks = createNew<MasterBankFolder>("MasterBankFolder");
    ASSERT_NE(banks, nullptr);
    EXPECT_EQ(banks->name(), QStringLiteral("Master"));
    // With no folder above it, an item is its own root and its index in a folder is -1.
    EXPECT_EQ(master->rootItem(), master);
    EXPECT_EQ(master->indexInFolder(), -1);
    EXPECT_FALSE(master->isLeafItem());
}

TEST_F(WorkspaceTreeTest, PathsFollowRenamesOfAncestors)
{
    EventFolder* ambience = folderIn(master, QStringLiteral("Ambience"));
    EventFolder* wind = folderIn(ambience, QStringLiteral("Wind"));
    EventFolder* gusts = folderIn(wind, QStringLiteral("Gusts"));
    // A path names the folders above an item, leaving out both the item itself and the master
    // folder. Directly below the master it is therefore empty, while searchPath() also appends the
    // item's own name.
    EXPECT_EQ(ambience->path(), QString());
    EXPECT_EQ(wind->path(), QStringLiteral("Ambience"));
    EXPECT_EQ(wind->searchPath(), QStringLiteral("Ambience/Wind"));
    EXPECT_EQ(gusts->path(), QStringLiteral("Ambience/Wind"));
    EXPECT_EQ(gusts->extraAttributes().value(QStringLiteral("rootFolderType")).toString(),
        QStringLiteral("MasterEventFolder"));
    EXPECT_EQ(gusts->extraAttributes().value(QStringLiteral("itemPath")).toString(),
        QStringLiteral("Ambience/Wind"));
    // Ancestors are listed from the outermost inwards, again without the master.
    EXPECT_EQ(gusts->ancestorFolders(), (QList<Folder*> { ambience, wind }));

    // The spies are made once the tree stands, so they record only what the rename of the top
    // folder causes. Gusts is two levels below it, so the change has to pass through Wind.
    QSignalSpy windPath(wind, &WorkspaceItem::pathChanged);
    QSignalSpy gustsPath(gusts, &WorkspaceItem::pathChanged);
    ambience->setName(QStringLiteral("Amb"));
    EXPECT_EQ(gusts->path(), QStringLiteral("Amb/Wind"));
    EXPECT_EQ(gusts->searchPath(), QStringLiteral("Amb/Wind/Gusts"));
    EXPECT_FALSE(windPath.isEmpty());
    EXPECT_FALSE(gustsPath.isEmpty());

    // A nameless folder adds no component.
    {
        // The inner block ends the macro before undo() is called below, so the undo takes back
        // this one rename and the name returns to Amb.
        UndoMacroScope scope(QStringLiteral("Rename"));
        ambience->setName(QString());
    }
    // The separator goes with the empty name: the path is "Wind", not "/Wind".
    EXPECT_EQ(gusts->path(), QStringLiteral("Wind"));

    // Undo puts the name and the path back.
    project->dataSet->undoStack()->undo();
    EXPECT_EQ(gusts->path(), QStringLiteral("Amb/Wind"));
}

TEST_F(WorkspaceTreeTest, MovingAFolderMovesThePathsBelowIt)
{
    EventFolder* a = folderIn(master, QStringLiteral("A"));
    EventFolder* b = folderIn(master, QStringLiteral("B"));
    EventFolder* inner = folderIn(a, QStringLiteral("Inner"));
    EventFolder* deep = folderIn(inner, QStringLiteral("Deep"));
    QSignalSpy removed(a, &Folder::workspaceItemRemoved);
    QSignalSpy inserted(b, &Folder::workspaceItemInserted);
    // Adding a folder that already sits elsewhere moves it: the old parent reports one removal and
    // the new one a single insertion, with no separate remove call.
    b->addItem(inner);
    EXPECT_EQ(inner->folder(), b);
    EXPECT_EQ(deep->path(), QStringLiteral("B/Inner"));
    EXPECT_EQ(removed.count(), 1);
    ASSERT_EQ(inserted.count(), 1);
    // The signal's first argument is the position in the new folder, 0 here because B was empty.
    EXPECT_EQ(inserted.at(0).at(0).toInt(), 0);
    // The old folder's rename no longer reaches the moved subtree.
    a->setName(QStringLiteral("Renamed"));
    EXPECT_EQ(deep->path(), QStringLiteral("B/Inner"));
    b->setName(QStringLiteral("B2"));
    EXPECT_EQ(deep->path(), QStringLiteral("B2/Inner"));
    // Moved back, the subtree follows its first folder again, and only that one.
    a->addItem(inner);
    // A was renamed while the subtree was away, so the path must take the folder's current name
    // and not the one it had when inner left.
    EXPECT_EQ(deep->path(), QStringLiteral("Renamed/Inner"));
    b->setName(QStringLiteral("B3"));
    a->setName(QStringLiteral("A"));
    EXPECT_EQ(deep->path(), QStringLiteral("A/Inner"));
    EXPECT_EQ(inner->path(), QStringLiteral("A"));
}

TEST_F(WorkspaceTreeTest, UniqueNamesCountOnlySiblingsOfTheSameKind)
{
    auto* banks = createNew<MasterBankFolder>("MasterBankFolder");
    ASSERT_NE(banks, nullptr);
    // The first two lists are the siblings already in the folder, newName is the name asked for.
    // In the third row "Music" is taken and "music (2)" blocks the next try regardless of case,
    // which gives "Music (3)". The fourth row shows that the answer keeps the letter case asked
    // for.
    const struct
    {
        QStringList bankNames;
        QStringList folderNames;
        QString newName;
        QString expected;
    } cases[] = {
        { {}, {}, QStringLiteral("Music"), QStringLiteral("Music") },
        { { QStringLiteral("Music") }, {}, QStringLiteral("Music"), QStringLiteral("Music (2)") },
        { { QStringLiteral("Music"), QStringLiteral("music (2)") }, {}, QStringLiteral("Music"),
            QStringLiteral("Music (3)") },
        { { QStringLiteral("music") }, {}, QStringLiteral("MUSIC"), QStringLiteral("MUSIC (2)") },
        // A folder of the same name is another kind.
        { {}, { QStringLiteral("Music") }, QStringLiteral("Music"), QStringLiteral("Music") },
    };
    for (const auto& c : cases) {
        // Each row gets its own parent folder, so names from earlier rows are not siblings and
        // cannot change the result.
        auto* parent = createNew<BankFolder>("BankFolder");
        banks->addItem(parent);
        for (const QString& name : c.bankNames) {
            auto* bank = createNew<Bank>("Bank");
            bank->setName(name);
            parent->addItem(bank);
        }
        for (const QString& name : c.folderNames) {
            auto* folder = createNew<BankFolder>("BankFolder");
            folder->setName(name);
            parent->addItem(folder);
        }
        auto* fresh = createNew<Bank>("Bank");
        fresh->setName(c.newName);
        WorkspaceItem* conflicting = nullptr;
        EXPECT_EQ(parent->uniqueName(fresh, &conflicting), c.expected) << c.newName.toStdString();
        // A conflicting item is reported exactly when the name had to be changed.
        EXPECT_EQ(conflicting != nullptr, c.expected != c.newName) << c.newName.toStdString();
        // The item itself never counts once it is in the folder.
        parent->addItem(fresh);
        // Limited to the rows without a clash, since in the others another bank still holds the
        // requested name.
        if (c.expected == c.newName) {
            EXPECT_EQ(parent->uniqueName(fresh), c.newName);
        }
    }
}

TEST_F(WorkspaceTreeTest, FolderPathsAreFoundOrMadeCaseSensitively)
{
    EventFolder* a = folderIn(master, QStringLiteral("A"));
    // A exists and is reused, only B is made below it. Asking again returns the same B and adds
    // nothing.
    Folder* b = master->findOrCreateFolderPath(QStringLiteral("A/B"));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->folder(), a);
    EXPECT_EQ(b->name(), QStringLiteral("B"));
    EXPECT_TRUE(qobject_cast<EventFolder*>(b));
    EXPECT_EQ(master->findOrCreateFolderPath(QStringLiteral("A/B")), b);
    EXPECT_EQ(master->items().size(), 1);
    // Unlike the sibling names checked by uniqueName(), path components match by exact case, so
    // "a" starts a second branch beside "A" with its own B.
    Folder* lower = master->findOrCreateFolderPath(QStringLiteral("a/B"));
    ASSERT_NE(lower, nullptr);
    EXPECT_NE(lower->folder(), a);
    EXPECT_EQ(master->items().size(), 2);
    // An empty path stands for the folder it is asked of.
    EXPECT_EQ(master->findOrCreateFolderPath(QString()), master);
    EXPECT_EQ(master->subFolders().size(), 2);
}

TEST_F(WorkspaceTreeTest, BanksAreFoundBreadthFirstWithoutLetterCase)
{
    auto* banks = createNew<MasterBankFolder>("MasterBankFolder");
    auto* masterBank = createNew<MasterBank>("MasterBank");
    ASSERT_NE(masterBank, nullptr);
    EXPECT_EQ(masterBank->name(), QStringLiteral("Master Bank"));
    auto* e1 = createNew<Bank>("Bank");
    e1->setName(QStringLiteral("E1"));
    auto* f = createNew<BankFolder>("BankFolder");
    auto* e2 = createNew<Bank>("Bank");
    e2->setName(QStringLiteral("E2"));
    auto* e3 = createNew<Bank>("Bank");
    e3->setName(QStringLiteral("E3"));
    // The order of these calls matters: the subfolder goes in before E3, so a depth-first walk
    // would list E2 ahead of E3. The expected list has E2 last because banks on a nearer level
    // come first.
    banks->addItem(masterBank);
    banks->addItem(e1);
    banks->addItem(f);
    f->addItem(e2);
    banks->addItem(e3);
    EXPECT_EQ(banks->banks(), (QList<Bank*> { masterBank, e1, e3, e2 }));
    EXPECT_EQ(banks->findBank(QStringLiteral("master bank")), masterBank);
    EXPECT_EQ(banks->findBank(QStringLiteral("e2")), e2);
    EXPECT_EQ(banks->findBank(QStringLiteral("E4")), nullptr);
    // The lookup path carries no folder name, although E2 sits in a subfolder.
    EXPECT_EQ(e2->lookupPath(), QStringLiteral("bank:/E2"));
    EXPECT_EQ(e1->builtFileNames(), QStringList { QStringLiteral("E1.bank") });
    // A master bank builds a strings file next to its bank file, an ordinary bank just the one.
    EXPECT_EQ(masterBank->builtFileNames(),
        (QStringList { QStringLiteral("Master Bank.bank"), QStringLiteral("Master Bank.strings.bank") }));
}

TEST_F(WorkspaceTreeTest, BankNamesThatAreNotPlainFileNamesAreRefused)
{
    auto* bank = createNew<Bank>("Bank");
    // Starts from an accepted name, so a refused one has something to leave in place.
    ASSERT_TRUE(bank->setBankName(QStringLiteral("Music")));
    // Dots inside a name are fine, but a name made only of one or two dots is not. Both slash
    // directions and the colon are refused, as are empty and blank names.
    const struct
    {
        QString name;
        bool plain;
    } cases[] = {
        { QStringLiteral("Level 1"), true },
        { QStringLiteral("a.b"), true },
        { QStringLiteral(".."), false },
        { QStringLiteral("."), false },
        { QString(), false },
        { QStringLiteral("  "), false },
        { QStringLiteral("../outside"), false },
        { QStringLiteral("sub/inner"), false },
        { QStringLiteral("sub\\inner"), false },
        { QStringLiteral("C:evil"), false },
        { QStringLiteral("/etc/passwd"), false },
    };
    const QDir output(QStringLiteral("/builds/Desktop"));
    for (const auto& c : cases) {
        QString error;
        EXPECT_EQ(Bank::isPlainFileName(c.name, &error), c.plain) << c.name.toStdString();
        EXPECT_EQ(error.isEmpty(), c.plain) << c.name.toStdString();
        // Refused names must leave the last accepted one standing: when ".." is tried, the bank is
        // still called "a.b".
        const QString before = bank->name();
        EXPECT_EQ(bank->setBankName(c.name), c.plain) << c.name.toStdString();
        EXPECT_EQ(bank->name(), c.plain ? c.name : before) << c.name.toStdString();
    }
    // A name read from a project file is checked again when the file path is made.
    bank->property("name")->applyValue(QStringLiteral("../../escape"));
    QString error;
    // The value applied directly did not pass through setBankName(), so bankFilePath() has to
    // refuse it itself, with an empty result and an error text.
    EXPECT_TRUE(bank->bankFilePath(output, &error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
    // With a plain name again the same call yields a path in the output directory, and the error
    // argument may be left out.
    bank->setName(QStringLiteral("Music"));
    EXPECT_EQ(bank->bankFilePath(output), QStringLiteral("/builds/Desktop/Music.bank"));
}
