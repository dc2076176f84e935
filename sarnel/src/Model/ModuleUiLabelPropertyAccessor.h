#pragma once

#include "AutomatablePropertyAccessor.h"

class Module;

// The editable label of an instrument: shows the display name and stores a name only when
// the text differs from what is shown, so confirming a fallback label stores nothing.
class ModuleUiLabelPropertyAccessor : public AutomatablePropertyAccessor
{
    Q_OBJECT
public:
    ModuleUiLabelPropertyAccessor(Module* module, QObject* parent = nullptr);

    QVariant value() const override;
    void writeValue(const QVariant& value) override;

private:
    Module* mModule;
};
