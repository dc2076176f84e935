/*
 * Edits one property by swapping two stored values: redo applies the new one and undo the old one,
 * each after loading the owner and counting its file token up or down.
 */
#pragma once

#include "EditCommand.h"
#include "FileChangeToken.h"
#include "ManagedObjectPtr.h"

#include <QVariant>

class ManagedProperty;

// Sets one property value; keeps the value from before for undo.
class ManagedPropertySetValueCommand : public EditCommand
{
public:
    ManagedPropertySetValueCommand(
        ManagedProperty* property, const QVariant& value, EditCommandGroup* parent = nullptr);

    void redo() override;
    void undo() override;
    // Keeps this command's old value and takes the other's new one: 1 to 2 merged with 2 to 3
    // undoes from 3 to 1.
    bool mergeWith(const QUndoCommand* other) override;
    EditCommand* clone() const override;
    bool isUndoable() const override;

    ManagedProperty* property() const { return mProperty; }
    const QVariant& newValue() const { return mNewValue; }
    const QVariant& oldValue() const { return mOldValue; }

private:
    ManagedProperty* mProperty;
    ManagedObjectPtr mOwner;
    QVariant mNewValue;
    QVariant mOldValue;
    FileChangeToken mToken;
};
