/*
 * Merges the MIME representations of several managed objects into one QMimeData, and gives
 * subclasses a helper that runs a load over a list of objects.
 */
#include "ManagedObjectMimeData.h"

#include "LoadObjectsOperation.h"
#include "ManagedObject.h"

#include <QStringList>
#include <QUrl>

void ManagedObjectMimeData::setTextAndUrls(QMimeData* mimeData, const QList<ManagedObject*>& objects)
{
    QStringList texts;
    QList<QUrl> urls;
    for (const ManagedObject* object : objects) {
        if (!object)
            continue;
        // Formats other than plain text and URI list are passed over, so they never reach the mime
        // data.
        const QHash<QString, QVariant> representations = object->mimeData();
        for (auto it = representations.cbegin(); it != representations.cend(); ++it) {
            if (it.key() == QLatin1String("text/plain"))
                texts.append(it.value().toString());
            else if (it.key() == QLatin1String("text/uri-list"))
                urls.append(it.value().toUrl());
        }
    }
    if (!texts.isEmpty()) {
        // Texts "a" and "b" become "a\r\nb"; with no text at all, whatever mimeData already held
        // stays.
        const QString text = texts.join(QStringLiteral("\r\n"));
        mimeData->setText(text);
        mimeData->setData(QStringLiteral("text/plain; charset=system"), text.toUtf8());
    }
    if (!urls.isEmpty())
        mimeData->setUrls(urls);
}

QList<ManagedObject*> ManagedObjectMimeData::loadedObjects(const QList<ManagedObject*>& objects)
{
    // The load gets the list as passed; the result keeps its order and duplicates.
    LoadObjectsOperation load(objects);
    load.execute();
    QList<ManagedObject*> result;
    for (ManagedObject* object : objects) {
        if (object)
            result.append(object);
    }
    return result;
}
