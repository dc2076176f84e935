/*
 * Serves the label text from the module's display name and re-emits the value change when the
 * fallback name changes, because the base accessor is bound to the "name" property; without a
 * module the value is an invalid QVariant.
 */
#include "ModuleUiLabelPropertyAccessor.h"

#include "Model/Module.h"

ModuleUiLabelPropertyAccessor::ModuleUiLabelPropertyAccessor(Module* module, QObject* parent)
    : AutomatablePropertyAccessor(module, "name", parent)
    , mModule(module)
{
    if (module)
        connect(module, &Module::fallbackNameChanged, this, &ModuleUiLabelPropertyAccessor::emitValueChanged);
}

QVariant ModuleUiLabelPropertyAccessor::value() const
{
    return mModule ? QVariant(mModule->displayName()) : QVariant();
}

void ModuleUiLabelPropertyAccessor::writeValue(const QVariant& value)
{
    if (value.toString() != this->value().toString())
        AutomatablePropertyAccessor::writeValue(value);
}
