#include "ModelCheck.h"

#include "Entity.h"
#include "Framework/GraphCycles.h"
#include "ManagedObject.h"
#include "ManagedObjectChangeBatch.h"
#include "ManagedObjectPlaceholder.h"
#include "ManagedProperty.h"
#include "ManagedRelationship.h"
#include "Model.h"
#include "RelationshipDescription.h"

#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QSet>

#include <algorithm>

namespace model_check {

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("ModelCheck", text);
}

// A stored destination, or the object its placeholder stands for (null while it stands for none).
ManagedObject* resolved(ManagedObject* stored)
{
    if (!stored || stored->entity())
        return stored;
    return static_cast<ManagedObjectPlaceholder*>(stored)->resolvedObject();
}

QList<ManagedObject*> resolvedDestinations(const ManagedRelationship* relationship)
{
    QList<ManagedObject*> result;
    if (!relationship)
        return result;
    for (const ManagedObjectPtr& stored : relationship->storedDestinations()) {
        if (ManagedObject* object = resolved(stored.data()))
            result.append(object);
    }
    return result;
}

bool isEmbedding(const RelationshipDescription* description)
{
    return description && description->encodingMethod == EncodingMethod::Embed;
}

// The side of an embedding that points from what is held to its holder (`owner` the holder's class, or null
// where it is not known).
bool isHolderLink(const Entity* owner, const RelationshipDescription* description)
{
    if (!description || description->inverseName.isEmpty())
        return false;
    const RelationshipDescription* inverse = description->inverse;
    return inverse && isEmbedding(inverse) && !isEmbedding(description)
        && (!owner || !description->destinationEntity || inverse->destinationEntity == nullptr
            || isA(owner, inverse->destinationEntity));
}

bool isHolderLink(const ManagedObject* owner, const RelationshipDescription* description)
{
    return isHolderLink(owner ? owner->entity() : nullptr, description);
}

// The class's description of its relationship named `name`, which every object of the class has, bound to it.
const RelationshipDescription* describedRelationship(const Entity* entity, const QByteArray& name)
{
    const int index = entity->relationshipIndex(name);
    const QVector<RelationshipDescription*>& descriptions = entity->relationships();
    return uint(index) < uint(descriptions.size()) ? descriptions.at(index) : nullptr;
}

// The objects that hold `object`, directly or through others.
QSet<const ManagedObject*> holdersOf(const ManagedObject* object)
{
    QSet<const ManagedObject*> seen;
    QList<const ManagedObject*> work{ object };
    while (!work.isEmpty()) {
        const ManagedObject* each = work.takeLast();
        for (const ManagedRelationship* relationship : each->relationships()) {
            if (!isHolderLink(each, relationship->description()))
                continue;
            for (ManagedObject* holder : resolvedDestinations(relationship)) {
                if (!seen.contains(holder)) {
                    seen.insert(holder);
                    work.append(holder);
                }
            }
        }
    }
    return seen;
}

// Whether the object walks the chain: it has the relationship, leading to objects that have it too
// (a bus of any kind has an output, which is a group bus).
// Decided by the object's class alone: a check walks every object read for each chain, and the class's
// descriptions are few and at hand where the object's own relationships are not.
bool walksChainOf(const Entity* entity, const QByteArray& chain)
{
    const RelationshipDescription* description = describedRelationship(entity, chain);
    if (!description || isEmbedding(description) || isHolderLink(entity, description))
        return false;
    if (reachOf(entity, description) == Reach::Chain)
        return true;
    // Its own side of the pair, leading to objects whose same relationship leads where it does.
    const Entity* destination = description->destinationEntity;
    const RelationshipDescription* same = destination ? destination->relationshipDescription(chain) : nullptr;
    return same && same->destinationEntity == description->destinationEntity && chainName(entity, description) == chain;
}

bool walksChain(const ManagedObject* object, const QByteArray& chain)
{
    const Entity* entity = object ? object->entity() : nullptr;
    return entity && walksChainOf(entity, chain);
}

// A stored reference from its owner's side of the pair (the side a chain would follow), not a link
// between what holds and what is held.
bool isForwardReference(const ManagedObject* owner, const RelationshipDescription* description)
{
    if (!description || description->encodingMethod != EncodingMethod::Reference || isHolderLink(owner, description))
        return false;
    if (description->inverse && isEmbedding(description->inverse))
        return false;
    return chainName(owner->entity(), description) == description->name;
}

// Whether the destination holds its owner through the other side of the link (a folder whose items it
// embeds names it as their folder): the class may embed where the schema's pair does not.
bool heldBy(const ManagedObject* destination, const RelationshipDescription* description)
{
    if (!destination || !destination->entity() || description->inverseName.isEmpty())
        return false;
    const ManagedRelationship* inverse = destination->relationship(description->inverseName);
    return inverse && isEmbedding(inverse->description());
}

// What `holder` holds, directly or through others (its parts).
QList<const ManagedObject*> partsOf(const ManagedObject* holder)
{
    QList<const ManagedObject*> parts;
    QSet<const ManagedObject*> seen{ holder };
    QList<const ManagedObject*> work{ holder };
    while (!work.isEmpty()) {
        const ManagedObject* each = work.takeLast();
        if (!each->entity())
            continue;
        for (const ManagedRelationship* relationship : each->relationships()) {
            if (!isEmbedding(relationship->description()))
                continue;
            for (ManagedObject* part : resolvedDestinations(relationship)) {
                if (!seen.contains(part)) {
                    seen.insert(part);
                    parts.append(part);
                    work.append(part);
                }
            }
        }
    }
    return parts;
}

// Whether a part's link (`link`, the part's side) to `destination` carries its holder along the chain: the
// destination walks the chain too and lists the link where it lists the chain's own links (a return bus lists
// the sends that feed it among its inputs, as a group lists the buses routed into it; so the bus holding the
// send leads to that return as to its output). A destination read only on demand is not read with its holder;
// its own walk runs as it is read.
bool carriesChain(const ManagedObject* destination, const QByteArray& chain, const RelationshipDescription* link)
{
    if (!destination || !destination->entity() || !link || link->inverseName.isEmpty()
        || destination->entity()->isLazyLoadSupported().toBool() || !walksChain(destination, chain))
        return false;
    return destination->relationship(chain)->description()->inverseName == link->inverseName;
}

// A link that a part of a holder makes, which the holder's chain follows.
struct PartLink
{
    const ManagedObject* part;
    QByteArray relationship;
    ManagedObject* destination;
};

// A part's forward reference to an object that does not hold it: a link that carries the holder along
// whichever chain the destination walks and lists it in (`carriesChain`).
struct CandidateLink
{
    const ManagedObject* part;
    const RelationshipDescription* description;
    ManagedObject* destination;
};

// What a holder's parts link to, the same for every chain.
QList<CandidateLink> candidateLinksOf(const ManagedObject* holder)
{
    QList<CandidateLink> links;
    for (const ManagedObject* part : partsOf(holder)) {
        for (const ManagedRelationship* relationship : part->relationships()) {
            const RelationshipDescription* description = relationship->description();
            if (!isForwardReference(part, description))
                continue;
            for (ManagedObject* destination : resolvedDestinations(relationship)) {
                if (destination != part && !heldBy(destination, description))
                    links.append({ part, description, destination });
            }
        }
    }
    return links;
}

QList<PartLink> partLinksOf(const ManagedObject* holder, const QByteArray& chain)
{
    QList<PartLink> links;
    for (const CandidateLink& link : candidateLinksOf(holder)) {
        if (carriesChain(link.destination, chain, link.description))
            links.append({ link.part, link.description->name, link.destination });
    }
    return links;
}

// The candidate links of each holder asked for, found once for all the chains a check follows.
using CandidateLinks = QHash<const ManagedObject*, QList<CandidateLink>>;

// The objects the chain leads to from `object`: its own links, and those of its parts that carry it.
QList<ManagedObject*> chainSuccessors(const ManagedObject* object, const QByteArray& chain, CandidateLinks* known = nullptr)
{
    QList<ManagedObject*> result;
    if (!walksChain(object, chain))
        return result;
    result = resolvedDestinations(object->relationship(chain));
    QList<CandidateLink> found;
    if (known) {
        auto at = known->constFind(object);
        if (at == known->cend())
            at = known->insert(object, candidateLinksOf(object));
        found = at.value();
    } else {
        found = candidateLinksOf(object);
    }
    for (const CandidateLink& link : qAsConst(found)) {
        if (carriesChain(link.destination, chain, link.description))
            result.append(link.destination);
    }
    return result;
}

// Whether `to` is `from` or is reached from it by following the relationship named `name`.
bool reaches(const ManagedObject* from, const QByteArray& name, const ManagedObject* to)
{
    QSet<const ManagedObject*> seen{ from };
    QList<const ManagedObject*> work{ from };
    while (!work.isEmpty()) {
        const ManagedObject* each = work.takeLast();
        if (each == to)
            return true;
        for (ManagedObject* next : chainSuccessors(each, name)) {
            if (!seen.contains(next)) {
                seen.insert(next);
                work.append(next);
            }
        }
    }
    return false;
}

// Whether a part's link (`link`) to `destination` would close a cycle of a chain of one of the holders.
bool partLinkCloses(
    const QList<const ManagedObject*>& holders, const RelationshipDescription* link, const ManagedObject* destination)
{
    for (const ManagedObject* holder : holders) {
        if (!holder->entity())
            continue;
        for (const ManagedRelationship* relationship : holder->relationships()) {
            const QByteArray chain = relationship->name();
            if (!walksChain(holder, chain) || chainName(holder->entity(), relationship->description()) != chain)
                continue;
            if (carriesChain(destination, chain, link) && reaches(destination, chain, holder))
                return true;
        }
    }
    return false;
}

// Whether linking `destination` to the part's relationship would close such a cycle.
bool partLinkCloses(const ManagedObject* part, const RelationshipDescription* description, const ManagedObject* destination)
{
    if (!isForwardReference(part, description) || heldBy(destination, description))
        return false;
    const QSet<const ManagedObject*> holders = holdersOf(part);
    return partLinkCloses(QList<const ManagedObject*>(holders.cbegin(), holders.cend()), description, destination);
}

QString cycleText(const QString& file, const ManagedObject* from, const QByteArray& relationship,
    const ManagedObject* to, Reach reach, const QByteArray& chain)
{
    const QString name = QString::fromLatin1(relationship);
    if (reach == Reach::Containment) {
        if (from == to)
            return tr("%1: the %2 holds itself in \"%3\"").arg(file, objectText(from), name);
        return tr("%1: the %2 holds the %3 in \"%4\", which holds it in turn (a cycle of containment)")
            .arg(file, objectText(from), objectText(to), name);
    }
    if (from == to)
        return tr("%1: the %2 names itself in \"%3\"").arg(file, objectText(from), name);
    return tr("%1: the %2 names the %3 in \"%4\", which leads back to it through \"%5\" (a cycle)")
        .arg(file, objectText(from), objectText(to), name, QString::fromLatin1(chain));
}

// The line naming a part's link that closes a cycle of its holder's chain.
QString partCycleText(const QString& file, const PartLink& link, const ManagedObject* holder)
{
    const QString name = QString::fromLatin1(link.relationship);
    if (link.destination == holder)
        return tr("%1: the %2 of the %3 names the %3 in \"%4\", which leads back to it (a cycle)")
            .arg(file, objectText(link.part), objectText(holder), name);
    return tr("%1: the %2 of the %3 names the %4 in \"%5\", which leads back to the %3 (a cycle)")
        .arg(file, objectText(link.part), objectText(holder), objectText(link.destination), name);
}

// Removes the stored entries of the relationship that stand for `destination`; true when there were any.
bool removeStored(ManagedRelationship* relationship, const ManagedObject* destination)
{
    if (!relationship)
        return false;
    QList<ManagedObjectPtr> kept;
    bool removed = false;
    for (const ManagedObjectPtr& stored : relationship->storedDestinations()) {
        if (resolved(stored.data()) == destination)
            removed = true;
        else
            kept.append(stored);
    }
    if (removed)
        relationship->setStoredDestinations(kept);
    return removed;
}

} // namespace

bool isA(const Entity* entity, const Entity* type)
{
    if (!entity || !type)
        return false;
    if (entity == type)
        return true;
    // Global objects link across the models of several projects: there the class is known by its name.
    if (entity->model() != type->model())
        return entity->isOfType(type->name(), true);
    for (const Entity* super : entity->superEntities()) {
        if (isA(super, type))
            return true;
    }
    return false;
}

Reach reachOf(const Entity* owner, const RelationshipDescription* description)
{
    if (!description)
        return Reach::None;
    if (isEmbedding(description))
        return Reach::Containment;
    // The holder side of an embedding is walked as the containment it is.
    if (description->inverse && isEmbedding(description->inverse))
        return Reach::None;
    if (owner && description->destinationEntity && isA(owner, description->destinationEntity))
        return Reach::Chain;
    return Reach::None;
}

QByteArray chainName(const Entity*, const RelationshipDescription* description)
{
    const RelationshipDescription* inverse = description->inverse;
    if (!inverse || description->inverseName.isEmpty())
        return description->name;
    const bool toOne = description->cardinality == Cardinality::ToOne;
    const bool inverseToOne = inverse->cardinality == Cardinality::ToOne;
    if (toOne != inverseToOne)
        return toOne ? description->name : description->inverseName;
    return std::min(description->name, description->inverseName);
}

QString objectText(const ManagedObject* object)
{
    if (!object)
        return QString();
    const QString className = object->entity() ? object->entity()->name() : QStringLiteral("object");
    const ManagedProperty* property = object->entity() ? object->property(QByteArrayLiteral("name")) : nullptr;
    const QString name = property ? property->value().toString() : QString();
    if (name.isEmpty())
        return QStringLiteral("%1 %2").arg(className, object->id().toString());
    return QStringLiteral("%1 \"%2\" %3").arg(className, name, object->id().toString());
}

QStringList unmetRequirements(ManagedObject* object, const QSet<ManagedObject*>& out)
{
    QStringList reasons;
    const ManagedObjectChangeBatch batch;
    for (ManagedRelationship* relationship : object->relationships()) {
        const RequirementCheck check = batch.checkRequirement(relationship);
        if (check.satisfied || out.contains(check.blocker))
            continue;
        const QString name = QString::fromLatin1(relationship->name());
        reasons.append(check.blocker
                ? tr("its required \"%1\" names the %2, which is not part of the project")
                      .arg(name, objectText(check.blocker))
                : tr("its required \"%1\" names nothing").arg(name));
    }
    return reasons;
}

QString wrongKindText(const QString& file, const ManagedObject* owner, const QByteArray& relationship,
    const ManagedObject* destination, const QString& expected)
{
    return tr("%1: the %2 names the %3 in \"%4\", which is not of the class %5")
        .arg(file, objectText(owner), objectText(destination), QString::fromLatin1(relationship), expected);
}

bool partLinkWouldCycle(const ManagedObject* holder, const RelationshipDescription* link, const ManagedObject* destination)
{
    if (!holder || !link || !destination)
        return false;
    QList<const ManagedObject*> holders{ holder };
    for (const ManagedObject* each : holdersOf(holder))
        holders.append(each);
    return partLinkCloses(holders, link, destination);
}

QString unwrittenRefusal(const ManagedRelationship* relationship, const ManagedObject* destination)
{
    const ManagedObject* owner = relationship ? relationship->owner() : nullptr;
    const RelationshipDescription* description = relationship ? relationship->description() : nullptr;
    if (!owner || !description || !destination || !destination->entity() || !owner->entity())
        return QString();
    const ManagedRelationship* inverse = relationship->inverseRelationship(const_cast<ManagedObject*>(destination));
    const RelationshipDescription* inverseDescription = inverse ? inverse->description() : nullptr;
    // The side that cascades holds the other.
    const ManagedObject* held = nullptr;
    const ManagedObject* holder = nullptr;
    const RelationshipDescription* holding = nullptr;
    const RelationshipDescription* heldSide = nullptr;
    if (description->nullifyBehavior == NullifyBehavior::Cascade) {
        held = destination;
        holder = owner;
        holding = description;
        heldSide = inverseDescription;
    } else if (inverseDescription && inverseDescription->nullifyBehavior == NullifyBehavior::Cascade) {
        held = owner;
        holder = destination;
        holding = inverseDescription;
        heldSide = description;
    }
    if (!held || !held->entity()->filePath().isNull() || !held->entity()->hasPersistentData())
        return QString();
    if (holding->storageType == StorageType::Persistent && isEmbedding(holding))
        return QString();
    // Another holder that embeds it, or a link through which one may (an object built in parts), keeps it
    // written; unless this link takes that one's place.
    const bool replaces = heldSide && heldSide->cardinality == Cardinality::ToOne;
    for (const ManagedRelationship* each : held->relationships()) {
        const RelationshipDescription* side = each->description();
        if (replaces && side == heldSide)
            continue;
        for (ManagedObject* other : resolvedDestinations(each)) {
            const ManagedRelationship* back = each->inverseRelationship(other);
            const RelationshipDescription* backDescription = back ? back->description() : nullptr;
            if (backDescription && backDescription->storageType == StorageType::Persistent && isEmbedding(backDescription))
                return QString();
        }
        if (!side->destinationEntity || side->inverseName.isEmpty() || !held->model())
            continue;
        for (const Entity* entity : held->model()->entities()) {
            if (!isA(entity, side->destinationEntity))
                continue;
            const RelationshipDescription* back = entity->relationshipDescription(side->inverseName);
            if (back && back->storageType == StorageType::Persistent && isEmbedding(back))
                return QString();
        }
    }
    return tr("The %1 cannot hold the %2 in \"%3\": the %2 has no file of its own and the %1's file does not hold "
              "it, so no save would write it.")
        .arg(objectText(holder), objectText(held), QString::fromLatin1(holding->name));
}

QString secondHolderRefusal(const ManagedRelationship* relationship, const ManagedObject* destination)
{
    ManagedObject* owner = relationship ? relationship->owner() : nullptr;
    if (!owner || !destination || !destination->entity())
        return QString();
    const ManagedRelationship* inverse = relationship->inverseRelationship(const_cast<ManagedObject*>(destination));
    const auto embeds = [](const ManagedRelationship* side) {
        return side && side->description()->encodingMethod == EncodingMethod::Embed;
    };
    // Which of the two the link makes the holder, and the held one's side of the pair.
    const ManagedObject* holder = nullptr;
    const ManagedObject* held = nullptr;
    const ManagedRelationship* heldSide = nullptr;
    if (embeds(relationship)) {
        holder = owner;
        held = destination;
        heldSide = inverse;
    } else if (embeds(inverse)) {
        holder = destination;
        held = owner;
        heldSide = relationship;
    } else {
        return QString();
    }
    // Whether the schema makes the two sides alternatives, each required only while the other is empty (an
    // automation point's curve, fade start and fade end): held through both, none of its links is required, so
    // its membership follows neither holder and a save writes it where no holder is.
    const auto excludes = [](const ManagedRelationship* side, const ManagedRelationship* other) {
        const QVariant& condition = side->description()->isRequired;
        return condition.type() == QVariant::String
            && condition.toString().split(QLatin1Char(' '), Qt::SkipEmptyParts)
                   .contains(QLatin1Char('!') + QString::fromLatin1(other->name()));
    };
    const ManagedObjectFileMapper* file = holder->fileMapper();
    for (ManagedRelationship* each : held->relationships()) {
        // The same pair moves it (a to-one) or holds it once more in the same holder's list.
        if (each == heldSide)
            continue;
        for (ManagedObject* other : each->destinations(true)) {
            if (!other || !other->entity() || !embeds(each->inverseRelationship(other)))
                continue;
            // In another file, or one in a file and the other in none yet (both in none: where each goes is not
            // known yet).
            const ManagedObjectFileMapper* theirs = other->fileMapper();
            if (other != holder && theirs != file)
                return tr("The %1 is held by the %2 (its \"%3\"): given the %4 as a holder as well, it would be "
                          "written into two files, and the next open would refuse the second.")
                    .arg(objectText(held), objectText(other), QString::fromLatin1(each->name()), objectText(holder));
            if (heldSide && (excludes(heldSide, each) || excludes(each, heldSide)))
                return tr("The %1 is held by the %2 (its \"%3\"), which it may have instead of a holder in \"%4\", "
                          "not beside one: given the %5 as a holder as well, it would be held by neither in the "
                          "project's files, and the save would lose it.")
                    .arg(objectText(held), objectText(other), QString::fromLatin1(each->name()),
                        QString::fromLatin1(heldSide->name()), objectText(holder));
        }
    }
    return QString();
}

QString linkRefusal(const ManagedRelationship* relationship, const ManagedObject* destination)
{
    const ManagedObject* owner = relationship ? relationship->owner() : nullptr;
    const RelationshipDescription* description = relationship ? relationship->description() : nullptr;
    if (!owner || !description || !destination || !destination->entity() || !owner->entity())
        return QString();
    const QString name = QString::fromLatin1(description->name);
    if (description->destinationEntity && !isA(destination->entity(), description->destinationEntity))
        return tr("The %1 cannot name the %2 in \"%3\": it is not of the class %4.")
            .arg(objectText(owner), objectText(destination), name, description->destinationEntity->name());
    bool cycle = false;
    if (isEmbedding(description)) {
        cycle = destination == owner || holdersOf(owner).contains(destination);
    } else if (isHolderLink(owner, description)) {
        cycle = destination == owner || holdersOf(destination).contains(owner);
    } else if (reachOf(owner->entity(), description) == Reach::Chain || walksChain(owner, description->name)) {
        const QByteArray chain = chainName(owner->entity(), description);
        cycle = chain == description->name ? reaches(destination, chain, owner) : reaches(owner, chain, destination);
    }
    // What is held carries its holders' chains: a send added to a bus's effects, or given a return.
    if (!cycle && isEmbedding(description)) {
        QList<const ManagedObject*> holders{ owner };
        for (const ManagedObject* holder : holdersOf(owner))
            holders.append(holder);
        QList<const ManagedObject*> parts = partsOf(destination);
        parts.prepend(destination);
        for (const ManagedObject* part : qAsConst(parts)) {
            for (const ManagedRelationship* each : part->relationships()) {
                if (!isForwardReference(part, each->description()))
                    continue;
                for (const ManagedObject* linked : resolvedDestinations(each))
                    cycle = cycle
                        || (!heldBy(linked, each->description()) && partLinkCloses(holders, each->description(), linked));
            }
        }
    } else if (!cycle) {
        cycle = partLinkCloses(owner, description, destination)
            || (description->inverse && partLinkCloses(destination, description->inverse, owner));
    }
    if (!cycle) {
        // The other side names the owner: the destination's class may narrow what its side takes (a
        // snapshot's items are events, its folder a snapshot group). Only where that side pairs with this
        // relationship: a class that gives the relationship of that name another pairing (a multi sound's
        // owner is a scatterer's sound) says nothing of what this one takes.
        const ManagedRelationship* inverse = description->inverseName.isEmpty()
            ? nullptr
            : destination->relationship(description->inverseName);
        const RelationshipDescription* inverseDescription = inverse ? inverse->description() : nullptr;
        if (inverseDescription && inverseDescription->destinationEntity
            && inverseDescription->inverseName == description->name
            && !isA(owner->entity(), inverseDescription->destinationEntity))
            return tr("The %1 cannot name the %2 in \"%3\": its \"%4\" takes only the class %5.")
                .arg(objectText(owner), objectText(destination), name,
                    QString::fromLatin1(inverseDescription->name),
                    inverseDescription->destinationEntity->name());
        QString refusal = owner->classLinkRefusal(description->name);
        if (refusal.isEmpty() && inverseDescription)
            refusal = destination->classLinkRefusal(inverseDescription->name);
        if (refusal.isEmpty())
            refusal = owner->linkRefusal(description->name, destination);
        if (refusal.isEmpty() && inverseDescription)
            refusal = destination->linkRefusal(inverseDescription->name, owner);
        return refusal;
    }
    if (destination == owner)
        return tr("The %1 cannot name itself in \"%2\".").arg(objectText(owner), name);
    return tr("The %1 cannot name the %2 in \"%3\": the %4 leads back to it, which would make a cycle.")
        .arg(objectText(owner), objectText(destination), name, destination->entity()->name());
}

QString requirementRefusal(const QList<LinkEdit>& edits)
{
    // Each relationship the edits touch, on both sides of each link, with what it loses and gains.
    struct Side
    {
        ManagedRelationship* relationship;
        QList<ManagedObject*> removed;
        QList<ManagedObject*> added;
    };
    QList<Side> sides;
    const auto note = [&sides](ManagedRelationship* relationship, ManagedObject* destination, bool added) {
        auto side = std::find_if(
            sides.begin(), sides.end(), [&](const Side& each) { return each.relationship == relationship; });
        if (side == sides.end())
            side = sides.insert(sides.end(), Side { relationship, {}, {} });
        (added ? side->added : side->removed).append(destination);
    };
    for (const LinkEdit& edit : edits) {
        if (!edit.relationship || !edit.destination)
            continue;
        note(edit.relationship, edit.destination, edit.added);
        if (ManagedRelationship* inverse = edit.relationship->inverseRelationship(edit.destination))
            note(inverse, edit.relationship->owner(), edit.added);
    }
    const ManagedObjectChangeBatch batch;
    for (const Side& side : qAsConst(sides)) {
        ManagedRelationship* relationship = side.relationship;
        ManagedObject* owner = relationship->owner();
        // What is out of the project (being built, read, deleted) has nothing to lose.
        if (side.removed.isEmpty() || !owner || !owner->entity() || !owner->isInGraph()
            || owner->state() == ManagedObject::Removed
            || !ManagedObjectChangeBatch::isRelationshipRequired(relationship)
            || !batch.checkRequirement(relationship).satisfied)
            continue;
        QList<ManagedObject*> after;
        for (const ManagedObjectPtr& stored : relationship->storedDestinations()) {
            if (!side.removed.contains(stored.data()))
                after.append(stored.data());
        }
        after += side.added;
        const Entity* generated = relationship->description()->autoGenerateEntity;
        const bool kept = relationship->isToOne()
            ? !after.isEmpty()
            : std::any_of(after.cbegin(), after.cend(),
                [generated](const ManagedObject* each) { return each->entity() == generated; });
        if (kept)
            continue;
        const QString name = QString::fromLatin1(relationship->name());
        if (!relationship->isToOne() && generated)
            return tr("This edit would leave the %1 without the %2 its required \"%3\" holds, which would "
                      "take it out "
                      "of the project: delete it instead.")
                .arg(objectText(owner), generated->name(), name);
        return tr("This edit would leave the %1 without its required \"%2\", which would take it out of the "
                  "project: "
                  "delete it instead, or give it another first.")
            .arg(objectText(owner), name);
    }
    return QString();
}

namespace {

// Why either side's class takes no link of the pair at all, or empty.
QString classRefusal(const ManagedObject* owner, const RelationshipDescription* description, const ManagedObject* destination)
{
    QString refusal = owner->classLinkRefusal(description->name);
    if (refusal.isEmpty() && destination && !description->inverseName.isEmpty())
        refusal = destination->classLinkRefusal(description->inverseName);
    return refusal;
}

} // namespace

QStringList removeWrongKinds(
    const QList<ManagedObject*>& objects, const std::function<QString(const ManagedObject*)>& fileOf)
{
    QStringList lines;
    for (ManagedObject* object : objects) {
        if (!object->entity())
            continue;
        for (ManagedRelationship* relationship : object->relationships()) {
            const RelationshipDescription* description = relationship->description();
            if (!description || !description->destinationEntity)
                continue;
            // The links kept are copied only once one is left out: most relationships keep every link.
            QList<ManagedObjectPtr> kept;
            bool removed = false;
            const QList<ManagedObjectPtr>& stored = relationship->storedDestinations();
            const auto leaveOut = [&](int at) {
                if (!removed)
                    kept = stored.mid(0, at);
                removed = true;
            };
            for (int at = 0; at < stored.size(); ++at) {
                const ManagedObject* destination = resolved(stored.at(at).data());
                if (destination && destination->entity() && !isA(destination->entity(), description->destinationEntity)) {
                    leaveOut(at);
                    lines.append(wrongKindText(QDir::toNativeSeparators(fileOf(object)), object, description->name,
                        destination, description->destinationEntity->name()));
                } else if (const QString refusal = classRefusal(object, description, destination); !refusal.isEmpty()) {
                    leaveOut(at);
                    lines.append(tr("%1: the %2 names the %3 in \"%4\": %5")
                                     .arg(QDir::toNativeSeparators(fileOf(object)), objectText(object),
                                         objectText(destination), QString::fromLatin1(description->name), refusal));
                } else if (removed) {
                    kept.append(stored.at(at));
                }
            }
            // A to-one relationship read with several destinations keeps its last, as the links are made.
            const QList<ManagedObjectPtr> staying = removed ? kept : stored;
            if (relationship->isToOne() && staying.size() > 1) {
                // The same object given twice (a skeleton read before and its file now) is one.
                QSet<QUuid> named;
                for (const ManagedObjectPtr& each : staying) {
                    const ManagedObject* one = resolved(each.data());
                    named.insert(one ? one->id() : each->id());
                }
                if (named.size() > 1) {
                    lines.append(tr("%1: the %2 names %3 objects in \"%4\", which holds one; the last is kept")
                                     .arg(QDir::toNativeSeparators(fileOf(object)), objectText(object))
                                     .arg(named.size())
                                     .arg(QString::fromLatin1(description->name)));
                    kept = { staying.last() };
                    removed = true;
                }
            }
            if (removed)
                relationship->setStoredDestinations(kept);
        }
    }
    return lines;
}

QStringList removeCycles(
    const QList<ManagedObject*>& objects, const std::function<QString(const ManagedObject*)>& fileOf)
{
    // What each class takes part in, worked out once for the class rather than for each of its objects:
    // the relationships a chain follows or lists, and those that embed. An object's own relationships are
    // read only for those.
    struct ClassLinks
    {
        QVector<int> chained;
        QVector<int> embedding;
    };
    QHash<const Entity*, ClassLinks> classes;
    const auto linksOf = [&classes](const Entity* entity) {
        auto found = classes.find(entity);
        if (found == classes.end()) {
            ClassLinks links;
            const QVector<RelationshipDescription*>& descriptions = entity->relationships();
            for (int r = 0; r < descriptions.size(); ++r) {
                const RelationshipDescription* description = descriptions.at(r);
                if (reachOf(entity, description) == Reach::Chain || walksChainOf(entity, description->name))
                    links.chained.append(r);
                if (isEmbedding(description))
                    links.embedding.append(r);
            }
            found = classes.insert(entity, links);
        }
        return found.value();
    };
    // The chains present among the objects, each named by the relationship whose links it follows, and
    // the links read on the other side of each pair, turned round.
    QList<QByteArray> chains;
    QHash<QByteArray, QHash<ManagedObject*, QList<ManagedObject*>>> listedIn;
    QHash<QByteArray, QByteArray> inverseOfChain;
    for (ManagedObject* object : objects) {
        const Entity* entity = object->entity();
        if (!entity)
            continue;
        for (const int r : linksOf(entity).chained) {
            const RelationshipDescription* description = entity->relationships().at(r);
            const QByteArray chain = chainName(entity, description);
            if (!chains.contains(chain)) {
                chains.append(chain);
                inverseOfChain.insert(chain, chain == description->name ? description->inverseName : description->name);
            }
            if (chain == description->name)
                continue;
            for (ManagedObject* listed : resolvedDestinations(object->relationships().at(r)))
                listedIn[chain][listed].append(object);
        }
    }
    QStringList lines;
    const auto textFor = [&](const ManagedObject* from, const QByteArray& relationship, const ManagedObject* to,
                             Reach reach, const QByteArray& chain) {
        lines.append(cycleText(QDir::toNativeSeparators(fileOf(from)), from, relationship, to, reach, chain));
    };

    // Containment: what each object embeds.
    const auto held = [&linksOf](ManagedObject* object) {
        QList<ManagedObject*> result;
        if (!object->entity())
            return result;
        for (const int r : linksOf(object->entity()).embedding)
            result += resolvedDestinations(object->relationships().at(r));
        return result;
    };
    for (const QList<ManagedObject*>& cycle : graphCycles(objects, held)) {
        ManagedObject* from = cycle.last();
        ManagedObject* to = cycle.first();
        for (ManagedRelationship* relationship : from->relationships()) {
            if (isEmbedding(relationship->description()) && removeStored(relationship, to))
                textFor(from, relationship->name(), to, Reach::Containment, QByteArray());
        }
    }

    CandidateLinks candidates;
    for (const QByteArray& chain : qAsConst(chains)) {
        const QHash<ManagedObject*, QList<ManagedObject*>> listed = listedIn.value(chain);
        const auto next = [&](ManagedObject* object) {
            return listed.value(object) + chainSuccessors(object, chain, &candidates);
        };
        // Only an object that walks the chain, or that one lists, has a link to follow: the walk starts
        // from those alone, and finds the same cycles in the same order.
        QList<ManagedObject*> starts;
        for (ManagedObject* object : objects) {
            if (walksChain(object, chain) || listed.contains(object))
                starts.append(object);
        }
        const QByteArray inverse = inverseOfChain.value(chain);
        for (const QList<ManagedObject*>& cycle : graphCycles(starts, next)) {
            ManagedObject* from = cycle.last();
            ManagedObject* to = cycle.first();
            // The link is read on either side of the pair, or on both.
            const bool here = removeStored(from->relationship(chain), to);
            const bool there = !inverse.isEmpty() && removeStored(to->relationship(inverse), from);
            if (here)
                textFor(from, chain, to, Reach::Chain, chain);
            else if (there)
                textFor(to, inverse, from, Reach::Chain, chain);
            if (here || there)
                continue;
            // Else a part of `from` closes it (a send to a return bus that leads back to the bus holding it).
            for (const PartLink& link : partLinksOf(from, chain)) {
                if (link.destination != to)
                    continue;
                auto* part = const_cast<ManagedObject*>(link.part);
                if (removeStored(part->relationship(link.relationship), to))
                    lines.append(partCycleText(QDir::toNativeSeparators(fileOf(from)), link, from));
                const ManagedRelationship* inverseSide = part->relationship(link.relationship);
                const QByteArray inverseName = inverseSide ? inverseSide->description()->inverseName : QByteArray();
                if (!inverseName.isEmpty())
                    removeStored(to->relationship(inverseName), part);
            }
        }
    }
    return lines;
}

QList<QList<ManagedObject*>> chainCycles(const QList<ManagedObject*>& objects, const QByteArray& chain)
{
    // The links read on the other side of the pair (a folder's items, a group's inputs), turned round.
    QHash<ManagedObject*, QList<ManagedObject*>> listedIn;
    for (ManagedObject* object : objects) {
        if (!object->entity())
            continue;
        for (const ManagedRelationship* relationship : object->relationships()) {
            const RelationshipDescription* description = relationship->description();
            if (description->name == chain || reachOf(object->entity(), description) != Reach::Chain
                || chainName(object->entity(), description) != chain)
                continue;
            for (ManagedObject* listed : resolvedDestinations(relationship)) {
                if (walksChain(listed, chain))
                    listedIn[listed].append(object);
            }
        }
    }
    const auto next = [&](ManagedObject* object) {
        QList<ManagedObject*> result = listedIn.value(object);
        if (!walksChain(object, chain))
            return result;
        const ManagedRelationship* relationship = object->relationship(chain);
        const QList<ManagedObjectPtr>& stored = relationship->storedDestinations();
        for (int i = relationship->isToOne() ? int(stored.size()) - 1 : 0; i >= 0 && i < int(stored.size()); ++i) {
            ManagedObject* each = resolved(stored.at(i).data());
            if (each && walksChain(each, chain))
                result.append(each);
        }
        return result;
    };
    return graphCycles(objects, next);
}

QString modelProblemsText(const QStringList& lines)
{
    return tr("These links of the project's object files break its model and were left out:\n%1")
        .arg(lines.join(QLatin1Char('\n')));
}

} // namespace model_check
