#pragma once

#include "SchemaEnumerations.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

class Entity;

// One relationship of one schema entity. Enumerations hold -1 while not given.
class RelationshipDescription
{
public:
    // Position in the entity's relationship list; -1 until resolved.
    int index = -1;
    QByteArray name;
    QByteArray inverseName;
    NullifyBehavior::Behavior nullifyBehavior = NullifyBehavior::Invalid;
    Cardinality::Type cardinality = Cardinality::Invalid;
    Ordering::Type ordering = Ordering::Invalid;
    // Null while the attribute is absent; an attribute written empty is set.
    QString destinationType;
    Entity* destinationEntity = nullptr;
    // Null while absent. An entity name, or Path(object path).
    QString autoGenerate;
    Entity* autoGenerateEntity = nullptr;
    QByteArray autoGeneratePath;
    StorageType::Type storageType = StorageType::Invalid;
    EncodingMethod::Method encodingMethod = EncodingMethod::Invalid;
    CopyBehavior::Behavior copyBehavior = CopyBehavior::Invalid;
    LoadingMethod::Method loadingMethod = LoadingMethod::Invalid;
    // The text as read (null when absent); after resolution a bool or a predicate text.
    QVariant isRequired;
    QString typeOrdering;
    QList<Entity*> typeOrderingEntities;
    RelationshipDescription* inverse = nullptr;
    // Read from a "relationship-override" element.
    bool isOverride = false;

    // A description with every enumeration's default but the cardinality, which stays unset.
    static RelationshipDescription defaults(const QByteArray& name);

    // Fills every attribute left unset from `other`. Name, index, typeOrdering and the
    // resolved pointers are not inherited.
    void inheritUnset(const RelationshipDescription& other);

    // Defaults, index, isRequired normalisation and the entity, inverse, autoGenerate and
    // typeOrdering look-ups, all against the owner's model.
    void resolve(const Entity& owner);

    // True when isRequired resolved to a predicate text rather than a bool.
    bool hasRequiredExpression() const;
};
