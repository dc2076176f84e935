// Encoding settings of several selected audio files edit together, platform by platform.
#include "EventModelTestSupport.h"

#include "AssetBulkEditEvaluator.h"
#include "AudioFile.h"
#include "BulkEditModel.h"
#include "ManagedObjectSelectionModel.h"
#include "Model/Encodable.h"
#include "Model/EncodingSetting.h"
#include "Model/NewObject.h"
#include "Model/Platform.h"

#include <QTest>

#include <algorithm>

namespace {

using Objects = QList<ManagedObject*>;

// Each test starts with two platforms and three audio files that have no encoding settings yet,
// plus an evaluator listening to a selection model of its own. A test adds settings with
// addSetting(), picks assets with select() and reads the answer for one object with
// equivalentsOf().
class AssetBulkEditTest : public EventModelTest
{
protected:
    void SetUp() override
    {
        EventModelTest::SetUp();
        bulkEditModel = new BulkEditModel;
        evaluator = new AssetBulkEditEvaluator(bulkEditModel);
        selection = new ManagedObjectSelectionModel;
        evaluator->setSelectionModel(selection);
        p = addPlatform(0);
        q = addPlatform(0);
        a = addFile();
        b = addFile();
        c = addFile();
    }

    void TearDown() override
    {
        delete bulkEditModel;
        delete selection;
        EventModelTest::TearDown();
    }

    Platform* addPlatform(int hardwareType)
    {
        // `held` keeps a managed pointer to the new object, so the raw pointer returned here stays
        // usable after `made` goes out of scope. addFile() and addSetting() do the same.
        ManagedObjectPtr made = createNewObject(workspace, QStringLiteral("Platform"));
        held.append(made);
        auto* platform = qobject_cast<Platform*>(made.data());
        platform->initializeForHardwareType(hardwareType);
        return platform;
    }

    AudioFile* addFile()
    {
        ManagedObjectPtr made(project->entity(QStringLiteral("AudioFile"))->createInstance(QUuid::createUuid()));
        held.append(made);
        made->addRelationshipDestination("masterAssetFolder", workspace->masterAssetFolder());
        return qobject_cast<AudioFile*>(made.data());
    }

    EncodingSetting* addSetting(ManagedObject* encodable, Platform* platform)
    {
        ManagedObjectPtr made = createNewObject(workspace, QStringLiteral("EncodingSetting"));
        held.append(made);
        auto* setting = qobject_cast<EncodingSetting*>(made.data());
        setting->attach(encodable, platform);
        return setting;
    }

    // Selects the objects with `current` current and waits for the deferred refresh.
    void select(const Objects& objects, ManagedObject* current)
    {
        // The single current object is set first and the whole selection after it. The comparison
        // below is ordered: for {a, b, c} with `a` current it waits for exactly {b, c}. A failed
        // wait leaves only this helper, not the calling test.
        selection->setCurrentAndSelection(current);
        selection->setSelection(objects);
        Objects others = objects;
        others.removeAll(current);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return evaluator->resultForObject(current)->equivalentObjects() == others; }, 5000));
    }

    Objects equivalentsOf(ManagedObject* object) { return evaluator->resultForObject(object)->equivalentObjects(); }

    BulkEditModel* bulkEditModel = nullptr;
    AssetBulkEditEvaluator* evaluator = nullptr;
    ManagedObjectSelectionModel* selection = nullptr;
    Platform* p = nullptr;
    Platform* q = nullptr;
    AudioFile* a = nullptr;
    AudioFile* b = nullptr;
    AudioFile* c = nullptr;
};

TEST_F(AssetBulkEditTest, ASettingIsEquivalentToTheSamePlatformsSettingOfTheOtherAssets)
{
    // B has no setting at first, so A's list for P holds C's setting alone, with no null entry in
    // B's place.
    EncodingSetting* aP = addSetting(a, p);
    EncodingSetting* aQ = addSetting(a, q);
    EncodingSetting* cP = addSetting(c, p);
    EncodingSetting* cQ = addSetting(c, q);
    select({ a, b, c }, a);
    EXPECT_EQ(equivalentsOf(aP), Objects { cP });
    EXPECT_EQ(equivalentsOf(aQ), Objects { cQ });

    // A new setting of B for P shows up without a selection change, in selection order.
    EncodingSetting* bP = nullptr;
    // bP is created after cP, so creation order would give {cP, bP}; the expected {bP, cP} follows
    // the selection. B still has nothing for Q, which is why aQ keeps its single match.
    edit([&] { bP = addSetting(b, p); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return equivalentsOf(aP) == (Objects { bP, cP }); }, 5000))
        << equivalentsOf(aP).size();
    EXPECT_EQ(equivalentsOf(aQ), Objects { cQ });
}

TEST_F(AssetBulkEditTest, OfTwoSettingsForOnePlatformTheChosenOneIsListed)
{
    EncodingSetting* aP = addSetting(a, p);
    EncodingSetting* first = addSetting(c, p);
    EncodingSetting* second = addSetting(c, p);
    // Either setting may have the smaller id, so the test works out the winner instead of assuming
    // the first one made. The assertion below confirms that the model's own lookup picks the same
    // setting before the evaluator is asked.
    EncodingSetting* chosen = first->id() < second->id() ? first : second;
    ASSERT_EQ(Encodable::encodingSettingForPlatform(c, p), chosen);
    select({ a, c }, a);
    EXPECT_EQ(equivalentsOf(aP), Objects { chosen });
}

TEST_F(AssetBulkEditTest, ASingleAssetOrANonAssetCurrentGivesSettingsNothing)
{
    EncodingSetting* aP = addSetting(a, p);
    addSetting(b, p);
    select({ a }, a);
    EXPECT_TRUE(equivalentsOf(aP).isEmpty());
    // The list is empty but the result still carries an object, unlike the null result further
    // down.
    EXPECT_NE(evaluator->resultForObject(aP)->object(), nullptr);

    // With a platform current, settings get the null result of the base rule.
    selection->setCurrentAndSelection(p);
    // B does have a setting for P, so an empty list for aP comes from the current object being a
    // platform and not from a missing counterpart. Waiting on the result of `p` makes sure the new
    // selection has been evaluated before aP is read.
    selection->setSelection({ p, a, b });
    ASSERT_TRUE(QTest::qWaitFor([&] { return evaluator->resultForObject(p)->equivalentObjects() == (Objects { a, b }); }, 5000));
    EXPECT_EQ(evaluator->resultForObject(aP)->object(), nullptr);
    EXPECT_TRUE(equivalentsOf(aP).isEmpty());
}

} // namespace
