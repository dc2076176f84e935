#pragma once

#include "Framework/MakeUniqueName.h"

#include <QList>
#include <QString>
#include <QStringList>

class ManagedObject;

// Class filters over object lists: each element is tested with the Qt object cast, so
// subclasses count; nulls and other classes are dropped, duplicates and order stay.
template <typename T, typename U> QList<T*> filterObjectsOfType(const QList<U*>& objects)
{
    QList<T*> result;
    for (U* object : objects) {
        if (T* typed = qobject_cast<T*>(object))
            result.append(typed);
    }
    return result;
}

template <typename T, typename U> T* firstObjectOfType(const QList<U*>& objects)
{
    for (U* object : objects) {
        if (T* typed = qobject_cast<T*>(object))
            return typed;
    }
    return nullptr;
}

// True for a non-empty list of which every element is an event (a tag).
bool allEvents(const QList<ManagedObject*>& objects);
bool allTags(const QList<ManagedObject*>& objects);
// True when the class registered for the object's entity is exactly Event: snapshots and
// profiler sessions, derived from events, are not. Also answers for objects not loaded yet.
bool isPlainEvent(const ManagedObject* object);

// A name for a bus among the objects: the base name when no object bears it (without regard to
// letter case), else the first free name of the pattern. `existing` gets the last namesake.
template <typename T>
QString uniqueNameAmong(const QString& baseName, const QList<T*>& objects, int options = 0, T** existing = nullptr)
{
    QStringList names;
    for (T* object : objects) {
        names.append(object->name());
        if (existing && object->name().compare(baseName, Qt::CaseInsensitive) == 0)
            *existing = object;
    }
    return makeUniqueName(baseName, names, QStringLiteral("%1 (%2)"), options);
}

// The object's own name unless another object of the list bears it.
template <typename T>
QString uniqueNameAmongOthers(T* object, QList<T*> objects, int options = 0, T** existing = nullptr)
{
    objects.removeAll(object);
    return uniqueNameAmong<T>(object->name(), objects, options, existing);
}
