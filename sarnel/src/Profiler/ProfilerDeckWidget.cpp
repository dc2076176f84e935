/*
 * Builds the deck for one profiler track: a unit with a radar panel and, while an event instance
 * is selected, a panel with its recorded time and parameter dials. A click in the radar goes to
 * the profiler view, which holds the selection and announces it back to the radar and the unit;
 * the unit then replaces its instance panel. The values come from accessors that look up the
 * recorded series at the session's record position and signal a change whenever the session
 * timeline's playhead moves. setObject tears the unit down and builds a new one for another track.
 */
#include "Profiler/ProfilerDeckWidget.h"

#include "Commands/ProfilerCommands.h"
#include "Controls/EditableSimpleLabelGraphicsItem.h"
#include "Controls/GraphicsLinearLayout.h"
#include "Controls/SimpleLabelGraphicsItem.h"
#include "Deck/DeckPanelsLayout.h"
#include "Framework/SelectionTint.h"
#include "Framework/TextUtilities.h"
#include "Model/Event.h"
#include "Model/Parameter.h"
#include "Model/Timeline.h"
#include "Panels/DialGridDeckPanel.h"
#include "Panels/ProfilerWorldRadar.h"
#include "Profiler/ProfilerGraph.h"
#include "Profiler/ProfilerSessionData.h"
#include "Profiler/ProfilerTrack.h"
#include "ProfilerSession.h"

#include <QGraphicsLinearLayout>
#include <QPainter>
#include <QGraphicsProxyWidget>
#include <QGraphicsSceneContextMenuEvent>
#include <QMenu>

#include <memory>

// The recorded value.

ProfilerParameterPropertyAccessor::ProfilerParameterPropertyAccessor(
    Parameter* parameter, ProfilerSession* session, const EventInstanceSelection& selection, QObject* parent)
    : AutomatablePropertyAccessor(parameter, QByteArrayLiteral("cursorPosition"), parent)
    , mSession(session)
    , mEvent(selection.event())
    , mInstance(selection.instance())
{
    // Without a session or timeline nothing is connected, and the value then gets no updates from
    // playhead moves.
    if (Parameter* timeline = session ? session->timeline() : nullptr)
        connect(timeline, &Parameter::playheadPositionChanged, this, [this] { emitValueChanged(); });
}

Parameter* ProfilerParameterPropertyAccessor::parameter() const
{
    return qobject_cast<Parameter*>(object());
}

ProfilerSession* ProfilerParameterPropertyAccessor::session() const
{
    return qobject_cast<ProfilerSession*>(mSession.data());
}

// Looks the value up afresh on each call, by event id, then instance, then parameter id. Whatever
// is missing on that path gives 0, so a dial shows zero for an instance that was never recorded.
QVariant ProfilerParameterPropertyAccessor::value() const
{
    ProfilerSession* shown = session();
    Parameter* recorded = parameter();
    ManagedObject* event = recorded ? recorded->relationshipDestinations("event").value(0) : nullptr;
    if (!shown || !event)
        return QVariant(0.0f);
    const double t = shown->recordPosition();
    const auto& events = shown->sessionData()->events();
    // constFind leaves the recorded data untouched, where operator[] on a non-const container
    // would insert an empty entry.
    const auto found = events.constFind(event->id());
    if (found == events.constEnd())
        return QVariant(0.0f);
    const auto instance = found->instances.constFind(mInstance);
    if (instance == found->instances.constEnd())
        return QVariant(0.0f);
    // The same accessor class serves the time readout and the dials. The event's own timeline has
    // a series of its own; other parameters are found by id, with an empty series if nothing was
    // recorded.
    const bool isTimeline = event->relationshipDestinations("timeline").value(0) == recorded;
    const ProfilerSeries series
        = isTimeline ? instance->timelinePosition : instance->parameterValues.value(recorded->id());
    // valueAt is asked only when the series has data.
    return QVariant(series.isEmpty() ? 0.0f : series.valueAt(t));
}

// A parameter's dial.

QMenu* ProfilerParameterDeckDialControl::createContextMenu()
{
    // Has no parent, so the caller owns the menu and must delete it.
    auto* menu = new QMenu;
    auto* accessor = qobject_cast<ProfilerParameterPropertyAccessor*>(propertyAccessor());
    // A dial bound to another kind of accessor gets an empty menu, since the toggle needs the
    // session and instance.
    if (!accessor)
        return menu;
    auto* toggle = new ToggleProfilerGraphCommand(
        accessor->session(), accessor->parameter(), accessor->instance(), menu);
    QAction* action = addCommandAction(menu, toggle, true);
    // Replaces the command's own label with the name of the graph type.
    if (action)
        action->setText(ProfilerGraph::graphTypeName(ProfilerGraph::ParameterValue));
    return menu;
}

void ProfilerParameterDeckDialControl::contextMenuEvent(QGraphicsSceneContextMenuEvent* event)
{
    std::unique_ptr<QMenu> menu(createContextMenu());
    menu->exec(event->screenPos());
    event->accept();
}

// The time readout.

ProfilerPositionDisplay::ProfilerPositionDisplay(
    PropertyAccessor* caption, PropertyAccessor* value, QGraphicsItem* parent)
    : QGraphicsWidget(parent)
    , mCaption(new EditableSimpleLabelGraphicsItem(this))
    , mValue(new EditableSimpleLabelGraphicsItem(this))
{
    setPreferredWidth(160);
    QFont small = font();
    small.setPixelSize(10);
    mCaption->setLabelFont(small);
    mCaption->setEditable(false);
    mCaption->elideMode = Qt::ElideMiddle;
    mCaption->setPreferredHeight(24);
    QFont digits(QStringLiteral("Droid Sans Mono"));
    digits.setPixelSize(18);
    digits.setWeight(QFont::Light);
    mValue->setLabelFont(digits);
    mValue->setColor(QColor(153, 153, 153));
    mValue->setPreferredHeight(42);
    // Passing the widget as parent installs the layout on it, and the layout then places both
    // labels.
    auto* layout = new QGraphicsLinearLayout(Qt::Vertical, this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(0);
    layout->addItem(mCaption);
    layout->addItem(mValue);
    // The labels own their accessors.
    mCaption->setPropertyAccessor(caption);
    // The accessors come in without a parent and must not be shared with another owner.
    mValue->setPropertyAccessor(value);
}

QString ProfilerPositionDisplay::nameText() const
{
    return mCaption->text();
}

QString ProfilerPositionDisplay::valueText() const
{
    return mValue->text();
}

void ProfilerPositionDisplay::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    Q_UNUSED(option);
    Q_UNUSED(widget);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor(26, 26, 26));
    painter->drawRoundedRect(rect(), 4, 4);
    // The caption band: rounded at the top, square at the bottom.
    const QRectF band = mCaption->geometry();
    painter->setBrush(QColor(107, 107, 107));
    painter->drawRoundedRect(band, 4, 4);
    // Covers the band from 4 pixels below its top, which squares off the lower corners and leaves
    // the upper ones round. For a band 24 high, the rectangle fills the lower 20.
    painter->drawRect(band.adjusted(0, 4, 0, 0));
    painter->restore();
}

// The events panel.

ProfilerEventsDeckPanel::ProfilerEventsDeckPanel(ProfilerTrack* track, QGraphicsItem* parent)
    : DeckPanel(QStringLiteral("Events"), parent)
    , mTrack(track)
    , mRadar(new ProfilerRadar(track))
    , mProxy(new QGraphicsProxyWidget)
{
    auto* layout = new QGraphicsLinearLayout(Qt::Horizontal, this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Qt no longer erases the background before painting, so the radar has to paint its whole area
    // itself.
    mRadar->setAttribute(Qt::WA_OpaquePaintEvent);
    // The proxy takes ownership of the radar, which is why it was created without a parent.
    mProxy->setWidget(mRadar);
    layout->addItem(mProxy);
}

ProfilerEventsDeckPanel::~ProfilerEventsDeckPanel()
{
    // A proxy filters the events of the widget it embeds. This body runs before the base class
    // deletes the child items, so the filter is gone by the time proxy and radar are torn down.
    if (mRadar)
        mRadar->removeEventFilter(mProxy);
}

QObject* ProfilerEventsDeckPanel::targetObject() const
{
    return mTrack;
}

// The instance panel.

ProfilerParametersDeckPanel::ProfilerParametersDeckPanel(
    ProfilerSession* session, const EventInstanceSelection& selection, QGraphicsItem* parent)
    : DeckPanel(QStringLiteral("Instance %1").arg(alphabeticLabel(selection.instance())), parent)
    , mSession(session)
    , mSelection(selection)
    , mDials(new DialGridDeckPanel(QString()))
{
    auto* layout = new QGraphicsLinearLayout(Qt::Horizontal, this);
    layout->setContentsMargins(12, 0, 12, 0);
    layout->setSpacing(12);
    auto* event = qobject_cast<Event*>(selection.event());
    // An event without a timeline gets no time readout: mPosition stays null, and
    // positionDisplay() returns null.
    if (Timeline* timeline = event ? event->timeline() : nullptr) {
        // The caption reads the timeline's name and the value reads the recording. Both accessors
        // are handed over to the labels.
        mPosition = new ProfilerPositionDisplay(
            timeline->createPropertyAccessor(QByteArrayLiteral("name"), nullptr),
            new ProfilerParameterPropertyAccessor(timeline, session, selection));
        layout->addItem(mPosition);
        layout->setAlignment(mPosition, Qt::AlignCenter);
    }
    addChild(mDials);
    layout->addItem(mDials);
    updateParameterDials();
    if (event) {
        // Adding or removing a parameter rebuilds the whole dial row, so dial pointers from
        // dialRow() must not be kept across such a change.
        connect(event, &Event::parameterInserted, this, &ProfilerParametersDeckPanel::updateParameterDials);
        connect(event, &Event::parameterRemoved, this, &ProfilerParametersDeckPanel::updateParameterDials);
    }
}

QObject* ProfilerParametersDeckPanel::targetObject() const
{
    return mSelection.event();
}

// Clears first, so repeated calls do not pile up dials. With no event the list is empty and the
// row stays empty.
void ProfilerParametersDeckPanel::updateParameterDials()
{
    mDials->clearDials();
    auto* event = qobject_cast<Event*>(mSelection.event());
    auto* session = qobject_cast<ProfilerSession*>(mSession.data());
    for (Parameter* parameter : event ? event->parameters() : QList<Parameter*>()) {
        auto* dial = new ProfilerParameterDeckDialControl(
            styleColor(QStringLiteral("MixerDialBezel.GainParameterColor")), DeckDialControl::Large);
        mDials->addChild(dial);
        // The dial is the accessor's parent, so the accessor is deleted with it when the row is
        // rebuilt.
        dial->setPropertyAccessor(
            new ProfilerParameterPropertyAccessor(parameter, session, mSelection, dial));
        dial->setWidenedCaption();
        mDials->addDial(dial);
    }
}

// The unit.

ProfilerDeckUnitGraphicsWidget::ProfilerDeckUnitGraphicsWidget(ProfilerTrack* track)
    : DeckUnitGraphicsWidget(0)
    , mTrack(track)
    , mEvents(new ProfilerEventsDeckPanel(track))
{
    panelsLayout()->addPanel(mEvents);
}

// The view is looked up from this item, which the constructor cannot do because the unit is not
// yet placed in a deck. Unique connections keep a repeated polish from delivering each selection
// twice.
void ProfilerDeckUnitGraphicsWidget::polishEvent()
{
    if (ProfilerView* view = profilerViewFor(this)) {
        ProfilerRadar* radar = mEvents->radar();
        connect(radar, &ProfilerRadar::eventInstanceSelected, view, &ProfilerView::setEventSelection,
            Qt::UniqueConnection);
        connect(view, &ProfilerView::eventSelectionChanged, radar, &ProfilerRadar::setCurrentSelection,
            Qt::UniqueConnection);
        connect(view, &ProfilerView::eventSelectionChanged, this,
            &ProfilerDeckUnitGraphicsWidget::addPanelForEventInstanceSelection, Qt::UniqueConnection);
        // The view may have had a selection before these connections existed, so the radar and the
        // instance panel are brought up to date by hand.
        radar->setCurrentSelection(view->eventSelection());
        addPanelForEventInstanceSelection(view->eventSelection());
    }
    DeckUnitGraphicsWidget::polishEvent();
}

// Keeps at most one instance panel. The old one goes even if the new selection is empty, and it is
// rebuilt even if the same instance is selected again.
void ProfilerDeckUnitGraphicsWidget::addPanelForEventInstanceSelection(EventInstanceSelection selection)
{
    if (mInstance) {
        panelsLayout()->removePanel(mInstance);
        // Cleared before the early return below, so that instancePanel() does not hand out the
        // removed panel.
        mInstance = nullptr;
    }
    // An instance of -1 means that no single instance is selected; 0 is a valid one.
    if (!selection.event() || selection.instance() == -1)
        return;
    mInstance = new ProfilerParametersDeckPanel(mTrack ? mTrack->profilerSession() : nullptr, selection);
    panelsLayout()->addPanel(mInstance);
}

// The deck.

ProfilerDeckWidget::ProfilerDeckWidget(QWidget* parent)
    : DeckWidget(Qt::Horizontal, parent)
{
}

ProfilerTrack* ProfilerDeckWidget::track() const
{
    return qobject_cast<ProfilerTrack*>(mTrack.data());
}

QString ProfilerDeckWidget::title() const
{
    ProfilerTrack* shown = track();
    return shown ? shown->name() : QString();
}

bool ProfilerDeckWidget::canShowObject(QObject* object) const
{
    return qobject_cast<ProfilerTrack*>(object) != nullptr;
}

// Null or an object that is not a profiler track leaves the deck empty.
void ProfilerDeckWidget::setObject(QObject* object)
{
    removeAllUnits();
    // The pointer would otherwise still name a removed unit when the function returns early.
    mUnit = nullptr;
    // Must run before mTrack is overwritten, as track() reads it. Setting the same track twice
    // thus leaves one name connection, not two.
    if (ProfilerTrack* previous = track())
        QObject::disconnect(previous, nullptr, this, nullptr);
    auto* shown = qobject_cast<ProfilerTrack*>(object);
    mTrack = shown;
    if (!shown)
        return;
    mUnit = new ProfilerDeckUnitGraphicsWidget(shown);
    addChild(mUnit);
    unitsLayout()->addItem(mUnit);
    // title() returns the track's name, so a rename has to be announced as a change of title.
    QObject::connect(shown, &AudioTrack::nameChanged, this, &DeckWidget::titleChanged);
}
