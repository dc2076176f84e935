/*
 * Turns application-wide key and drag events into actions on the event or view shown in an editor
 * stack. One shared filter receives them from Qt, drops the types no stack handles and offers the
 * rest to the EditorWidgetEventFilter objects, which register on construction and leave on
 * destruction. Each of those checks that the watched widget belongs to its own pages or window,
 * then asks the editor widget for the context current at that moment, so a change of the shown
 * event needs no update here.
 */
#include "Editor/EditorWidgetEventFilter.h"

#include "Commands/MixerViewCommands.h"
#include "Commands/ProfilerCommands.h"
#include "Commands/SnapshotScopeCommands.h"
#include "Editor/EditorContext.h"
#include "Editor/EditorWidget.h"
#include "Framework/Log.h"
#include "ManagedObjectDragDropMimeData.h"
#include "Model/Event.h"
#include "Model/Mixer.h"
#include "Model/Parameter.h"
#include "Model/Ruler.h"
#include "Model/Runtime/RuntimeEvent.h"
#include "Model/Runtime/RuntimePathSource.h"
#include "ProfilerSession.h"
#include "Workspace/WorkspaceWindowArea.h"
#include "WorkspaceWindowEventMap.h"

#include <QApplication>
#include <QDragMoveEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTextEdit>

#include <memory>

namespace {

// The one application filter that hands the events an editor stack may want to every editor
// stack's filter, newest first, until one consumes it. It watches the application only while an
// editor stack exists: every event of the application passes an installed filter.
class SharedEditorEventFilter : public QObject
{
public:
    static SharedEditorEventFilter* instance()
    {
        // The filter is a child of the application object and dies with it; the QPointer then
        // reads null, so a later call builds a new one instead of returning a dangling pointer.
        static QPointer<SharedEditorEventFilter> shared;
        if (!shared)
            shared = new SharedEditorEventFilter;
        return shared;
    }

    void add(EditorWidgetEventFilter* filter)
    {
        // The list is tested before the new entry goes in, so the first stack installs the filter
        // on the application and a second one, finding one entry, just joins.
        if (mFilters.isEmpty() && qApp)
            qApp->installEventFilter(this);
        mFilters.prepend(filter);
    }
    void remove(EditorWidgetEventFilter* filter)
    {
        mFilters.removeOne(filter);
        if (mFilters.isEmpty() && qApp)
            qApp->removeEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!EditorWidgetEventFilter::isFilteredType(event->type()))
            return false;
        // A filter may go away while an earlier one handles the event (a drop can close a view).
        const QList<QPointer<EditorWidgetEventFilter>> filters = mFilters;
        for (const QPointer<EditorWidgetEventFilter>& filter : filters) {
            if (filter && filter->eventFilter(watched, event))
                return true;
        }
        return false;
    }

private:
    SharedEditorEventFilter()
        : QObject(qApp)
    {
    }

    QList<QPointer<EditorWidgetEventFilter>> mFilters;
};

} // namespace

EditorWidgetEventFilter::EditorWidgetEventFilter(EditorWidget* editorWidget, QStackedWidget* pageStack)
    : QObject(pageStack)
    , mEditorWidget(editorWidget)
    , mPageStack(pageStack)
{
    pageStack->setAcceptDrops(true);
    SharedEditorEventFilter::instance()->add(this);
    connect(editorWidget, &EditorWidget::editorContextChanged, this, &EditorWidgetEventFilter::printActiveEvent);
}

EditorWidgetEventFilter::~EditorWidgetEventFilter()
{
    // This has to happen here: QPointers to this object are cleared in the QObject destructor,
    // which runs later, and from then on the entry could no longer be found by its pointer.
    SharedEditorEventFilter::instance()->remove(this);
}

bool EditorWidgetEventFilter::isFilteredType(int type)
{
    // These types mirror the cases of eventFilter below. A type handled there but left out here
    // would never reach it through the shared filter.
    switch (type) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::DragLeave:
    case QEvent::Drop:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::WindowActivate:
        return true;
    default:
        return false;
    }
}

bool EditorWidgetEventFilter::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop: {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || !(widget == mPageStack || mPageStack->isAncestorOf(widget)))
            return false;
        // Enter and move events derive from QDropEvent in Qt, so one cast serves all three. Only a
        // real drop runs a command; the other two just test whether one could run.
        auto* drag = static_cast<QDropEvent*>(event);
        if (!handleDrop(drag->mimeData(), event->type() == QEvent::Drop))
            return false;
        if (event->type() == QEvent::DragEnter)
            mDragTarget = widget;
        drag->acceptProposedAction();
        return true;
    }
    case QEvent::DragLeave:
        if (watched && watched == mDragTarget.data()) {
            mDragTarget = nullptr;
            return true;
        }
        return false;
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        auto* widget = qobject_cast<QWidget*>(watched);
        // A key that the focus widget ignores is offered by Qt to its parents in turn, and each
        // offer passes the application filter. The focus test makes one press count once, and line
        // and text edits keep their keys for typing.
        if (!widget || !widget->hasFocus() || widget->window() != mPageStack->window()
            || qobject_cast<QLineEdit*>(widget) || qobject_cast<QTextEdit*>(widget))
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (!handleKey(key))
            return false;
        key->accept();
        return true;
    }
    case QEvent::WindowActivate:
        if (watched == mPageStack->window())
            printActiveEvent();
        return false;
    default:
        return false;
    }
}

bool EditorWidgetEventFilter::handleDrop(const QMimeData* data, bool drop)
{
    EditorContext* context = mEditorWidget->currentContext();
    if (!context)
        return false;
    const auto* dragData = qobject_cast<const ManagedObjectDragDropMimeData*>(data);
    if (!dragData)
        return false;
    const QList<ManagedObject*> objects = dragData->objects();
    if (objects.isEmpty())
        return false;
    // Objects of another open project cannot join this one's views.
    if (drop && (!context->mixer() || objects.first()->model() != context->mixer()->model()))
        return false;

    const std::unique_ptr<Command> commands[] = {
        std::make_unique<AddToUiMixerViewCommand>(objects, context->uiMixerView()),
        std::make_unique<AddToSnapshotScopeCommand>(objects, context->snapshotInView()),
        std::make_unique<AddToProfilerSessionCommand>(objects, mEditorWidget->profilerSessionForContext(context)),
    };
    // The order decides when several commands would fit: mixer view, then snapshot scope, then
    // profiler session. The first one able to run is the only one used; during a hover its
    // canExecute alone makes the drag acceptable.
    for (const std::unique_ptr<Command>& command : commands) {
        if (!command->canExecute())
            continue;
        if (drop)
            command->execute();
        return true;
    }
    return false;
}

bool EditorWidgetEventFilter::handleKey(QKeyEvent* event)
{
    EditorContext* context = mEditorWidget->currentContext();
    Event* shown = context ? context->event() : nullptr;
    const bool press = event->type() == QEvent::KeyPress;
    const int key = event->key();

    // Handled before the auto-repeat test below, so holding an arrow key keeps stepping the
    // cursor, while a held Space, Enter or comma acts once.
    if (press && (key == Qt::Key_Left || key == Qt::Key_Right)) {
        auto* parameter = shown ? qobject_cast<Parameter*>(shown->relationshipDestinations("uiLastParameterSelection").value(0))
                                : nullptr;
        if (parameter && parameter->ruler() && isWidgetInActiveWindowArea(mPageStack, WorkspaceWindowArea::EditorArea)) {
            const bool fine = event->modifiers() & Qt::ControlModifier;
            parameter->setCursorPositionFromRuntime(
                parameter->ruler()->stepFrom(parameter->cursorPosition(), key == Qt::Key_Left ? -1 : 1, fine));
            return true;
        }
    }
    if (event->isAutoRepeat() || !shown)
        return false;
    RuntimeEvent* twin = shown->runtimeEvent();
    if (!twin)
        return false;

    switch (key) {
    case Qt::Key_Space:
        // A press on a playing event begins the stop action, and the release ends it if the event
        // is still playing by then. The release is consumed even when nothing is left to stop.
        if (press) {
            if (twin->isPlaying())
                twin->beginStopAction();
            else
                twin->play();
        } else if (twin->isPlaying()) {
            twin->endStopAction();
        }
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!press)
            return false;
        twin->returnToStart();
        return true;
    case Qt::Key_Comma:
        if (!press)
            return false;
        twin->keyOff();
        return true;
    default:
        return false;
    }
}

void EditorWidgetEventFilter::printActiveEvent()
{
    Event* shown = mEditorWidget->currentEvent();
    // An event whose path comes back empty is logged as [None], just like no event at all.
    const QString path = shown ? runtimePathOf(shown) : QString();
    writeLog(LogCategoryGeneral, 0, QStringLiteral("Event activated: %1").arg(path.isEmpty() ? QStringLiteral("[None]") : path));
}
