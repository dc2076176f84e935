#pragma once

#include "CurveStrategy.h"
#include "RuntimeObject.h"

#include <QByteArray>
#include <QList>
#include <QUuid>

#include <map>
#include <memory>
#include <vector>

class ManagedObject;
class RuntimeAutomationScale;

// One automatable property of a built-in authoring class and the fixed id of its runtime
// mapping, the same in every project and every bank built from it.
struct BuiltInScaleRow
{
    QUuid id;
    CurveStrategyPointer curve;
    QByteArray className;
    QByteArray propertyName;
};

// The table of built-in properties, built on first use and kept for the process.
const std::vector<BuiltInScaleRow>& builtInAutomationScaleTable();

// The project root's twin: one scale twin per row of the built-in table, made at once. Property
// twins of built-in properties take their scale from it; the master bank carries every scale
// into the runtime.
class RuntimeBuiltInAutomationScales : public RuntimeObject
{
    Q_OBJECT
public:
    RuntimeBuiltInAutomationScales(const QUuid& id, QObject* parent);
    ~RuntimeBuiltInAutomationScales() override;

    // The twin of the object's project root, or none.
    static RuntimeBuiltInAutomationScales* forObject(const ManagedObject* object);

    // The scale of the property on the first listed class (in byte order of the names) that
    // the object is an instance of and that lists the property; none without one.
    RuntimeAutomationScale* scaleFor(const QObject* object, const QByteArray& propertyName) const;
    // Every scale, by class name, then property name.
    QList<RuntimeAutomationScale*> allScales() const;
    // The table's scales, then those added.
    QList<RuntimeAutomationScale*> automationScales() const;
    // Takes a further scale (owned from then on) and returns it.
    RuntimeAutomationScale* addAutomationScale(std::unique_ptr<RuntimeAutomationScale> scale);

signals:
    void automationScaleAdded(RuntimeAutomationScale* scale);

private:
    void load();

    std::map<QByteArray, std::map<QByteArray, RuntimeAutomationScale*>> mScales;
    std::vector<std::unique_ptr<RuntimeAutomationScale>> mAdded;
};
