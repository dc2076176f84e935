#include "EditorWidget.h"

#include "Editor/EditorContext.h"
#include "EditorView.h"
#include "Model/Event.h"
#include "Model/Mixer.h"
#include "Model/Snapshot.h"

#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

Mixer* mixerOf(ManagedObject* object)
{
    return qobject_cast<Mixer*>(object->relationshipDestinations("mixer").value(0));
}

} // namespace

EditorWidget::EditorWidget(EditorView* editorView, QWidget* parent)
    : QWidget(parent)
    , mEditorView(editorView)
    , mPages(new QStackedWidget(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(mPages);
    for (int i = 0; i < 3; ++i)
        mPages->addWidget(new QStackedWidget);
}

EditorWidget::~EditorWidget() = default;

EditorContext* EditorWidget::currentContext() const
{
    return mContexts.isEmpty() ? nullptr : mContexts.last();
}

Event* EditorWidget::currentEvent() const
{
    EditorContext* context = currentContext();
    return context ? context->event() : nullptr;
}

EditorContext* EditorWidget::contextForMixer(Mixer* mixer) const
{
    for (EditorContext* context : mContexts) {
        if (context->mixer() == mixer)
            return context;
    }
    return nullptr;
}

EditorContext* EditorWidget::contextForEvent(Event* event) const
{
    for (EditorContext* context : mContexts) {
        if (context->event() == event)
            return context;
    }
    return nullptr;
}

void EditorWidget::setRootObject(ManagedObject* object)
{
    removeAllContexts();
    if (object)
        addEditorsForObject(object);
    emit editorContextChanged(currentContext());
}

void EditorWidget::pushObject(ManagedObject* object)
{
    if (!object)
        return;
    addEditorsForObject(object);
    emit editorContextChanged(currentContext());
}

void EditorWidget::initializeContext(EditorContext*)
{
}

void EditorWidget::updateEditorType()
{
    if (EditorContext* context = currentContext())
        mPages->setCurrentIndex(context->editorTypeInView());
}

EditorContext* EditorWidget::createContext(Mixer* mixer)
{
    auto* context = new EditorContext(mixer, this);
    connect(context, &EditorContext::editorTypeInViewChanged, this, &EditorWidget::updateEditorType);
    initializeContext(context);
    mContexts.append(context);
    return context;
}

void EditorWidget::addEditorsForObject(ManagedObject* object)
{
    // A snapshot is an event too: it opens in the context of its mixer.
    if (auto* snapshot = qobject_cast<Snapshot*>(object)) {
        if (EditorContext* context = contextForMixer(mixerOf(snapshot))) {
            context->setSnapshotInView(snapshot);
            context->setSnapshotInDeck(snapshot);
        }
    } else if (auto* event = qobject_cast<Event*>(object)) {
        EditorContext* context = createContext(mixerOf(event));
        context->setEvent(event);
        context->setEditorTypeInView(EditorContext::MultiTrackEditor);
    } else if (auto* mixer = qobject_cast<Mixer*>(object)) {
        createContext(mixer)->setEditorTypeInView(EditorContext::MixingDeskEditor);
    }
    updateEditorType();
}

void EditorWidget::removeAllContexts()
{
    const QList<EditorContext*> contexts = mContexts;
    mContexts.clear();
    for (EditorContext* context : contexts)
        context->deleteLater();
}
