/*
 * Picks which deck of the strip shows the object that the selection, or failing that the edited
 * event, stands for. A change of the current selection or of the event leads to
 * setCurrentDeckForCurrentSelection, which resolves that object, offers it to each deck and hands
 * it to those that accept it. The stack then shows the first accepting deck in the order of
 * addDeck, or the placeholder. The decks themselves hold the result: currentDeck reads it back
 * from their current objects, so its answer is as fresh as the last such pass.
 */
#include "Deck/DeckStackWidget.h"

#include "AppStyleProperties.h"
#include "Controls/ExpandingGraphicsViewWithLinearLayout.h"
#include "Controls/GraphicsLinearLayout.h"
#include "Deck/DeckWidget.h"
#include "Deck/EffectsDeckTab.h"
#include "Deck/EventMacrosDeckUnitGraphicsWidget.h"
#include "Editor/EditorContext.h"
#include "ManagedObjectSelectionModel.h"
#include "Model/AutomationTrack.h"
#include "Model/Event.h"
#include "Model/GroupTrack.h"
#include "Model/MixerEffect.h"
#include "Model/MixerInput.h"
#include "Model/Modulator.h"
#include "Model/ParameterProperty.h"
#include "Model/Plugin.h"
#include "Model/PluginParameters.h"
#include "Model/Snapshot.h"
#include "Model/SnapshotProperty.h"

#include <QHBoxLayout>
#include <QStackedLayout>

namespace {

// The object an automation track stands for in the deck.
QObject* objectOfAutomationTrack(AutomationTrack* track)
{
    // The steps unwrap in order, each working on the result of the one before. For a modulator on
    // a plugin parameter of a mixer effect, the object goes from modulator to parameter, to the
    // plugin's owner (the effect), and ends as the effect's chain owner. Null passes through,
    // since qobject_cast of null gives null.
    QObject* object = track->objectBeingAutomated();
    if (auto* modulator = qobject_cast<Modulator*>(object))
        object = modulator->objectBeingModulated();
    if (auto* stored = qobject_cast<SnapshotProperty*>(object)) {
        object = stored->automatableObject();
    } else if (auto* parameter = qobject_cast<PluginParameter*>(object)) {
        Plugin* plugin = parameter->plugin();
        object = plugin ? plugin->owner() : nullptr;
    }
    if (auto* effect = qobject_cast<MixerEffect*>(object))
        object = effect->chainOwnerObject();
    else if (auto* parameterProperty = qobject_cast<ParameterProperty*>(object))
        object = parameterProperty->owner();
    return object;
}

} // namespace

DeckStackWidget::DeckStackWidget(
    ManagedObjectSelectionModel* selectionModel, Qt::Orientation orientation, QWidget* parent)
    : QFrame(parent)
    , mSelectionModel(selectionModel)
    , mStack(new QStackedLayout)
    , mPlaceholder(new PlaceholderDeckWidget(orientation))
    , mEventMacros(new EventMacrosDeckUnitGraphicsWidget)
    , mMacrosView(new ExpandingGraphicsViewWithLinearLayout(Qt::Horizontal))
{
    setStyleSheet(appStyleString(QStringLiteral("Mixer.EffectsDeck.StyleSheet")));
    if (selectionModel) {
        connect(selectionModel, &ManagedObjectSelectionModel::currentChanged, this,
            &DeckStackWidget::setCurrentDeckForCurrentSelection);
    }
    auto* box = new QHBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    box->addLayout(mStack);
    // Added first, so QStackedLayout makes it the current page until a deck is chosen.
    addDeck(mPlaceholder);
    mMacrosView->layout()->setContentsMargins(0, 3, 9, 3);
    addChild(mEventMacros);
    mMacrosView->layout()->addItem(mEventMacros);
    box->addWidget(mMacrosView);
    if (orientation == Qt::Horizontal)
        setFixedHeight(DeckWidget::kDeckExtent);
    else
        setFixedWidth(DeckWidget::kDeckExtent);
}

DeckStackWidget::~DeckStackWidget() = default;

// The order of calls is the order of preference when several decks accept one object. A new deck
// gets no object here; that waits for the next selection pass.
void DeckStackWidget::addDeck(DeckWidget* deck)
{
    connect(deck, &DeckWidget::titleChanged, this, &DeckStackWidget::setTitleForDeck);
    mStack->addWidget(deck);
    mDecks.append(deck);
    addChild(deck);
}

void DeckStackWidget::setPlaceholderText(const QString& text)
{
    mPlaceholder->placeholderText = text;
    mPlaceholder->update();
}

void DeckStackWidget::setEditorContext(EditorContext* context)
{
    setContext(context, SnapshotInDeck);
}

void DeckStackWidget::updateEvent(Event*)
{
    setCurrentDeckForCurrentSelection();
}

QObject* DeckStackWidget::currentObjectForSelection() const
{
    QObject* object = mSelectionModel ? mSelectionModel->effectiveCurrent() : nullptr;
    if (!object) {
        Event* edited = ControlContext::event();
        return edited ? edited->masterTrack() : nullptr;
    }
    if (auto* track = qobject_cast<AutomationTrack*>(object))
        return objectOfAutomationTrack(track);
    if (auto* input = qobject_cast<MixerInput*>(object)) {
        // With a snapshot as the event, an input resolves to no object instead of the master track
        // of its own event.
        if (qobject_cast<Snapshot*>(ControlContext::event()))
            return nullptr;
        auto* owner = qobject_cast<Event*>(input->eventObject());
        return owner ? owner->masterTrack() : nullptr;
    }
    return object;
}

DeckWidget* DeckStackWidget::currentDeck() const
{
    for (DeckWidget* deck : mDecks) {
        // The placeholder is in mDecks too and is offered objects like the others, but it must not
        // count as a match.
        if (deck != mPlaceholder && deck->currentObject())
            return deck;
    }
    return nullptr;
}

DeckWidget* DeckStackWidget::shownDeck() const
{
    return qobject_cast<DeckWidget*>(mStack->currentWidget());
}

void DeckStackWidget::setCurrentDeckForCurrentSelection()
{
    QObject* object = currentObjectForSelection();
    mEventMacros->setCurrentObject(object);
    for (DeckWidget* deck : qAsConst(mDecks)) {
        const bool accepted = deck->canShowObject(object);
        deck->setCurrentObject(accepted ? object : nullptr);
        deck->setObject(accepted ? object : nullptr);
        deck->update();
    }
    // Must follow the loop, because currentDeck looks at the objects just handed out.
    DeckWidget* current = currentDeck();
    updateDeckTab(current);
    if (mDeckTab)
        mDeckTab->setTitleAccessor(current ? current->createTitleAccessor(mDeckTab) : nullptr);
    showDeck(current);
}

void DeckStackWidget::setCurrentDeckForCurrentDeckTab()
{
    showDeck(currentDeck());
}

void DeckStackWidget::setTitleForDeck()
{
    // sender() is null in a direct call, so this works only as a slot. Title changes of decks
    // other than the current one leave the tab alone.
    auto* deck = qobject_cast<DeckWidget*>(sender());
    if (mDeckTab && deck && deck == currentDeck())
        updateDeckTab(deck);
}

void DeckStackWidget::updateDeckTab(DeckWidget* deck)
{
    if (!mDeckTab)
        return;
    const QString title = deck ? deck->title() : QString();
    mDeckTab->setTitle(title);
    mDeckTab->setToolTip(title.isEmpty() ? tr("Deck") : title);
    mDeckTab->update();
}

void DeckStackWidget::showDeck(DeckWidget* deck)
{
    mStack->setCurrentWidget(deck ? deck : mPlaceholder);
}
