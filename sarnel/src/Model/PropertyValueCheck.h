#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class ManagedObject;
class ManagedObjectDataSetRegistry;
class ManagedObjectFileMapper;
class PropertyDescriptor;

// The range a property's descriptor allows; `bounded` is false when the descriptor gives none
// (a text, a switch, a property without a descriptor). Either end may be open (infinite).
struct PropertyValueRange
{
    bool bounded = false;
    double minimum = 0.0;
    double maximum = 0.0;
};

// The range of a descriptor of the numeric kinds that bound their values.
PropertyValueRange descriptorRange(const PropertyDescriptor* descriptor);
// The range of one property of an object, from the descriptor the object holds for it, else from
// the range its class gives the property (storedValueRange); `file` is the object's file while it is read.
PropertyValueRange propertyRange(const ManagedObject& object, const QByteArray& name, const ManagedObjectFileMapper* file = nullptr);

// The range the model gives a stored property of a class and of those derived from it, for properties
// that no descriptor bounds (times and positions): what lies outside is taken as for a descriptor's.
void setStoredValueRange(const QString& entity, const QByteArray& property, PropertyValueRange range);
PropertyValueRange storedValueRange(
    const ManagedObject& object, const QByteArray& property, const ManagedObjectFileMapper* file = nullptr);
// The narrower range of the stored property for an object whose relationship leads to an object of the
// destination class (an instrument on a timeline rather than on a parameter's axis).
void setStoredValueRangeThrough(const QString& entity, const QByteArray& property, const QByteArray& relationship,
    const QString& destinationClass, PropertyValueRange range);

// One stored value that the model does not take: not finite (a NaN or an infinity, which no
// build can write) or outside its descriptor's range (used as the range's nearer end).
struct PropertyValueFinding
{
    enum Kind
    {
        NotFinite,
        OutOfRange
    };
    Kind kind = NotFinite;
    // "Class \"name\"" or "Class {id}", followed by the file's root object when that is another.
    QString object;
    QByteArray property;
    // The object's file, native separators; empty for an object of no file.
    QString file;
    double value = 0.0;
    PropertyValueRange range;

    // The value the model uses instead: the range's nearer end (OutOfRange only).
    double usedValue() const;
    // One line naming the file, the object, the property, the value and what is done with it.
    QString text() const;
};

// How a value is written in the findings and refusals ("nan", "inf", "-inf", or the number).
QString valueText(double value);
// How an object is named in the findings and refusals; `file` is the object's own.
QString objectNameForMessages(const ManagedObject& object);
QString objectNameIn(const ManagedObject& object, const ManagedObjectFileMapper* file);

// Every numeric value of the object's schema properties checked against finiteness and the
// range of its descriptor.
QList<PropertyValueFinding> checkPropertyValues(const ManagedObject& object);
QList<PropertyValueFinding> checkPropertyValuesIn(const ManagedObject& object, const ManagedObjectFileMapper* file);

// Has every object file read in full checked as it is read: a value outside its range is used as
// the range's end and noted in the project's registry (valueFindings).
void installLoadedValueCheck();

// Why the property may not take the value (not finite, outside the range), or empty when it may.
QString propertyValueRefusal(const ManagedObject& object, const QByteArray& name, const QVariant& value);

// The findings of values that are not finite among the objects of every file read in full, one
// line each, in the order of the files' paths: a bank holding one is refused by the runtime.
QStringList nonFiniteValueLines(const ManagedObjectDataSetRegistry* registry);

// The findings of values outside their ranges, one line each: those the open took as the ranges' ends
// (noted in the registry) and those among the objects of every file read in full (ranges an object sets
// up after its file is read), each once, in the order found.
QStringList outOfRangeValueLines(const ManagedObjectDataSetRegistry* registry);
