#pragma once

#include <QList>
#include <QMimeData>

class ManagedObject;

// Mime data that carries managed objects, with their ids as plain text and, for objects
// that stand for files, their URLs.
class ManagedObjectMimeData : public QMimeData
{
    Q_OBJECT
public:
    // Fills "text/plain" (also as "text/plain; charset=system") and the URL list from the
    // objects' MIME representations.
    static void setTextAndUrls(QMimeData* mimeData, const QList<ManagedObject*>& objects);

protected:
    // The objects with the files of skeletons read (null entries dropped).
    static QList<ManagedObject*> loadedObjects(const QList<ManagedObject*>& objects);
};
