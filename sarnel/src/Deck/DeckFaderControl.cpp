#include "Deck/DeckFaderControl.h"

#include "Controls/EditableSimpleLabelGraphicsItem.h"
#include "Controls/FaderBase.h"
#include "Deck/DialControl.h"
#include "Framework/SelectionTint.h"
#include "PropertyAccessor.h"

#include <QGraphicsLinearLayout>
#include <QPainter>

#include <algorithm>
#include <cmath>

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

namespace {

// Room at each end of the track for the handle's half.
constexpr double TrackEndMargin = 6.0;

} // namespace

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
    // The caption keeps the deck's caption colour, which reads on the panel.
    mCaption->setLabelFont(font);
    layout->addItem(mCaption);
    addChild(mHandle);
    mFader->addHandle(mHandle);
    // The scale's labels are texts on the panel too, in its caption colour.
    mFader->setScaleColor(mCaption->color());
    mFader->setMargins(6.5, TrackEndMargin, 6.5, TrackEndMargin);
    connect(mFader, &QGraphicsWidget::geometryChanged, this, &DeckFaderControl::fitScaleLabels);
    layout->addItem(mFader);
    mValueLabel->setLabelFont(font);
    mValueLabel->setColor(mCaption->color());
    layout->addItem(mValueLabel);
    setLayout(layout);
}

DeckFaderControl::~DeckFaderControl()
{
    // The fader's geometry changes once more as it is taken out while the items are deleted.
    disconnect(mFader, nullptr, this, nullptr);
}

void DeckFaderControl::setPropertyAccessor(PropertyAccessor* accessor)
{
    mHandle->setPropertyAccessor(accessor);
    mFader->setDescriptor(accessor ? accessor->descriptor() : nullptr);
    mCaption->setText(accessor ? accessor->displayName() : QString());
    mValueLabel->setPropertyAccessor(accessor);
    fitScaleLabels();
}

void DeckFaderControl::fitScaleLabels()
{
    // The scale's top label stands above the track's end: the track starts low enough that it
    // stays below the caption. A shorter track may leave labels out, so the fit is checked again.
    double start = TrackEndMargin;
    mFader->setMargins(6.5, start, 6.5, TrackEndMargin);
    for (int attempt = 0; attempt < 3; ++attempt) {
        double top = 0.0;
        for (const QRectF& label : mFader->scaleLabelRects())
            top = std::min(top, label.top());
        if (top >= 0.0)
            return;
        start += std::ceil(-top);
        mFader->setMargins(6.5, start, 6.5, TrackEndMargin);
    }
}

void DeckFaderControl::setCaption(const QString& text)
{
    mCaption->setText(text);
}
