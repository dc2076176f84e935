#pragma once

#include "SelectionCommand.h"

#include <QByteArray>

class ManagedObject;

// Shows a bool property of an object as a check mark and toggles it as an undoable edit.
class ToggleBoolPropertyCommand : public CheckableCommand
{
public:
    ToggleBoolPropertyCommand(const QByteArray& propertyName, const QString& text, ManagedObject* target);

    QString text() const override { return mText; }
    bool canExecute() const override { return true; }
    bool isChecked() const override;
    bool isCheckEnabled() const override { return true; }

protected:
    void doExecute() override;

private:
    QString mText;
    ManagedObject* mTarget;
    QByteArray mPropertyName;
};
