/*
 * Checks property values against the ranges they may hold, when a file is loaded, before a value
 * is set and when the project is searched for reports. A range comes from the property's
 * descriptor or, failing that, from a table that must be filled before files are read. Loading
 * replaces an out-of-range number with the nearer end and notes it in the registry, while a value
 * that is not finite stays and is found again by the reports. The file mapper is passed along
 * because some ranges depend on other objects of the same file.
 */
#include "Model/PropertyValueCheck.h"

#include "DataTypeConversion.h"
#include "Entity.h"
#include "ManagedObject.h"
#include "ManagedObjectDataSetRegistry.h"
#include "ManagedObjectFileMapper.h"
#include "ManagedObjectPlaceholder.h"
#include "ManagedObjectXmlWriter.h"
#include "ManagedProperty.h"
#include "ManagedRelationship.h"
#include "Model/EnumPropertyDescriptor.h"
#include "Model/FloatPropertyDescriptor.h"
#include "Model/IntPropertyDescriptor.h"
#include "PropertyAccessorInterface.h"
#include "PropertyDescription.h"
#include "PropertyEnumeration.h"
#include "RelationshipDescription.h"

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

QString translate(const char* text)
{
    return QCoreApplication::translate("PropertyValueCheck", text);
}

// Enum and Flags are left out, so the check of stored values passes over them;
// propertyValueRefusal lets them in by name.
bool isNumeric(DataType::Type type)
{
    return type == DataType::Float || type == DataType::Double || type == DataType::Int || type == DataType::UInt;
}

QString rangeText(const PropertyValueRange& range)
{
    return translate("%1 to %2").arg(valueText(range.minimum), valueText(range.maximum));
}

// Gives the class and quoted name, such as Sound "Rain", and falls back to the id when the name is
// absent or empty, so that a message can still be traced to one object.
QString namedOnly(const ManagedObject& object)
{
    const QString kind = object.entity() ? object.entity()->name() : QStringLiteral("Object");
    const ManagedProperty* name = object.property("name");
    const QString text = name ? name->value().toString() : QString();
    return text.isEmpty() ? QStringLiteral("%1 %2").arg(kind, object.id().toString())
                          : QStringLiteral("%1 \"%2\"").arg(kind, text);
}

} // namespace

// A null descriptor fails every cast and leaves the range as constructed. The final test is
// written as a negation so that an end that is NaN also counts as no bound.
PropertyValueRange descriptorRange(const PropertyDescriptor* descriptor)
{
    PropertyValueRange range;
    if (const auto* floats = qobject_cast<const FloatPropertyDescriptor*>(descriptor)) {
        range.bounded = true;
        range.minimum = double(floats->minimum());
        range.maximum = double(floats->maximum());
    } else if (const auto* ints = qobject_cast<const IntPropertyDescriptor*>(descriptor)) {
        // Integer ends are widened to double, which holds every 32-bit integer exactly, so
        // comparing with them loses nothing.
        range.bounded = true;
        range.minimum = double(ints->minimum());
        // With infinity allowed, maximum + 1 and above stand for "no limit".
        range.maximum = ints->isInfinityAllowed() ? std::numeric_limits<double>::infinity() : double(ints->maximum());
    } else if (const auto* choice = qobject_cast<const EnumPropertyDescriptor*>(descriptor)) {
        // A number property that is a choice (a priority): one of the named values.
        range.bounded = true;
        range.minimum = double(choice->firstValue());
        // The values run on from the first: a first value of 0 with 5 names gives 0 to 4. With no
        // names it gives 0 to -1, which the test below turns into no bound.
        range.maximum = double(choice->firstValue()) + double(choice->valueNames().size()) - 1.0;
    }
    // A range that is empty (no curve) bounds nothing.
    if (range.bounded && !(range.minimum <= range.maximum))
        range.bounded = false;
    return range;
}

// The descriptor has the first say; the table of stored ranges is asked only when the descriptor
// sets no bound or the object offers no descriptors.
PropertyValueRange propertyRange(const ManagedObject& object, const QByteArray& name, const ManagedObjectFileMapper* file)
{
    // Descriptors are looked up only; the interface cast takes no const object.
    const auto* accessors = qobject_cast<PropertyAccessorInterface*>(const_cast<ManagedObject*>(&object));
    const PropertyValueRange range = accessors ? descriptorRange(accessors->descriptor(name)) : PropertyValueRange();
    return range.bounded ? range : storedValueRange(object, name, file);
}

namespace {

// One row of the range table. The class, property, relationship and destination class together are
// its key; the range is what the key leads to.
struct StoredRange
{
    QString entity;
    QByteArray property;
    PropertyValueRange range;
    // The relationship and its destination's class that the range holds for; empty for any object.
    QByteArray relationship;
    QString destinationClass;

    // Tells whether this row applies to the object. A row with a relationship needs a destination
    // of the right class, looked for on the object's own side first and, when nothing is stored
    // there, from the other side through the file's objects.
    bool holdsFor(const Entity& of, const ManagedObject& object, const QByteArray& name, const ManagedObjectFileMapper* file) const
    {
        if (name != property || !of.isOfType(entity, true))
            return false;
        if (relationship.isEmpty())
            return true;
        const ManagedRelationship* leading = object.relationship(relationship);
        if (!leading)
            return false;
        // Once the object has destinations of its own they settle the matter: if none is of the
        // class, the answer is no and the file is not searched.
        if (leading->hasDestinations()) {
            for (const ManagedObjectPtr& destination : leading->storedDestinations()) {
                const ManagedObject* to = resolved(destination.data());
                if (to && to->entity() && to->entity()->isOfType(destinationClass, true))
                    return true;
            }
            return false;
        }
        // While its file is read, only the other side of the relationship is stored (a timeline lists its
        // instruments): an object of the file that lists this one there.
        const RelationshipDescription* description = leading->description();
        // The search from the other side needs both a file and the name of the inverse
        // relationship; without either the row does not apply.
        if (!file || !description || description->inverseName.isEmpty())
            return false;
        for (const ManagedObject* candidate : file->objects()) {
            if (!candidate || !candidate->entity() || !candidate->entity()->isOfType(destinationClass, true))
                continue;
            const ManagedRelationship* listing = candidate->relationship(description->inverseName);
            if (!listing)
                continue;
            for (const ManagedObjectPtr& listed : listing->storedDestinations()) {
                // Compared by address after placeholders are resolved, so a reference by
                // placeholder matches too.
                if (resolved(listed.data()) == &object)
                    return true;
            }
        }
        return false;
    }

    // The object a stored destination stands for: a placeholder's resolved one.
    static const ManagedObject* resolved(const ManagedObject* destination)
    {
        // A resolved object may be null, which is why callers test the result or only compare it.
        if (const auto* stand = dynamic_cast<const ManagedObjectPlaceholder*>(destination))
            return stand->resolvedObject();
        return destination;
    }
};

// Set while the model's classes register, before any file is read; read only afterwards.
QList<StoredRange>& storedRanges()
{
    // Built at the first call, so classes may register in whatever order static initialisation
    // runs.
    static QList<StoredRange> ranges;
    return ranges;
}

} // namespace

namespace {

void storeRange(StoredRange stored)
{
    // Callers need to fill in only the two ends; a row in the table is bounded by definition.
    stored.range.bounded = true;
    // Registering the same key again replaces the range in place, so the row keeps its position in
    // the search order.
    for (StoredRange& each : storedRanges()) {
        if (each.entity == stored.entity && each.property == stored.property && each.relationship == stored.relationship
            && each.destinationClass == stored.destinationClass) {
            each.range = stored.range;
            return;
        }
    }
    // The ranges that hold through a relationship are looked at before the class's own.
    if (stored.relationship.isEmpty())
        storedRanges().append(stored);
    else
        storedRanges().prepend(stored);
}

} // namespace

// The empty relationship marks a range that needs no destination to hold.
void setStoredValueRange(const QString& entity, const QByteArray& property, PropertyValueRange range)
{
    storeRange({ entity, property, range, {}, {} });
}

// Registers a range that holds only while the relationship leads to an object of the given class.
// It is tried before the class's own range for the same property.
void setStoredValueRangeThrough(const QString& entity, const QByteArray& property, const QByteArray& relationship,
    const QString& destinationClass, PropertyValueRange range)
{
    storeRange({ entity, property, range, relationship, destinationClass });
}

PropertyValueRange storedValueRange(const ManagedObject& object, const QByteArray& property, const ManagedObjectFileMapper* file)
{
    const Entity* entity = object.entity();
    if (!entity)
        return {};
    // The object's own mapper stands in for a missing one, so that holdsFor can still search the
    // file from the other side.
    if (!file)
        file = object.fileMapper();
    // The first row that holds wins. Among rows without a relationship that is the earliest
    // registered, among those with one the latest, since these are put in at the front.
    for (const StoredRange& each : qAsConst(storedRanges())) {
        if (each.holdsFor(*entity, object, property, file))
            return each.range;
    }
    return {};
}

// The end nearer to a value outside the range: with 0 to 10, -3 gives 0 and 12 gives 10. It has a
// meaning only for OutOfRange findings, as a value inside would give the maximum.
double PropertyValueFinding::usedValue() const
{
    return value < range.minimum ? range.minimum : range.maximum;
}

QString PropertyValueFinding::text() const
{
    const QString where = file.isEmpty() ? translate("The project") : translate("The file %1").arg(file);
    // NotFinite covers two cases with different wording: a finite double too large for a float,
    // such as 1e39, and a true infinity or NaN.
    if (kind == NotFinite && std::isfinite(value))
        return translate(
            "%1 gives the property %2 of %3 the value %4, which lies beyond what a 32-bit float holds.")
            .arg(where, QString::fromLatin1(property), object, valueText(value));
    if (kind == NotFinite)
        return translate("%1 gives the property %2 of %3 the value %4, which is not a finite number.")
            .arg(where, QString::fromLatin1(property), object, valueText(value));
    return translate("%1 gives the property %2 of %3 the value %4, outside its range %5: %6 is used.")
        .arg(where, QString::fromLatin1(property), object, valueText(value), rangeText(range), valueText(usedValue()));
}

QString valueText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("nan");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-inf") : QStringLiteral("inf");
    // Qt's default of six significant digits applies, so 1234567 reads as 1.23457e+06.
    return QString::number(value);
}

QString objectNameForMessages(const ManagedObject& object)
{
    return objectNameIn(object, object.fileMapper());
}

// An object inside a file is named together with the file's root, as in Sound "Rain" of Event
// "Storm". The root itself, or an object without a mapper, is named alone.
QString objectNameIn(const ManagedObject& object, const ManagedObjectFileMapper* mapper)
{
    const ManagedObject* root = mapper ? mapper->rootObject() : nullptr;
    if (!root || root == &object)
        return namedOnly(object);
    return translate("%1 of %2").arg(namedOnly(object), namedOnly(*root));
}

namespace {

// The first number of a curve's points "(x,y)" that is not finite, or 0 when all are.
double nonFiniteCurveNumber(const QString& curve)
{
    // Each match is one pair of parentheses with two fields split by a comma. Brackets and commas
    // are barred inside a field, so a match cannot run over into the next point.
    static const QRegularExpression point(QStringLiteral("\\(([^,()]*),([^,()]*)\\)"));
    for (auto it = point.globalMatch(curve); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        for (int i = 1; i <= 2; ++i) {
            bool ok = false;
            const double number = match.capturedRef(i).trimmed().toDouble(&ok);
            // Qt reads the words nan and inf as numbers, so "(0,1)(0.5,nan)" returns NaN here. A
            // field that does not parse is passed over.
            if (ok && !std::isfinite(number))
                return number;
        }
    }
    // Zero is finite, so the caller can tell the two outcomes apart with isfinite alone.
    return 0.0;
}

} // namespace

QList<PropertyValueFinding> checkPropertyValues(const ManagedObject& object)
{
    return checkPropertyValuesIn(object, object.fileMapper());
}

// Collects findings without changing the object, at most one for each property. The mapper serves
// both to find ranges and to name the file in the messages; null is allowed.
QList<PropertyValueFinding> checkPropertyValuesIn(const ManagedObject& object, const ManagedObjectFileMapper* mapper)
{
    QList<PropertyValueFinding> findings;
    QString file;
    bool fileKnown = false;
    for (const ManagedProperty* property : object.properties()) {
        const PropertyDescription* description = property->description();
        if (!description)
            continue;
        const QVariant& stored = property->value();
        // A property without a valid value has nothing to check; converting it would yield a 0
        // that nobody stored.
        if (!stored.isValid())
            continue;
        double value = 0.0;
        if (!isNumeric(description->dataType)) {
            // A curve's text holds its points' numbers, which the runtime takes as numbers.
            if (description->dataType != DataType::String || description->name != "curve")
                continue;
            value = nonFiniteCurveNumber(stored.toString());
            if (std::isfinite(value))
                continue;
        } else {
            value = stored.toDouble();
        }
        PropertyValueFinding finding;
        // A fractional number past what a 32-bit float holds is infinite in the banks, unless a range takes
        // its end in its place.
        const bool fractional
            = description->dataType == DataType::Float || description->dataType == DataType::Double;
        // This comes before the range test because NaN compares false with both ends and would
        // pass as inside.
        if (!std::isfinite(value)) {
            finding.kind = PropertyValueFinding::NotFinite;
        } else {
            // The range goes before the float limit: 1e39 with a range of 0 to 1 is OutOfRange and
            // can be replaced by 1, while without a range it is NotFinite.
            finding.range = propertyRange(object, description->name, mapper);
            if (finding.range.bounded && (value < finding.range.minimum || value > finding.range.maximum))
                finding.kind = PropertyValueFinding::OutOfRange;
            else if (fractional && std::fabs(value) > double(std::numeric_limits<float>::max()))
                finding.kind = PropertyValueFinding::NotFinite;
            else
                continue;
        }
        // The path is worked out at the first finding and reused, so an object without findings
        // costs no path conversion.
        if (!fileKnown) {
            file = mapper ? QDir::toNativeSeparators(mapper->absoluteFilePath()) : QString();
            fileKnown = true;
        }
        finding.object = objectNameIn(object, mapper);
        finding.property = description->name;
        finding.file = file;
        finding.value = value;
        findings.append(finding);
    }
    return findings;
}

namespace {

// Enum and Flags values are stored as integers, so they must pass the same whole-number and width
// tests.
bool isWhole(DataType::Type type)
{
    return type == DataType::Int || type == DataType::UInt || type == DataType::Enum || type == DataType::Flags;
}

// Why a text property may not take the value: a character no object file can store.
QString textRefusal(const ManagedObject& object, const QByteArray& name, const QVariant& value)
{
    // Each entry of a list is tested by itself and the first one refused gives the message; other
    // values are tested as a single text.
    const QStringList texts = value.userType() == QMetaType::QStringList ? value.toStringList() : QStringList { value.toString() };
    for (const QString& text : texts) {
        const QString reason = unstorableTextReason(text);
        if (!reason.isEmpty())
            return translate("The property %1 of %2 cannot take this text: it holds %3, which a project file cannot store.")
                .arg(QString::fromLatin1(name), objectNameForMessages(object), reason);
    }
    return {};
}

} // namespace

// Returns the reason a value may not be set, or an empty string when nothing speaks against it.
// The tests run from general to particular, and the first to fail gives the reason. An unknown
// property is not refused here.
QString propertyValueRefusal(const ManagedObject& object, const QByteArray& name, const QVariant& value)
{
    const ManagedProperty* property = object.property(name);
    const PropertyDescription* description = property ? property->description() : nullptr;
    if (!description)
        return {};
    const DataType::Type type = description->dataType;
    if (type == DataType::String || type == DataType::StringList
        || (type == DataType::Variant
            && (value.userType() == QMetaType::QString || value.userType() == QMetaType::QStringList))) {
        // Converted to the property's type first, so that the test sees the text in the form it
        // would be stored in.
        const QString refusal = textRefusal(object, name, convertToDataType(type, value));
        return refusal.isEmpty() ? object.valueRefusal(name, value) : refusal;
    }
    if (!isNumeric(type) && type != DataType::Enum && type != DataType::Flags)
        return {};
    bool ok = false;
    const double number = value.toDouble(&ok);
    // Shows the number as read, but quotes a text that could not be read, since its number would
    // be a misleading 0.
    const auto refused = [&](const QString& reason) {
        return translate("The property %1 of %2 cannot take the value %3: it %4.")
            .arg(QString::fromLatin1(name), objectNameForMessages(object),
                ok || value.userType() != QMetaType::QString ? valueText(number) : QStringLiteral("\"%1\"").arg(value.toString()),
                reason);
    };
    // A text that reads as no number would be stored as 0.
    if (!ok && value.userType() == QMetaType::QString)
        return refused(translate("is not a number"));
    // Another value that is no number at all (a switch's state) is converted as before (the property's type decides).
    if (!ok && !(value.userType() == QMetaType::Double || value.userType() == QMetaType::Float))
        return {};
    // Must precede the comparisons below: NaN is neither below a minimum nor above a maximum. The
    // text "nan" also ends here, as it parses as a number.
    if (!std::isfinite(number))
        return refused(translate("is not a finite number"));
    if (isWhole(type)) {
        // An integer property holds whole numbers of its width: anything else would be rounded or wrapped.
        const bool isUnsigned = type == DataType::UInt;
        // Signed types take -2147483648 to 2147483647, UInt takes 0 to 4294967295, so -1 is
        // refused for a UInt.
        const double lowest = isUnsigned ? 0.0 : double(std::numeric_limits<int>::min());
        const double highest = isUnsigned ? double(std::numeric_limits<uint>::max()) : double(std::numeric_limits<int>::max());
        // 2.5 is refused, while 2.0 passes as the whole number 2.
        if (std::floor(number) != number)
            return refused(translate("is not a whole number"));
        if (number < lowest || number > highest)
            return refused(translate("lies outside what the property holds, %1 to %2").arg(qint64(lowest)).arg(qint64(highest)));
        const Entity* entity = object.entity();
        const QMetaEnum enumeration = entity ? propertyEnumeration(*entity, *description) : QMetaEnum();
        if (!isEnumerationValue(enumeration, int(number)))
            return refused(translate("is not one of the values of %1").arg(enumerationName(enumeration)));
    }
    // No file is given, so a range that depends on a relationship is looked up through the
    // object's own mapper.
    const PropertyValueRange range = propertyRange(object, name);
    if (range.bounded && (number < range.minimum || number > range.maximum))
        return refused(translate("lies outside its range %1").arg(rangeText(range)));
    // The banks hold a fractional number as a 32-bit float.
    if ((type == DataType::Float || type == DataType::Double)
        && std::fabs(number) > double(std::numeric_limits<float>::max()))
        return refused(translate("lies beyond what a 32-bit float holds"));
    // The object's own rule is asked last, so it sees only numbers that have passed the general
    // tests.
    return object.valueRefusal(name, value);
}

namespace {

// Runs on the objects of a file being loaded. The findings are complete before a value is
// replaced, so the walk over the properties is not disturbed by the changes.
void checkLoadedValues(ManagedObjectFileMapper& file, const QList<ManagedObjectPtr>& objects)
{
    for (const ManagedObjectPtr& object : objects) {
        if (!object)
            continue;
        for (const PropertyValueFinding& finding : checkPropertyValuesIn(*object, &file)) {
            // What the file gives outside the range is used as the range's nearer end, in the
            // model as in every bank built from it, and noted, since the model no longer shows it.
            // A value that is no number stays, for the validation and the build to refuse.
            if (finding.kind != PropertyValueFinding::OutOfRange)
                continue;
            // The end of the range is a double and is converted to the property's own type before
            // it is applied.
            if (ManagedProperty* property = object->property(finding.property))
                property->applyValue(convertToDataType(property->description()->dataType, finding.usedValue()));
            // The finding holds its own copy of the value, so the text still tells what the file
            // gave although the property has changed. Without a registry the value is replaced but
            // not noted.
            if (ManagedObjectDataSetRegistry* registry = file.registry())
                registry->noteValueFinding(finding.text());
        }
    }
}

} // namespace

void installLoadedValueCheck()
{
    // The replacement on load is reached only through this hook, so it must be installed before
    // files are read.
    ManagedObjectFileMapper::setLoadedObjectsCheck(&checkLoadedValues);
}

namespace {

// Checks the loaded files afresh and returns one line for each distinct finding of the given kind,
// ordered by file. A null registry gives an empty list.
QStringList findingLines(const ManagedObjectDataSetRegistry* registry, PropertyValueFinding::Kind kind)
{
    QStringList lines;
    if (!registry)
        return lines;
    QList<ManagedObjectFileMapper*> files = registry->fileMappers().values();
    // The same project gives the same report every time.
    std::sort(files.begin(), files.end(), [](const ManagedObjectFileMapper* a, const ManagedObjectFileMapper* b) {
        return a->relativePath() < b->relativePath();
    });
    for (const ManagedObjectFileMapper* file : qAsConst(files)) {
        const ManagedObject* root = file->rootObject();
        // A skeleton holds no values of its file.
        if (!root || root->state() == ManagedObject::NotLoaded)
            continue;
        for (const ManagedObject* object : file->objects()) {
            if (!object)
                continue;
            for (const PropertyValueFinding& finding : checkPropertyValuesIn(*object, file)) {
                // Compared by text, so findings that read alike appear once.
                if (finding.kind == kind && !lines.contains(finding.text()))
                    lines.append(finding.text());
            }
        }
    }
    return lines;
}

} // namespace

QStringList nonFiniteValueLines(const ManagedObjectDataSetRegistry* registry)
{
    return findingLines(registry, PropertyValueFinding::NotFinite);
}

// Starts with what was noted during loading, because those values have been replaced and a new
// check cannot find them. Values that lie outside their range now are added after them.
QStringList outOfRangeValueLines(const ManagedObjectDataSetRegistry* registry)
{
    QStringList lines = registry ? registry->valueFindings() : QStringList();
    for (const QString& line : findingLines(registry, PropertyValueFinding::OutOfRange)) {
        // A finding already noted with the same wording is not listed twice.
        if (!lines.contains(line))
            lines.append(line);
    }
    return lines;
}
