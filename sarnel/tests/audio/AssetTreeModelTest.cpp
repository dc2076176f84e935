// The asset browser's item model: folder rows before file rows, lookups without letter case,
// placeholder folders made and dropped, the data of a row, and drag data of file URLs. Every
// case runs under Qt's model tester, which checks the model's signals and indexes.
#include "AssetTestSupport.h"

#include "AudioBin/AssetTreeModel.h"
#include "AudioBin/ModelHelpers.h"
#include "../framework/LogWatch.h"

#include <QAbstractItemModelTester>
#include <QMimeData>
#include <QIcon>
#include <QSignalSpy>
#include <QUrl>

namespace {

// Uses a model of its own instead of the one from master->treeModel(), and fills it by calling
// addOrReplacePath(). Row counts therefore depend on what each test adds.
class AssetTreeModelTest : public AssetProjectTest
{
protected:
    void SetUp() override
    {
        AssetProjectTest::SetUp();
        model = std::make_unique<AssetTreeModel>(master);
        // In Fatal mode the first broken signal or index ends the run at once, at the change that
        // caused it, and no test expectation is needed for it.
        tester = std::make_unique<QAbstractItemModelTester>(
            model.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    }
    void TearDown() override
    {
        // Reverse order of creation: the tester watches the model, and the model was built on the
        // master folder, which goes with the project.
        tester.reset();
        model.reset();
        AssetProjectTest::TearDown();
    }

    // Lists the direct children of one parent in row order, without going into subfolders.
    QStringList names(const QModelIndex& parent = QModelIndex()) const
    {
        QStringList result;
        for (int row = 0; row < model->rowCount(parent); ++row)
            result << model->index(row, 0, parent).data().toString();
        return result;
    }

    // The imported file Music/a.wav and an unimported file row at the other path.
    AudioFile* showImportedAndUnimported(const QString& unimportedPath)
    {
        AudioFile* imported = audioFile(QStringLiteral("Music/a.wav"));
        // A row with an asset counts as imported, a row with nullptr as a file that is only known
        // by its path. The model doesn't need the file to exist on disk for either.
        model->addOrReplacePath(QStringLiteral("Music/a.wav"), imported);
        model->addOrReplacePath(unimportedPath, nullptr);
        return imported;
    }

    std::unique_ptr<AssetTreeModel> model;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

} // namespace

// Six paths give five rows. "zeta" stands before "A.wav" because folders form the first group,
// whatever their names.
TEST_F(AssetTreeModelTest, FolderRowsComeFirstAndEachGroupSortsWithoutLetterCase)
{
    // a.WAV comes last so that it meets the row of A.wav. That row keeps its first spelling and no
    // second one is added.
    for (const char* path : { "b.wav", "zeta/", "A.wav", "Alpha/", "c.wav", "a.WAV" })
        model->addOrReplacePath(QString::fromLatin1(path), nullptr);
    // a.WAV is the row of A.wav: names are one without letter case.
    EXPECT_EQ(names(), (QStringList { "Alpha", "zeta", "A.wav", "b.wav", "c.wav" }));
    EXPECT_EQ(model->totalRowCount(), 5);
    EXPECT_EQ(model->columnCount(), 1);
}

// Each lookup must return the spelling under which the row was added, not the one asked for.
TEST_F(AssetTreeModelTest, LookupsIgnoreLetterCaseAndPreferAFolderOfTheSameName)
{
    model->addOrReplacePath(QStringLiteral("SFX/Boom.wav"), nullptr);
    // A file "x" and a folder "x/" can stand side by side as two rows. Asking for "x" gives the
    // folder, and "x/inner.wav" is still reached through it.
    model->addOrReplacePath(QStringLiteral("x"), nullptr);
    model->addOrReplacePath(QStringLiteral("x/"), nullptr);
    model->addOrReplacePath(QStringLiteral("x/inner.wav"), nullptr);
    struct Case {
        const char* path;
        // "Boom.wav" finds nothing because lookups start at the top level and don't search
        // subfolders. "SFX/Boom.wav/more" would need a row below a file, and the empty path has no
        // row.
        const char* foundPath; // empty: no row
    } cases[] = {
        { "sfx/Boom.WAV", "SFX/Boom.wav" },
        { "sfx/", "SFX/" },
        { "SFX", "SFX/" },
        { "x", "x/" },
        { "x/inner.wav", "x/inner.wav" },
        { "Boom.wav", "" },
        { "SFX/Boom.wav/more", "" },
        { "", "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const QModelIndex index = model->indexForPath(QString::fromLatin1(c.path));
        // An invalid index gives no data, which reads as an empty string, so the same comparison
        // also covers the cases without a row.
        EXPECT_EQ(index.data(PathRole).toString(), QString::fromLatin1(c.foundPath));
        EXPECT_EQ(model->containsPath(QString::fromLatin1(c.path)), index.isValid());
    }
    EXPECT_EQ(names(), (QStringList { "SFX", "x", "x" }));
}

// A folder row stays for one of two reasons: it has an asset, or it has rows below it. The test
// takes these away in both orders.
TEST_F(AssetTreeModelTest, PlaceholderFoldersAreMadeForMissingParentsAndGoWhenLeftEmpty)
{
    QSignalSpy inserted(model.get(), &QAbstractItemModel::rowsInserted);
    model->addOrReplacePath(QStringLiteral("a/b/c.wav"), nullptr);
    // One insertion each for "a", "a/b" and the file, since the two missing parents are added as
    // rows of their own.
    EXPECT_EQ(inserted.count(), 3);
    const QModelIndex a = model->indexForPath(QStringLiteral("a"));
    const QModelIndex b = model->indexForPath(QStringLiteral("a/b"));
    ASSERT_TRUE(b.isValid());
    EXPECT_EQ(b.parent(), a);
    EXPECT_EQ(model->indexForPath(QStringLiteral("a/b/c.wav")).parent(), b);

    // A project folder keeps its row; the placeholders below it go with their last file.
    EncodableAsset* keep = folder(QStringLiteral("Keep/"));
    model->addOrReplacePath(QStringLiteral("Keep/"), keep);
    model->addOrReplacePath(QStringLiteral("Keep/in/f.wav"), nullptr);
    // Removing the file empties "a/b", and removing that empties "a", so the whole branch goes
    // with one call.
    model->removePath(QStringLiteral("a/b/c.wav"));
    model->removePath(QStringLiteral("Keep/in/f.wav"));
    // "Keep/in" was a placeholder and is gone. "Keep" is just as empty, but its asset holds the
    // row.
    EXPECT_EQ(names(), QStringList { "Keep" });
    EXPECT_EQ(model->assetForPath(QStringLiteral("Keep/")), keep);

    // A row with rows below it stays as a placeholder when its asset leaves.
    model->addOrReplacePath(QStringLiteral("Keep/g.wav"), nullptr);
    // The folder's asset leaves while g.wav is still below it, so the row must stay to carry that
    // file.
    model->removePath(QStringLiteral("Keep/"));
    EXPECT_TRUE(model->containsPath(QStringLiteral("Keep/g.wav")));
    EXPECT_EQ(model->assetForPath(QStringLiteral("Keep/")), nullptr);
    // "Keep" is only a placeholder by now, so removing its last file removes it too and the model
    // ends up empty.
    model->removePath(QStringLiteral("Keep/g.wav"));
    EXPECT_EQ(model->rowCount(), 0);
}

// "Music/" was never added itself and so is a placeholder folder here. That lets the test compare
// four kinds of row: imported file, unimported file, placeholder folder and, later on, project
// folder.
TEST_F(AssetTreeModelTest, ARowCarriesItsAssetPathSearchFlagsAndWhatItCanBeDraggedOrDroppedAs)
{
    AudioFile* imported = showImportedAndUnimported(QStringLiteral("Music/new.wav"));
    const QModelIndex music = model->indexForPath(QStringLiteral("Music/"));
    const QModelIndex file = model->indexForPath(QStringLiteral("Music/a.wav"));
    const QModelIndex unimported = model->indexForPath(QStringLiteral("Music/new.wav"));

    EXPECT_EQ(objectFromIndex<AudioFile>(file), imported);
    EXPECT_EQ(model->assetForIndex(file), imported);
    // The invalid index stands for the root of the tree, and the root's asset is the master
    // folder.
    EXPECT_EQ(model->assetForIndex(QModelIndex()), master);
    EXPECT_EQ(objectFromIndex<Asset>(unimported), nullptr);
    EXPECT_EQ(unimported.data(PathRole).toString(), QStringLiteral("Music/new.wav"));
    EXPECT_EQ(unimported.data(AssetTreeModel::SearchFlagsRole).toInt(), AssetTreeModel::UnimportedSearchFlag);
    EXPECT_EQ(file.data(AssetTreeModel::SearchFlagsRole).toInt(), 0);
    // A placeholder folder doesn't carry the unimported search flag, although it does get the
    // badge for new rows further down.
    EXPECT_EQ(music.data(AssetTreeModel::SearchFlagsRole).toInt(), 0);
    // A file can be dragged but takes no drops. For the placeholder folder below it is the other
    // way round, as it has no asset to drag.
    EXPECT_EQ(model->flags(file), Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled);
    EXPECT_EQ(model->flags(music), Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDropEnabled);
    // A folder of the project can also be dragged; without a rename handler nothing is editable.
    EncodableAsset* sfx = folder(QStringLiteral("Sfx/"));
    model->addOrReplacePath(QStringLiteral("Sfx/"), sfx);
    EXPECT_EQ(model->flags(model->indexForPath(QStringLiteral("Sfx/"))),
              Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled);
    // The rejected edit must also leave the shown name unchanged, which the next line checks.
    EXPECT_FALSE(model->setData(file, QStringLiteral("b.wav")));
    EXPECT_EQ(file.data(Qt::EditRole).toString(), QStringLiteral("a.wav"));
    // Rows not imported are marked new.
    EXPECT_FALSE(unimported.data(BadgeRole).value<QIcon>().isNull());
    EXPECT_FALSE(music.data(BadgeRole).value<QIcon>().isNull());

    // A change of the asset's state repaints its row.
    QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);
    // Makes sure the new status really is a change; setting the value it already has would prove
    // nothing about the signal.
    ASSERT_NE(imported->fileStatus(), AssetModified);
    imported->setFileStatus(AssetModified);
    // Exactly one signal, and for the file's own row, so the folder above it isn't reported as
    // changed.
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).value<QModelIndex>(), file);
}

// The two kinds of file row give different URLs: an unimported file its absolute path on disk, an
// imported one its asset path. The receiver can tell them apart by that.
TEST_F(AssetTreeModelTest, DraggedRowsBecomeFileUrlsAndDropsAreRefusedUntilTheToolCanImport)
{
    showImportedAndUnimported(QStringLiteral("loose.wav"));
    const QModelIndex file = model->indexForPath(QStringLiteral("Music/a.wav"));
    const QModelIndex loose = model->indexForPath(QStringLiteral("loose.wav"));
    const QModelIndex music = model->indexForPath(QStringLiteral("Music/"));

    EXPECT_EQ(model->mimeTypes(), QStringList { "text/uri-list" });
    EXPECT_EQ(model->supportedDropActions(), Qt::CopyAction);
    // The rows are passed in reverse of their place in the tree, and the URLs keep the order
    // given.
    std::unique_ptr<QMimeData> dragged(model->mimeData({ loose, file }));
    EXPECT_EQ(localFilePathsFromUrls(dragged->urls()),
              (QStringList { onDisk(QStringLiteral("loose.wav")), QStringLiteral("Music/a.wav") }));
    // A row below another dragged row is left out.
    std::unique_ptr<QMimeData> nested(model->mimeData({ file, music }));
    EXPECT_TRUE(nested->urls().isEmpty()); // the placeholder folder itself has no file

    const LogWatch log;
    EXPECT_FALSE(model->canDropMimeData(dragged.get(), Qt::CopyAction, -1, 0, music));
    // An ignored drop, and on the next line a drop on another column than the first, count as
    // handled and do nothing. The empty log is checked before the real drop, so that its message
    // can't be mistaken for theirs.
    EXPECT_TRUE(model->dropMimeData(dragged.get(), Qt::IgnoreAction, -1, 0, music));
    EXPECT_TRUE(model->dropMimeData(dragged.get(), Qt::CopyAction, -1, 1, music));
    EXPECT_TRUE(log.messages().isEmpty());
    // A real copy onto a folder is refused and logs one message.
    EXPECT_FALSE(model->dropMimeData(dragged.get(), Qt::CopyAction, -1, 0, music));
    EXPECT_EQ(log.messages().size(), 1);
    // The three rows are "Music", "a.wav" and "loose.wav".
    EXPECT_EQ(model->totalRowCount(), 3); // nothing moved
}

// The slash at the end of "Music/" marks an asset folder and is kept, while "/tmp/Folder/" loses
// it. A URL that is no local file becomes an empty string instead of being skipped, so the result
// still matches the input position by position.
TEST(AssetTreeModelUrls, LocalPathsKeepTheirTextButAnAbsoluteFolderLosesItsLastSlash)
{
    const QList<QUrl> urls { QUrl::fromLocalFile(QStringLiteral("/tmp/a.wav")),
                             QUrl::fromLocalFile(QStringLiteral("/tmp/Folder/")),
                             QUrl::fromLocalFile(QStringLiteral("Music/b.wav")),
                             QUrl::fromLocalFile(QStringLiteral("Music/")), QUrl(QStringLiteral("https://example.org/c.wav")) };
    EXPECT_EQ(localFilePathsFromUrls(urls), (QStringList { "/tmp/a.wav", "/tmp/Folder", "Music/b.wav", "Music/", "" }));
}

namespace {

// A row item that tells which asset it was made for.
class MarkedAssetItem : public TreeItem
{
public:
    explicit MarkedAssetItem(Asset* asset)
        : TreeItem(typeId())
        , mAsset(asset)
    {
    }
    // The static local takes an id from TreeModel once, on the first call, and returns the same
    // one afterwards. That makes the id usable for telling these items from those the model
    // creates itself.
    static int typeId()
    {
        static const int id = TreeModel::nextItemId();
        return id;
    }
    QVariant data(int, int role) const override
    {
        if (role == Qt::DisplayRole)
            return QStringLiteral("marked");
        // Only the text and the asset are answered. The item knows no path, so the path lookups in
        // the test below can't be relying on it.
        if (role == ObjectRole)
            return QVariant::fromValue<QObject*>(mAsset);
        return QVariant();
    }
    bool setData(const QVariant&, int, int) override { return false; }

private:
    // Not owned: the item never deletes it, and it is freed with the fixture's objects.
    Asset* mAsset;
};

} // namespace

// Swaps the item type of asset rows while the model is in use. Rows without an asset must keep the
// built-in items throughout.
TEST_F(AssetTreeModelTest, AssetRowsTakeTheInstalledItemsAndKeepTheirPlaceWhenTheItemsAreRemade)
{
    AudioFile* imported = showImportedAndUnimported(QStringLiteral("Music/b.wav"));
    const QModelIndex importedRow = model->indexForPath(QStringLiteral("Music/a.wav"));
    ASSERT_TRUE(importedRow.isValid());
    // Taken before the factory is installed, so the different id seen later is known to come from
    // the change.
    EXPECT_NE(model->objectForIndex(importedRow)->typeId(), MarkedAssetItem::typeId());

    // The factory is static and so applies to every AssetTreeModel in the process, not just this
    // one.
    AssetTreeModel::setAssetItemFactory([](Asset* asset) -> TreeItem* { return new MarkedAssetItem(asset); });
    // Needed for rows that already exist. The row for c.wav, added later, gets its item from the
    // factory without this call.
    model->recreateAssetItems();
    // The row shows the new item, and lookups still go by the path it was shown under.
    const QModelIndex row = model->indexForPath(QStringLiteral("Music/a.wav"));
    // Equal indexes mean the same position and the same internal id, so the row was kept and only
    // its item exchanged. An index held by a view stays usable.
    ASSERT_EQ(row, importedRow);
    EXPECT_EQ(model->objectForIndex(row)->typeId(), MarkedAssetItem::typeId());
    EXPECT_EQ(row.data().toString(), QStringLiteral("marked"));
    EXPECT_EQ(model->assetForPath(QStringLiteral("Music/a.wav")), imported);
    // Placeholder rows and rows added later.
    const QModelIndex unimported = model->indexForPath(QStringLiteral("Music/b.wav"));
    EXPECT_NE(model->objectForIndex(unimported)->typeId(), MarkedAssetItem::typeId());
    EXPECT_EQ(unimported.data().toString(), QStringLiteral("b.wav"));
    AudioFile* later = audioFile(QStringLiteral("Music/c.wav"));
    model->addOrReplacePath(QStringLiteral("Music/c.wav"), later);
    EXPECT_EQ(model->objectForIndex(model->indexForPath(QStringLiteral("Music/c.wav")))->typeId(),
              MarkedAssetItem::typeId());
    // Taking the asset away makes its row a placeholder again, then removes it.
    model->addOrReplacePath(QStringLiteral("Music/a.wav"), nullptr);
    EXPECT_EQ(model->assetForPath(QStringLiteral("Music/a.wav")), nullptr);
    EXPECT_EQ(model->indexForPath(QStringLiteral("Music/a.wav")).data().toString(), QStringLiteral("a.wav"));
    model->removePath(QStringLiteral("Music/a.wav"));
    EXPECT_FALSE(model->containsPath(QStringLiteral("Music/a.wav")));
    // Restores the built-in items for the tests that run after this one.
    AssetTreeModel::setAssetItemFactory(nullptr);
}
