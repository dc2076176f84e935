#pragma once

#include "QtTestPrinters.h"

#include "ControlsTestSupport.h"

#include "Editor/EditorContext.h"
#include "Editor/EditorWidget.h"
#include "EditorView.h"
#include "Model/Mixer.h"
#include "Model/Event.h"
#include "Model/GroupTrack.h"
#include "Model/Snapshot.h"
#include "Model/Sound.h"
#include "Model/Timeline.h"
#include "UndoMacroScope.h"

#include <QApplication>
#include <QMenu>
#include <QTimer>

#include <ostream>

// The controls' fixture with an editor around it: a view, its editor widget and an editor
// context on the project mixer, as an editor window holds them, and snapshots made in code.
class DeckTest : public ControlsTest
{
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        mixer = qobject_cast<Mixer*>(project->workspace->mixer());
        editorView = std::make_unique<EditorView>(project->dataSet.get());
        editorWidget = new EditorWidget(editorView.get(), editorView.get());
        editorContext = new EditorContext(mixer, editorWidget);
    }

    void TearDown() override
    {
        editorView.reset();
        ControlsTest::TearDown();
    }

    Snapshot* newSnapshot()
    {
        auto* snapshot = project->make<Snapshot>("Snapshot");
        if (snapshot && mixer)
            snapshot->initializeNewSnapshot(mixer);
        return snapshot;
    }

    // A sound on the timeline of a new event: its properties take automation tracks.
    SingleSound* newSound()
    {
        UndoMacroScope edit(QStringLiteral("Add Sound"));
        auto* owner = project->make<Event>("Event");
        if (!owner)
            return nullptr;
        owner->objectCreated();
        owner->setUpNewEvent(project->workspace, false);
        auto* sound = project->make<SingleSound>("SingleSound");
        if (!sound || owner->groupTracks().isEmpty())
            return nullptr;
        sound->addRelationshipDestination("audioTrack", owner->groupTracks().first());
        sound->addRelationshipDestination("parameter", owner->timeline());
        return sound;
    }

    // The texts of the visible entries of the menu that a right click at the point opens (and
    // closes again); "<none>" when no menu opens.
    QStringList rightClickMenu(const QPointF& at)
    {
        QStringList seen{QStringLiteral("<none>")};
        QTimer::singleShot(0, [&] {
            if (auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                seen.clear();
                for (QAction* action : popup->actions()) {
                    if (action->isVisible() && !action->isSeparator())
                        seen << action->text();
                }
                popup->close();
            }
        });
        QTest::mouseClick(window(), Qt::RightButton, {}, windowPoint(at));
        QCoreApplication::processEvents();
        return seen;
    }

    Mixer* mixer = nullptr;
    std::unique_ptr<EditorView> editorView;
    EditorWidget* editorWidget = nullptr;
    // Owned by the editor widget.
    EditorContext* editorContext = nullptr;
};
