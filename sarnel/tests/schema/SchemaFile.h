#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

// A plain reading of a schema model file for tests: the elements and attributes exactly as
// written, includes followed, no defaults applied and no inheritance resolved.
struct SchemaMember
{
    QString tag; // "property", "relationship" or "relationship-override"
    QHash<QString, QString> attributes;

    bool has(const QString& name) const { return attributes.contains(name); }
    QString value(const QString& name) const { return attributes.value(name); }
    QString name() const { return attributes.value(QStringLiteral("name")); }
};

struct SchemaEntity
{
    QHash<QString, QString> attributes;
    QVector<SchemaMember> members;
    QStringList unknownChildren;

    QString name() const { return attributes.value(QStringLiteral("name")); }
    QString value(const QString& name) const { return attributes.value(name); }
    QStringList superEntities() const;
    bool isAbstract() const;
    bool isGlobal() const;
    bool isSingleton() const;
    bool isOptionalSingleton() const;
    bool isLazyLoadSupported() const;
    bool isUndoSupported() const;
    int count(const QString& tag) const;
};

// The fields a relationship description carries, after the inherited ones are merged in
// the way the model finalisation merges them (an override replaces only what it gives).
struct EffectiveRelationship
{
    QString declaringEntity;
    QHash<QString, QString> attributes;
    QString value(const QString& name) const { return attributes.value(name); }
};

class SchemaFile
{
public:
    // Reads a model file and its includes; false with a message when it cannot.
    bool read(const QString& path, QString* error);

    QString modelName;
    QString rootEntity;
    QVector<SchemaEntity> entities;

    const SchemaEntity* entity(const QString& name) const;
    // True when `name` is `base` or derives from it.
    bool isA(const QString& name, const QString& base) const;
    // Entity names whose super-entity chain loops back on itself.
    QStringList inheritanceCycles() const;
    // Relationships of an entity, inherited ones included, keyed by name. Problems (an
    // override of nothing, a relationship declared twice) are appended to `problems`.
    QHash<QString, EffectiveRelationship> effectiveRelationships(const QString& entity,
                                                                 QStringList* problems) const;

private:
    bool readFile(const QString& path, bool isInclude, QString* error);
    QHash<QString, int> mIndex;
    QStringList mCycles;
};

// Truth rule of the boolean entity and property attributes: false when absent, empty,
// "0" or "false" in any letter case, true for any other text.
bool schemaFileTruth(const QString& text);
