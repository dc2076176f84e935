#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariant>

class Model;

// Files the legacy tests write for the decoder and the conversion to read, and the objects read back from the files
// written: the import tests and the application's round trip share them.
namespace legacy_test {

// Writes the bytes, making the folders on the way.
void writeFile(const QString& path, const QByteArray& bytes);
// A 16-bit mono PCM wave file of the given length.
void writeWave(const QString& path, int frames, int rate);

// One object of a converted or saved project as read back from its files.
struct ConvertedObject
{
    QString entity;
    QUuid id;
    QMap<QString, QVariant> values;
    QMap<QString, QList<QUuid>> links;

    QVariant value(const char* name) const { return values.value(QString::fromLatin1(name)); }
    QList<QUuid> linked(const char* relationship) const { return links.value(QString::fromLatin1(relationship)); }
};

// The objects read back from a project's files; for a conversion, with the step's files.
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

// Reads the object files with the schema into `into`, each link a file stores on one side added to the other side.
void readObjectFiles(Model* schema, const QStringList& paths, Converted& into);

} // namespace legacy_test
