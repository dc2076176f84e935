#pragma once

#include "CurveStrategy.h"
#include "Model/AutomatableObject.h"

#include <QStringList>
#include <QVariant>

struct ZEVO_DSP_PARAMETER_DESC;
class Plugin;
class PropertyDescriptor;
class RuntimeAutomationScale;
class RuntimePluginParameter;

// How a float parameter's description maps its range (the description's mapping type).
enum PluginParameterMapping
{
    PluginMappingLinear = 0,
    PluginMappingAutomatic = 1,
    PluginMappingPiecewiseLinear = 2
};

// The default of a description as its kind's value; invalid for an unknown type.
QVariant pluginParameterDefaultValue(const ZEVO_DSP_PARAMETER_DESC* description);
// The names of an int description's values from minimum to maximum; empty when it names none.
QStringList pluginParameterValueNames(const ZEVO_DSP_PARAMETER_DESC* description);
// The value curve of a float description (the "curve" property stores its text form).
CurveStrategyPointer pluginParameterCurve(const ZEVO_DSP_PARAMETER_DESC* description);
// 10 Hz to 22 kHz over positions 0 to 10, shared.
CurveStrategyPointer pluginFrequencyCurve();
// 1, 2, 5 per decade, cut to the range; the minimum must be above 0.
CurveStrategyPointer pluginDecadeCurve(float minimum, float maximum);
// The piecewise mapping of a float description: point count and arrays, read from its data.
struct PluginPiecewiseMapping
{
    int pointCount = 0;
    const float* values = nullptr;
    const float* positions = nullptr;
};
PluginPiecewiseMapping pluginPiecewiseMapping(const ZEVO_DSP_PARAMETER_DESC* description);
void setPluginPiecewiseMapping(ZEVO_DSP_PARAMETER_DESC* description, const PluginPiecewiseMapping& mapping);

// One DSP parameter of a plug-in effect or sound, automatable like any effect property. Its
// descriptor comes from the plug-in's description while the record is bound, else from what
// it stores.
class PluginParameter : public AutomatableObject
{
    Q_OBJECT
    Q_PROPERTY(QVariant value READ value WRITE setValue NOTIFY valueChanged)
public:
    Plugin* plugin() const;
    QString name() const { return stringPropertyValue("name"); }
    QVariant value() const { return propertyValue<QVariant>("value"); }
    virtual int kind() const = 0;

    // Fills name, default and kind-specific data from a description; with `keepValue` the
    // stored value stays, limited to the description's range.
    virtual void setFromDescription(const ZEVO_DSP_PARAMETER_DESC* description, bool keepValue);
    // What the description fills (name, range, curve, data type) is the plug-in library's: a placed plug-in
    // whose parameters differ from it is not that library's, which no build takes. The value and a data file
    // are set.
    QString valueRefusal(const QByteArray& property, const QVariant& value) const override;
    // Moved to another plug-in, it would leave the one bound to its library without it.
    QString editLinkRefusal(const QByteArray& relationship, const ManagedObject* destination) const override;
    virtual bool matchesDescription(const ZEVO_DSP_PARAMETER_DESC* description) const;
    virtual PropertyDescriptor* createDescriptor(const ZEVO_DSP_PARAMETER_DESC* description) const = 0;
    // Replaces the value descriptor with one made from the description (or the stored data).
    void updateDescriptor(const ZEVO_DSP_PARAMETER_DESC* description);

    RuntimePluginParameter* runtimePluginParameter() const { return mTwin; }
    RuntimeObject* runtimeObject() const override;
    QString uiName() const override;
    // The plug-in effect or sound, while attached.
    AutomatableObject* owner() const override;

    void initialized() override;
    void enteredGraph() override;
    void leftGraph() override;
    void propertyChanged(ManagedPropertyChangeEvent* event) override;

public slots:
    virtual void setValue(const QVariant& value) { setPropertyValue("value", value); }

signals:
    void valueChanged(const QVariant& value);

protected:
    PluginParameter() = default;

private:
    RuntimePluginParameter* mTwin = nullptr;
    QMetaObject::Connection mOwnerLabel;
};

class FloatPluginParameter : public PluginParameter
{
    Q_OBJECT
public:
    Q_INVOKABLE FloatPluginParameter() = default;
    int kind() const override { return 0; }
    // The curve the stored "curve" text describes, as the parameter's scale holds it.
    CurveStrategyPointer curveStrategy() const;
    RuntimeAutomationScale* automationScale() const { return mScale; }
    // Every property of the parameter is automated along its own value curve.
    RuntimeObject* builtInAutomationScale(const QString& propertyName) const override;
    // Updating an existing parameter also clamps the snapshot values and automation points of
    // "value" into the new range.
    void setFromDescription(const ZEVO_DSP_PARAMETER_DESC* description, bool keepValue) override;
    bool matchesDescription(const ZEVO_DSP_PARAMETER_DESC* description) const override;
    PropertyDescriptor* createDescriptor(const ZEVO_DSP_PARAMETER_DESC* description) const override;
    void initialized() override;
    void propertyChanged(ManagedPropertyChangeEvent* event) override;

private:
    RuntimeAutomationScale* mScale = nullptr;
};

class IntPluginParameter : public PluginParameter
{
    Q_OBJECT
public:
    Q_INVOKABLE IntPluginParameter() = default;
    int kind() const override { return 1; }
    void setFromDescription(const ZEVO_DSP_PARAMETER_DESC* description, bool keepValue) override;
    bool matchesDescription(const ZEVO_DSP_PARAMETER_DESC* description) const override;
    PropertyDescriptor* createDescriptor(const ZEVO_DSP_PARAMETER_DESC* description) const override;
};

class BoolPluginParameter : public PluginParameter
{
    Q_OBJECT
public:
    Q_INVOKABLE BoolPluginParameter() = default;
    int kind() const override { return 2; }
    PropertyDescriptor* createDescriptor(const ZEVO_DSP_PARAMETER_DESC* description) const override;
    void setValue(const QVariant& value) override { setPropertyValue("value", value.toBool()); }
};

class DataPluginParameter : public PluginParameter
{
    Q_OBJECT
    Q_PROPERTY(QString sourceFileName READ sourceFileName WRITE setSourceFileName NOTIFY sourceFileNameChanged)
public:
    Q_INVOKABLE DataPluginParameter() = default;
    int kind() const override { return 3; }
    QString sourceFileName() const { return stringPropertyValue("sourceFileName"); }
    int dataType() const { return intPropertyValue("dataType"); }
    void setFromDescription(const ZEVO_DSP_PARAMETER_DESC* description, bool keepValue) override;
    bool matchesDescription(const ZEVO_DSP_PARAMETER_DESC* description) const override;
    PropertyDescriptor* createDescriptor(const ZEVO_DSP_PARAMETER_DESC* description) const override;
    void initialized() override;
    void propertyChanged(ManagedPropertyChangeEvent* event) override;

public slots:
    void setSourceFileName(const QString& name) { setPropertyValue("sourceFileName", name); }

signals:
    void sourceFileNameChanged(const QString& name);
};
