#pragma once

#include "PropertyAccessorInterface.h"
#include "PropertyDescriptorSet.h"

#include <QObject>
#include <QVariant>

#include <atomic>

class QValidator;

// How the interface shows and edits one property: display name, default, text
// conversion both ways, clamping and the carry-over of relative edits to equivalent
// objects. A descriptor describes its own editable settings through a descriptor set.
class PropertyDescriptor : public QObject, public PropertyAccessorInterface
{
    Q_OBJECT
    Q_INTERFACES(PropertyAccessorInterface)
    Q_PROPERTY(QString displayName READ displayName WRITE setDisplayName NOTIFY displayNameChanged)
    Q_PROPERTY(QVariant defaultValue READ defaultValue WRITE setDefaultValue NOTIFY defaultValueChanged)
public:
    PropertyDescriptor(const QString& displayName, const QVariant& defaultValue, QObject* parent = nullptr);

    QString displayName() const { return mDisplayName; }
    QVariant defaultValue() const { return mDefaultValue; }

    // maximumLength: 0 the usual text, negative as many decimals as the value needs,
    // positive a text that fits that many characters (numeric kinds).
    virtual QString valueToString(
        const QVariant& value, int maximumLength = 0, bool keepSpace = false) const = 0;
    // Parses typed text; ok is true only for text the descriptor accepts.
    virtual QVariant valueFromString(const QString& text, bool* ok = nullptr) const = 0;
    // The value an equivalent object gets in a relative edit: here the new value.
    virtual QVariant offsetValue(
        const QVariant& otherValue, const QVariant& newValue, const QVariant& delta) const;
    virtual QVariant clampValue(const QVariant& value) const;
    // Input validator for text fields, owned by the caller; none here.
    virtual QValidator* createValidator() const;

    // PropertyAccessorInterface, for the descriptor's own settings.
    PropertyDescriptor* descriptor(const QByteArray& name) const override;
    PropertyAccessor* createPropertyAccessor(const QByteArray& name, QObject* parent) override;
    void addDescriptor(const QByteArray& name, PropertyDescriptor* descriptor) override;
    PropertyDescriptorSet& descriptorSet() { return mDescriptorSet; }

    // Set once for a class-wide descriptor whose changes are relayed to every object holding
    // it, so that each object that registers it afterwards need not ask the relay.
    bool isRelayed() const { return mRelayed.load(std::memory_order_acquire); }
    void markRelayed() { mRelayed.store(true, std::memory_order_release); }

public slots:
    // Both emit also when the value is unchanged.
    void setDisplayName(const QString& name);
    void setDefaultValue(const QVariant& value);

signals:
    void displayNameChanged(const QString& name);
    void defaultValueChanged(const QVariant& value);

private:
    PropertyDescriptorSet mDescriptorSet;
    QString mDisplayName;
    QVariant mDefaultValue;
    std::atomic<bool> mRelayed { false };
};
