#pragma once

#include "ManagedObjectPtr.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QVector>

class Model;
class ModelManager;
class QIODevice;

// Reader of legacy project and workspace XML. Decoding belongs to the legacy import, which
// brings the legacy models: until then no legacy file decodes (the decode calls answer null)
// and there are no warnings.
class MorvikDecoder : public QObject
{
    Q_OBJECT
public:
    // The caller opened the device for reading and keeps owning it.
    explicit MorvikDecoder(QIODevice* device);
    ~MorvikDecoder() override;

    QIODevice* device() const { return mDevice; }
    Model* legacyModel() const { return mModel; }

    // The root object of the decoded legacy model, or null.
    ManagedObject* decodeProject(ModelManager* manager);
    // The same for a legacy workspace, whose files lie in `folder` (absolute).
    ManagedObject* decodeWorkspace(ModelManager* manager, const QString& folder);
    // What decoding had to warn about.
    QStringList warnings() const { return mWarnings; }

signals:
    void decodedObject(ManagedObject* object);

private:
    QIODevice* mDevice;
    Model* mModel = nullptr;
    ManagedObjectPtr mObject;
    QHash<QString, ManagedObject*> mLookups[7];
    QList<ManagedObject*> mList;
    QVector<ManagedObject*> mVector;
    QStringList mWarnings;
};
