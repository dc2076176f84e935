#pragma once

#include "ManagedObjectPtr.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QVector>

class Model;
class QIODevice;

// Reader of legacy project and workspace XML. Only its construction and destruction exist
// here; decoding belongs to the legacy import.
class MorvikDecoder : public QObject
{
    Q_OBJECT
public:
    // The caller opened the device for reading and keeps owning it.
    explicit MorvikDecoder(QIODevice* device);
    ~MorvikDecoder() override;

    QIODevice* device() const { return mDevice; }
    Model* legacyModel() const { return mModel; }

signals:
    void decodedObject(ManagedObject* object);

private:
    QIODevice* mDevice;
    Model* mModel = nullptr;
    ManagedObjectPtr mObject;
    QHash<QString, ManagedObject*> mLookups[7];
    QList<ManagedObject*> mList;
    QVector<ManagedObject*> mVector;
};
