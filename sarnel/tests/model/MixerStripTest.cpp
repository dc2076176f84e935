// Strips and VCAs: the shared "Volume" and "Pitch" scales, the strip an object belongs to,
// VCA slave lists with their runtime twin, group instance limits, and finding buses by name
// and path below a group.
#include "ProjectModelTestSupport.h"

#include "CurveStrategy.h"
#include "ManagedObjectFileMapper.h"
#include "Model/DecibelPropertyDescriptor.h"
#include "Model/MixerBusEffectChain.h"
#include "Model/MixerBusPanner.h"
#include "Model/MixerMaster.h"
#include "Model/MixerReturn.h"
#include "Model/MixerVCA.h"
#include "Model/Runtime/RuntimeStrip.h"
#include "Model/Runtime/RuntimeVCA.h"
#include "Model/SemitonePropertyDescriptor.h"

#include "zevo_vcamodel.h"

#include <QSignalSpy>

namespace {

using MixerStripTest = ProjectMixerTest;

// Tests on this fixture run with the sound system on, because they read the models that the
// runtime builds for VCAs and strips. Tests on the MixerStripTest alias keep the base fixture's
// own setting.
class MixerStripRuntimeTest : public ProjectMixerTest
{
protected:
    bool runsSoundSystem() const override { return true; }
};

} // namespace

TEST_F(MixerStripTest, VolumeAndPitchScalesAreSharedAndMapControlPositions)
{
    // There is one descriptor for each scale: a second call returns the same object, and the buses
    // and VCAs below hand out that very pointer for their "volume" property.
    DecibelPropertyDescriptor* volume = MixerStrip::volumeDescriptor();
    SemitonePropertyDescriptor* pitch = MixerStrip::pitchDescriptor();
    ASSERT_TRUE(volume && pitch);
    EXPECT_EQ(MixerStrip::volumeDescriptor(), volume);
    EXPECT_EQ(volume->displayName(), QStringLiteral("Volume"));
    EXPECT_EQ(pitch->displayName(), QStringLiteral("Pitch"));
    EXPECT_FLOAT_EQ(volume->minimum(), -80.0f);
    EXPECT_FLOAT_EQ(volume->maximum(), 10.0f);
    EXPECT_FLOAT_EQ(pitch->minimum(), -24.0f);
    EXPECT_FLOAT_EQ(pitch->maximum(), 24.0f);

    // The volume scale is even down to -20 and steeper below it: position -27 already means -30,
    // and -42 means -80. The pitch control has a flat stretch around zero, where -0.5 and 0.4 both
    // give 0, so small movements leave the pitch alone.
    const struct
    {
        const char* what;
        const CurveStrategyPointer& curve;
        float position;
        float value;
    } cases[] = {
        { "volume at 0", volume->valueCurve(), 0.0f, 0.0f },
        { "volume at -20", volume->valueCurve(), -20.0f, -20.0f },
        { "volume at the bottom", volume->valueCurve(), -42.0f, -80.0f },
        { "volume one step below -20", volume->valueCurve(), -27.0f, -30.0f },
        { "pitch at the top", pitch->valueCurve(), 1.0f, 24.0f },
        { "pitch control inside the flat stretch", pitch->controlCurve(), 0.4f, 0.0f },
        { "pitch control at its lower edge", pitch->controlCurve(), -0.5f, 0.0f },
        { "pitch control beyond it", pitch->controlCurve(), 2.0f, 1.0f },
        { "pitch control at the top", pitch->controlCurve(), 15.0f, 24.0f },
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(c.curve->valueAt(c.position), c.value) << c.what;

    MixerGroup* a = mixer->createGroupBus(QStringLiteral("A"));
    MixerVCA* v = mixer->createVca(QStringLiteral("V"));
    ASSERT_TRUE(a && v);
    // These compare pointers and not contents, so a copy of the descriptor with equal values would
    // fail.
    EXPECT_EQ(a->descriptor("volume"), volume);
    EXPECT_EQ(v->descriptor("volume"), volume);
    EXPECT_EQ(a->descriptor("name"), master->descriptor("name"));
}

TEST_F(MixerStripTest, TheStripOfAnObject)
{
    MixerGroup* bus = mixer->createGroupBus(QStringLiteral("Bus"));
    MixerVCA* vca = mixer->createVca(QStringLiteral("Dialogue"));
    ASSERT_TRUE(bus && vca);
    EXPECT_EQ(mixerStripOf(bus), bus);
    EXPECT_EQ(mixerStripOf(vca), vca);
    // The fader, the panner and the chain itself all lead back to the bus that holds them.
    EXPECT_EQ(mixerStripOf(bus->effectChain()->fader()), bus);
    EXPECT_EQ(mixerStripOf(bus->panner()), bus);
    EXPECT_EQ(mixerStripOf(bus->effectChain()), bus);
    // The mixer holds strips but belongs to none, so the answer is null, as it is for a null
    // object.
    EXPECT_EQ(mixerStripOf(mixer), nullptr);
    EXPECT_EQ(mixerStripOf(nullptr), nullptr);
    EXPECT_EQ(vca->objectPath(), QStringLiteral("vca:/Dialogue"));
}

TEST_F(MixerStripTest, TheFilesOfStripsReadAsWordsOfTheirType)
{
    // The validation status lines name each file so: a run of capitals stays one word.
    MixerVCA* vca = mixer->createVca(QStringLiteral("Gameplay"));
    MixerGroup* bus = mixer->createGroupBus(QStringLiteral("Music"));
    MixerReturn* reverb = mixer->createReturnBus(QStringLiteral("Hall"));
    ASSERT_TRUE(vca && bus && reverb);
    const struct
    {
        ManagedObject* object;
        const char* text;
    } cases[] = {
        { vca, "Mixer VCA Gameplay" },
        { bus, "Mixer Group Music" },
        { reverb, "Mixer Return Hall" },
    };
    for (const auto& c : cases) {
        ASSERT_NE(c.object->fileMapper(), nullptr) << c.text;
        // Compared as a std::string, so that GoogleTest prints readable text when the names
        // differ.
        EXPECT_EQ(c.object->fileMapper()->typeDisplayName().toStdString(), c.text);
    }
}

TEST_F(MixerStripRuntimeTest, VcaSlavesReachTheRuntimeAndMovesAreReportedAsMoves)
{
    MixerVCA* vca = mixer->createVca(QStringLiteral("V"));
    MixerVCA* inner = mixer->createVca(QStringLiteral("Inner"));
    MixerGroup* a = mixer->createGroupBus(QStringLiteral("A"));
    MixerGroup* b = mixer->createGroupBus(QStringLiteral("B"));
    ASSERT_TRUE(vca && inner && a && b);
    QSignalSpy added(vca, &MixerVCA::slaveAdded);
    QSignalSpy moved(vca, &MixerVCA::slaveMoved);
    QSignalSpy removed(vca, &MixerVCA::slaveRemoved);
    // The runtime VCA controls a slave once both twins are valid; B's twin stays invalid.
    b->runtimeStrip()->setHeldInvalid(true);
    // An ASSERT inside the lambda leaves only the lambda, not the test, so a failure here is
    // recorded and the checks below still run.
    edit([&] {
        ASSERT_TRUE(vca->addSlave(a));
        ASSERT_TRUE(vca->addSlave(inner));
        ASSERT_TRUE(inner->addSlave(b));
    });
    // Two and not three: the spy watches the outer VCA, and B was added to the inner one.
    EXPECT_EQ(added.count(), 2);
    EXPECT_EQ(vca->runtimeVca()->slaves(), (QList<RuntimeStrip*> { a->runtimeStrip(), inner->runtimeStrip() }));
    // While B's twin is held invalid its link is recorded but B is not controlled. Releasing the
    // twin below moves it into the list with no further edit of the model.
    EXPECT_TRUE(inner->runtimeVca()->slaves().isEmpty());
    EXPECT_TRUE(inner->runtimeVca()->slaveLinks().contains(b->runtimeStrip()));
    b->runtimeStrip()->setHeldInvalid(false);
    EXPECT_EQ(inner->runtimeVca()->slaves(), QList<RuntimeStrip*> { b->runtimeStrip() });
    // The set includes what is controlled through other VCAs: B comes in by way of the inner VCA.
    EXPECT_EQ(vca->controlledStrips(), (QSet<MixerStrip*> { a, inner, b }));
    // The outer VCA already controls the inner one, so the reverse would be a loop, and so would a
    // VCA under itself. B is already reached through the inner VCA, yet it may still become a
    // direct slave.
    EXPECT_FALSE(inner->canAddSlave(vca));
    EXPECT_FALSE(vca->canAddSlave(vca));
    EXPECT_TRUE(vca->canAddSlave(b));

    // Takes the slave at index 1 to index 0, so A, Inner becomes Inner, A. It must come as one
    // slaveMoved carrying both indexes, not as a removal and an addition, so the added count stays
    // at 2.
    edit([&] { vca->moveSlave(1, 0); });
    ASSERT_EQ(moved.count(), 1);
    EXPECT_EQ(moved.at(0).at(0).toInt(), 1);
    EXPECT_EQ(moved.at(0).at(1).toInt(), 0);
    EXPECT_EQ(added.count(), 2);
    EXPECT_EQ(vca->slaves(), (QList<MixerStrip*> { inner, a }));
    // Moving a slave onto its own place is no edit.
    edit([&] { vca->moveSlave(0, 0); });
    EXPECT_EQ(moved.count(), 1);

    edit([&] { vca->removeSlave(a); });
    // The spy has been counting since before the move, so a total of 1 also shows that the move
    // reported no removal.
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(vca->runtimeVca()->slaves(), QList<RuntimeStrip*> { inner->runtimeStrip() });
    // Removing the slave clears the link from the strip's side too.
    EXPECT_TRUE(a->masters().isEmpty());
}

// The runtime VCA's strip list holds the slaves whose twins are valid while the VCA's twin is;
// its volume is the VCA's fader. Torn down, it leaves no membership behind in its slaves.
TEST_F(MixerStripRuntimeTest, TheRuntimeVcaControlsTheValidSlavesAndTakesTheFaderVolume)
{
    MixerVCA* vca = mixer->createVca(QStringLiteral("Dialogue"));
    MixerGroup* a = mixer->createGroupBus(QStringLiteral("A"));
    MixerGroup* b = mixer->createGroupBus(QStringLiteral("B"));
    MixerGroup* c = mixer->createGroupBus(QStringLiteral("C"));
    ASSERT_TRUE(vca && a && b && c);
    RuntimeVCA* twin = vca->runtimeVca();
    ASSERT_NE(twin, nullptr);
    ASSERT_TRUE(twin->isValid());
    // Collects the ids in the runtime model's strip list, or an empty set when the VCA has no
    // model. Each id is rebuilt field by field as a QUuid so that it can be compared with the
    // model objects' ids.
    const auto controlled = [twin] {
        QSet<QUuid> ids;
        const Zevo::VCAModel* model = twin->vcaHandle().model();
        for (int i = 0; model && i < model->strips().count(); ++i)
        {
            const ZEVO_GUID& id = model->strips()[i];
            ids.insert(QUuid(id.Data1, id.Data2, id.Data3, id.Data4[0], id.Data4[1], id.Data4[2], id.Data4[3],
                id.Data4[4], id.Data4[5], id.Data4[6], id.Data4[7]));
        }
        return ids;
    };
    // Counts the VCAs that the strip's own runtime model lists. The result is -1 when there is no
    // model, which keeps that case apart from a strip that no VCA controls, where it is 0.
    const auto memberships = [](MixerStrip* strip) {
        auto* handle = strip->runtimeStrip()->mixerStripHandle();
        const Zevo::MixerStrip* model = handle ? handle->mixinModel() : nullptr;
        return model ? model->vcaList().count() : -1;
    };

    // Held invalid before the edit, so that C is linked while its twin cannot yet be controlled.
    c->runtimeStrip()->setHeldInvalid(true);
    edit([&] {
        ASSERT_TRUE(vca->addSlave(a));
        ASSERT_TRUE(vca->addSlave(b));
        ASSERT_TRUE(vca->addSlave(c));
        vca->setVolume(-6.0f);
    });
    EXPECT_EQ(controlled(), (QSet<QUuid> { a->id(), b->id() })) << "the invalid slave waits";
    ASSERT_NE(twin->vcaHandle().model(), nullptr);
    // The fader value reaches the runtime model unchanged, as -6 and not as a converted factor.
    EXPECT_FLOAT_EQ(twin->vcaHandle().model()->mVolume, -6.0f);
    c->runtimeStrip()->setHeldInvalid(false);
    EXPECT_EQ(controlled(), (QSet<QUuid> { a->id(), b->id(), c->id() }));
    EXPECT_EQ(memberships(a), 1);

    edit([&] { vca->removeSlave(b); });
    EXPECT_EQ(controlled(), (QSet<QUuid> { a->id(), c->id() }));
    // The removal shows on both sides: B leaves the VCA's list, and the VCA leaves B's.
    EXPECT_EQ(memberships(b), 0);

    // The VCA going takes its memberships with it; back, it holds its slaves and volume again.
    twin->setHeldInvalid(true);
    EXPECT_EQ(twin->vcaHandle().model(), nullptr);
    EXPECT_EQ(memberships(a), 0);
    EXPECT_EQ(memberships(c), 0);
    // Nothing in the project was edited while the twin was invalid, so the rebuilt model takes its
    // slaves from the links that remain. A and C return, and B, removed earlier, does not.
    twin->setHeldInvalid(false);
    EXPECT_EQ(controlled(), (QSet<QUuid> { a->id(), c->id() }));
    EXPECT_FLOAT_EQ(twin->vcaHandle().model()->mVolume, -6.0f);
    EXPECT_NE(twin->propertyHandle(QStringLiteral("volume")).model(), nullptr);
    EXPECT_EQ(twin->propertyHandle(QStringLiteral("pitch")).model(), nullptr) << "a VCA has a volume only";

    // Muting a VCA reaches nothing in the runtime, and it stays in control.
    edit([&] { vca->setMuted(true); });
    EXPECT_EQ(controlled(), (QSet<QUuid> { a->id(), c->id() }));
}

TEST_F(MixerStripTest, GroupInstanceLimitsAndStealing)
{
    MixerGroup* group = mixer->createGroupBus(QStringLiteral("Group"));
    ASSERT_NE(group, nullptr);
    PropertyDescriptor* limit = group->descriptor("maxInstances");
    PropertyDescriptor* stealing = group->descriptor("instanceStealing");
    ASSERT_TRUE(limit && stealing);
    EXPECT_EQ(limit->displayName(), QStringLiteral("Max Instances"));
    EXPECT_EQ(stealing->displayName(), QStringLiteral("Stealing"));
    // 65 stands for no limit. It is shown as "oo" and is what a new group holds, with
    // hasInstanceLimit() false, while 64 is a real limit.
    EXPECT_EQ(limit->valueToString(65), QStringLiteral("oo"));
    EXPECT_EQ(stealing->valueToString(3), QStringLiteral("None"));
    EXPECT_EQ(stealing->valueToString(0), QStringLiteral("Oldest"));

    RuntimeGroupBus* twin = group->runtimeGroupBus();
    ASSERT_NE(twin, nullptr);
    EXPECT_EQ(group->maxInstances(), 65);
    EXPECT_FALSE(twin->hasInstanceLimit());
    // Attached after the default has been read, so it sees only the edit below.
    QSignalSpy changed(group, &MixerGroup::maxInstancesChanged);
    edit([&] {
        group->setMaxInstances(64);
        group->setInstanceStealing(2);
    });
    EXPECT_TRUE(twin->hasInstanceLimit());
    EXPECT_EQ(twin->maxInstances(), 64);
    EXPECT_EQ(twin->instanceStealing(), 2);
    // The edit sets two properties, but only the limit reports through this signal. Its argument
    // is the new value, 64.
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toInt(), 64);
}

TEST_F(MixerStripTest, FindingInputsByNameAndPath)
{
    MixerGroup* music = mixer->createGroupBus(QStringLiteral("Music"));
    MixerReturn* hall = mixer->createReturnBus(QStringLiteral("Hall"));
    ASSERT_TRUE(music && hall);
    MixerGroup* score = mixer->createGroupBus(QStringLiteral("Score"), music);
    ASSERT_NE(score, nullptr);

    // The mode applies to the last part of the path, and the parts before it must be groups:
    // "Hall/Score" fails at Hall, which is a return. Empty parts are dropped, so "Music//Score/"
    // reads as Music, Score, and "/" has no part left, so that even a create mode returns null.
    const struct
    {
        const char* what;
        const char* path;
        int mode;
        MixerBus* found;
    } lookups[] = {
        { "a group by name", "Music", MixerGroup::AnyBus, music },
        { "a group as a group", "Music", MixerGroup::GroupBus, music },
        { "a group is no return", "Music", MixerGroup::ReturnBus, nullptr },
        { "a return is no group", "Hall", MixerGroup::GroupBus, nullptr },
        { "a nested group", "Music/Score", MixerGroup::AnyBus, score },
        { "doubled separators are dropped", "Music//Score/", MixerGroup::GroupBus, score },
        { "a return named on the way is no group", "Hall/Score", MixerGroup::AnyBus, nullptr },
        { "a missing bus", "Music/Strings", MixerGroup::GroupBus, nullptr },
        { "no parts at all", "/", MixerGroup::GroupBusOrCreate, nullptr },
        { "an unknown mode", "Music", 9, nullptr },
    };
    for (const auto& l : lookups)
        EXPECT_EQ(master->findInputByPath(QString::fromLatin1(l.path), l.mode), l.found) << l.what;

    // The create modes make what is missing, groups on the way included.
    MixerBus* made = master->findInputByPath(QStringLiteral("Music/Strings/Room"), MixerGroup::ReturnBusOrCreate);
    ASSERT_NE(qobject_cast<MixerReturn*>(made), nullptr);
    EXPECT_EQ(made->fullPath(), QStringLiteral("Music/Strings/Room"));
    EXPECT_NE(qobject_cast<MixerGroup*>(music->inputNamed(QStringLiteral("Strings"))), nullptr);
    // A create mode looks before it makes: the same path again gives the same bus, not a second
    // Room.
    EXPECT_EQ(master->findInputByPath(QStringLiteral("Music/Strings/Room"), MixerGroup::ReturnBusOrCreate), made);
    // A return named where a group is wanted: a group of that name goes beside it.
    MixerBus* beside = master->findInputByPath(QStringLiteral("Hall/Dry"), MixerGroup::GroupBusOrCreate);
    ASSERT_NE(beside, nullptr);
    EXPECT_EQ(beside->fullPath(), QStringLiteral("Hall/Dry"));
    // The new group sorts before the return, which stays where it was.
    EXPECT_EQ(master->inputNamed(QStringLiteral("Hall")), beside->output());
    EXPECT_EQ(hall->output(), master);
}
