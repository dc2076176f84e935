#include "RuntimeBuiltInAutomationScales.h"

#include "Entity.h"
#include "LinearCurveStrategy.h"
#include "Model.h"
#include "Model/ADSRModulator.h"
#include "Model/DecibelPropertyDescriptor.h"
#include "Model/EventAutomatableProperties.h"
#include "Model/MixerStrip.h"
#include "Model/NumericPropertyDescriptor.h"
#include "Model/SemitonePropertyDescriptor.h"
#include "Model/Sound.h"
#include "RuntimeAutomationScale.h"
#include "Workspace.h"

namespace {

CurveStrategyPointer valueCurveOf(PropertyDescriptor* descriptor)
{
    auto* numeric = qobject_cast<NumericPropertyDescriptor*>(descriptor);
    return numeric ? numeric->valueCurve() : CurveStrategyPointer();
}

CurveStrategyPointer stripVolume()
{
    return valueCurveOf(MixerStrip::volumeDescriptor());
}

CurveStrategyPointer stripPitch()
{
    return valueCurveOf(MixerStrip::pitchDescriptor());
}

CurveStrategyPointer linear(float from, float to)
{
    return std::make_shared<LinearCurveStrategy>(from, to);
}

CurveStrategyPointer eventProperty(const char* name)
{
    return valueCurveOf(EventAutomatableProperties::sharedDescriptor(name));
}

BuiltInScaleRow row(const char* className, const char* propertyName, const char* id, CurveStrategyPointer curve)
{
    return BuiltInScaleRow { QUuid(QLatin1String(id)), std::move(curve), className, propertyName };
}

} // namespace

const std::vector<BuiltInScaleRow>& builtInAutomationScaleTable()
{
    static const std::vector<BuiltInScaleRow> table {
        row("MixerStrip", "volume", "{d65ba128-a6f5-41d9-b6a1-a7c402f329ac}", stripVolume()),
        row("MixerBus", "pitch", "{a3954632-d7fa-45dc-838b-a64a1b271789}", stripPitch()),
        row("Module", "triggerProbability", "{5768e8ce-3d39-4342-a2c6-ec4201c51757}", linear(0.0f, 100.0f)),
        row("Module", "startOffset", "{7f2a7f25-64d1-4e57-90f6-27cfc24462fe}", linear(0.0f, 100.0f)),
        row("Sound", "volume", "{7400f0ce-d180-44f9-94a2-dbe1fe7dbaf4}", stripVolume()),
        row("Sound", "pitch", "{c18c2107-7bb9-4cdc-8453-19b881db2e14}", stripPitch()),
        row("Sound", "fadeLevel", "{678d3693-0732-4013-83fc-6262aa4b587e}", linear(0.0f, 1.0f)),
        row("Sound", "distanceOffset", "{06f9f950-bebb-4c2b-9c60-283912746b36}", Sound::distanceCurve()),
        row("Sound", "azimuthOffset", "{1002773e-1415-45a9-8481-e4aa16d012dc}", Sound::azimuthCurve()),
        row("Sound", "elevationOffset", "{45ce424d-cfbe-454b-894f-da78705679f2}", Sound::elevationCurve()),
        row("ADSRModulator", "attackTime", "{b42c072b-b5cc-44eb-9a7a-e6080e0a38cd}", ADSRModulator::curveStrategy()),
        row("ADSRModulator", "releaseTime", "{051d4f1d-5a00-46b4-9327-706850a264fd}", ADSRModulator::curveStrategy()),
        row("ADSRModulator", "initialValue", "{1bc2c0f2-a91e-44d3-aeb7-fab20d1a5290}",
            ADSRModulator::relativeLevelCurve()),
        row("ADSRModulator", "peakValue", "{466176bd-fb0a-4867-9e9d-9fdae7cd2446}", ADSRModulator::relativeLevelCurve()),
        row("ADSRModulator", "sustainValue", "{fa7a0185-52bb-457e-b1fb-751f96eb0e5f}",
            ADSRModulator::relativeLevelCurve()),
        row("RandomizerModulator", "amountdB", "{c03a62b2-0085-40f1-ba15-a6dbcb37fafe}", linear(0.0f, 80.0f)),
        row("RandomizerModulator", "amount", "{2b64aeb9-a42e-43af-938c-1626bd16c676}", linear(0.0f, 100.0f)),
        row("SidechainModulator", "amountdB", "{144f973b-4296-4b8f-a253-7e261e4e4ac2}", linear(0.0f, 80.0f)),
        row("SidechainModulator", "amount", "{de867ec6-b484-41e8-9119-cb30d8709fc6}", linear(-100.0f, 100.0f)),
        row("EventAutomatableProperties", "dopplerScale", "{44dcb84b-bcbb-4fc5-abaf-02591a4d3fd0}",
            eventProperty("dopplerScale")),
        row("EventAutomatableProperties", "snapshotIntensity", "{832a008e-7173-475c-9bcb-960a5071c04e}",
            eventProperty("snapshotIntensity")),
    };
    return table;
}

RuntimeBuiltInAutomationScales::RuntimeBuiltInAutomationScales(const QUuid& id, QObject* parent)
    : RuntimeObject(id, parent)
{
    load();
}

RuntimeBuiltInAutomationScales::~RuntimeBuiltInAutomationScales() = default;

RuntimeBuiltInAutomationScales* RuntimeBuiltInAutomationScales::forObject(const ManagedObject* object)
{
    Model* model = object ? object->model() : nullptr;
    Entity* root = model ? model->rootEntity() : nullptr;
    auto* workspace = root ? qobject_cast<Workspace*>(root->singletonInstance()) : nullptr;
    return workspace ? qobject_cast<RuntimeBuiltInAutomationScales*>(workspace->runtimeTwin()) : nullptr;
}

void RuntimeBuiltInAutomationScales::load()
{
    for (const BuiltInScaleRow& entry : builtInAutomationScaleTable()) {
        auto* scale = new RuntimeAutomationScale(entry.id, this);
        scale->updateMappingPoints(entry.curve);
        mScales[entry.className][entry.propertyName] = scale;
    }
}

RuntimeAutomationScale* RuntimeBuiltInAutomationScales::scaleFor(
    const QObject* object, const QByteArray& propertyName) const
{
    if (!object)
        return nullptr;
    for (const auto& [className, properties] : mScales) {
        if (!object->inherits(className.constData()))
            continue;
        const auto found = properties.find(propertyName);
        if (found != properties.end() && found->second)
            return found->second;
    }
    return nullptr;
}

QList<RuntimeAutomationScale*> RuntimeBuiltInAutomationScales::allScales() const
{
    QList<RuntimeAutomationScale*> scales;
    for (const auto& byClass : mScales) {
        for (const auto& byProperty : byClass.second)
            scales.append(byProperty.second);
    }
    return scales;
}

QList<RuntimeAutomationScale*> RuntimeBuiltInAutomationScales::automationScales() const
{
    QList<RuntimeAutomationScale*> scales = allScales();
    for (const auto& scale : mAdded)
        scales.append(scale.get());
    return scales;
}

RuntimeAutomationScale* RuntimeBuiltInAutomationScales::addAutomationScale(
    std::unique_ptr<RuntimeAutomationScale> scale)
{
    RuntimeAutomationScale* added = scale.get();
    if (!added)
        return nullptr;
    mAdded.push_back(std::move(scale));
    emit automationScaleAdded(added);
    return added;
}
