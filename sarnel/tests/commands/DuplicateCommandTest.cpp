#include "CommandsTestSupport.h"

#include "Commands/DuplicateCommand.h"
#include "Model/MixerMaster.h"

#include <QClipboard>
#include <QTemporaryDir>
#include <QGuiApplication>

class DuplicateCommandTest : public CommandsTest
{
};

TEST_F(DuplicateCommandTest, EachItemIsDuplicatedIntoItsOwnFolderAsOneUndoStep)
{
    Folder* weapons = newFolder(QStringLiteral("Weapons"), masterEvents());
    Folder* ambience = newFolder(QStringLiteral("Ambience"), masterEvents());
    Folder* sub = newFolder(QStringLiteral("Sub"), weapons);
    Event* shot = newEvent(QStringLiteral("Shot"), weapons);
    Event* wind = newEvent(QStringLiteral("Wind"), ambience);
    Event* top = newEvent(QStringLiteral("Explosion"));
    QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
    const QList<WorkspaceItem*> weaponsBefore = weapons->items();
    const QList<WorkspaceItem*> ambienceBefore = ambience->items();
    const QList<WorkspaceItem*> topBefore = masterEvents()->items();

    DuplicateCommand command(QList<ManagedObject*> { shot, wind, top, sub });
    EXPECT_EQ(command.text(), "Duplicate");
    ASSERT_TRUE(command.canExecute());
    const int steps = undoStack()->count();
    command.execute();
    EXPECT_TRUE(command.succeeded());
    EXPECT_EQ(undoStack()->count(), steps + 1);
    EXPECT_EQ(undoStack()->undoText(), "Duplicate");
    // A folder joins the leading folders, anything else goes to the end.
    EXPECT_EQ(names(weapons->items()), (QStringList { "Sub", "Sub (2)", "Shot", "Shot (2)" }));
    EXPECT_EQ(names(ambience->items()), (QStringList { "Wind", "Wind (2)" }));
    EXPECT_EQ(masterEvents()->items().size(), topBefore.size() + 1);
    EXPECT_EQ(masterEvents()->items().last()->name(), "Explosion (2)");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "kept");

    undoStack()->undo();
    EXPECT_EQ(weapons->items(), weaponsBefore);
    EXPECT_EQ(ambience->items(), ambienceBefore);
    EXPECT_EQ(masterEvents()->items(), topBefore);
    undoStack()->redo();
    EXPECT_EQ(weapons->items().size(), weaponsBefore.size() + 2);
}

TEST_F(DuplicateCommandTest, ASelectionWithAnythingButBrowserItemsIsDisabled)
{
    Event* shot = newEvent(QStringLiteral("Shot"));
    auto* music = newBus<MixerGroup>("MixerGroup", QStringLiteral("Music"), mixer()->masterBus());
    EXPECT_FALSE(DuplicateCommand({}).canExecute());
    EXPECT_FALSE(DuplicateCommand(QList<ManagedObject*> { music }).canExecute());
    EXPECT_FALSE(DuplicateCommand(QList<ManagedObject*> { shot, music }).canExecute());
    EXPECT_FALSE(DuplicateCommand(QList<ManagedObject*> { nullptr }).canExecute());
    EXPECT_TRUE(DuplicateCommand(QList<ManagedObject*> { shot }).canExecute());
    // The master folder has no folder to be duplicated into.
    EXPECT_FALSE(DuplicateCommand(QList<ManagedObject*> { masterEvents() }).canExecute());
}

TEST_F(DuplicateCommandTest, EveryRunStartsWithAnEmptyReport)
{
    Event* shot = newEvent(QStringLiteral("Shot"));
    DuplicateCommand command(QList<ManagedObject*> { shot });
    // As after a run whose prompt was cancelled.
    const_cast<PasteReport&>(command.report()).cancel();
    const int steps = undoStack()->count();
    command.execute();
    EXPECT_TRUE(command.succeeded());
    EXPECT_EQ(undoStack()->count(), steps + 1);
    EXPECT_FALSE(command.report().isCancelled());
    EXPECT_EQ(masterEvents()->items().last()->name(), "Shot (2)");
    command.execute();
    EXPECT_EQ(masterEvents()->items().last()->name(), "Shot (3)");
}

TEST_F(DuplicateCommandTest, UndoingAndRedoingADuplicateSavesTheSameProject)
{
    Folder* weapons = newFolder(QStringLiteral("Weapons"), masterEvents());
    Event* shot = newEvent(QStringLiteral("Shot"), weapons);
    Event* nested = newEvent(QStringLiteral("Nested"));
    player(shot, nested);
    DuplicateCommand command(QList<ManagedObject*> { shot, weapons });
    ASSERT_TRUE(command.canExecute());
    command.execute();
    ASSERT_TRUE(command.succeeded());
    QTemporaryDir first;
    QTemporaryDir second;
    const QMap<QString, QByteArray> before = savedFiles(project.get(), first.path());
    ASSERT_FALSE(before.isEmpty());
    undoStack()->undo();
    undoStack()->redo();
    const QMap<QString, QByteArray> after = savedFiles(project.get(), second.path());
    EXPECT_EQ(after.keys(), before.keys());
    for (auto file = before.cbegin(); file != before.cend(); ++file)
        EXPECT_EQ(after.value(file.key()), file.value()) << file.key().toStdString();
    EXPECT_GT(before.size(), 4);
}

// Many items of one folder duplicated in one run are named and placed as when each is duplicated
// by a run of its own: the run reads the folder once and keeps what it read up to date.
TEST_F(DuplicateCommandTest, ManyItemsOfOneFolderAreNamedAndPlacedAsOneAtATime)
{
    Folder* weapons = newFolder(QStringLiteral("Weapons"), masterEvents());
    QList<ManagedObject*> selected;
    // Names that collide with each other's copies, in another letter case, and a folder and an
    // event of one name, which do not collide.
    for (const char* name : { "Shot", "Shot (2)", "shot (3)", "Sub", "Zap" })
        selected << newEvent(QString::fromLatin1(name), weapons);
    selected << newFolder(QStringLiteral("Sub"), weapons) << newFolder(QStringLiteral("Zap (2)"), weapons);
    selected << selected.first();

    DuplicateCommand together(selected);
    together.execute();
    ASSERT_TRUE(together.succeeded());
    const QStringList inOneRun = names(weapons->items());
    undoStack()->undo();
    for (ManagedObject* object : qAsConst(selected)) {
        DuplicateCommand alone(QList<ManagedObject*> { object });
        alone.execute();
        ASSERT_TRUE(alone.succeeded());
    }
    EXPECT_EQ(inOneRun, names(weapons->items()));
    EXPECT_EQ(inOneRun.size(), 2 * selected.size() - 1);

    // A second run of the same command sees what changed in between.
    weapons->items().last()->setName(QStringLiteral("Zap (3)"));
    together.execute();
    const QStringList now = names(weapons->items());
    EXPECT_EQ(now.count(QStringLiteral("Zap (3)")), 1) << now.join(QStringLiteral(", ")).toStdString();
}

// The copies of a duplicate stand where the folder shows them once the project is opened again:
// among the events and among the sub-folders, each where its name sorts.
TEST_F(DuplicateCommandTest, CopiesStandWhereTheReopenedProjectShowsThem)
{
    Folder* weapons = newFolder(QStringLiteral("Weapons"), masterEvents());
    for (const char* name : { "Bravo", "alpha", "Charlie" })
        newEvent(QString::fromLatin1(name), weapons);
    for (const char* name : { "Loud", "Muted", "Kept" })
        newFolder(QString::fromLatin1(name), weapons);
    QTemporaryDir saved;
    ASSERT_FALSE(savedFiles(project.get(), saved.path()).isEmpty());
    // The project as it opens, and the order its folder shows after a save and a reopen.
    WorkspaceDataSet opened(QDir(saved.path()).filePath(QStringLiteral("Project.kavro")), nullptr);
    const auto weaponsOf = [](WorkspaceDataSet& data) {
        auto* top = qobject_cast<Folder*>(data.workspace()->masterEventFolder());
        return top ? qobject_cast<Folder*>(top->findItem(QStringLiteral("Weapons"), false)) : nullptr;
    };
    Folder* folder = weaponsOf(opened);
    ASSERT_NE(folder, nullptr);
    const QList<WorkspaceItem*> items = folder->items();
    const QStringList before = names(items);
    ASSERT_EQ(before.size(), 6);
    QTemporaryDir resaved;
    const auto reopened = [&] {
        // Saved into the same folder again after a save that moved the project there: the files are those the
        // first save wrote, none changed on disk meanwhile.
        EXPECT_FALSE(savedFiles(&opened, resaved.path()).isEmpty());
        WorkspaceDataSet again(QDir(resaved.path()).filePath(QStringLiteral("Project.kavro")), nullptr);
        Folder* shown = weaponsOf(again);
        return shown ? names(shown->items()) : QStringList();
    };
    EXPECT_EQ(reopened(), before);
    for (const QStringList& pick : { QStringList { "alpha" }, QStringList { "Bravo", "Loud" },
             QStringList { "Charlie", "Bravo", "alpha", "Muted", "Kept" } }) {
        SCOPED_TRACE(pick.join(QStringLiteral(", ")).toStdString());
        QList<ManagedObject*> objects;
        for (const QString& name : pick) {
            for (WorkspaceItem* item : items) {
                if (item->name() == name)
                    objects << item;
            }
        }
        ASSERT_EQ(objects.size(), pick.size());
        DuplicateCommand command(objects);
        command.execute();
        ASSERT_TRUE(command.succeeded());
        const auto listed = [](const QStringList& list) { return list.join(QStringLiteral(", ")).toStdString(); };
        EXPECT_EQ(listed(names(folder->items())), listed(reopened()));
        opened.undoStack()->undo();
        EXPECT_EQ(listed(names(folder->items())), listed(before));
    }
}
