/*
 * Carries one edit of an event's tags or user properties over to the events edited in bulk with
 * it. canExecute judges by the event the command was made for, and doExecute relies on that check,
 * since it uses the event without testing it again. Each doExecute opens its undo macro before the
 * first change and then walks withBulkEditEquivalents, which yields the event itself along with
 * the others, where bulkEditEquivalents yields the others alone.
 */
#include "Commands/TagCommands.h"

#include "Model/Event.h"
#include "Model/NewObject.h"
#include "Model/UserProperty.h"
#include "UndoMacroScope.h"

#include <algorithm>

AddTagCommand::AddTagCommand(Event* event, const QString& tagName, QObject* parent)
    : Command(nullptr, parent)
    , mEvent(event)
    , mTagName(tagName)
{
}

QString AddTagCommand::text() const
{
    return tr("Add Tag To Event");
}

bool AddTagCommand::canExecute() const
{
    // Only the edited event is asked. An equivalent that already has the tag does not refuse the
    // command; doExecute skips it.
    return mEvent && !mTagName.isEmpty() && !mEvent->tagNamed(mTagName);
}

void AddTagCommand::doExecute()
{
    UndoMacroScope macro(QStringLiteral("Add Tag To Event"));
    for (Event* event : withBulkEditEquivalents<Event>(mEvent)) {
        if (!event->tagNamed(mTagName))
            event->addTag(mTagName);
    }
    setSucceeded(true);
}

ReplaceTagCommand::ReplaceTagCommand(Event* event, ManagedObject* tag, const QString& newName, QObject* parent)
    : Command(nullptr, parent)
    , mEvent(event)
    , mTag(tag)
    , mNewName(newName)
{
}

QString ReplaceTagCommand::text() const
{
    return tr("Replace Tag On Event");
}

bool ReplaceTagCommand::canExecute() const
{
    // Refusing a name the event already has keeps the rename from giving it the same tag twice.
    return mEvent && !mNewName.isEmpty() && !mEvent->tagNamed(mNewName);
}

void ReplaceTagCommand::doExecute()
{
    UndoMacroScope macro(QStringLiteral("Replace Tag On Event"));
    for (Event* event : withBulkEditEquivalents<Event>(mEvent))
        event->renameTag(mTag, mNewName);
    setSucceeded(true);
}

CopyTagToAllCommand::CopyTagToAllCommand(Event* event, ManagedObject* tag, QObject* parent)
    : Command(nullptr, parent)
    , mEvent(event)
    , mTag(tag)
{
}

QString CopyTagToAllCommand::text() const
{
    return tr("Copy Tag to All");
}

bool CopyTagToAllCommand::canExecute() const
{
    // The tag's equivalents are the edited events, and only once every one of them has it.
    return mEvent && mTag && !bulkEditEquivalents<Event>(mEvent).isEmpty()
        && bulkEditEquivalents<ManagedObject>(mTag).isEmpty();
}

void CopyTagToAllCommand::doExecute()
{
    UndoMacroScope macro(QStringLiteral("Copy Tag to All"));
    const QString name = mTag->stringPropertyValue("name");
    for (Event* event : withBulkEditEquivalents<Event>(mEvent)) {
        // canExecute holds until the last equivalent has the tag, so some may have it by now. They
        // are passed over, as is the edited event itself.
        if (!event->tagNamed(name))
            event->addTag(name);
    }
    setSucceeded(true);
}

CopyUserPropertyToAllCommand::CopyUserPropertyToAllCommand(Event* event, UserProperty* property, QObject* parent)
    : Command(nullptr, parent)
    , mEvent(event)
    , mProperty(property)
{
}

QString CopyUserPropertyToAllCommand::text() const
{
    return tr("Copy User Property to All");
}

bool CopyUserPropertyToAllCommand::canExecute() const
{
    if (!mEvent || !mProperty || bulkEditEquivalents<Event>(mEvent).isEmpty())
        return false;
    const QList<UserProperty*> equivalents = bulkEditEquivalents<UserProperty>(mProperty);
    const QString value = mProperty->value();
    // Having the key everywhere is not enough: with "3" here and "3" and "5" on the others, the 5
    // still leaves something to copy.
    return equivalents.isEmpty() || std::any_of(equivalents.begin(), equivalents.end(),
                                        [&](UserProperty* each) { return each->value() != value; });
}

void CopyUserPropertyToAllCommand::doExecute()
{
    UndoMacroScope macro(QStringLiteral("Copy User Property to All"));
    const QString key = mProperty->key();
    const QString value = mProperty->value();
    for (Event* event : withBulkEditEquivalents<Event>(mEvent)) {
        if (UserProperty* present = event->userProperty(key)) {
            present->setValue(value);
            continue;
        }
        // Each event gets an object of its own. Key and value are set before the insertion, so the
        // event never lists a property without them, and the size as index appends it.
        const ManagedObjectPtr made = createNewObject(event, QStringLiteral("UserProperty"));
        auto* property = qobject_cast<UserProperty*>(made.data());
        if (!property)
            continue;
        property->setKey(key);
        property->setValue(value);
        event->insertUserProperty(event->userProperties().size(), property);
    }
    setSucceeded(true);
}
