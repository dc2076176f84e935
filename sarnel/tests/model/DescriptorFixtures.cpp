#include "DescriptorFixtures.h"

#include "LinearCurveStrategy.h"
#include "Model/AnglePropertyDescriptor.h"
#include "Model/BoolPropertyDescriptor.h"
#include "Model/DataPropertyDescriptor.h"
#include "Model/DecibelPropertyDescriptor.h"
#include "Model/EnumPropertyDescriptor.h"
#include "Model/FlagsPropertyDescriptor.h"
#include "Model/FrequencyPropertyDescriptor.h"
#include "Model/IntPropertyDescriptor.h"
#include "Model/LabelledPercentagePropertyDescriptor.h"
#include "Model/MillisecondPropertyDescriptor.h"
#include "Model/PercentagePropertyDescriptor.h"
#include "Model/PlainNumberPropertyDescriptor.h"
#include "Model/RatioPropertyDescriptor.h"
#include "Model/SemitonePropertyDescriptor.h"
#include "Model/TextPropertyDescriptor.h"
#include "Model/TimelinePropertyDescriptor.h"
#include "Model/UnitPropertyDescriptor.h"

#include "PropertyDescriptorSet.h"

namespace {

CurveStrategyPointer line(float from, float to)
{
    return std::make_shared<LinearCurveStrategy>(from, to);
}

PropertyDescriptorSet::DescriptorTable buildDescriptors()
{
    static const FlagsPropertyDescriptor::FlagNames flagNames { { 1u, "A" }, { 2u, "B" }, { 8u, "C" } };
    PropertyDescriptorSet::DescriptorTable table;
    table["float"] = new FloatPropertyDescriptor("Amount", 0.0f, line(0, 2000), Additive);
    table["unitRange"] = new FloatPropertyDescriptor("Mix", 0.5f, line(0, 1), Additive);
    table["frequency"] = new FrequencyPropertyDescriptor("Cutoff", 1000.0f, line(20, 20000), Additive);
    table["decibel"] = new DecibelPropertyDescriptor("Volume", 0.0f, line(-80, 10), DecibelAdditive);
    table["millisecond"] = new MillisecondPropertyDescriptor("Delay", 100.0f, line(0, 10000), Additive);
    table["percentage"] = new PercentagePropertyDescriptor("Wet", 50.0f, line(0, 100), Additive);
    table["semitone"] = new SemitonePropertyDescriptor("Pitch", 0.0f, line(-24, 24));
    table["angle"] = new AnglePropertyDescriptor("Angle", 0.0f, line(0, 360), Additive);
    table["labelledPercentage"]
        = new LabelledPercentagePropertyDescriptor("Spread", 0.0f, Additive, "Off", "Full", 50.0f);
    table["fraction"] = new UnitPropertyDescriptor("Blend", QString(), 0.0f, line(0, 1), Additive);
    table["metres"] = new UnitPropertyDescriptor("Distance", "m", 1.0f, line(0, 100), Additive);
    table["ratio"] = new RatioPropertyDescriptor("Ratio", 2.0f, line(1, 100), None);
    table["plainNumber"] = new PlainNumberPropertyDescriptor("Tempo", 120.0f, line(0, 300), None);
    table["int"] = new IntPropertyDescriptor("Polyphony", 4u, 0, 10, true, " voices");
    table["enum"] = new EnumPropertyDescriptor("Mode", 5, { "Off", "Low", "High" }, 5);
    table["flags"] = new FlagsPropertyDescriptor("Channels", 3u, &flagNames);
    table["bool"] = new BoolPropertyDescriptor("Mute", false);
    table["text"] = new TextPropertyDescriptor("Name", 0);
    table["data"] = new DataPropertyDescriptor("Data");
    table["timeline"] = new TimelinePropertyDescriptor("Position", 0.0);
    return table;
}

} // namespace

PropertyDescriptor* descriptorOfKind(const QByteArray& kind)
{
    static const PropertyDescriptorSet::SharedTable table(buildDescriptors());
    const auto found = table.table().find(kind);
    return found == table.table().end() ? nullptr : found->second;
}
