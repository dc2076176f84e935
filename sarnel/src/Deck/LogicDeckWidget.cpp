#include "Deck/LogicDeckWidget.h"

#include "ManagedObject.h"

#include <QGraphicsLinearLayout>

LogicDeckWidget::LogicDeckWidget(ManagedObject* triggerable, QGraphicsItem* parent)
    : DeckPanel(tr("Conditions"), parent)
    , mTriggerable(triggerable)
{
    if (mTriggerable)
        mTriggerable->retain();
    auto* layout = new QGraphicsLinearLayout(Qt::Horizontal, this);
    layout->setContentsMargins(5, 0, 5, 0);
    setPreferredSize(120, 100);
}

LogicDeckWidget::~LogicDeckWidget()
{
    if (mTriggerable)
        mTriggerable->release();
}

QObject* LogicDeckWidget::targetObject() const
{
    return mTriggerable;
}
