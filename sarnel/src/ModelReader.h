#pragma once

#include <QHash>
#include <QList>
#include <QString>

class Model;
class QIODevice;
class QXmlStreamReader;

// Reads one model file (".model", or an included ".pmodel") into a Model.
class ModelReader
{
public:
    // Reads a whole model file; null when it has no "model" element. The model is not
    // finalised.
    static Model* read(QIODevice* device);
    static Model* readFile(const QString& path);

private:
    explicit ModelReader(Model* model, bool isInclude);
    void readDocument(QXmlStreamReader& xml);
    void readEntity(QXmlStreamReader& xml);
    void readInclude(const QString& path);
    void linkSuperEntities();

    Model* mModel;
    bool mIsInclude;
    QString mRootEntityName;
    // Super entity name to the names of the entities that name it.
    QHash<QString, QList<QString>> mPendingSuperLinks;
    QList<QString> mPendingSuperOrder;
};
