#pragma once

#include "LegacyTestFiles.h"
#include "ManagedObject.h"
#include "ManagedObjectPtr.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class ModelManager;

namespace legacy_test {

// The model manager over the embedded schema, migration and legacy models, with the
// migration policies registered.
ModelManager& legacyManager();

// The decoded graph, unlinked (and so freed) when this goes.
struct Decoded
{
    Decoded() = default;
    Decoded(Decoded&& other) noexcept;
    Decoded(const Decoded&) = delete;
    Decoded& operator=(const Decoded&) = delete;
    ~Decoded();

    ManagedObjectPtr root;
    QStringList messages;
    int emitted = 0;
};

// A legacy project read from memory or from a file.
Decoded decodeProjectXml(const QByteArray& xml);
Decoded decodeProjectFile(const QString& path);
Decoded decodeWorkspaceFile(const QString& path);

// A project named "Proj" around the given children.
QByteArray projectXml(const QByteArray& children);
// A project "Proj" with group "Group" holding one event "Ev" with the given children, after
// the sound definitions given.
QByteArray eventProjectXml(const QByteArray& eventChildren, const QByteArray& soundDefs = QByteArray());

QList<ManagedObject*> children(const ManagedObject* object, const char* relationship);
// The first destination, or null.
ManagedObject* child(const ManagedObject* object, const char* relationship);
ManagedObject* named(const ManagedObject* object, const char* relationship, const QString& name);
QStringList names(const ManagedObject* object, const char* relationship);

// The project's first event of its first group.
ManagedObject* firstEvent(const ManagedObject* project);

} // namespace legacy_test
