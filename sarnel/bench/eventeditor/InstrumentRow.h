#pragma once

// The big event of the event editor's benchmarks: a new event whose first group track holds a
// row of instruments, one a second from the first's start, each 1.5 s long so that it overlaps
// the next and every pair is crossfaded.

#include "Model/AutomationModelClasses.h"
#include "Model/Event.h"
#include "Model/EventModelClasses.h"
#include "Model/GroupTrack.h"
#include "Model/MasterEventFolder.h"
#include "Model/Module.h"
#include "Model/NewObject.h"
#include "Model/Sound.h"
#include "Model/Timeline.h"
#include "Model/WorkspaceModelClasses.h"
#include "ModelManager.h"
#include "ProjectModelClasses.h"
#include "ToolSettingsClasses.h"
#include "UndoMacroScope.h"
#include "Workspace.h"
#include "WorkspaceDataSet.h"

#include <QList>

namespace ZevoBench {

// The row's event in the project, made as one undo step; it holds what it made until it goes,
// which must be before the project does.
struct InstrumentRow
{
    InstrumentRow(WorkspaceDataSet* project, int count, double firstStart = 0.0)
    {
        Workspace* workspace = project->workspace();
        UndoMacroScope macro(QStringLiteral("Bench"));
        ManagedObjectPtr made = createNewObject(workspace->masterEventFolder(), QStringLiteral("Event"));
        held.append(made);
        event = qobject_cast<Event*>(made.data());
        event->setUpNewEvent(workspace, true);
        event->addGroupTrack(QString());
        GroupTrack* track = event->groupTracks().first();
        for (int i = 0; i < count; ++i) {
            ManagedObjectPtr sound = createNewObject(event, QStringLiteral("SingleSound"));
            held.append(sound);
            auto* module = qobject_cast<Module*>(sound.data());
            module->setAudioTrack(track, false);
            module->setParameter(event->timeline(), false);
            module->setStart(firstStart + i * 1.0, false);
            module->setLength(1.5, true);
            modules.append(module);
        }
    }

    QList<ManagedObjectPtr> held;
    Event* event = nullptr;
    QList<Module*> modules;
};

} // namespace ZevoBench
