// The built-in property scales: the fixed ids of the table, the lookup by the classes an object
// inherits, the order of every scale, and their runtime mappings.
#include "RuntimeTwinTestSupport.h"

#include "Model/DecibelPropertyDescriptor.h"
#include "Model/EventAutomatableProperties.h"
#include "Model/MixerStrip.h"
#include "Model/SnapshotModule.h"
#include "Model/Sound.h"
#include "Model/Runtime/RuntimeAutomatableObjectProperty.h"
#include "Model/Runtime/RuntimeAutomationScale.h"
#include "Model/Runtime/RuntimeBuiltInAutomationScales.h"
#include "Model/FilterEffects.h"
#include "Model/MixerBusPanner.h"
#include "Model/MixerSend.h"
#include "ModelManager.h"
#include "Workspace.h"

#include "zevo_manager_models.h"

#include <QFile>

#include <algorithm>
#include <set>

namespace zevo_test_paths {
// A directory without a trailing slash, since listedRows() appends a file name that starts with
// one.
extern const char MODEL_TEST_DATA[];
}

namespace {

// One row of the checked-in list of every built-in property's fixed mapping id.
struct ListedRow
{
    // The struct also serves as a sortable copy of a table row in the order test below.
    QByteArray className;
    QByteArray propertyName;
    QUuid id;
};

// Reads one row per line, as class, property and id parted by single spaces, and keeps the order
// of the file. The open is checked with EXPECT because ASSERT cannot be used in a function that
// returns a value. The caller's check of the row count catches a list that came back short.
std::vector<ListedRow> listedRows()
{
    std::vector<ListedRow> rows;
    QFile file(QString::fromUtf8(zevo_test_paths::MODEL_TEST_DATA) + QStringLiteral("/builtin_scale_ids.txt"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    while (!file.atEnd()) {
        const QList<QByteArray> fields = file.readLine().trimmed().split(' ');
        // split() keeps empty fields, so a blank line gives one field and a doubled space gives
        // four, and both are skipped. The '#' check is still needed because a comment of three
        // words would otherwise pass as a row.
        if (fields.size() == 3 && !fields.at(0).startsWith('#'))
            rows.push_back({ fields.at(0), fields.at(1), QUuid(QString::fromLatin1(fields.at(2))) });
    }
    return rows;
}

// The classes of the mixer and of the effects, whose rows this table must hold.
bool isMixerOrEffectClass(const QByteArray& name)
{
    // Goes by the name alone: "MixerStrip" and "LowpassSimpleEffect" match, "SingleSound" does
    // not.
    return name.startsWith("Mixer") || name.endsWith("Effect");
}

class BuiltInScalesTest : public RuntimeTwinTest
{
protected:
    void SetUp() override
    {
        RuntimeTwinTest::SetUp();
        // qobject_cast gives null when the workspace's twin is of another class. The fatal check
        // then keeps the test body from running with a null pointer.
        scales = qobject_cast<RuntimeBuiltInAutomationScales*>(workspace->runtimeTwin());
        ASSERT_NE(scales, nullptr);
    }
    // Turns a failed lookup into "none", so that hits and misses can stand in one list of cases.
    QString idOf(const QObject* object, const char* property) const
    {
        RuntimeAutomationScale* scale = scales->scaleFor(object, property);
        return scale ? scale->id().toString() : QStringLiteral("none");
    }

    // Borrowed from the workspace; the fixture does not delete it.
    RuntimeBuiltInAutomationScales* scales = nullptr;
};


} // namespace

TEST_F(BuiltInScalesTest, TheTableIsBuiltOnceWithItsFixedIds)
{
    const std::vector<BuiltInScaleRow>& table = builtInAutomationScaleTable();
    // The addresses are compared, not the contents: both calls must return the same vector.
    EXPECT_EQ(&table, &builtInAutomationScaleTable());
    // Every row is listed, in the listed order and under the listed id.
    const std::vector<ListedRow> listed = listedRows();
    ASSERT_EQ(listed.size(), 153u);
    size_t next = 0;
    std::set<QByteArray> present;
    for (const BuiltInScaleRow& row : table) {
        SCOPED_TRACE(row.className.toStdString() + "." + row.propertyName.toStdString());
        // Walks both lists in step. The index only moves forward, so a table row that is listed
        // before its predecessor is not found again, runs to the end and fails the assertion
        // below. Listed rows without a table row are passed over here and caught by the checks
        // after the loop.
        while (next < listed.size()
            && (listed[next].className != row.className || listed[next].propertyName != row.propertyName))
            ++next;
        ASSERT_LT(next, listed.size()) << "listed, and after the row before it";
        EXPECT_EQ(row.id, listed[next].id);
        present.insert(row.className + "." + row.propertyName);
    }
    // The other direction: a listed mixer or effect row that the table lacks is reported by its
    // name, where the size check further down would give only two numbers.
    for (const ListedRow& row : listed) {
        if (isMixerOrEffectClass(row.className)) {
            EXPECT_EQ(present.count(row.className + "." + row.propertyName), 1u) << row.className.constData() << "."
                                                                                 << row.propertyName.constData();
        }
    }
    EXPECT_EQ(table.size(), listed.size()) << "every row is built";
    for (const BuiltInScaleRow& row : table) {
        SCOPED_TRACE(row.className.toStdString() + "." + row.propertyName.toStdString());
        EXPECT_FALSE(row.id.isNull());
        // Fatal, because the next line dereferences the curve.
        ASSERT_TRUE(row.curve);
        EXPECT_GT(row.curve->segmentCount(), 0);
    }
    EXPECT_EQ(table.front().id, QUuid(QStringLiteral("{d65ba128-a6f5-41d9-b6a1-a7c402f329ac}")));
    EXPECT_EQ(table.front().className, QByteArray("MixerStrip"));
    EXPECT_EQ(table.back().id, QUuid(QStringLiteral("{832a008e-7173-475c-9bcb-960a5071c04e}")));
    EXPECT_EQ(table.back().propertyName, QByteArray("snapshotIntensity"));
}

// The lookup depends on the object's class, its base classes and the exact property name. A group
// and the master both get the id that the table holds for MixerStrip's volume, while a sound's
// volume has an id of its own.
TEST_F(BuiltInScalesTest, AnObjectFindsTheScaleOfTheFirstListedClassItIs)
{
    MixerGroup* group = modelObject("Group");
    auto* single = make<SingleSound>("SingleSound");
    auto* eventProperties = make<EventAutomatableProperties>("EventAutomatableProperties");
    auto* lowpass = make<LowpassSimpleEffect>("LowpassSimpleEffect");
    auto* send = make<MixerSend>("MixerSend");
    auto* snapshotModule = make<SnapshotModule>("SnapshotModule");
    MixerBusPanner* panner = group->panner();
    // A null object also yields "none", so an object that could not be made would let its "none"
    // cases pass unnoticed.
    ASSERT_TRUE(single && eventProperties && lowpass && send && panner && snapshotModule);
    // The misses cover a property that the class does not have in the table, a name in the wrong
    // case ("Volume"), an object without any such row (the workspace) and a null object.
    const struct
    {
        const QObject* object;
        const char* property;
        const char* id;
    } cases[] = {
        // A group bus is a bus, and a bus is a strip.
        { group, "pitch", "{a3954632-d7fa-45dc-838b-a64a1b271789}" },
        { group, "volume", "{d65ba128-a6f5-41d9-b6a1-a7c402f329ac}" },
        { master, "volume", "{d65ba128-a6f5-41d9-b6a1-a7c402f329ac}" },
        // A sound is a module, not a strip.
        { single, "volume", "{7400f0ce-d180-44f9-94a2-dbe1fe7dbaf4}" },
        { single, "pitch", "{c18c2107-7bb9-4cdc-8453-19b881db2e14}" },
        { single, "fadeLevel", "{678d3693-0732-4013-83fc-6262aa4b587e}" },
        { single, "triggerProbability", "{5768e8ce-3d39-4342-a2c6-ec4201c51757}" },
        { single, "startOffset", "{7f2a7f25-64d1-4e57-90f6-27cfc24462fe}" },
        { eventProperties, "dopplerScale", "{44dcb84b-bcbb-4fc5-abaf-02591a4d3fd0}" },
        { eventProperties, "snapshotIntensity", "{832a008e-7173-475c-9bcb-960a5071c04e}" },
        { eventProperties, "volume", "none" },
        // A snapshot instrument has its intensity and, being a sound, the sound rows.
        { snapshotModule, "intensity", "{ac2ceb44-e04c-420f-99f3-b282e730beb9}" },
        { snapshotModule, "volume", "{7400f0ce-d180-44f9-94a2-dbe1fe7dbaf4}" },
        // A send's level and a panner's pan; the simple low-pass's own cutoff.
        { send, "level", "{c021a555-2747-4628-a01b-b732941315e2}" },
        { send, "volume", "none" },
        { panner, "stereoPan", "{c8bdcbb5-602c-49a7-b32c-44a97eb4b7ac}" },
        { panner, "surroundLFELevel", "{5fb6dc8a-3c2d-4e1d-9abf-79b144b49a98}" },
        { lowpass, "cutoff", "{55132a92-d55d-4b98-857b-f57c52272edf}" },
        { lowpass, "resonance", "none" },
        { lowpass, "bypass", "none" },
        { group, "Volume", "none" },
        { group, "triggerProbability", "none" },
        { workspace, "volume", "none" },
        { nullptr, "volume", "none" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.property);
        EXPECT_EQ(idOf(c.object, c.property), QLatin1String(c.id));
    }
}

TEST_F(BuiltInScalesTest, EveryScaleIsMadeAtOnceAndListedByClassThenProperty)
{
    QStringList ids;
    // The ids are taken in the order allScales() returns them, since that order is what is being
    // tested.
    for (RuntimeAutomationScale* scale : scales->allScales())
        ids << scale->id().toString();
    // The table's rows by class name, then property name, in byte order.
    std::vector<ListedRow> rows;
    // The table is const and keeps its own order, so the rows are copied before sorting.
    for (const BuiltInScaleRow& row : builtInAutomationScaleTable())
        rows.push_back({ row.className, row.propertyName, row.id });
    // Compares the class names first and the property names only within one class. Bytes are
    // compared, so capitals come before small letters: "ADSRModulator" would sort ahead of a name
    // starting with "Ab".
    std::sort(rows.begin(), rows.end(), [](const ListedRow& a, const ListedRow& b) {
        return a.className != b.className ? a.className < b.className : a.propertyName < b.propertyName;
    });
    QStringList expected;
    for (const ListedRow& row : rows)
        expected << row.id.toString();
    // Fatal, because first() must not be called on an empty list.
    ASSERT_GE(expected.size(), 143);
    EXPECT_EQ(expected.first(), "{b42c072b-b5cc-44eb-9a7a-e6080e0a38cd}") << "ADSRModulator.attackTime sorts first";
    // Equal lists mean the same number of scales as table rows, with no scale missing, doubled or
    // out of place.
    EXPECT_EQ(ids, expected);

    // With a runtime, each scale holds a mapping under its fixed id.
    for (RuntimeAutomationScale* scale : scales->allScales()) {
        SCOPED_TRACE(scale->id().toString().toStdString());
        EXPECT_TRUE(scale->isValid());
        EXPECT_TRUE(scale->mappingHandle().model() != nullptr);
        // A QObject deletes its children, so the scales live no longer than this object and nobody
        // else has to free them.
        EXPECT_EQ(scale->parent(), scales);
    }
}

TEST_F(BuiltInScalesTest, AStripsVolumeTwinTakesTheBuiltInScale)
{
    MixerGroup* group = modelObject("Group");
    RuntimeAutomatableObjectProperty* volume = group->runtimeProperty(QStringLiteral("volume"));
    ASSERT_NE(volume, nullptr);
    // Compares pointers: the property must link to the very scale that the lookup returns, not to
    // another one with the same id.
    EXPECT_EQ(volume->linkTarget("scale"), scales->scaleFor(group, "volume"));
    EXPECT_EQ(volume->linkTarget("scale")->id(), QUuid(QStringLiteral("{d65ba128-a6f5-41d9-b6a1-a7c402f329ac}")));
    // The strip's own volume curve, not a copy.
    EXPECT_EQ(scales->scaleFor(group, "volume")->curve(), MixerStrip::volumeDescriptor()->valueCurve());
}

TEST_F(BuiltInScalesTest, EveryListedClassIsAModelClass)
{
    // Abstract bases are checked through a registered class that derives from them.
    const char* const concrete[] = { "MixerGroup", "SingleSound", "MixerBusPanner" };
    // Collects the names of the three classes and of everything they inherit, up to QObject.
    std::set<QByteArray> known;
    for (const char* name : concrete) {
        // superClass() returns null above QObject, which ends the walk. A name that is not
        // registered gives null at the start and adds nothing.
        for (const QMetaObject* meta = ModelManager::managedObjectMetaObject(QLatin1String(name)); meta;
             meta = meta->superClass())
            known.insert(meta->className());
    }
    for (const BuiltInScaleRow& row : builtInAutomationScaleTable()) {
        // A row's class passes if it is registered itself or is a base of one of the three classes
        // above. An abstract base is not registered, so only the second way is open to it.
        const bool registered = ModelManager::managedObjectMetaObject(QLatin1String(row.className)) != nullptr;
        EXPECT_TRUE(registered || known.count(row.className)) << row.className.constData();
    }
}
