/*
 * Feeds legacy XML, from memory or from disk, to a MorvikDecoder and hands the tests the object
 * graph with the decoder's messages and a count of its decodedObject signals. The decode functions
 * share decodeDevice, which works against one model manager built on first use. The lookup helpers
 * walk the graph by relationship name and take a null object as one without destinations, so calls
 * can be nested. Objects found this way are good only while the Decoded they came from lives.
 */
#include "LegacyFixtures.h"

#include "MigrationResources.h"
#include "MigrationServices.h"
#include "ModelManager.h"
#include "MorvikDecoder.h"
#include "SchemaResources.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <memory>

namespace legacy_test {

ModelManager& legacyManager()
{
    static std::unique_ptr<ModelManager> manager = [] {
        initSchemaResources();
        initMigrationResources();
        // The migration models create their policies as they load.
        registerMigrationServices();
        auto made = std::make_unique<ModelManager>();
        made->load(QString::fromLatin1(ModelManager::DefaultModelFolder));
        return made;
    }();
    return *manager;
}

// The destructor also runs on the object moved from, so the move has to leave its root empty;
// otherwise releaseGraph would take apart the graph that the new object holds.
Decoded::Decoded(Decoded&& other) noexcept
    : root(std::move(other.root))
    , messages(std::move(other.messages))
    , emitted(other.emitted)
{
}

Decoded::~Decoded()
{
    MorvikDecoder::releaseGraph(root.data());
}

namespace {

Decoded decodeDevice(QIODevice* device, bool workspace, const QString& folder)
{
    // Declared ahead of the decoder so that it outlives it, since the lambda connected below
    // refers to result.
    Decoded result;
    MorvikDecoder decoder(device);
    QObject::connect(&decoder, &MorvikDecoder::decodedObject, [&result](ManagedObject*) { ++result.emitted; });
    result.root = workspace ? decoder.decodeWorkspace(&legacyManager(), folder) : decoder.decodeProject(&legacyManager());
    result.messages = decoder.messages();
    return result;
}

} // namespace

Decoded decodeProjectXml(const QByteArray& xml)
{
    QBuffer buffer;
    buffer.setData(xml);
    buffer.open(QIODevice::ReadOnly);
    return decodeDevice(&buffer, false, QString());
}

Decoded decodeProjectFile(const QString& path)
{
    QFile file(path);
    // ASSERT_TRUE can't be used in a function that returns a value, so a failed open is reported
    // and the decode still runs.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(path);
    return decodeDevice(&file, false, QString());
}

Decoded decodeWorkspaceFile(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(path);
    return decodeDevice(&file, true, QFileInfo(path).absolutePath());
}

QByteArray projectXml(const QByteArray& children)
{
    return "<?xml version=\"1.0\"?>\n<project><name>Proj</name><version>4</version>" + children + "</project>\n";
}

QByteArray eventProjectXml(const QByteArray& eventChildren, const QByteArray& soundDefs)
{
    return projectXml(soundDefs + "<eventgroup><name>Group</name><event><name>Ev</name>" + eventChildren
        + "</event></eventgroup>");
}

QList<ManagedObject*> children(const ManagedObject* object, const char* relationship)
{
    return object ? object->relationshipDestinations(QByteArray(relationship)) : QList<ManagedObject*>();
}

ManagedObject* child(const ManagedObject* object, const char* relationship)
{
    const QList<ManagedObject*> all = children(object, relationship);
    return all.isEmpty() ? nullptr : all.first();
}

// With several destinations of the same name the first one is returned.
ManagedObject* named(const ManagedObject* object, const char* relationship, const QString& name)
{
    for (ManagedObject* candidate : children(object, relationship))
        if (candidate->stringPropertyValue("name") == name)
            return candidate;
    return nullptr;
}

QStringList names(const ManagedObject* object, const char* relationship)
{
    QStringList result;
    for (ManagedObject* candidate : children(object, relationship))
        result.append(candidate->stringPropertyValue("name"));
    return result;
}

ManagedObject* firstEvent(const ManagedObject* project)
{
    return child(child(project, "eventgroups"), "events");
}

} // namespace legacy_test
