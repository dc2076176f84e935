#pragma once

#include <QObject>
#include <QPointer>
#include <QScriptValue>

#include "ManagedObjectDataSet.h"
class ScriptSystem;

// The script objects of a second project that a script opened or created, gathered on one
// script object of their own (`project`, `menu`, `ui`, `window` and `close`). They live in the
// calling environment's engine, which is the parent; the other project's own environments are
// untouched. The object ends when the other project closes, when the engine goes, or when no
// script refers to it any more.
class RemoteScriptSystem : public QObject
{
    Q_OBJECT
public:
    RemoteScriptSystem(ScriptSystem* creator, ManagedObjectDataSet* dataSet);

    // Null once the other project has closed.
    ManagedObjectDataSet* dataSet() const { return mDataSet; }
    QScriptValue wrapper() const { return mWrapper; }

private slots:
    // The other project closes: its objects' wrappers are reset and this object goes.
    void detachDataSet();

private:
    QScriptValue mWrapper;
    QPointer<ManagedObjectDataSet> mDataSet;
};
