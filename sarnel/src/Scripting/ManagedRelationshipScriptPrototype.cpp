/*
 * Lets scripts read a relationship and change its destinations through add, insert and remove.
 * Each edit first passes validateScriptEdit(), then asks the relationship for a refusal specific
 * to the operation, and then goes through the owner by relationship name. Assignment on an object
 * wrapper uses the same validation. scriptDestinations() decides which destinations scripts get to
 * see, and it also sets the index limit for insert. A failed step throws in the script context and
 * leaves the relationship unchanged.
 */
#include "Scripting/ManagedRelationshipScriptPrototype.h"

#include "Entity.h"
#include "ManagedObject.h"
#include "ManagedObjectFactory.h"
#include "ManagedRelationship.h"
#include "ModelCheck.h"
#include "RelationshipDescription.h"
#include "Scripting/ManagedObjectScriptPrototype.h"
#include "Scripting/ScriptConversions.h"
#include "Scripting/ScriptEngineLocker.h"

#include <QCoreApplication>
#include <QScriptContext>
#include <QScriptEngine>

namespace {

// The values index the name array in the constructor, whose loop ends at Remove, so the order here
// and there must stay the same.
enum Attribute
{
    Name = 0,
    Parent,
    CardinalityName,
    IsOrdered,
    Destinations,
    Add,
    Insert,
    Remove
};

QString tr(const char* text)
{
    return QCoreApplication::translate("ManagedRelationshipScriptPrototype", text);
}

// The schema's isRequired as a truth value: true unless empty, "0" or "false".
bool isRequired(const RelationshipDescription* description)
{
    // Without a description nothing marks the relationship as required, so it can be edited.
    if (!description)
        return false;
    const QString text = description->isRequired.toString();
    return !(text.isEmpty() || text == QLatin1String("0") || text == QLatin1String("false"));
}

// Resolves `this` to a relationship and checks the arguments. On null the script error has been
// thrown and the caller just returns.
ManagedRelationship* checkedThis(QScriptContext* context, const char* method, const QStringList& arguments)
{
    ManagedRelationship* relationship = ManagedRelationshipScriptPrototype::unwrap(context->thisObject());
    return checkScriptCall(context, relationship != nullptr, method, arguments) ? relationship : nullptr;
}

// Adds a destination, or sets it for a to-one relationship. A null argument gets past the
// validation for to-one and is passed on as the new destination. For to-many it is refused.
QScriptValue add(QScriptContext* context, QScriptEngine*)
{
    ManagedRelationship* relationship = checkedThis(context, "ManagedRelationship.add", { QStringLiteral("managedObject") });
    if (!relationship)
        return QScriptValue();
    ManagedObject* destination = ManagedObjectScriptPrototype::unwrap(context->argument(0));
    if (!ManagedRelationshipScriptPrototype::validateScriptEdit(relationship, destination, context))
        return QScriptValue();
    const QString refusal = relationship->addRefusal(destination);
    if (!refusal.isEmpty())
        return context->throwError(refusal);
    relationship->owner()->addRelationshipDestination(relationship->name(), destination);
    return true;
}

QScriptValue insert(QScriptContext* context, QScriptEngine*)
{
    ManagedRelationship* relationship = checkedThis(
        context, "ManagedRelationship.insert", { QStringLiteral("index"), QStringLiteral("managedObject") });
    if (!relationship)
        return QScriptValue();
    // With to-one out of the way, the validation below refuses null, so the destination can be
    // used unchecked after it.
    if (relationship->isToOne())
        return context->throwError(tr("Unable to insert a destination for a ToOne relationship."));
    ManagedObject* destination = ManagedObjectScriptPrototype::unwrap(context->argument(1));
    if (!ManagedRelationshipScriptPrototype::validateScriptEdit(relationship, destination, context))
        return QScriptValue();
    // toInt32() follows the script number rules: 2.9 becomes 2, and undefined or text that is not
    // a number becomes 0, which passes the range test as the first position.
    const qint32 index = context->argument(0).toInt32();
    // Counts what a script sees in `destinations`, so null and generic entries do not widen the
    // range. With 3 visible destinations the valid indexes are 0 to 3, and 3 appends.
    const int count = ManagedRelationshipScriptPrototype::scriptDestinations(relationship).size();
    if (index < 0 || index > count)
        return context->throwError(tr("Index %1 is invalid. Index must be in range [%2, %3].").arg(index).arg(0).arg(count));
    // A destination it holds already is moved to the index.
    const QString refusal = relationship->contains(destination) ? relationship->moveRefusal(destination)
                                                                : relationship->addRefusal(destination);
    if (!refusal.isEmpty())
        return context->throwError(refusal);
    // Handles both cases decided above, the new link and the move of an existing one.
    relationship->owner()->insertRelationshipDestination(relationship->name(), index, destination);
    return true;
}

QScriptValue remove(QScriptContext* context, QScriptEngine*)
{
    ManagedRelationship* relationship =
        checkedThis(context, "ManagedRelationship.remove", { QStringLiteral("managedObject") });
    if (!relationship)
        return QScriptValue();
    ManagedObject* destination = ManagedObjectScriptPrototype::unwrap(context->argument(0));
    // A to-one relationship has no null destination to remove.
    if (!destination && relationship->isToOne())
        return context->throwError(tr("Null destination is unsupported for ToOne relationship '%1'.")
                                       .arg(QString::fromLatin1(relationship->name())));
    if (!ManagedRelationshipScriptPrototype::validateScriptEdit(relationship, destination, context))
        return QScriptValue();
    // The validation does not require an existing link, so membership is tested separately.
    if (!relationship->destinations(true).contains(destination))
        return context->throwError(tr("The object %1 is not a destination of relationship '%2'.")
                                       .arg(destination->description(), QString::fromLatin1(relationship->name())));
    const QString refusal = relationship->removeRefusal(destination);
    if (!refusal.isEmpty())
        return context->throwError(refusal);
    relationship->owner()->removeRelationshipDestination(relationship->name(), destination);
    return true;
}

} // namespace

ManagedRelationshipScriptPrototype::ManagedRelationshipScriptPrototype(QScriptEngine* engine)
    : ScriptableClass(engine, engine->evaluate(QStringLiteral("sarnel.project.ManagedRelationship")))
{
    ScriptEngineLocker locker(static_cast<QObject*>(engine));
    // Clears what a failed evaluate() in the initializer list may have left behind, so that later
    // scripts start without a pending exception.
    engine->clearExceptions();
    mOwnDataSet = locker.dataSet();
    static const char* const names[] = { "name", "parent", "cardinality", "isOrdered", "destinations", "add", "insert",
        "remove" };
    for (int id = 0; id <= Remove; ++id)
        addAttribute(names[id], id);
    WrapperKind<ManagedRelationship, ManagedRelationshipScriptPrototype>::install(engine, this);
}

// Takes the engine's entry out of the table, so of() gives null once this instance is gone.
ManagedRelationshipScriptPrototype::~ManagedRelationshipScriptPrototype()
{
    WrapperKind<ManagedRelationship, ManagedRelationshipScriptPrototype>::prototypes().remove(engine());
}

ManagedRelationshipScriptPrototype* ManagedRelationshipScriptPrototype::of(QScriptEngine* engine)
{
    return WrapperKind<ManagedRelationship, ManagedRelationshipScriptPrototype>::prototypes().value(engine);
}

QScriptValue ManagedRelationshipScriptPrototype::wrap(ManagedRelationship* relationship)
{
    ScriptEngineLocker locker(static_cast<QObject*>(engine()));
    return WrapperKind<ManagedRelationship, ManagedRelationshipScriptPrototype>::wrap(this, relationship, mOwnDataSet, mTrackedPointers);
}

ManagedRelationship* ManagedRelationshipScriptPrototype::unwrap(const QScriptValue& value)
{
    return WrapperKind<ManagedRelationship, ManagedRelationshipScriptPrototype>::unwrap(value);
}

// The destinations as scripts see them. When the destination entity is an optional singleton, its
// instance is looked up through the factory and the relationship's own list is not consulted: the
// result has one entry, or none if there is no instance. Otherwise null and generic destinations
// are left out.
QList<ManagedObject*> ManagedRelationshipScriptPrototype::scriptDestinations(ManagedRelationship* relationship)
{
    const RelationshipDescription* description = relationship->description();
    Entity* destinationType = description ? description->destinationEntity : nullptr;
    if (destinationType && destinationType->isSingleton() && destinationType->isOptional()) {
        ManagedObject* singleton = ManagedObjectFactory(destinationType->model()).singletonInstance(*destinationType);
        return singleton ? QList<ManagedObject*> { singleton } : QList<ManagedObject*>();
    }
    QList<ManagedObject*> destinations;
    for (ManagedObject* destination : relationship->destinations(true)) {
        if (destination && destination->entity())
            destinations.append(destination);
    }
    return destinations;
}

// The form a relationship takes when read by name on an object: a single object for to-one, an
// array for to-many. The `destinations` attribute differs in giving an array for both.
QScriptValue ManagedRelationshipScriptPrototype::readAsAttribute(QScriptEngine* engine, ManagedRelationship* relationship)
{
    const QList<ManagedObject*> destinations = scriptDestinations(relationship);
    if (relationship->isToOne())
        return engine->toScriptValue(destinations.value(0));
    return scriptArrayFromObjects(engine, destinations);
}

// Shared gate for add, insert, remove and assignment. It returns false with a script error thrown,
// and true when the edit may go on to the operation's own refusal check. True does not imply a
// destination: null passes for a to-one relationship.
bool ManagedRelationshipScriptPrototype::validateScriptEdit(
    ManagedRelationship* relationship, ManagedObject* destination, QScriptContext* context)
{
    ManagedObject* owner = relationship->owner();
    const RelationshipDescription* description = relationship->description();
    const QString name = QString::fromLatin1(relationship->name());
    // Throws and yields false in one expression, so that each check below can return it directly.
    const auto refuse = [context](const QString& text) {
        context->throwError(text);
        return false;
    };
    if (!owner || !owner->entity())
        return refuse(tr("Cannot modify generic source '%1'.").arg(owner ? owner->description() : QString()));
    // checkEditable() throws its own error, so a plain false is enough. It passes a null or
    // generic destination, and both are dealt with further down.
    if (!ManagedObjectScriptPrototype::checkEditable(owner, context)
        || !ManagedObjectScriptPrototype::checkEditable(destination, context))
        return false;
    // Placed before the null case so that clearing a required relationship of a singleton is
    // refused as well.
    if (owner->entity()->isSingleton() && isRequired(description))
        return refuse(tr("Cannot modify relationship '%1' as it is required by a singleton.").arg(name));
    // The checks from here on dereference the destination, so null has to be settled first.
    if (!destination) {
        if (relationship->isToOne())
            return true;
        return refuse(tr("Null destination is unsupported for ToMany relationship '%1'.").arg(name));
    }
    if (!destination->entity())
        return refuse(tr("Cannot modify generic destination '%1'.").arg(destination->description()));
    const QString destinationType = description ? description->destinationType : QString();
    // Super entities are searched, so an object of an entity derived from the expected one is
    // accepted.
    if (!destination->entity()->isOfType(destinationType, true))
        return refuse(tr("Relationship '%1' expects a destination of entity type '%2'.").arg(name, destinationType));
    // A new link that would make what the open refuses (a cycle) is refused with its reason; one
    // already there may be removed.
    if (!relationship->contains(destination)) {
        const QString refusal = model_check::linkRefusal(relationship, destination);
        if (!refusal.isEmpty())
            return refuse(refusal);
    }
    // The link is held from both ends, so the destination must have the inverse relationship, and
    // the singleton rule applied to the owner above is repeated for it.
    const QByteArray inverseName = description ? description->inverseName : QByteArray();
    ManagedRelationship* inverse = destination->relationship(inverseName);
    if (!inverse)
        return refuse(tr("Destination '%1' does not contain in inverse relationship to '%2'.").arg(destination->description(), name));
    if (destination->entity()->isSingleton() && isRequired(inverse->description()))
        return refuse(tr("Cannot modify inverse relationship '%1' as it is required by a singleton.").arg(QString::fromLatin1(inverseName)));
    // Embedding declared on either end is enough to tie both objects to one file.
    const bool embedded = (description && description->encodingMethod == EncodingMethod::Embed) ||
        (inverse->description() && inverse->description()->encodingMethod == EncodingMethod::Embed);
    // An object without a file mapper is not held to this rule. If the owner is mapped to one file
    // and the destination to none, the edit passes, but two different mappers are refused.
    if (embedded && owner->fileMapper() && destination->fileMapper() && owner->fileMapper() != destination->fileMapper())
        return refuse(tr("Cannot modify relationship '%1' as the objects belong to different files.").arg(name));
    return true;
}

QScriptValue ManagedRelationshipScriptPrototype::readAttribute(const QScriptValue& wrapper, int id)
{
    // The edit functions are handed out before the wrapper is resolved. On a reset wrapper they
    // still exist and report the problem when called, while the other attributes read undefined.
    switch (id) {
    case Add:
        return engine()->newFunction(add, 1);
    case Insert:
        return engine()->newFunction(insert, 2);
    case Remove:
        return engine()->newFunction(remove, 1);
    default:
        break;
    }
    ManagedRelationship* relationship = unwrap(wrapper);
    if (!relationship || !relationship->description())
        return QScriptValue();
    switch (id) {
    case Name:
        return engine()->newVariant(QVariant(relationship->name()));
    case Parent:
        return ManagedObjectScriptPrototype::of(engine())->wrap(relationship->owner());
    case CardinalityName:
        return relationship->isToOne() ? QStringLiteral("ToOne") : QStringLiteral("ToMany");
    case IsOrdered:
        return relationship->description()->ordering == Ordering::Ordered;
    case Destinations:
        return scriptArrayFromObjects(engine(), scriptDestinations(relationship));
    default:
        return QScriptValue();
    }
}
