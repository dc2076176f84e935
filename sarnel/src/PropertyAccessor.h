#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QVariant>

class BulkEditModel;
class BulkEditWatcher;
class ManagedObject;
class PropertyDescriptor;

// Binds one property of one object for a control: reads and writes the value, reports
// changes of the value and of its descriptor, and carries the same property of every
// equivalent object of a multi-selection so that one gesture edits all of them. Opens no
// undo macro; the control groups the writes.
class PropertyAccessor : public QObject
{
    Q_OBJECT
public:
    PropertyAccessor(QObject* object, const QByteArray& propertyName, QObject* parent = nullptr);

    QObject* object() const { return mObject; }
    // Null when the target has no property of the name given to the constructor.
    const QByteArray& propertyName() const { return mPropertyName; }
    PropertyDescriptor* descriptor() const;
    BulkEditWatcher* bulkEditWatcher() const { return mBulkEditWatcher; }
    // The controls give every accessor they hold the editor's bulk-edit model.
    void setBulkEditModel(BulkEditModel* model);
    const QList<PropertyAccessor*>& analogousAccessors() const { return mAnalogousAccessors; }
    QVariant valueAtBeginEdit() const { return mValueAtBeginEdit; }

    virtual bool isReadOnly() const;
    virtual QString displayName() const;
    virtual bool isScopedIn() const;
    virtual bool isScopable() const;
    virtual void scopeIn();
    virtual void scopeOut();
    virtual QVariant value() const;
    virtual void writeValue(const QVariant& value);
    virtual void storeEditStartValue();
    virtual void configureAnalogousAccessor(PropertyAccessor* accessor);

    // Writes the value and passes it on to every analogous accessor; with `relative` each
    // equivalent object keeps its own offset as the descriptor defines.
    void assignValue(const QVariant& value, bool relative);
    QString valueAsString(const QVariant& value, int precision = -1, bool flag = true) const;
    // The valid values of the analogous accessors, in order.
    QList<QVariant> analogousValues() const;

    // The stored value of a property of any object, as the accessor reads it; invalid when
    // the object has no such property.
    static QVariant readProperty(QObject* object, const QByteArray& name);
    // Writes the value constrained by `descriptor` (when given) to a property of any object.
    static void writeProperty(
        QObject* object, const QByteArray& name, const QVariant& value, PropertyDescriptor* descriptor);

public slots:
    void beginEdit();
    // Relative when Shift is held.
    void setValue(const QVariant& value);
    void setValueAsString(const QString& text);
    void resetValue();

signals:
    void valueChanged(const QVariant& value);
    void analogousValuesChanged();
    void readOnlyChanged(bool readOnly);
    void scopeChanged(bool scopedIn);
    void descriptorChanged();
    void displayNameChanged(const QString& name);
    void defaultValueChanged(const QVariant& value);

protected slots:
    void emitValueChanged();
    void emitValueChangedForPropertyIndex(int index);

private slots:
    void updateAnalogousProperties();
    void emitAnalogousValuesChanged();

private:
    enum UpdateState
    {
        Writing = 0,
        RebuildRequested = 1,
        Idle = 2
    };

    static bool isShiftHeld();
    void connectValueNotification();
    int metaPropertyIndex() const;
    ManagedObject* managedObject() const;

    QObject* mObject;
    QByteArray mPropertyName;
    BulkEditWatcher* mBulkEditWatcher;
    QList<PropertyAccessor*> mAnalogousAccessors;
    int mUpdateState = Idle;
    bool mSuppressAnalogousSignal = false;
    QVariant mValueAtBeginEdit;
};
