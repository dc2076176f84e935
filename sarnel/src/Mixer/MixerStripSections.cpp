#include "Mixer/MixerStripSections.h"

#include "Controls/SimpleButtonGraphicsWidget.h"
#include "Framework/PaintedIcon.h"
#include "Framework/SelectionTint.h"
#include "Model/MixerStrip.h"

#include <QGraphicsLinearLayout>
#include <QLinearGradient>
#include <QPainter>

MacroControlsGraphicsWidget::MacroControlsGraphicsWidget(QGraphicsItem* parent)
    : QGraphicsWidget(parent)
    , mContentLayout(new QGraphicsLinearLayout(Qt::Vertical))
{
    auto* content = new QGraphicsWidget(this);
    mContentLayout->setContentsMargins(0, 8, 0, 8);
    mContentLayout->setSpacing(0);
    content->setLayout(mContentLayout);
    auto* layout = new QGraphicsLinearLayout(Qt::Vertical);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addItem(content);
    setLayout(layout);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setPreferredHeight(0);
    setFlag(ItemClipsChildrenToShape);
}

void MacroControlsGraphicsWidget::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    const QRectF bounds = boundingRect();
    QLinearGradient gradient(bounds.topLeft(), bounds.bottomLeft());
    gradient.setColorAt(0, styleColor(QStringLiteral("MacroControlsGraphicsWidget.Background.StartColor")));
    gradient.setColorAt(1, styleColor(QStringLiteral("MacroControlsGraphicsWidget.Background.EndColor")));
    painter->fillRect(bounds, gradient);
}

MonitorControlsGraphicsWidget::MonitorControlsGraphicsWidget(MixerStrip* strip, QGraphicsItem* parent)
    : QGraphicsWidget(parent)
    , mStrip(strip)
    , mSolo(new SimpleButtonGraphicsWidget(styleIcon(QStringLiteral("Mixer.MixingDesk.MonitorControls.SoloButton"))))
    , mMute(new SimpleButtonGraphicsWidget(styleIcon(QStringLiteral("Mixer.MixingDesk.MonitorControls.MuteButton"))))
{
    auto* layout = new QGraphicsLinearLayout(Qt::Horizontal);
    layout->setContentsMargins(3, 3, 3, 3);
    layout->setSpacing(3);
    layout->addStretch();
    layout->addItem(mSolo);
    layout->addItem(mMute);
    layout->addStretch();
    setLayout(layout);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    mSolo->setCheckable(true);
    mMute->setCheckable(true);
    if (!strip)
        return;
    mSolo->setChecked(strip->isSoloed());
    mMute->setChecked(strip->isMuted());
    // Only the user's presses switch the strip: the buttons also follow the strip's own changes.
    connect(mSolo, &SimpleButtonGraphicsWidget::pressed, strip, &MixerStrip::setSoloed);
    connect(mMute, &SimpleButtonGraphicsWidget::pressed, strip, &MixerStrip::setMuted);
    connect(strip, &MixerStrip::soloChanged, mSolo, &SimpleButtonGraphicsWidget::setChecked);
    connect(strip, &MixerStrip::muteChanged, mMute, &SimpleButtonGraphicsWidget::setChecked);
}

void MonitorControlsGraphicsWidget::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    painter->fillRect(boundingRect(), styleColor(QStringLiteral("Mixer.MixingDesk.MonitorControls.Background")));
}
