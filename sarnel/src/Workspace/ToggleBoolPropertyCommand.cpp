/*
 * Reads the named property for the check mark and writes back its opposite on execution. The
 * target is not owned; a null one shows as unchecked and makes execution do nothing.
 */
#include "Workspace/ToggleBoolPropertyCommand.h"

#include "ManagedObject.h"

ToggleBoolPropertyCommand::ToggleBoolPropertyCommand(const QByteArray& propertyName, const QString& text,
                                                     ManagedObject* target)
    : mText(text)
    , mTarget(target)
    , mPropertyName(propertyName)
{
}

bool ToggleBoolPropertyCommand::isChecked() const
{
    return mTarget && mTarget->boolPropertyValue(mPropertyName);
}

void ToggleBoolPropertyCommand::doExecute()
{
    if (mTarget)
        mTarget->setPropertyValue(mPropertyName, !isChecked());
}
