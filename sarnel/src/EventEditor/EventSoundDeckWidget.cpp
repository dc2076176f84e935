#include "EventEditor/EventSoundDeckWidget.h"

#include "Commands/EffectCommands.h"
#include "Controls/SimpleLabelGraphicsItem.h"
#include "EventEditor/SoundGraphicsWidget.h"
#include "Model/Event.h"
#include "Model/EventSound.h"
#include "Model/Timeline.h"
#include "TimeDisplay.h"

#include <QGraphicsLinearLayout>
#include <QPainter>

namespace {

SimpleLabelGraphicsItem* newLabel(Qt::Alignment alignment)
{
    auto* label = new SimpleLabelGraphicsItem;
    QFont font = label->labelFont();
    font.setPixelSize(10);
    label->setLabelFont(font);
    label->setColor(QColor(0xe6, 0xe6, 0xe6));
    label->alignment = alignment | Qt::AlignVCenter;
    return label;
}

} // namespace

EventSoundDeckWidget::EventSoundDeckWidget(QGraphicsItem* parent)
    : QGraphicsWidget(parent)
    , mNameLabel(newLabel(Qt::AlignLeft))
    , mLengthLabel(newLabel(Qt::AlignRight))
{
    mNameLabel->elideMode = Qt::ElideMiddle;
    setPreferredWidth(500);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::MinimumExpanding);
    auto* layout = new QGraphicsLinearLayout(Qt::Vertical);
    layout->setContentsMargins(2, 3, 2, 3);
    layout->addItem(mNameLabel);
    layout->addStretch(1);
    layout->addItem(mLengthLabel);
    setLayout(layout);
}

Event* EventSoundDeckWidget::event() const
{
    return mEvent.data();
}

void EventSoundDeckWidget::setEventSound(EventSound* sound)
{
    if (Event* old = mEvent.data()) {
        disconnect(old, &WorkspaceItem::nameChanged, this, &EventSoundDeckWidget::updateNameLabel);
        disconnect(old, &WorkspaceItem::pathChanged, this, &EventSoundDeckWidget::updateNameLabel);
        if (Timeline* timeline = old->timeline())
            disconnect(timeline, &Timeline::contentsChanged, this, &EventSoundDeckWidget::updateContents);
    }
    mEvent = sound ? sound->nestedEvent() : nullptr;
    updateNameLabel();
    updateContents();
    if (Event* event = mEvent.data()) {
        connect(event, &WorkspaceItem::nameChanged, this, &EventSoundDeckWidget::updateNameLabel);
        connect(event, &WorkspaceItem::pathChanged, this, &EventSoundDeckWidget::updateNameLabel);
        if (Timeline* timeline = event->timeline())
            connect(timeline, &Timeline::contentsChanged, this, &EventSoundDeckWidget::updateContents);
    }
}

void EventSoundDeckWidget::updateNameLabel()
{
    Event* event = mEvent.data();
    mNameLabel->setText(event ? QStringLiteral("event:/") + itemPathWithName(event) : QString());
}

void EventSoundDeckWidget::updateContents()
{
    Event* event = mEvent.data();
    Timeline* timeline = event ? event->timeline() : nullptr;
    mLengthLabel->setText(timeline ? timeDisplayText(timeline->contentsEnd()) : QString());
    update();
}

void EventSoundDeckWidget::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    const QRectF bounds = rect();
    const QRectF inner = bounds.adjusted(0, 18, 0, -18);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(Qt::NoPen);
    painter->setBrush(Qt::black);
    painter->drawRoundedRect(bounds, 4, 4);
    painter->setBrush(QColor(26, 26, 26, 255));
    painter->drawRoundedRect(inner, 2, 2);
    if (Event* event = mEvent.data()) {
        painter->setBrush(QColor(138, 138, 138, 200));
        paintEventMiniature(event, painter, inner.adjusted(2, 2, -2, -2), true, nullptr);
    }
    painter->restore();
}
