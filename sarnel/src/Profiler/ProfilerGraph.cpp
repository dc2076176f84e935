/*
 * Binds an automation lane to the quantity it shows and derives the lane's name from it.
 * initialize stores the type and instance id as properties, and displayName reads them back on
 * each call, so a name is never stored here. Parameter value graphs also need the descriptor of
 * the automated property for their name.
 */
#include "ProfilerGraph.h"

#include "Framework/TextUtilities.h"
#include "Model/AutomatableObject.h"
#include "Model/PropertyDescriptor.h"

void ProfilerGraph::initialize(AutomatableObject* object, int graphType, int instanceId)
{
    setAutomatedProperty(object, graphType == ParameterValue ? QStringLiteral("cursorPosition") : QString());
    setPropertyValue("graphType", graphType);
    setPropertyValue("instanceId", instanceId);
    // Must come last, since the name depends on the automated property, the type and the instance
    // id set above.
    updateForNameChange();
}

QString ProfilerGraph::displayName() const
{
    if (graphType() == ParameterValue) {
        // Without a descriptor the name falls through to the type's fixed text, "Show Graph".
        if (PropertyDescriptor* descriptor = propertyDescriptor())
            return QStringLiteral("%1: %2").arg(alphabeticLabel(instanceId()), descriptor->displayName());
    }
    return graphTypeName(graphType());
}

QString ProfilerGraph::graphTypeName(int graphType)
{
    switch (graphType) {
    case None:
        return QString();
    case CPU:
        return QStringLiteral("CPU");
    case Memory:
        return QStringLiteral("Memory");
    case Levels:
        return QStringLiteral("Levels");
    case VoicesTotal:
        return QStringLiteral("Voices (Total)");
    case InstancesTotal:
        return QStringLiteral("Instances (Total)");
    case Lifespans:
        return QStringLiteral("Lifespans");
    case VoicesSelf:
        return QStringLiteral("Voices (Self)");
    case InstancesSelf:
        return QStringLiteral("Instances (Self)");
    case FileIO:
        return QStringLiteral("File I/O");
    case ParameterValue:
        return QStringLiteral("Show Graph");
    default:
        return QStringLiteral("Graph");
    }
}
