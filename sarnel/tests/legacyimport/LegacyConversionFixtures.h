#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariant>

class ManagedObject;
class ModelManager;

namespace legacy_test {

// One object of a converted project as read back from its files.
struct ConvertedObject
{
    QString entity;
    QUuid id;
    QMap<QString, QVariant> values;
    QMap<QString, QList<QUuid>> links;

    QVariant value(const char* name) const { return values.value(QString::fromLatin1(name)); }
    QList<QUuid> linked(const char* relationship) const { return links.value(QString::fromLatin1(relationship)); }
};

// The objects that converting a decoded legacy graph wrote, with the step's files.
struct Converted
{
    QMap<QUuid, ConvertedObject> byId;
    QStringList files;
    QString schema;
    // What the steps could not carry, one line per kind.
    QStringList uncarried;

    QList<ConvertedObject> ofEntity(const QString& entity) const;
    // The object of the entity with the name; an empty one when there is none.
    ConvertedObject named(const QString& entity, const QString& name) const;
    ConvertedObject first(const ConvertedObject& object, const char* relationship) const;
    QList<ConvertedObject> all(const ConvertedObject& object, const char* relationship) const;
};

// Writes the decoded graph as the one object file of the legacy model, then migrates it to
// `target` (empty: the manager's current schema) in a folder of the caller's, with the legacy
// manager or the one given. Throws what the migration throws.
Converted convertLegacy(ManagedObject* root, bool workspace, const QString& folder, const QString& target,
    ModelManager* manager = nullptr);

// A manager like the legacy one whose first release schema generates no fader in bus effect
// chains; loaded once.
ModelManager& managerWithoutGeneratedFaders();

} // namespace legacy_test
