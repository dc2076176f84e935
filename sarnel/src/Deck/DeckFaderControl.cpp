#include "Deck/DeckFaderControl.h"

#include "Controls/EditableSimpleLabelGraphicsItem.h"
#include "Controls/FaderBase.h"
#include "Deck/DialControl.h"
#include "Framework/SelectionTint.h"
#include "PropertyAccessor.h"

#include <QGraphicsLinearLayout>
#include <QPainter>

LFEFaderHandle::LFEFaderHandle(QGraphicsItem* parent)
    : SimpleHandle(parent)
    , mPicture(QStringLiteral(":/Mixer/LFEFaderHandle"))
    // White darkened by a factor of 8, truncated.
    , mDisabledColor(31, 31, 31)
{
    setHotSpot(QRectF(QPointF(), mPicture.size()).center());
    pictureChanged();
}

void LFEFaderHandle::setColor(const QColor& color)
{
    mDisabledColor = color;
    update();
}

QColor LFEFaderHandle::currentColor() const
{
    const FaderBase* carrier = fader();
    const QColor color = carrier && carrier->isEnabled() ? QColor(Qt::white) : mDisabledColor;
    PropertyAccessor* accessor = propertyAccessor();
    return selectionTint(color, accessor && !accessor->analogousValues().isEmpty());
}

void LFEFaderHandle::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    const FaderBase* carrier = fader();
    if (carrier && carrier->isEnabled() && propertyAccessor() && !isInScope()) {
        SimpleHandle::paint(painter, option, widget);
        return;
    }
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->setPen(Qt::NoPen);
    painter->setBrush(currentColor());
    painter->drawEllipse(QRectF(0, 0, mPicture.width(), mPicture.height()));
}

void LFEFaderHandle::updateControlForScopeChanged(bool scopedIn)
{
    SimpleHandle::updateControlForScopeChanged(scopedIn);
    update();
}

void LFEFaderHandle::updateControlForAnalogousValuesChanged()
{
    SimpleHandle::updateControlForAnalogousValuesChanged();
    update();
}

DeckFaderControl::DeckFaderControl(QGraphicsItem* parent)
    : QGraphicsWidget(parent)
    , mCaption(new DeckCaptionLabel)
    , mHandle(new LFEFaderHandle(this))
    , mFader(new FaderBase(FaderBase::Vertical, 0))
    , mValueLabel(new EditableSimpleLabelGraphicsItem)
{
    QFont font = this->font();
    font.setPixelSize(10);
    auto* layout = new QGraphicsLinearLayout(Qt::Vertical);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    mCaption->setLabelFont(font);
    mCaption->setColor(Qt::black);
    layout->addItem(mCaption);
    addChild(mHandle);
    mFader->addHandle(mHandle);
    mFader->setMargins(6.5, 6, 6.5, 6);
    layout->addItem(mFader);
    mValueLabel->setLabelFont(font);
    mValueLabel->setColor(Qt::black);
    layout->addItem(mValueLabel);
    setLayout(layout);
}

void DeckFaderControl::setPropertyAccessor(PropertyAccessor* accessor)
{
    mHandle->setPropertyAccessor(accessor);
    mFader->setDescriptor(accessor ? accessor->descriptor() : nullptr);
    mCaption->setText(accessor ? accessor->displayName() : QString());
    mValueLabel->setPropertyAccessor(accessor);
}

void DeckFaderControl::setCaption(const QString& text)
{
    mCaption->setText(text);
}
