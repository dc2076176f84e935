// The submit list of a real project against head-revision copies in its cache folder: one item
// per changed file, categories of plain files, both halves of a move linked, a migrated project
// read-only, and the descriptions.
#include "SourceControl/SubmitChangeListGenerator.h"

#include "SourceControlProjectTestSupport.h"
#include "FileSystem.h"
#include "ManagedObjectDataSetRegistry.h"
#include "ManagedObjectFileMapper.h"
#include "Model/Mixer.h"
#include "Model/MixerReturn.h"
#include "SourceControl/SubmitItem.h"
#include "Workspace.h"
#include "WorkspaceDataSet.h"

#include <memory>

namespace {

using Stat = SourceControlFileStat;

using sc_test::readAll;

void writeAll(const QString& path, const QByteArray& data)
{
    ASSERT_TRUE(sc_test::writeAll(path, data));
}

class SubmitChangeListGeneratorTest : public sc_test::SavedProjectTest
{
protected:
    void SetUp() override
    {
        SavedProjectTest::SetUp();
        // Known in the depot: saving asks nothing.
        dataSet->setLocationInDepot(QStringLiteral("//depot/game"));
    }

    void TearDown() override
    {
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
        stat.haveRevision = headRevision;
        fake->stats.insert(path, stat);
        if (!head.isEmpty()) {
            const QString local = moved.isEmpty() || action == Stat::MovedFrom ? path : moved;
            writeAll(dataSet->cacheDirectory().absoluteFilePath(
                         QStringLiteral("%1#%2").arg(QFileInfo(local).fileName()).arg(headRevision)),
                head);
        }
    }

    QHash<QString, SubmitItem*> generate()
    {
        SubmitChangeListGenerator generator(dataSet.get());
        generator.generate();
        generated = generator.items();
        QHash<QString, SubmitItem*> byPath;
        for (SubmitItem* item : generated)
            byPath.insert(item->path(), item);
        return byPath;
    }

    QList<SubmitItem*> generated;
};

TEST_F(SubmitChangeListGeneratorTest, ChangedFilesBecomeItemsWithTheirCategoriesAndDescriptions)
{
    ManagedObject* reverb = mixer()->returnBuses().first();
    const QString reverbFile = fileOf(reverb);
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
    change(dataSet->projectFilePath(), Stat::None, {});
    const auto items = generate();
    ASSERT_EQ(items.size(), 4);

    SubmitItem* bus = items.value(reverbFile);
    ASSERT_NE(qobject_cast<ManagedObjectSubmitItem*>(bus), nullptr);
    EXPECT_EQ(bus->displayName(), QStringLiteral("Hall"));
    EXPECT_EQ(bus->categoryName(), QStringLiteral("Mixer Buses"));
    EXPECT_TRUE(bus->description().startsWith(QStringLiteral("Object Type: ")));
    EXPECT_TRUE(bus->description().contains(QStringLiteral("  * Changed name from Reverb to Hall")));
    EXPECT_FALSE(bus->isReadOnly());

    EXPECT_EQ(items.value(asset)->categoryName(), QStringLiteral("Assets"));
    EXPECT_EQ(items.value(asset)->displayName(), QStringLiteral("a.wav"));
    EXPECT_EQ(items.value(bank)->categoryName(), QStringLiteral("Build"));
    EXPECT_EQ(items.value(bank)->displayName(), QStringLiteral("Desktop/Master.bank"));
    EXPECT_EQ(items.value(other)->categoryName(), QStringLiteral("Legacy"));
    for (const QString& path : { asset, bank })
        EXPECT_TRUE(items.value(path)->description().isEmpty());
}

TEST_F(SubmitChangeListGeneratorTest, TheTwoHalvesOfAMoveAreSubmittedTogether)
{
    ManagedObject* reverb = mixer()->returnBuses().first();
    const QString to = fileOf(reverb);
    const QByteArray content = readAll(to);
    const QString from = QDir(QDir(folder.path()).absolutePath()).absoluteFilePath(QStringLiteral("Metadata/Return/old.xml"));
    // The old path is gone locally; its head copy holds the same object.
    change(from, Stat::MovedFrom, content, 2);
    change(to, Stat::MovedTo, {}, 2, from);
    const auto items = generate();
    ASSERT_EQ(items.size(), 2);
    SubmitItem* source = items.value(from);
    SubmitItem* target = items.value(to);
    ASSERT_TRUE(source && target);
    EXPECT_TRUE(source->dependencies().contains(target));
    EXPECT_TRUE(target->dependencies().contains(source));
    target->setSubmitState(SubmitItem::OnHold, true);
    EXPECT_EQ(source->submitState(), SubmitItem::OnHold);
    EXPECT_EQ(source->description(), QStringLiteral("Deleted item"));
}

TEST_F(SubmitChangeListGeneratorTest, AMigratedProjectIsSubmittedWholeAndDescribedAsNew)
{
    const QString projectPath = dataSet->projectFilePath();
    change(projectPath, Stat::Edit, QByteArray("<?xml version=\"1.0\"?>\n<objects serializationModel=\"Old.1\"/>\n"));
    const QString mixerFile = fileOf(mixer());
    change(mixerFile, Stat::Edit, readAll(mixerFile));
    const auto items = generate();
    SubmitItem* item = items.value(mixerFile);
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isReadOnly());
    EXPECT_EQ(item->description(), QStringLiteral("Newly added item"));
    item->setSubmitState(SubmitItem::OnHold, true);
    EXPECT_EQ(item->submitState(), SubmitItem::InChanges);
}

} // namespace
