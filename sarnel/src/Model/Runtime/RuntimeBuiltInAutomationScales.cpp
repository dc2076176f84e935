#include "RuntimeBuiltInAutomationScales.h"

#include "RuntimeAutomationScale.h"

RuntimeBuiltInAutomationScales::RuntimeBuiltInAutomationScales(const QUuid& id, QObject* owner)
    : RuntimeObject(id, owner)
{
}

RuntimeBuiltInAutomationScales::~RuntimeBuiltInAutomationScales() = default;

QList<RuntimeAutomationScale*> RuntimeBuiltInAutomationScales::automationScales() const
{
    QList<RuntimeAutomationScale*> scales;
    scales.reserve(int(mScales.size()));
    for (const auto& scale : mScales)
        scales.append(scale.get());
    return scales;
}

RuntimeAutomationScale* RuntimeBuiltInAutomationScales::addAutomationScale(
    std::unique_ptr<RuntimeAutomationScale> scale)
{
    RuntimeAutomationScale* added = scale.get();
    if (!added)
        return nullptr;
    mScales.push_back(std::move(scale));
    emit automationScaleAdded(added);
    return added;
}
