#pragma once

#include "AutomatablePropertyAccessor.h"

class RangeMinPropertyAccessor;
class RangeMaxPropertyAccessor;

// A minimum and a maximum property edited as one range. The range itself is never written
// (it has no property of its own) and carries the display name; its two ends edit the
// properties and never cross.
class RangePropertyAccessor : public AutomatablePropertyAccessor
{
    Q_OBJECT
public:
    RangePropertyAccessor(AutomatableObject* object, const QString& displayName, const QByteArray& minimumName,
        const QByteArray& maximumName, QObject* parent = nullptr);
    RangePropertyAccessor(AutomatableObject* object, const QString& displayName, const QByteArray& minimumName,
        RangeMaxPropertyAccessor* maximum, QObject* parent = nullptr);
    RangePropertyAccessor(AutomatableObject* object, const QString& displayName, RangeMinPropertyAccessor* minimum,
        const QByteArray& maximumName, QObject* parent = nullptr);
    RangePropertyAccessor(AutomatableObject* object, const QString& displayName, RangeMinPropertyAccessor* minimum,
        RangeMaxPropertyAccessor* maximum, QObject* parent = nullptr);

    bool isReadOnly() const override { return true; }
    QString displayName() const override { return mRangeDisplayName; }

    // The accessor an object's factory gives for `requested` when it is the range's name or
    // one of its ends' names; null for any other name.
    static PropertyAccessor* createFor(AutomatableObject* object, const QByteArray& requested,
        const QByteArray& rangeName, const QString& displayName, const QByteArray& minimumName,
        const QByteArray& maximumName, QObject* parent);

    // A range whose ends are properties of two objects (the minimum and maximum parameters of a
    // plug-in), shown as one range of the owner.
    static RangePropertyAccessor* createAcross(AutomatableObject* owner, const QString& displayName,
        AutomatableObject* minimumObject, const QByteArray& minimumName, AutomatableObject* maximumObject,
        const QByteArray& maximumName, QObject* parent);

    RangeMinPropertyAccessor* minimumAccessor() const { return mMinimum; }
    RangeMaxPropertyAccessor* maximumAccessor() const { return mMaximum; }

private:
    void adopt(RangeMinPropertyAccessor* minimum, RangeMaxPropertyAccessor* maximum);

    QString mRangeDisplayName;
    RangeMinPropertyAccessor* mMinimum = nullptr;
    RangeMaxPropertyAccessor* mMaximum = nullptr;
};

// One end of a range; range ends cannot be modulated.
class RangeComponentPropertyAccessor : public AutomatablePropertyAccessor
{
    Q_OBJECT
public:
    bool supportsModulation() const override { return false; }
    RangePropertyAccessor* range() const { return mRange; }

protected:
    using AutomatablePropertyAccessor::AutomatablePropertyAccessor;

private:
    friend class RangePropertyAccessor;
    RangePropertyAccessor* mRange = nullptr;
};

// The lower end: a write above the maximum stops at the maximum.
class RangeMinPropertyAccessor : public RangeComponentPropertyAccessor
{
    Q_OBJECT
public:
    // The minimum's accessor, owning a new range (and through it the maximum's accessor).
    RangeMinPropertyAccessor(AutomatableObject* object, const QString& displayName, const QByteArray& minimumName,
        const QByteArray& maximumName, QObject* parent = nullptr);

    void writeValue(const QVariant& value) override;

private:
    friend class RangePropertyAccessor;
    RangeMinPropertyAccessor(AutomatableObject* object, const QByteArray& name, QObject* parent);
};

// The upper end: a write below the minimum stops at the minimum.
class RangeMaxPropertyAccessor : public RangeComponentPropertyAccessor
{
    Q_OBJECT
public:
    // The maximum's accessor, owning a new range (and through it the minimum's accessor).
    RangeMaxPropertyAccessor(AutomatableObject* object, const QString& displayName, const QByteArray& minimumName,
        const QByteArray& maximumName, QObject* parent = nullptr);

    void writeValue(const QVariant& value) override;

private:
    friend class RangePropertyAccessor;
    RangeMaxPropertyAccessor(AutomatableObject* object, const QByteArray& name, QObject* parent);
};
