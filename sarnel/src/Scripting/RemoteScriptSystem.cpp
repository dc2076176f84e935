#include "Scripting/RemoteScriptSystem.h"

#include "ManagedObjectDataSet.h"

RemoteScriptSystem::RemoteScriptSystem(ManagedObjectDataSet* dataSet, QObject* engine)
    : QObject(engine)
    , mDataSet(dataSet)
{
}
