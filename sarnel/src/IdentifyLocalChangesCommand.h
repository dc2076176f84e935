#pragma once

#include "SourceControlCommand.h"

// "Identify Local Changes...": asks the provider to find the project files changed outside source
// control and waits for it behind a busy dialog that the user may close.
class IdentifyLocalChangesCommand : public SourceControlCommand
{
    Q_OBJECT
public:
    explicit IdentifyLocalChangesCommand(SourceControlDataSet* dataSet, QObject* parent = nullptr);

    QString text() const override;
    // Besides a provider, the project needs a file.
    bool canExecute() const override;

protected:
    void doExecute() override;
};
