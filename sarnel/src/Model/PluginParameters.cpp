/*
 * Turns the parameter descriptions of a DSP into stored, automatable parameters, and checks later
 * whether the two still agree. setFromDescription writes name, default and range as properties;
 * propertyChanged passes what the engine side needs on to the runtime twin and, for floats, to the
 * automation scale. createDescriptor then builds the value's descriptor from the description or,
 * without one, from what was stored. The twin and the scale are made in initialized, which must
 * therefore run before a property changes, since propertyChanged uses them unchecked.
 */
#include "PluginParameters.h"

#include "LinearCurveStrategy.h"
#include "LinearPiecewiseCurveStrategy.h"
#include "ManagedProperty.h"
#include "ManagedPropertyChangeEvent.h"
#include "Model/BoolPropertyDescriptor.h"
#include "Model/BuiltInEffectScales.h"
#include "Model/DataPropertyDescriptor.h"
#include "Model/DecibelPropertyDescriptor.h"
#include "Model/EnumPropertyDescriptor.h"
#include "Model/FrequencyPropertyDescriptor.h"
#include "Model/IntPropertyDescriptor.h"
#include "Model/MillisecondPropertyDescriptor.h"
#include "Model/PercentagePropertyDescriptor.h"
#include "Model/Plugin.h"
#include "Model/PluginInfo.h"
#include "Model/AutomationCurve.h"
#include "Model/AutomationPoint.h"
#include "Model/AutomationTrack.h"
#include "Model/Runtime/RuntimeAutomationScale.h"
#include "Model/SnapshotProperty.h"
#include "Model/Runtime/RuntimeEffectPlugins.h"
#include "Model/TextPropertyDescriptor.h"
#include "PropertyDescription.h"

#include "zevo_dsp_description.h"

#include <cmath>
#include <cstring>

namespace {

// Reads at most the array's size, as a name that fills it may lack a terminator. Storing and
// comparing both go through here, so a stored name equals its description's later.
QString descriptionName(const ZEVO_DSP_PARAMETER_DESC* description)
{
    return QString::fromUtf8(description->name, int(qstrnlen(description->name, sizeof(description->name))));
}

// Mixed into a float parameter's id to give its scale's id.
const QUuid kAutomationScaleRole(QStringLiteral("{2de298d5-0eed-4144-945a-3cdca1b71c9a}"));

QString descriptionLabel(const ZEVO_DSP_PARAMETER_DESC* description)
{
    return QString::fromUtf8(description->label, int(qstrnlen(description->label, sizeof(description->label))));
}

CurveStrategyPointer piecewiseOf(const std::map<float, float>& points)
{
    return std::make_shared<LinearPiecewiseCurveStrategy>(points, 2);
}

} // namespace

// The type decides which part of the description is read. A data parameter has no default in its
// description and starts with empty bytes.
QVariant pluginParameterDefaultValue(const ZEVO_DSP_PARAMETER_DESC* description)
{
    if (!description)
        return QVariant();
    switch (description->type) {
    case ZEVO_DSP_PARAMETER_TYPE_FLOAT: return QVariant(description->floatdesc.defaultval);
    case ZEVO_DSP_PARAMETER_TYPE_INT: return QVariant(description->intdesc.defaultval);
    case ZEVO_DSP_PARAMETER_TYPE_BOOL: return QVariant(description->booldesc.defaultval != 0);
    case ZEVO_DSP_PARAMETER_TYPE_DATA: return QVariant(QByteArray());
    default: return QVariant();
    }
}

QStringList pluginParameterValueNames(const ZEVO_DSP_PARAMETER_DESC* description)
{
    QStringList names;
    if (!description || description->type != ZEVO_DSP_PARAMETER_TYPE_INT || !description->intdesc.valuenames)
        return names;
    // The names are indexed from 0 whatever the minimum is: for a range of 3 to 5, value 3 takes
    // name 0 and value 5 takes name 2. The array must hold one name for each value of the range.
    for (int v = description->intdesc.min; v <= description->intdesc.max; ++v)
        names.append(QString::fromUtf8(description->intdesc.valuenames[v - description->intdesc.min]));
    return names;
}

PluginPiecewiseMapping pluginPiecewiseMapping(const ZEVO_DSP_PARAMETER_DESC* description)
{
    // The mapping data: the point count, then the pointer to the values and the one to the
    // positions (none: the points lie at 0, 1, 2, ...).
    PluginPiecewiseMapping mapping;
    // The pointers follow the 4-byte count without padding, at bytes 4 and 12 where pointers take
    // 8 bytes. They may thus be unaligned, which is why they are copied out rather than read
    // through a cast.
    const char* data = description->floatdesc.mappingdata;
    std::memcpy(&mapping.pointCount, data, sizeof(int));
    std::memcpy(&mapping.values, data + 4, sizeof(float*));
    std::memcpy(&mapping.positions, data + 4 + sizeof(float*), sizeof(float*));
    return mapping;
}

// Writes the layout that pluginPiecewiseMapping reads; the two must change together. Only the
// addresses are stored, so both arrays have to outlive the description.
void setPluginPiecewiseMapping(ZEVO_DSP_PARAMETER_DESC* description, const PluginPiecewiseMapping& mapping)
{
    char* data = description->floatdesc.mappingdata;
    std::memcpy(data, &mapping.pointCount, sizeof(int));
    std::memcpy(data + 4, &mapping.values, sizeof(float*));
    std::memcpy(data + 4 + sizeof(float*), &mapping.positions, sizeof(float*));
}

CurveStrategyPointer pluginFrequencyCurve()
{
    // Keys are positions, values are frequencies. Equal steps cover unequal spans: 0 to 1 spans 90
    // Hz, 9 to 10 spans 4000 Hz. The curve is built on the first call and then shared.
    static const CurveStrategyPointer curve = piecewiseOf({ { 0.0f, 10.0f }, { 1.0f, 100.0f }, { 2.0f, 400.0f },
        { 3.0f, 750.0f }, { 4.0f, 1250.0f }, { 5.0f, 2000.0f }, { 6.0f, 3200.0f }, { 7.0f, 5500.0f },
        { 8.0f, 10000.0f }, { 9.0f, 18000.0f }, { 10.0f, 22000.0f } });
    return curve;
}

// Lays three points per decade, p taking positions 3p to 3p+2, and cuts them to the range. For 20
// to 800, first is 1 and last is 4, so the points run from 10 at position 3 to 50000 at position
// 14 and enclose both ends before the cut.
CurveStrategyPointer pluginDecadeCurve(float minimum, float maximum)
{
    std::map<float, float> points;
    const int first = int(std::floor(std::log10(minimum)));
    const int last = int(std::ceil(std::log10(maximum))) + 1;
    for (int p = first; p <= last; ++p) {
        const float decade = float(std::pow(10.0, p));
        points[float(3 * p)] = decade;
        points[float(3 * p + 1)] = 2.0f * decade;
        points[float(3 * p + 2)] = 5.0f * decade;
    }
    return piecewiseOf(piecewiseOf(points)->pointsBetween(minimum, maximum));
}

// Picks the curve by mapping type, with a straight line from minimum to maximum wherever no better
// one fits. matchesDescription compares the result's text form, so a changed choice here makes
// stored float parameters stop matching.
CurveStrategyPointer pluginParameterCurve(const ZEVO_DSP_PARAMETER_DESC* description)
{
    const float minimum = description->floatdesc.min;
    const float maximum = description->floatdesc.max;
    const CurveStrategyPointer linear = std::make_shared<LinearCurveStrategy>(minimum, maximum);
    const QString label = descriptionLabel(description).toLower();
    switch (description->floatdesc.mappingtype) {
    case PluginMappingAutomatic:
        if (label == QLatin1String("db") && minimum == -80.0f && maximum == 10.0f)
            return stripVolumeScale();
        // The whole range must lie within the shared curve's 10 to 22000 Hz. A range of 5 to 20000
        // Hz does not, and goes on to the decade test below.
        if (label == QLatin1String("hz") && curveStrategyMinimum(pluginFrequencyCurve()) <= minimum
            && curveStrategyMaximum(pluginFrequencyCurve()) >= maximum)
            return piecewiseOf(pluginFrequencyCurve()->pointsBetween(minimum, maximum));
        // A minimum above 0 is needed for both the division and the logarithm. 10 to 50 has ratio
        // 5 and gets decades; 10 to 40 has ratio 4 and stays linear.
        if (minimum > 0.0f && maximum / minimum >= 5.0f)
            return pluginDecadeCurve(minimum, maximum);
        return linear;
    case PluginMappingPiecewiseLinear: {
        const PluginPiecewiseMapping mapping = pluginPiecewiseMapping(description);
        if (mapping.pointCount < 2 || !mapping.values)
            return linear;
        std::map<float, float> points;
        // Without positions the index serves as one. Where two points share a position, the later
        // value replaces the earlier.
        for (int i = 0; i < mapping.pointCount; ++i)
            points[mapping.positions ? mapping.positions[i] : float(i)] = mapping.values[i];
        const CurveStrategyPointer curve = piecewiseOf(points);
        // The points must reach exactly the described range. With a range of 0 to 1 and values 0,
        // 0.2 and 0.9, the maximum differs and the line is used instead.
        if (curveStrategyMinimum(curve) != minimum || curveStrategyMaximum(curve) != maximum)
            return linear;
        return curve;
    }
    default:
        return linear;
    }
}

Plugin* PluginParameter::plugin() const
{
    // Null while the parameter belongs to no plug-in; callers check for it.
    return relationshipDestinations<Plugin>("plugin").value(0);
}

RuntimeObject* PluginParameter::runtimeObject() const
{
    return mTwin;
}

QString PluginParameter::uiName() const
{
    const Plugin* record = plugin();
    return record && isInGraph() ? record->displayName() : QString();
}

// Null outside the graph even when the plug-in link is there.
AutomatableObject* PluginParameter::owner() const
{
    const Plugin* record = plugin();
    return record && isInGraph() ? record->owner() : nullptr;
}

// The twin needs kind(), which is virtual and not yet usable in this class's constructor. The
// check keeps a second call from making another twin.
void PluginParameter::initialized()
{
    AutomatableObject::initialized();
    if (!mTwin)
        mTwin = new RuntimePluginParameter(id(), kind(), this);
}

void PluginParameter::enteredGraph()
{
    // No description is passed, so the descriptor comes from the stored range and curve until
    // updateDescriptor is called with one.
    updateDescriptor(nullptr);
    if (Plugin* record = plugin()) {
        if (AutomatableObject* owner = record->owner()) {
            mTwin->setOwner(owner->runtimeObject());
            // The parameter's label depends on its owner, so a change of the owner's label is
            // passed on as its own. The connection is kept so that leftGraph can end it.
            mOwnerLabel = connect(owner, &AutomatableObject::uiLabelChanged, this, &AutomatableObject::uiLabelChanged);
        }
    }
    AutomatableObject::enteredGraph();
}

void PluginParameter::leftGraph()
{
    // Undoes what enteredGraph set up. If there was no owner, the connection is empty and Qt's
    // disconnect has nothing to do.
    mTwin->setOwner(nullptr);
    disconnect(mOwnerLabel);
    AutomatableObject::leftGraph();
}

// With keepValue nothing is written here, not even the name: updatePlugin found the parameter by
// that name, so it is already right. The overrides still renew their ranges.
void PluginParameter::setFromDescription(const ZEVO_DSP_PARAMETER_DESC* description, bool keepValue)
{
    if (keepValue)
        return;
    setPropertyValue("name", descriptionName(description));
    setPropertyValue("value", pluginParameterDefaultValue(description));
}

// The overrides call this first and go on only if it holds, which keeps them from reading a null
// description or the part of another kind.
bool PluginParameter::matchesDescription(const ZEVO_DSP_PARAMETER_DESC* description) const
{
    return description && int(description->type) == kind() && name() == descriptionName(description);
}

void PluginParameter::updateDescriptor(const ZEVO_DSP_PARAMETER_DESC* description)
{
    PropertyDescriptor* made = createDescriptor(description);
    // Ours, so that it goes with the parameter: a descriptor without a parent is taken for one of the class's,
    // kept as long as the program.
    made->setParent(this);
    const Plugin* record = plugin();
    const PluginInfo bound = record ? record->description() : PluginInfo();
    // While the plug-in is bound, its info decides the name shown; otherwise the stored name is
    // used as it is.
    made->setDisplayName(bound.isNull() ? name() : bound.parameterDisplayName(name()));
    if (descriptorSet().descriptor("value"))
        descriptorSet().replace("value", made);
    else
        descriptorSet().addDescriptor("value", made);
}

void PluginParameter::propertyChanged(ManagedPropertyChangeEvent* event)
{
    const QByteArray name = event->property()->description()->name;
    if (name == "name") {
        mTwin->setName(event->value().toString());
    } else if (name == "value") {
        // The twin gets the value before the signal goes out, so listeners find it already up to
        // date.
        mTwin->setValue(event->value());
        emit valueChanged(event->value());
    }
    AutomatableObject::propertyChanged(event);
}

void FloatPluginParameter::setFromDescription(const ZEVO_DSP_PARAMETER_DESC* description, bool keepValue)
{
    PluginParameter::setFromDescription(description, keepValue);
    const CurveStrategyPointer curve = pluginParameterCurve(description);
    // Stored before any limiting. The change reaches propertyChanged, which gives the scale the
    // new curve.
    setPropertyValue("curve", curveStrategyToVariant(curve));
    if (!keepValue)
        return;
    const float low = curveStrategyMinimum(curve);
    const float high = curveStrategyMaximum(curve);
    // A stored 15 becomes 10 when the new range is 0 to 10. Snapshots and automation hold values
    // of their own and are limited separately below.
    setValue(qBound(low, value().toFloat(), high));
    for (SnapshotProperty* captured : snapshotProperties()) {
        if (captured->propertyName() == QLatin1String("value"))
            captured->setPropertyValue("value", qBound(low, captured->floatPropertyValue("value"), high));
    }
    // Null when the value is not automated. Points already within the range are not written, so
    // they cause no edit.
    if (AutomationTrack* track = automationTrackForProperty(QStringLiteral("value"))) {
        for (AutomationCurve* automation : track->automationCurves()) {
            for (AutomationPoint* point : automation->automationPoints()) {
                const float limited = qBound(low, point->value(), high);
                if (limited != point->value())
                    point->setValue(limited);
            }
        }
    }
}

CurveStrategyPointer FloatPluginParameter::curveStrategy() const
{
    // Empty until initialized has made the scale.
    return mScale ? mScale->curve() : CurveStrategyPointer();
}

RuntimeObject* FloatPluginParameter::builtInAutomationScale(const QString&) const
{
    return mScale;
}

void FloatPluginParameter::initialized()
{
    PluginParameter::initialized();
    if (!mScale)
        mScale = new RuntimeAutomationScale(QUuid_munge(id(), kAutomationScaleRole), this);
}

// Comparing the curves' text forms covers range and shape together: a parameter with the same ends
// but another mapping does not match.
bool FloatPluginParameter::matchesDescription(const ZEVO_DSP_PARAMETER_DESC* description) const
{
    return PluginParameter::matchesDescription(description)
        && propertyValue<QVariant>("curve") == curveStrategyToVariant(pluginParameterCurve(description));
}

PropertyDescriptor* FloatPluginParameter::createDescriptor(const ZEVO_DSP_PARAMETER_DESC* description) const
{
    CurveStrategyPointer curve = curveStrategy();
    // Lets a descriptor be made even when there is no curve yet, over 0 to 1.
    if (!curve)
        curve = std::make_shared<LinearCurveStrategy>(0.0f, 1.0f);
    const QString unit = description ? descriptionLabel(description).simplified() : QString();
    // Without a description the default is not known, as it is not stored apart from the value;
    // the curve's minimum stands in.
    const float defaultValue
        = description ? pluginParameterDefaultValue(description).toFloat() : curveStrategyMinimum(curve);
    const QString lower = unit.toLower();
    // The label chooses the descriptor regardless of case. A dB range that starts at exactly -80
    // combines as DecibelAdditive, another one, such as -20 to 20, as Additive.
    if (lower == QLatin1String("db"))
        return new DecibelPropertyDescriptor(
            name(), defaultValue, curve, curveStrategyMinimum(curve) == -80.0f ? DecibelAdditive : Additive);
    if (lower == QLatin1String("hz"))
        return new FrequencyPropertyDescriptor(name(), defaultValue, curve, Average);
    if (lower == QLatin1String("%"))
        return new PercentagePropertyDescriptor(name(), defaultValue, curve, Average);
    if (lower == QLatin1String("ms"))
        return new MillisecondPropertyDescriptor(name(), defaultValue, curve, Average);
    auto* plain = new FloatPropertyDescriptor(name(), defaultValue, curve, Average);
    // An unrecognised label is shown as written, after a space: "Semi" gives the unit " Semi".
    if (!unit.isEmpty())
        plain->setUnits({ { 0, QLatin1Char(' ') + unit } });
    return plain;
}

void FloatPluginParameter::propertyChanged(ManagedPropertyChangeEvent* event)
{
    // curveStrategy reads the scale, not the stored text, so the scale has to follow each change
    // of the text.
    if (event->property()->description()->name == "curve")
        mScale->updateMappingPoints(CurveStrategy::fromString(event->value()));
    PluginParameter::propertyChanged(event);
}

void IntPluginParameter::setFromDescription(const ZEVO_DSP_PARAMETER_DESC* description, bool keepValue)
{
    PluginParameter::setFromDescription(description, keepValue);
    setPropertyValue("minimumValue", description->intdesc.min);
    setPropertyValue("maximumValue", description->intdesc.max);
    if (keepValue) {
        // The upper bound first, so that the minimum wins in an inverted range.
        int limited = qMin(value().toInt(), description->intdesc.max);
        // A stored 9 in a range of 0 to 5 becomes 5. With minimum 7 and maximum 3, a stored 5
        // becomes 3 above and 7 here.
        limited = qMax(limited, description->intdesc.min);
        setValue(limited);
    }
}

bool IntPluginParameter::matchesDescription(const ZEVO_DSP_PARAMETER_DESC* description) const
{
    return PluginParameter::matchesDescription(description)
        && int(propertyValue<QVariant>("minimumValue").toFloat()) == description->intdesc.min
        && int(propertyValue<QVariant>("maximumValue").toFloat()) == description->intdesc.max;
}

// The bounds come from the stored properties even when a description is given, so
// setFromDescription must have stored them first. Names and default come from the description.
PropertyDescriptor* IntPluginParameter::createDescriptor(const ZEVO_DSP_PARAMETER_DESC* description) const
{
    const int minimum = intPropertyValue("minimumValue");
    const int maximum = intPropertyValue("maximumValue");
    const QStringList names = pluginParameterValueNames(description);
    const int defaultValue = description ? pluginParameterDefaultValue(description).toInt() : minimum;
    // Named values become a choice list whose first entry stands for the minimum, not for 0.
    if (!names.isEmpty())
        return new EnumPropertyDescriptor(name(), defaultValue, names, minimum, false);
    auto* descriptor = new IntPropertyDescriptor(name(), 0, minimum, maximum, false,
        description ? descriptionLabel(description).simplified() : QString());
    descriptor->setDefaultValue(QVariant(defaultValue));
    return descriptor;
}

PropertyDescriptor* BoolPluginParameter::createDescriptor(const ZEVO_DSP_PARAMETER_DESC* description) const
{
    // Without a description the default is false.
    return new BoolPropertyDescriptor(name(), description && description->booldesc.defaultval != 0);
}

void DataPluginParameter::initialized()
{
    PluginParameter::initialized();
    // Built once and shared by all data parameters. Its descriptor has no parent on purpose,
    // unlike the one updateDescriptor makes for a single parameter.
    static const PropertyDescriptorSet::SharedTable table({
        { "sourceFileName", new TextPropertyDescriptor(QStringLiteral("Source File Name"), 0) },
    });
    descriptorSet().addAll(table.table());
}

void DataPluginParameter::setFromDescription(const ZEVO_DSP_PARAMETER_DESC* description, bool keepValue)
{
    PluginParameter::setFromDescription(description, keepValue);
    // With keepValue the old data type stays. If the description's type differs,
    // matchesDescription then fails, and updatePlugin replaces the parameter instead of keeping
    // data of another type.
    if (!keepValue)
        setPropertyValue("dataType", description->datadesc.datatype);
}

bool DataPluginParameter::matchesDescription(const ZEVO_DSP_PARAMETER_DESC* description) const
{
    return PluginParameter::matchesDescription(description) && dataType() == description->datadesc.datatype;
}

// The description is not needed: a data parameter has neither range nor unit, and its default is
// empty bytes.
PropertyDescriptor* DataPluginParameter::createDescriptor(const ZEVO_DSP_PARAMETER_DESC*) const
{
    auto* descriptor = new DataPropertyDescriptor(name());
    descriptor->setDefaultValue(QVariant(QByteArray()));
    return descriptor;
}

void DataPluginParameter::propertyChanged(ManagedPropertyChangeEvent* event)
{
    const QByteArray name = event->property()->description()->name;
    if (name == "sourceFileName")
        emit sourceFileNameChanged(event->value().toString());
    else if (name == "dataType")
        runtimePluginParameter()->setDataType(event->value().toInt());
    PluginParameter::propertyChanged(event);
}

QString PluginParameter::editLinkRefusal(const QByteArray& relationship, const ManagedObject* destination) const
{
    const Plugin* current = plugin();
    // A first link and a link to the present plug-in are free. A null destination differs from the
    // present plug-in and so counts as a move, which the plug-in itself then decides on.
    if (relationship != "plugin" || !current || current == destination)
        return QString();
    return current->boundRefusal();
}

QString PluginParameter::valueRefusal(const QByteArray& property, const QVariant& value) const
{
    // The refusal goes by the property alone, whatever the value. A name that is no property of
    // this object is not refused here.
    Q_UNUSED(value)
    if (property == "value" || property == "sourceFileName" || !this->property(property))
        return QString();
    return tr(
        "The %1 of the plug-in parameter \"%2\" is the one its plug-in describes: only its value is set.")
        .arg(QString::fromLatin1(property), name());
}
