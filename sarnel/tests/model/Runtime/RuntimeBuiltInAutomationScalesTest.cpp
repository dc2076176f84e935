// The built-in property scales: the fixed ids of the table, the lookup by the classes an object
// inherits, the order of every scale, and their runtime mappings.
#include "RuntimeTwinTestSupport.h"

#include "Model/DecibelPropertyDescriptor.h"
#include "Model/EventAutomatableProperties.h"
#include "Model/MixerStrip.h"
#include "Model/Sound.h"
#include "Model/Runtime/RuntimeAutomatableObjectProperty.h"
#include "Model/Runtime/RuntimeAutomationScale.h"
#include "Model/Runtime/RuntimeBuiltInAutomationScales.h"
#include "Workspace.h"

#include "zevo_manager_models.h"

namespace {

class BuiltInScalesTest : public RuntimeTwinTest
{
protected:
    void SetUp() override
    {
        RuntimeTwinTest::SetUp();
        scales = qobject_cast<RuntimeBuiltInAutomationScales*>(workspace->runtimeTwin());
        ASSERT_NE(scales, nullptr);
    }
    QString idOf(const QObject* object, const char* property) const
    {
        RuntimeAutomationScale* scale = scales->scaleFor(object, property);
        return scale ? scale->id().toString() : QStringLiteral("none");
    }

    RuntimeBuiltInAutomationScales* scales = nullptr;
};


} // namespace

TEST_F(BuiltInScalesTest, TheTableIsBuiltOnceWithItsFixedIds)
{
    const std::vector<BuiltInScaleRow>& table = builtInAutomationScaleTable();
    EXPECT_EQ(&table, &builtInAutomationScaleTable());
    ASSERT_EQ(table.size(), 21u);
    for (const BuiltInScaleRow& row : table) {
        SCOPED_TRACE(row.className.toStdString() + "." + row.propertyName.toStdString());
        EXPECT_FALSE(row.id.isNull());
        ASSERT_TRUE(row.curve);
        EXPECT_GT(row.curve->segmentCount(), 0);
    }
    EXPECT_EQ(table.front().id, QUuid(QStringLiteral("{d65ba128-a6f5-41d9-b6a1-a7c402f329ac}")));
    EXPECT_EQ(table.front().className, QByteArray("MixerStrip"));
    EXPECT_EQ(table.back().id, QUuid(QStringLiteral("{832a008e-7173-475c-9bcb-960a5071c04e}")));
    EXPECT_EQ(table.back().propertyName, QByteArray("snapshotIntensity"));
}

TEST_F(BuiltInScalesTest, AnObjectFindsTheScaleOfTheFirstListedClassItIs)
{
    MixerGroup* group = modelObject("Group");
    auto* single = make<SingleSound>("SingleSound");
    auto* eventProperties = make<EventAutomatableProperties>("EventAutomatableProperties");
    ASSERT_TRUE(single && eventProperties);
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
    for (RuntimeAutomationScale* scale : scales->allScales())
        ids << scale->id().toString();
    const QStringList expected {
        "{b42c072b-b5cc-44eb-9a7a-e6080e0a38cd}", // ADSRModulator.attackTime
        "{1bc2c0f2-a91e-44d3-aeb7-fab20d1a5290}", // ADSRModulator.initialValue
        "{466176bd-fb0a-4867-9e9d-9fdae7cd2446}", // ADSRModulator.peakValue
        "{051d4f1d-5a00-46b4-9327-706850a264fd}", // ADSRModulator.releaseTime
        "{fa7a0185-52bb-457e-b1fb-751f96eb0e5f}", // ADSRModulator.sustainValue
        "{44dcb84b-bcbb-4fc5-abaf-02591a4d3fd0}", // EventAutomatableProperties.dopplerScale
        "{832a008e-7173-475c-9bcb-960a5071c04e}", // EventAutomatableProperties.snapshotIntensity
        "{a3954632-d7fa-45dc-838b-a64a1b271789}", // MixerBus.pitch
        "{d65ba128-a6f5-41d9-b6a1-a7c402f329ac}", // MixerStrip.volume
        "{7f2a7f25-64d1-4e57-90f6-27cfc24462fe}", // Module.startOffset
        "{5768e8ce-3d39-4342-a2c6-ec4201c51757}", // Module.triggerProbability
        "{2b64aeb9-a42e-43af-938c-1626bd16c676}", // RandomizerModulator.amount
        "{c03a62b2-0085-40f1-ba15-a6dbcb37fafe}", // RandomizerModulator.amountdB
        "{de867ec6-b484-41e8-9119-cb30d8709fc6}", // SidechainModulator.amount
        "{144f973b-4296-4b8f-a253-7e261e4e4ac2}", // SidechainModulator.amountdB
        "{1002773e-1415-45a9-8481-e4aa16d012dc}", // Sound.azimuthOffset
        "{06f9f950-bebb-4c2b-9c60-283912746b36}", // Sound.distanceOffset
        "{45ce424d-cfbe-454b-894f-da78705679f2}", // Sound.elevationOffset
        "{678d3693-0732-4013-83fc-6262aa4b587e}", // Sound.fadeLevel
        "{c18c2107-7bb9-4cdc-8453-19b881db2e14}", // Sound.pitch
        "{7400f0ce-d180-44f9-94a2-dbe1fe7dbaf4}", // Sound.volume
    };
    EXPECT_EQ(ids, expected);

    // With a runtime, each scale holds a mapping under its fixed id.
    for (RuntimeAutomationScale* scale : scales->allScales()) {
        SCOPED_TRACE(scale->id().toString().toStdString());
        EXPECT_TRUE(scale->isValid());
        EXPECT_TRUE(scale->mappingHandle().model() != nullptr);
        EXPECT_EQ(scale->parent(), scales);
    }
}

TEST_F(BuiltInScalesTest, AStripsVolumeTwinTakesTheBuiltInScale)
{
    MixerGroup* group = modelObject("Group");
    RuntimeAutomatableObjectProperty* volume = group->runtimeProperty(QStringLiteral("volume"));
    ASSERT_NE(volume, nullptr);
    EXPECT_EQ(volume->linkTarget("scale"), scales->scaleFor(group, "volume"));
    EXPECT_EQ(volume->linkTarget("scale")->id(), QUuid(QStringLiteral("{d65ba128-a6f5-41d9-b6a1-a7c402f329ac}")));
    // The strip's own volume curve, not a copy.
    EXPECT_EQ(scales->scaleFor(group, "volume")->curve(), MixerStrip::volumeDescriptor()->valueCurve());
}
