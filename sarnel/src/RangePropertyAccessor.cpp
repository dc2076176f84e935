/*
 * Ties two property accessors into a range and keeps their values in order. The range points to
 * both ends and each end points back to it, which is how a write to one end finds the current
 * value of the other. A caller may start from the range or from either end; whichever is built
 * first creates what is lacking and becomes its QObject parent. The exception is createAcross,
 * where the caller's parent owns all three.
 */
#include "RangePropertyAccessor.h"

#include "Model/AutomatableObject.h"

RangePropertyAccessor::RangePropertyAccessor(AutomatableObject* object, const QString& displayName,
    const QByteArray& minimumName, const QByteArray& maximumName, QObject* parent)
    : AutomatablePropertyAccessor(object, QByteArray(), parent)
    , mRangeDisplayName(displayName)
{
    adopt(new RangeMinPropertyAccessor(object, minimumName, this), new RangeMaxPropertyAccessor(object, maximumName, this));
}

RangePropertyAccessor::RangePropertyAccessor(AutomatableObject* object, const QString& displayName,
    const QByteArray& minimumName, RangeMaxPropertyAccessor* maximum, QObject* parent)
    : AutomatablePropertyAccessor(object, QByteArray(), parent)
    , mRangeDisplayName(displayName)
{
    // Only the minimum becomes a child of the range here; the maximum passed in keeps the parent
    // it has.
    adopt(new RangeMinPropertyAccessor(object, minimumName, this), maximum);
}

RangePropertyAccessor::RangePropertyAccessor(AutomatableObject* object, const QString& displayName,
    RangeMinPropertyAccessor* minimum, const QByteArray& maximumName, QObject* parent)
    : AutomatablePropertyAccessor(object, QByteArray(), parent)
    , mRangeDisplayName(displayName)
{
    adopt(minimum, new RangeMaxPropertyAccessor(object, maximumName, this));
}

RangePropertyAccessor::RangePropertyAccessor(AutomatableObject* object, const QString& displayName,
    RangeMinPropertyAccessor* minimum, RangeMaxPropertyAccessor* maximum, QObject* parent)
    : AutomatablePropertyAccessor(object, QByteArray(), parent)
    , mRangeDisplayName(displayName)
{
    adopt(minimum, maximum);
}

RangePropertyAccessor* RangePropertyAccessor::createAcross(AutomatableObject* owner, const QString& displayName,
    AutomatableObject* minimumObject, const QByteArray& minimumName, AutomatableObject* maximumObject,
    const QByteArray& maximumName, QObject* parent)
{
    // The ends are siblings of the range, not its children, so deleting the range alone does not
    // delete them.
    auto* minimum = new RangeMinPropertyAccessor(minimumObject, minimumName, parent);
    auto* maximum = new RangeMaxPropertyAccessor(maximumObject, maximumName, parent);
    return new RangePropertyAccessor(owner, displayName, minimum, maximum, parent);
}

void RangePropertyAccessor::adopt(RangeMinPropertyAccessor* minimum, RangeMaxPropertyAccessor* maximum)
{
    mMinimum = minimum;
    mMaximum = maximum;
    // Both back pointers must be set before an end is written, because writeValue() goes through
    // range() without a null check.
    minimum->mRange = this;
    maximum->mRange = this;
}

// Leaves the end without a range until adopt() links it, so it is private and used by the range
// class alone.
RangeMinPropertyAccessor::RangeMinPropertyAccessor(AutomatableObject* object, const QByteArray& name, QObject* parent)
    : RangeComponentPropertyAccessor(object, name, parent)
{
}

RangeMinPropertyAccessor::RangeMinPropertyAccessor(AutomatableObject* object, const QString& displayName,
    const QByteArray& minimumName, const QByteArray& maximumName, QObject* parent)
    : RangeComponentPropertyAccessor(object, minimumName, parent)
{
    // The new range is not lost: adopt() stores it in mRange, and as a child it is deleted with
    // this end. Passing the unfinished object is fine, since adopt() only stores pointers.
    new RangePropertyAccessor(object, displayName, this, maximumName, this);
}

void RangeMinPropertyAccessor::writeValue(const QVariant& value)
{
    const float requested = value.toFloat();
    const float other = range()->maximumAccessor()->value().toFloat();
    // With the maximum at 10, a request for 12 writes 10 and a request for 4 writes 4. A NaN
    // request fails the comparison and so writes the maximum. The value passed on is a float
    // whatever type came in.
    AutomatablePropertyAccessor::writeValue(QVariant(requested <= other ? requested : other));
}

RangeMaxPropertyAccessor::RangeMaxPropertyAccessor(AutomatableObject* object, const QByteArray& name, QObject* parent)
    : RangeComponentPropertyAccessor(object, name, parent)
{
}

RangeMaxPropertyAccessor::RangeMaxPropertyAccessor(AutomatableObject* object, const QString& displayName,
    const QByteArray& minimumName, const QByteArray& maximumName, QObject* parent)
    : RangeComponentPropertyAccessor(object, maximumName, parent)
{
    // Ownership runs from this end to the range and from there to the minimum's accessor, the
    // mirror image of the other end.
    new RangePropertyAccessor(object, displayName, minimumName, this, this);
}

void RangeMaxPropertyAccessor::writeValue(const QVariant& value)
{
    const float requested = value.toFloat();
    const float other = range()->minimumAccessor()->value().toFloat();
    // With the minimum at 2, a request for 1 writes 2 and a request for 5 writes 5; NaN again
    // yields the other end's value.
    AutomatablePropertyAccessor::writeValue(QVariant(requested > other ? requested : other));
}

PropertyAccessor* RangePropertyAccessor::createFor(AutomatableObject* object, const QByteArray& requested,
    const QByteArray& rangeName, const QString& displayName, const QByteArray& minimumName,
    const QByteArray& maximumName, QObject* parent)
{
    if (requested == rangeName)
        return new RangePropertyAccessor(object, displayName, minimumName, maximumName, parent);
    // The object returned for an end is the end itself, with its range and opposite end below it,
    // so the caller has one object to own.
    if (requested == minimumName)
        return new RangeMinPropertyAccessor(object, displayName, minimumName, maximumName, parent);
    if (requested == maximumName)
        return new RangeMaxPropertyAccessor(object, displayName, minimumName, maximumName, parent);
    return nullptr;
}
