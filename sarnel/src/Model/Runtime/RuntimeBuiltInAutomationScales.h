#pragma once

#include "RuntimeObject.h"

#include <QList>

#include <memory>
#include <vector>

class RuntimeAutomationScale;

// The project root's twin: it holds the automation scales of the built-in properties, which the
// master bank carries into the runtime. Its table of scales starts empty; the models of the
// built-in properties add their scales to it.
class RuntimeBuiltInAutomationScales : public RuntimeObject
{
    Q_OBJECT
public:
    RuntimeBuiltInAutomationScales(const QUuid& id, QObject* owner);
    ~RuntimeBuiltInAutomationScales() override;

    QList<RuntimeAutomationScale*> automationScales() const;
    // Takes the scale into the table (owned from then on) and returns it.
    RuntimeAutomationScale* addAutomationScale(std::unique_ptr<RuntimeAutomationScale> scale);

signals:
    void automationScaleAdded(RuntimeAutomationScale* scale);

private:
    std::vector<std::unique_ptr<RuntimeAutomationScale>> mScales;
};
