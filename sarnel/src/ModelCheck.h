#pragma once

// The links of a project checked against its schema: each destination of the class its relationship
// names, and no object reaching itself through the relationships that can lead back to their owner.
// The schema says which those are: every embedding (an object holds what it embeds, so a chain of
// them is a containment) and every relationship whose destination class admits its owner's (a
// folder's folder, a bus's output, a VCA's masters, a snapshot property's automated object...).
// A chain also follows what the parts of an object name of the objects that walk it, where those list
// the link as they list the chain's own (a bus's send leads the bus to the return it feeds, which lists
// it among its inputs, as its output does). Loading, validation, the build and
// every edit go by the same rules.
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

class Entity;
class ManagedObject;
class ManagedRelationship;
class RelationshipDescription;

namespace model_check {

// True when objects of `entity` are objects of `type` (the same entity or one derived from it).
bool isA(const Entity* entity, const Entity* type);

// How a relationship of an object of `owner` can lead back to its owner.
enum class Reach
{
    None,
    // An embedding: the destination is held by the owner.
    Containment,
    // A relationship whose destinations may be of the owner's class: a chain of it may close.
    Chain
};
Reach reachOf(const Entity* owner, const RelationshipDescription* description);

// The relationship of the pair whose links are followed for a chain: the to-one side, else the
// first name. A relationship without an inverse is its own.
QByteArray chainName(const Entity* owner, const RelationshipDescription* description);

// Why linking `destination` to the relationship would break the model, or empty when it would not:
// a destination of another class, or a link that closes a cycle.
QString linkRefusal(const ManagedRelationship* relationship, const ManagedObject* destination);

// Whether a part held by `holder` that names `destination` in the relationship `link` would close a cycle of a
// chain of the holder or of what holds it (a send in a bus's effects naming a return that leads back to the bus).
bool partLinkWouldCycle(const ManagedObject* holder, const RelationshipDescription* link, const ManagedObject* destination);

// One link an edit makes or breaks, named on one side (its inverse follows).
struct LinkEdit
{
    ManagedRelationship* relationship;
    ManagedObject* destination;
    bool added;
};

// Why linking `destination` would give an object without a file of its own a holder whose file does not
// embed it (a tag put in a bank folder): the save would write it nowhere and the next open lose it.
QString unwrittenRefusal(const ManagedRelationship* relationship, const ManagedObject* destination);

// Why linking `destination` would give an object its holder embeds in one file a second holder through another
// relationship, in another file or in none yet (a fade curve's point that an automation curve of another event
// holds): the save would write it into both files, and the next open refuse the second for an id read already.
// Also a second holder through a side the schema gives as its alternative, in any file (an automation point made
// a fade curve's start and end point): none of its links is then required, and it stays in the project with no
// holder that a save writes.
QString secondHolderRefusal(const ManagedRelationship* relationship, const ManagedObject* destination);

// Why the edits would leave an object of the project without a required link it holds (its folder, its
// owner, its chain's fader, a platform's encoding setting), or empty when none would. Without it the object
// leaves the project with no delete: its file is removed at the next save while what it holds keeps theirs,
// and another object given its place (a second fader, a second encoding setting) is not read back.
QString requirementRefusal(const QList<LinkEdit>& edits);

// The object as the messages name it: its class, its name when it has one, and its id.
QString objectText(const ManagedObject* object);

// Why the object is out of the project's graph: each required link it lacks ("its required "x" names
// nothing") or whose destination is out too. A destination in `out` (out as well, and named on its own) is
// left to that one.
QStringList unmetRequirements(ManagedObject* object, const QSet<ManagedObject*>& out);

// The line naming a link of the file left out as it is of the wrong class.
QString wrongKindText(const QString& file, const ManagedObject* owner, const QByteArray& relationship,
    const ManagedObject* destination, const QString& expected);

// Removes from the stored lists of the objects just read each destination that is not of the class its
// relationship names, before any link is made (the other side of a pair would otherwise make up for it),
// and all but the last of a to-one relationship's. Returns a line for each, naming file, object and
// relationship.
QStringList removeWrongKinds(
    const QList<ManagedObject*>& objects, const std::function<QString(const ManagedObject*)>& fileOf);

// Removes from the stored lists of the objects just read (links not yet made: their destinations may
// still be placeholders) each link that closes a cycle, walking every object and link once. Returns a
// line for each link removed, naming the file (`fileOf`), the object, the relationship and the reason.
QStringList removeCycles(
    const QList<ManagedObject*>& objects, const std::function<QString(const ManagedObject*)>& fileOf);

// The cycles that the objects just read (links not yet made) lie on or lead into through the chain's own links,
// read on either side of its pair, each in the order of its links (a to-one relationship read with several
// destinations counts its last). The links of parts are not followed.
QList<QList<ManagedObject*>> chainCycles(const QList<ManagedObject*>& objects, const QByteArray& chain);

// The text telling which links of the project's files break its model.
QString modelProblemsText(const QStringList& lines);

} // namespace model_check
