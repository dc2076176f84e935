/*
 * Builds the panel that edits a triggerable's conditions: a probability dial with its switch on
 * the left, a list of condition rows on the right. The menus change only the model, inside undo
 * macros; rows come and go when the triggerable reports a condition added or removed, so undo and
 * outside edits reach the list by the same path. Each row follows its parameter's playhead and
 * repaints itself to show whether the condition holds. Panel and rows retain their model objects
 * and release them on destruction.
 */
#include "Deck/LogicDeckWidget.h"

#include "Controls/EditableSimpleLabelGraphicsItem.h"
#include "Controls/FaderBase.h"
#include "Controls/MinMaxFaderControl.h"
#include "Controls/SimpleButtonGraphicsWidget.h"
#include "Deck/BuiltInEffectPanels.h"
#include "Deck/DeckButtonIcons.h"
#include "Deck/DeckControls.h"
#include "Deck/DialControl.h"
#include "Framework/SelectionTint.h"
#include "Model/Event.h"
#include "Model/GameParameter.h"
#include "Model/Module.h"
#include "Model/NewObject.h"
#include "Model/ParameterCondition.h"
#include "Panels/ListViewGraphicsWidget.h"
#include "PropertyAccessor.h"
#include "UndoMacroScope.h"

#include <QCursor>
#include <QGraphicsLinearLayout>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QGraphicsSceneContextMenuEvent>
#include <QMenu>
#include <QPainter>

namespace {

// A text button of the list's footer: the text painted in the number-box gold.
SimpleButtonGraphicsWidget* footerTextButton(const QString& text, const QString& toolTip)
{
    QFont font;
    // The size is set before the metrics are taken, and the painter gets the same font later, so
    // the text fits the pixmap. The extra 4 pixels of width leave 2 on each side of the centred
    // text.
    font.setPixelSize(10);
    const QFontMetrics metrics(font);
    QPixmap picture(metrics.horizontalAdvance(text) + 4, metrics.height());
    // A new pixmap has undefined contents, so it is cleared before only the glyphs are drawn.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setFont(font);
    painter.setPen(QColor(0xfa, 0xc7, 0x47));
    painter.drawText(picture.rect(), Qt::AlignCenter, text);
    // Painting must finish before the icon takes the pixmap, as copying a pixmap with an active
    // painter is not a plain share.
    painter.end();
    auto* button = new SimpleButtonGraphicsWidget(QIcon(picture));
    button->setToolTip(toolTip);
    return button;
}

} // namespace

LogicDeckWidget::LogicDeckWidget(ManagedObject* triggerable, QGraphicsItem* parent)
    : DeckPanel(tr("Conditions"), parent)
    , mTriggerable(triggerable)
{
    // Retained because the raw pointer is used for the panel's whole life; the destructor gives
    // the reference back.
    mTriggerable->retain();
    auto* layout = new QGraphicsLinearLayout(Qt::Horizontal, this);
    layout->setContentsMargins(5, 0, 5, 0);
    layout->setSpacing(0);

    auto* left = new QGraphicsLinearLayout(Qt::Vertical);
    left->setContentsMargins(15, 6, 15, 0);
    left->setSpacing(0);
    left->addStretch();
    ButtonControl* enabled = addButtonControl(triggerable, "triggerProbabilityEnabled",
        createTwoStateIcon(QStringLiteral(":/TriggerBehavior/LogicRandomizationButtonOff.png"),
            QStringLiteral(":/TriggerBehavior/LogicRandomizationButtonOn.png")),
        false);
    left->addItem(enabled);
    left->setAlignment(enabled, Qt::AlignCenter);
    left->addStretch();
    left->addItem(addDialControl(triggerable, "triggerProbability", timeBezelColor(), DeckDialControl::Large));
    left->addStretch();
    layout->addItem(left);

    auto* right = new QGraphicsLinearLayout(Qt::Vertical);
    right->setContentsMargins(3, 3, 3, 3);
    right->setSpacing(3);
    mList = new ListViewGraphicsWidget;
    mList->setEmptyText(tr("Add trigger conditions"));
    SimpleButtonGraphicsWidget* add = footerTextButton(tr("Add Condition"), tr("Add Condition"));
    connect(add, &SimpleButtonGraphicsWidget::released, this, &LogicDeckWidget::addConditionFromMenu);
    mList->addFooterItem(add, 0);
    SimpleButtonGraphicsWidget* clear = footerTextButton(tr("Clear"), tr("Clear Conditions"));
    connect(clear, &SimpleButtonGraphicsWidget::released, this, &LogicDeckWidget::clearConditions);
    mList->addFooterItem(clear, ListViewGraphicsWidget::kFooterAtEnd);
    connect(mList, &ListViewGraphicsWidget::contextMenuRequested, this, &LogicDeckWidget::execContextMenu);
    right->addItem(mList);
    layout->addItem(right);

    // The pointer's static type is ManagedObject, so these signals are looked up by name at run
    // time. A renamed signal or slot would still compile and only fail to connect.
    connect(triggerable, SIGNAL(triggerConditionAdded(ParameterCondition*)), this,
        SLOT(addCondition(ParameterCondition*)));
    connect(triggerable, SIGNAL(triggerConditionRemoved(ParameterCondition*)), this,
        SLOT(removeCondition(ParameterCondition*)));
    // Conditions that exist already send no signal, so they are fed through the same slot, in
    // model order.
    for (ParameterCondition* condition : conditions())
        addCondition(condition);
}

LogicDeckWidget::~LogicDeckWidget()
{
    mTriggerable->release();
}

QObject* LogicDeckWidget::targetObject() const
{
    return mTriggerable;
}

// Reads the relationship afresh on each call and keeps its order. Destinations that are not a
// ParameterCondition are dropped, so indexes into this list match rows, not raw relationship
// positions.
QList<ParameterCondition*> LogicDeckWidget::conditions() const
{
    QList<ParameterCondition*> result;
    for (ManagedObject* object : mTriggerable->relationshipDestinations("triggerConditions")) {
        if (auto* condition = qobject_cast<ParameterCondition*>(object))
            result << condition;
    }
    return result;
}

void LogicDeckWidget::addCondition(ParameterCondition* condition)
{
    if (!condition)
        return;
    // The row goes where the model has the condition: index 1 puts it between the first two rows.
    // A condition the relationship does not list yet gives -1 and is appended, and an index past
    // the end is cut to the row count, as when the list lags behind the model.
    const int index = conditions().indexOf(condition);
    mList->insertItem(index < 0 ? mList->items().size() : std::min(index, int(mList->items().size())),
        new ParameterConditionWidget(condition, this));
}

// Rows are matched by the condition they hold, not by index, because the condition may already
// have left the relationship when the signal arrives.
void LogicDeckWidget::removeCondition(ParameterCondition* condition)
{
    for (QGraphicsWidget* item : mList->items()) {
        auto* row = qobject_cast<ParameterConditionWidget*>(item);
        if (row && row->condition() == condition)
            mList->removeItem(row);
    }
}

// Starts from the event's game parameters and takes away those that make no new condition. With A,
// B and C in the event, A being the module's own parameter and B already tested, only C is
// offered. Without an event the result is empty.
QList<GameParameter*> LogicDeckWidget::offeredParameters() const
{
    auto* automatable = qobject_cast<AutomatableObject*>(mTriggerable);
    Event* event = automatable ? automatable->event() : nullptr;
    if (!event)
        return {};
    QList<GameParameter*> offered;
    for (Parameter* parameter : event->parameters()) {
        if (auto* game = qobject_cast<GameParameter*>(parameter))
            offered << game;
    }
    // Applies to modules only; other triggerables fail the cast. A module parameter of another
    // kind casts to null, which removes nothing because the list holds no nulls.
    if (auto* module = qobject_cast<Module*>(mTriggerable))
        offered.removeAll(qobject_cast<GameParameter*>(module->parameter()));
    for (ParameterCondition* condition : conditions())
        offered.removeAll(condition->parameter());
    return offered;
}

void LogicDeckWidget::addParameterConditionMenu(QMenu* menu)
{
    QMenu* submenu = menu->addMenu(tr("Add Parameter Condition"));
    for (GameParameter* parameter : offeredParameters()) {
        QAction* action = submenu->addAction(parameter->name());
        // The action carries its parameter, since one slot serves all entries and finds out
        // through this data which was chosen.
        action->setData(QVariant::fromValue<QObject*>(parameter));
        connect(action, &QAction::triggered, this, &LogicDeckWidget::addNewParameterCondition);
    }
    // With nothing left to offer, the submenu stays visible but greyed out.
    submenu->setEnabled(!submenu->actions().isEmpty());
}

void LogicDeckWidget::execContextMenu(const QPoint& screenPosition)
{
    QMenu menu;
    addParameterConditionMenu(&menu);
    menu.addSeparator();
    menu.addAction(tr("Clear Conditions"), this, &LogicDeckWidget::clearConditions);
    menu.exec(screenPosition);
}

void LogicDeckWidget::addConditionFromMenu()
{
    QMenu menu;
    addParameterConditionMenu(&menu);
    // The cursor position is the fallback when the slot was not called by a widget shown in a
    // view.
    QPoint at = QCursor::pos();
    if (auto* button = qobject_cast<QGraphicsWidget*>(sender())) {
        if (button->scene() && !button->scene()->views().isEmpty()) {
            QGraphicsView* view = button->scene()->views().first();
            // Goes from item to scene, to the first view's viewport, to the screen, so the menu
            // opens under the button's lower left corner even when the view is scrolled or scaled.
            at = view->viewport()->mapToGlobal(view->mapFromScene(button->mapToScene(button->rect().bottomLeft())));
        }
    }
    menu.exec(at);
}

// Works only as the slot of a menu action, since the parameter is read from the sender. A direct
// call finds no action and does nothing.
void LogicDeckWidget::addNewParameterCondition()
{
    auto* action = qobject_cast<QAction*>(sender());
    auto* parameter = action ? qobject_cast<GameParameter*>(action->data().value<QObject*>()) : nullptr;
    if (!parameter)
        return;
    // Creation and set-up share one macro, so a single undo takes back both. No row is added here;
    // that is left to addCondition.
    UndoMacroScope scope(QStringLiteral("Add Parameter Condition"));
    ManagedObjectPtr made = createNewObject(mTriggerable, QStringLiteral("ParameterCondition"));
    if (auto* condition = qobject_cast<ParameterCondition*>(made.data()))
        condition->setUp(parameter, mTriggerable);
}

void LogicDeckWidget::clearConditions()
{
    // A copy of the list is walked, because deleting conditions changes the relationship it came
    // from. An empty list returns before the macro opens, so no empty undo step is made.
    const QList<ParameterCondition*> existing = conditions();
    if (existing.isEmpty())
        return;
    UndoMacroScope scope(QStringLiteral("Clear Conditions"));
    for (ParameterCondition* condition : existing)
        condition->deleteObject();
}

ParameterConditionWidget::ParameterConditionWidget(ParameterCondition* condition, LogicDeckWidget* panel)
    : mCondition(condition)
{
    // Keeps the condition alive for painting until the row itself is destroyed.
    mCondition->retain();
    // May be null; the row then has a label without an accessor and a playhead that stays at 0.
    GameParameter* parameter = condition->parameter();
    setPreferredHeight(32);
    QFont small = font();
    small.setPixelSize(10);
    setFont(small);
    auto* layout = new QGraphicsLinearLayout(Qt::Horizontal, this);
    layout->setContentsMargins(3, 0, 0, 0);
    layout->setSpacing(2);

    auto* name = new EditableSimpleLabelGraphicsItem;
    if (parameter)
        name->setPropertyAccessor(new PropertyAccessor(parameter, "name", name));
    name->alignment = Qt::AlignLeft | Qt::AlignVCenter;
    name->elideMode = Qt::ElideMiddle;
    name->setLabelFont(small);
    layout->addItem(name);
    layout->setAlignment(name, Qt::AlignVCenter);

    mRange = panel->addRangeFaderControl(condition, "range");
    mRange->setLook(MinMaxFaderControl::ConditionLook);
    mRange->fader()->setMargins(19, 0, 19, 4);
    mRange->fader()->setShowTrackLine(false);
    mRange->fader()->setShowScale(false);
    mRange->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    mRange->setPreferredWidth(150);
    layout->addItem(mRange);
    layout->setAlignment(mRange, Qt::AlignVCenter);

    if (parameter) {
        connect(parameter, &Parameter::playheadPositionChanged, this,
            &ParameterConditionWidget::updateForPlayheadPositionChanged);
        // The signal reports only later moves, so the current position is read once here.
        mPlayhead = parameter->playheadPosition();
    }
    // A changed bound can alter the result of holds() while the playhead stands still, so both
    // bounds trigger a repaint.
    connect(condition, &ParameterCondition::minimumChanged, this, &ParameterConditionWidget::updateBackgroundColor);
    connect(condition, &ParameterCondition::maximumChanged, this, &ParameterConditionWidget::updateBackgroundColor);
    update();
}

ParameterConditionWidget::~ParameterConditionWidget()
{
    mCondition->release();
}

// Both ends count: for a range of 2 to 5, a playhead at 5 holds and one at 5.1 does not. Equal
// bounds hold at exactly that value.
bool ParameterConditionWidget::holds() const
{
    return mCondition->minimum() <= mPlayhead && mPlayhead <= mCondition->maximum();
}

void ParameterConditionWidget::updateForPlayheadPositionChanged(double position)
{
    mPlayhead = position;
    update();
}

// Sets no colour itself; paint() works it out from holds() each time, so a repaint is enough.
void ParameterConditionWidget::updateBackgroundColor()
{
    update();
}

void ParameterConditionWidget::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(holds() ? QColor(173, 173, 173) : QColor(128, 128, 128));
    painter->drawRoundedRect(rect(), 2, 2);
    // The row paints the dark track for the fader, whose own track line and scale are switched
    // off. The fader's rectangle is mapped into row coordinates, as it is a child with its own
    // origin.
    const QRectF track = mRange->mapRectToItem(this, mRange->rect()).adjusted(2, 2, -2, -2);
    painter->setBrush(QColor(26, 26, 26));
    painter->drawRoundedRect(track, 2, 2);
    // The fader converts the value, so the playhead line uses the same scale as the range handles.
    const double x = mRange->fader()->mapToItem(this, mRange->fader()->positionOfValue(float(mPlayhead))).x();
    QPen cursor(styleColor(QStringLiteral("EventEditor.MultiTrack.Cursor")), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    // Keeps the line one pixel wide at any view scale.
    cursor.setCosmetic(true);
    painter->setPen(cursor);
    painter->drawLine(QPointF(x, track.bottom()), QPointF(x, track.top()));
}

void ParameterConditionWidget::contextMenuEvent(QGraphicsSceneContextMenuEvent* event)
{
    QMenu menu;
    // The menu runs its own event loop, during which the condition may be destroyed; the guarded
    // pointer then turns null. The action captures this pointer and not the row, because deleting
    // the condition can remove the row while the action is still running.
    QPointer<ParameterCondition> condition(mCondition);
    menu.addAction(tr("Delete"), [condition] {
        if (!condition)
            return;
        UndoMacroScope scope(QStringLiteral("Delete"));
        condition->deleteObject();
    });
    event->accept();
    menu.exec(event->screenPos());
}
