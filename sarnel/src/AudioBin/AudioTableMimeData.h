#pragma once

#include "ManagedObjectPtr.h"

#include <QList>
#include <QMimeData>
#include <QStringList>

class ManagedObject;

// The mime data of a drag of audio-table entries: the dragged keys; its text is the keys, one a
// line.
class AudioTableMimeData : public QMimeData
{
    Q_OBJECT
public:
    explicit AudioTableMimeData(const QStringList& keys);

    QStringList keys() const { return mKeys; }

private:
    QStringList mKeys;
};

// New programmer sounds of the owner's project, one per dragged key in order, each named by its
// key: what a drop of entries on a track makes.
QList<ManagedObjectPtr> createProgrammerSoundsFromKeys(const AudioTableMimeData* data, const ManagedObject* owner);
