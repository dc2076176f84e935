#include "ManagedPropertySetValueCommand.h"

#include "Entity.h"
#include "ManagedObject.h"
#include "ManagedProperty.h"
#include "PropertyDescription.h"
#include "UndoManager.h"

ManagedPropertySetValueCommand::ManagedPropertySetValueCommand(
    ManagedProperty* property, const QVariant& value, EditCommandGroup* parent)
    : EditCommand(parent)
    , mProperty(property)
    , mOwner(property->owner())
    , mNewValue(value)
    , mOldValue(property->value())
{
    // The token counts only for a file whose objects are read: an object read lazily is read in full
    // first, else its edit would never be written.
    if (mOwner->state() == ManagedObject::NotLoaded) {
        mOwner->ensureLoaded();
        mOldValue = property->value();
    }
    // Also outside a macro: an edit applied at once still has to reach the file on save.
    mToken = FileChangeToken(mOwner->fileMapper());
}

void ManagedPropertySetValueCommand::redo()
{
    mOwner->ensureLoaded();
    mToken.countUp();
    mProperty->applyValue(mNewValue);
}

void ManagedPropertySetValueCommand::undo()
{
    mOwner->ensureLoaded();
    mToken.countDown();
    mProperty->applyValue(mOldValue);
}

bool ManagedPropertySetValueCommand::mergeWith(const QUndoCommand* other)
{
    if (other->id() != id())
        return false;
    // Every command class that keeps the default id is an EditCommand; only set-value
    // commands of the same property merge.
    const auto* command = dynamic_cast<const ManagedPropertySetValueCommand*>(other);
    if (!command || command->mProperty != mProperty)
        return false;
    mNewValue = command->mNewValue;
    const_cast<ManagedPropertySetValueCommand*>(command)->mToken.countDown();
    return true;
}

EditCommand* ManagedPropertySetValueCommand::clone() const
{
    auto* copy = new ManagedPropertySetValueCommand(mProperty, mNewValue);
    copy->mOldValue = mOldValue;
    return copy;
}

bool ManagedPropertySetValueCommand::isUndoable() const
{
    const Entity* entity = mOwner->entity();
    return entity && entity->isUndoSupported()
        && mProperty->description()->storageType == StorageType::Persistent;
}
