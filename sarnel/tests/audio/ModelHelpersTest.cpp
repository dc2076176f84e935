// The shared helpers over the object model: singletons found or made, assets made as the
// import makes them, objects read from browser rows and menu actions, and list filters.
#include "AssetTestSupport.h"

#include "AudioBin/ModelHelpers.h"
#include "Workspace.h"

#include <QAction>
#include <QStandardItemModel>

namespace {

using ModelHelpersTest = AssetProjectTest;

// The item has no owner until it is appended to a model or a parent item. A null object leaves
// ObjectRole unset, so the row reads back as an invalid QVariant.
QStandardItem* row(QObject* object, const QString& name)
{
    auto* item = new QStandardItem(name);
    if (object)
        item->setData(QVariant::fromValue(object), ObjectRole);
    return item;
}

} // namespace

TEST_F(ModelHelpersTest, SingletonsAreFoundOrMadeAndAssetsJoinTheFolderUnlessDetached)
{
    ManagedObjectFactory factory(project->model());
    // Compares pointers, so a second folder made by the lookup would fail here, and so would one
    // made by the factory call below.
    EXPECT_EQ(existingSingletonInstance<MasterAssetFolder>(project->model()), master);
    ManagedObjectPtr found = singletonInstance<MasterAssetFolder>(factory);
    EXPECT_EQ(found.data(), master);
    EXPECT_EQ(existingSingletonInstance<MasterAssetFolder>(nullptr), nullptr);
    // A class the schema has no entity for.
    EXPECT_EQ(singletonInstance<QObject>(factory).data(), nullptr);

    const QUuid id = QUuid::createUuid();
    // The false argument is the detached flag: the asset must turn up in the master folder's
    // "assets" relationship. The call below passes true and expects the path set but no such link.
    ManagedObjectPtr joined = createAudioFileAsset(factory, QStringLiteral("Music/a.wav"), false, id);
    auto* file = qobject_cast<AudioFile*>(joined.data());
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->id(), id);
    EXPECT_EQ(file->assetPath(), QStringLiteral("Music/a.wav"));
    EXPECT_TRUE(master->relationshipDestinations<Asset>("assets").contains(file));
    ManagedObjectPtr detached = createEncodableAsset(factory, QStringLiteral("Loose/"), QUuid::createUuid(), true);
    auto* folder = qobject_cast<EncodableAsset*>(detached.data());
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(folder->assetPath(), QStringLiteral("Loose/"));
    EXPECT_FALSE(master->relationshipDestinations<Asset>("assets").contains(folder));
    EXPECT_NE(qobject_cast<AudioFile*>(create<AudioFile>(factory, QUuid::createUuid()).data()), nullptr);
    // A factory over a null model gives a null object, even for a class that the schema does have.
    EXPECT_EQ(create<MasterAssetFolder>(ManagedObjectFactory(nullptr), QUuid::createUuid()).data(), nullptr);
}

TEST_F(ModelHelpersTest, RowsAndListsGiveTheirObjectsOfTheAskedClassOnly)
{
    AudioFile* file = audioFile(QStringLiteral("Music/a.wav"));
    EncodableAsset* music = folder(QStringLiteral("Music/"));
    QObject notAnAsset;
    QStandardItemModel model;
    QStandardItem* folderRow = row(music, QStringLiteral("Music"));
    QStandardItem* fileRow = row(file, QStringLiteral("a.wav"));
    // The file row is nested under the folder row because the removal of nested indexes below
    // needs a real parent and child.
    folderRow->appendRow(fileRow);
    model.appendRow(folderRow);
    model.appendRow(row(&notAnAsset, QStringLiteral("bank")));
    model.appendRow(row(nullptr, QStringLiteral("empty")));
    // Taken only after the rows are in the model: an item outside a model returns an invalid
    // index.
    const QModelIndex folderIndex = folderRow->index();
    const QModelIndex fileIndex = fileRow->index();
    const QModelIndex otherIndex = model.index(1, 0);
    const QModelIndex emptyIndex = model.index(2, 0);

    EXPECT_EQ(objectFromIndex<Asset>(fileIndex), file);
    EXPECT_EQ(objectFromIndex<AudioFile>(fileIndex), file);
    EXPECT_EQ(objectFromIndex<AudioFile>(folderIndex), nullptr);
    EXPECT_EQ(objectFromIndex<ManagedObject>(folderIndex), music);
    EXPECT_EQ(objectFromIndex<Asset>(otherIndex), nullptr);
    EXPECT_EQ(objectFromIndex<Asset>(emptyIndex), nullptr);
    EXPECT_EQ(objectFromIndex<Asset>(QModelIndex()), nullptr);
    // A value kept as a pointer of another QObject class converts.
    EXPECT_EQ(objectFromIndex<AudioFile>(QVariant::fromValue(static_cast<ManagedObject*>(file))), file);
    EXPECT_EQ(objectFromIndex<AudioFile>(QVariant(QStringLiteral("a.wav"))), nullptr);

    // The file comes before its own folder, so dropping nested rows can't depend on parents being
    // selected first.
    const QModelIndexList selected { fileIndex, otherIndex, folderIndex, emptyIndex };
    // Rows without an Asset are skipped and the rest keep the order of selection, so file stays
    // ahead of music.
    EXPECT_EQ(objectsFromIndexes<Asset>(selected), (QList<Asset*> { file, music }));
    // Only fileIndex goes, as its parent folderIndex is selected too. The two rows without an
    // Asset stay, since this step looks at position and not at objects; the next check filters
    // both ways and leaves just music.
    EXPECT_EQ(removeNestedIndexes(selected), (QModelIndexList { otherIndex, folderIndex, emptyIndex }));
    EXPECT_EQ(topLevelObjectsFromIndexes<Asset>(selected), QList<Asset*> { music });

    ManagedObject* workspace = project->workspace();
    // An empty list gives false for allAudioFiles, not a vacuous true. In the mixed case the
    // workspace is no Asset, so first is music, the second object, and assets is music then file.
    struct Case {
        QList<ManagedObject*> objects;
        bool allAudioFiles;
        Asset* first;
        QList<Asset*> assets;
    } cases[] = {
        { {}, false, nullptr, {} },
        { { file }, true, file, { file } },
        { { workspace, music, file }, false, music, { music, file } },
        { { workspace }, false, nullptr, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.objects.size());
        EXPECT_EQ(allAreAudioFiles(c.objects), c.allAudioFiles);
        EXPECT_EQ(firstAsset(c.objects), c.first);
        EXPECT_EQ(assetsIn(c.objects), c.assets);
    }
}

TEST(ModelHelpers, AMenuActionCarriesThePointerItActsOn)
{
    QAction action(QStringLiteral("Open"));
    EXPECT_EQ(actionPointerData(&action), nullptr);
    EXPECT_EQ(actionPointerData(nullptr), nullptr);
    int target = 0;
    EXPECT_EQ(setActionPointerData(&action, &target), &action);
    // The int pointer is stored as a plain void pointer, so its own type is lost and the reader
    // must know what to cast it back to.
    EXPECT_EQ(action.data().userType(), int(QMetaType::VoidStar));
    EXPECT_EQ(actionPointerData(&action), &target);
    // Data of another type replaces the pointer and reads as null instead of being taken for an
    // address.
    action.setData(QStringLiteral("not a pointer"));
    EXPECT_EQ(actionPointerData(&action), nullptr);
}
