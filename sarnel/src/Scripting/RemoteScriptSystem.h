#pragma once

#include <QObject>
#include <QPointer>
#include <QScriptValue>

#include "ManagedObjectDataSet.h"


// The script objects of a second project that a script opened or created, gathered on one
// script object of their own. Its parent is the engine of the script system that made it.
//
// Stand-in: nothing creates one yet; the engine locks and script objects already route through it.
class RemoteScriptSystem : public QObject
{
    Q_OBJECT
public:
    RemoteScriptSystem(ManagedObjectDataSet* dataSet, QObject* engine);

    ManagedObjectDataSet* dataSet() const { return mDataSet; }
    QScriptValue wrapper() const { return mWrapper; }

private:
    QPointer<ManagedObjectDataSet> mDataSet;
    QScriptValue mWrapper;
};
