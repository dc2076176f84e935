#pragma once

#include "ManagedObjectPtr.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QUuid>

class ManagedObject;
class ManagedObjectDataSetRegistry;
class ManagedRelationship;

// Replaces the placeholders in the relationships of a set of objects by the objects they
// stand for, once those exist: it finishes every copy and every set of objects read from
// files. For a reload it first takes the old objects out of the graph and afterwards gives
// the objects read again the places the old ones had; for a load it sorts the transient
// ordered relationships.
class ManagedObjectBuilder : public QObject
{
    Q_OBJECT
public:
    explicit ManagedObjectBuilder(
        ManagedObjectDataSetRegistry* registry = nullptr, QObject* parent = nullptr);
    ~ManagedObjectBuilder() override;

    // Resolves the placeholders of the objects and of the objects `detachObjects` touched.
    // With `undoable` the links are undoable commands (they join an open macro).
    void buildObjects(const QList<ManagedObject*>& objects, bool undoable);
    // Puts the objects read again where the detached ones were in transient ordered lists.
    void removeResolvedPlaceholders();
    // Orders every transient ordered relationship by type, then by the display text of the
    // file that holds each destination, in the order of the user's language (`nameCollator`).
    void sortTransientOrderedRelationships(const QList<ManagedObject*>& objects);
    // Whether the relationship is one a load sorts, and the place its destination would take
    // among the others there, in the order the load gives (-1 for a relationship a load leaves
    // as stored, or the others out of that order: a list arranged by hand keeps its arrangement).
    static int loadedOrderPlace(ManagedRelationship* relationship, ManagedObject* destination);
    // Takes objects whose files are read again out of their relationships, leaving
    // placeholders where others point at them, and frees their ids for the next read.
    void detachObjects(const QList<ManagedObject*>& objects, ManagedObjectDataSetRegistry* registry);
    // Replaces the resolved placeholders of one relationship; false while some stay unresolved.
    bool linkRelationship(ManagedRelationship* relationship);
    // Whether the object is of the class the relationship names; one that is not is noted and not linked.
    bool isOfDestinationClass(ManagedRelationship* relationship, ManagedObject* object) const;
    // The objects come of one file decoded alone: their references to objects of other files stay
    // unresolved by design and are not logged as missing.
    void setPartialDecode(bool partial) { mPartialDecode = partial; }

signals:
    void progressMade(int progress, int totalSteps);

private:
    // Adds the owner of a link to the destination's inverse relationship.
    void linkInverse(ManagedRelationship* relationship, ManagedObject* destination);
    void linkWithCommands(ManagedRelationship* relationship);
    void replaceWithPlaceholder(ManagedRelationship* relationship, ManagedObject* object);

    ManagedObjectDataSetRegistry* mRegistry;
    bool mPartialDecode = false;
    QList<ManagedObjectPtr> mAffectedObjects;
    QList<ManagedRelationship*> mPlaceholderRelationships;
    QSet<ManagedRelationship*> mTouched;
    QHash<ManagedRelationship*, QHash<QUuid, int>> mInverseIndexes;
    // How many links each inverse list without an index got in this build.
    QHash<ManagedRelationship*, int> mInverseSearches;
};
