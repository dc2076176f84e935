#include "Mixer/MixerStripSections.h"

#include "Commands/EffectCommands.h"
#include "Controls/DialGraphicsWidget.h"
#include "Controls/SimpleLabelGraphicsItem.h"
#include "Controls/TwoColumnGraphicsLayout.h"
#include "Deck/DeckButtonIcons.h"
#include "Deck/DeckControls.h"
#include "Framework/SelectionTint.h"
#include "Model/MixerBus.h"
#include "Model/MixerBusEffectChain.h"
#include "Model/MixerEffect.h"
#include "Model/MixerReturn.h"
#include "Model/MixerSend.h"
#include "Model/MixerStrip.h"
#include "Model/ThreeEQEffect.h"
#include "PropertyAccessor.h"

#include <QGraphicsLinearLayout>
#include <QLinearGradient>
#include <QPainter>

// The strips' own button images; a static library's resource is registered by a call outside
// any namespace.
static void registerMixerStripIcons()
{
    Q_INIT_RESOURCE(MixerStripIcons);
}

namespace {

void initMixerStripIcons()
{
    static const bool registered = (registerMixerStripIcons(), true);
    Q_UNUSED(registered);
}

QColor macroTextColor()
{
    return styleColor(QStringLiteral("MacroControlsGraphicsWidget.Text.Color"));
}

EffectChain* chainOf(MixerBus* bus)
{
    return bus ? bus->effectChain() : nullptr;
}

} // namespace

// Band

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
    // Before the layout: a widget outside any layout works out its whole size on each change.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setPreferredHeight(0);
    setLayout(layout);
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

// Macro dial

MacroDialControl::MacroDialControl(QGraphicsItem* parent)
    : DialControl(parent)
    , mDial(new DialGraphicsWidget(styleColor(QStringLiteral("MixerReturnColor"))))
    , mSpacer(new QGraphicsWidget)
    , mCaption(new SimpleLabelGraphicsItem(this))
{
    auto* layout = new QGraphicsLinearLayout(Qt::Vertical);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const int diameter = DeckDialControl::dialDiameter(DeckDialControl::Small);
    mDial->setPreferredSize(diameter, diameter);
    mDial->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    layout->addItem(mDial);
    layout->setAlignment(mDial, Qt::AlignHCenter);
    connectDialGraphics();

    QFont font = mCaption->labelFont();
    font.setPixelSize(10);
    mCaption->setLabelFont(font);
    mCaption->setColor(macroTextColor());
    mCaption->elideMode = Qt::ElideMiddle;
    mCaption->setPreferredWidth(diameter);

    mSpacer->setPreferredHeight(mCaption->preferredHeight());
    mSpacer->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    layout->addItem(mSpacer);
    setPreferredHeight(64);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setLayout(layout);
    connect(mSpacer, &QGraphicsWidget::geometryChanged, this, &MacroDialControl::updateCaptionLabelPosition);
}

MacroDialControl::~MacroDialControl()
{
    delete mBypass;
}

void MacroDialControl::setPropertyAccessor(PropertyAccessor* accessor)
{
    if (PropertyAccessor* previous = propertyAccessor())
        disconnect(previous, nullptr, this, nullptr);
    delete mBypass;
    mBypass = nullptr;
    DialControl::setPropertyAccessor(accessor);
    if (accessor) {
        connect(accessor, &PropertyAccessor::displayNameChanged, this, &MacroDialControl::updateDisplayName);
        if (auto* effect = qobject_cast<MixerEffect*>(accessor->object())) {
            mBypass = effect->createPropertyAccessor("bypass", nullptr);
            if (mBypass)
                connect(mBypass, &PropertyAccessor::valueChanged, this, &MacroDialControl::updateControlForBypassed);
        }
    }
    updateDisplayName(accessor ? accessor->displayName() : QString());
    setEnabled(!(mBypass && mBypass->value().toBool()));
}

void MacroDialControl::updateDisplayName(const QString& name)
{
    mCaption->setText(name);
    mCaption->resize(mCaption->preferredSize());
    updateCaptionLabelPosition();
}

void MacroDialControl::updateControlForBypassed(const QVariant& value)
{
    setEnabled(!value.toBool());
}

void MacroDialControl::updateCaptionLabelPosition()
{
    mCaption->setPos(size().width() / 2 - (mCaption->preferredWidth() / 2 + 0.5), mSpacer->pos().y());
}

// Sends strip

MacroSendsGraphicsWidget::MacroSendsGraphicsWidget(MixerBus* bus, QGraphicsItem* parent)
    : QGraphicsWidget(parent)
    , mBus(bus)
    , mGrid(new TwoColumnGraphicsLayout)
    , mTitle(new DeckCaptionLabel)
{
    mGrid->setContentsMargins(2, 0, 2, 0);
    // In the grid before its font and sizes: outside any layout, each of them sizes it again.
    mGrid->addItem(mTitle);
    QFont font = mTitle->labelFont();
    font.setPixelSize(10);
    mTitle->setLabelFont(font);
    mTitle->setColor(macroTextColor());
    mTitle->setPreferredSize(40, 32);
    mTitle->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
    // Before the layout, as a widget outside any layout works out its whole layout on each change. Its two
    // columns may take less than they ask for: a compact strip is narrower.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::MinimumExpanding);
    setLayout(mGrid);
    if (EffectChain* chain = chainOf(bus)) {
        for (MixerSend* send : sendsInChain(chain))
            addSend(send);
        connect(chain, &EffectChain::effectAdded, this, &MacroSendsGraphicsWidget::addSend);
        connect(chain, &EffectChain::effectRemoved, this, &MacroSendsGraphicsWidget::removeSend);
    }
}

MacroSendsGraphicsWidget::~MacroSendsGraphicsWidget() = default;

void MacroSendsGraphicsWidget::addSend(MixerEffect* effect)
{
    auto* send = qobject_cast<MixerSend*>(effect);
    if (!send)
        return;
    if (mDials.isEmpty())
        mTitle->setText(tr("Sends"));
    auto* dial = new MacroDialControl(this);
    addChild(dial);
    dial->setPropertyAccessor(send->createPropertyAccessor("level", nullptr));
    mDials.append(dial);
    mGrid->addItem(dial);
}

void MacroSendsGraphicsWidget::removeSend(MixerEffect* effect)
{
    auto* removed = qobject_cast<MixerSend*>(effect);
    if (!removed)
        return;
    for (int i = 0; i < mDials.size(); ++i) {
        PropertyAccessor* accessor = mDials.at(i)->propertyAccessor();
        auto* bound = accessor ? qobject_cast<MixerSend*>(accessor->object()) : nullptr;
        if (!bound || bound->mixerReturn() != removed->mixerReturn())
            continue;
        MacroDialControl* dial = mDials.takeAt(i);
        if (mDials.isEmpty())
            mTitle->setText(QString());
        for (int at = mGrid->count() - 1; at >= 0; --at) {
            if (mGrid->itemAt(at) == dial)
                mGrid->removeAt(at);
        }
        delete dial;
        return;
    }
}

// 3-EQ strip

MacroThreeEQGraphicsWidget::MacroThreeEQGraphicsWidget(MixerBus* bus, QGraphicsItem* parent)
    : QGraphicsWidget(parent)
    , mBus(bus)
{
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
    hide();
    if (EffectChain* chain = chainOf(bus)) {
        connect(chain, &EffectChain::effectAdded, this, &MacroThreeEQGraphicsWidget::addEffect);
        connect(chain, &EffectChain::effectRemoved, this, &MacroThreeEQGraphicsWidget::removeEffect);
        for (MixerEffect* effect : chain->effects())
            addEffect(effect);
    }
}

MacroThreeEQGraphicsWidget::~MacroThreeEQGraphicsWidget() = default;

namespace {

QIcon threeEQPowerIcon()
{
    static const QIcon icon = (initMixerStripIcons(),
        createTwoStateIcon(QStringLiteral(":/3EQ/3EQStripPowerOff.png"), QStringLiteral(":/3EQ/3EQStripPowerOn.png")));
    return icon;
}

} // namespace

void MacroThreeEQGraphicsWidget::buildControls()
{
    if (mPower)
        return;
    mPower = new ButtonControl(threeEQPowerIcon(), false);
    mHigh = new MacroDialControl;
    mLow = new MacroDialControl;
    mMid = new MacroDialControl;
    auto* grid = new TwoColumnGraphicsLayout;
    grid->setContentsMargins(2, 0, 2, 0);
    mPower->setInverted(true);
    mPower->setPreferredSize(40, 32);
    for (QGraphicsWidget* item : {static_cast<QGraphicsWidget*>(mHigh), static_cast<QGraphicsWidget*>(mPower),
             static_cast<QGraphicsWidget*>(mLow), static_cast<QGraphicsWidget*>(mMid)}) {
        grid->addItem(item);
    }
    addChild(mHigh);
    addChild(mPower);
    addChild(mLow);
    addChild(mMid);
    setLayout(grid);
    // Placed at once in the size the strip already has: the controls answer a click before the
    // event loop turns.
    grid->activate();
}

void MacroThreeEQGraphicsWidget::addEffect(MixerEffect* effect)
{
    auto* eq = qobject_cast<ThreeEQEffect*>(effect);
    if (!eq)
        return;
    buildControls();
    mLow->setPropertyAccessor(eq->createPropertyAccessor("lowGain", nullptr));
    mMid->setPropertyAccessor(eq->createPropertyAccessor("midGain", nullptr));
    mHigh->setPropertyAccessor(eq->createPropertyAccessor("highGain", nullptr));
    mPower->setPropertyAccessor(eq->createPropertyAccessor("bypass", nullptr));
    show();
}

void MacroThreeEQGraphicsWidget::removeEffect(MixerEffect* effect)
{
    if (!qobject_cast<ThreeEQEffect*>(effect) || !mPower)
        return;
    mLow->setPropertyAccessor(nullptr);
    mMid->setPropertyAccessor(nullptr);
    mHigh->setPropertyAccessor(nullptr);
    mPower->setPropertyAccessor(nullptr);
    hide();
}

// Solo and mute

namespace {

// Adding a file to an icon decodes the image: every strip shares the icons made once.
QIcon monitorIcon(const QString& kind)
{
    static QHash<QString, QIcon> made;
    auto found = made.constFind(kind);
    if (found != made.constEnd())
        return found.value();
    initMixerStripIcons();
    QIcon icon;
    icon.addFile(QStringLiteral(":/Mixer/%1ButtonOff.png").arg(kind), QSize(), QIcon::Normal, QIcon::Off);
    icon.addFile(QStringLiteral(":/Mixer/%1ButtonOn.png").arg(kind), QSize(), QIcon::Normal, QIcon::On);
    icon.addFile(QStringLiteral(":/Mixer/UltraSlim%1ButtonOff.png").arg(kind), QSize(), QIcon::Normal, QIcon::Off);
    icon.addFile(QStringLiteral(":/Mixer/UltraSlim%1ButtonOn.png").arg(kind), QSize(), QIcon::Normal, QIcon::On);
    made.insert(kind, icon);
    return icon;
}

} // namespace

MonitorControlsGraphicsWidget::MonitorControlsGraphicsWidget(MixerStrip* strip, QGraphicsItem* parent)
    : QGraphicsWidget(parent)
    , mStrip(strip)
    , mSolo(new ButtonControl(monitorIcon(QStringLiteral("Solo")), false))
    , mMute(new ButtonControl(monitorIcon(QStringLiteral("Mute")), false))
{
    auto* layout = new QGraphicsLinearLayout(Qt::Horizontal);
    layout->setContentsMargins(3, 3, 3, 3);
    layout->setSpacing(3);
    addChild(mSolo);
    addChild(mMute);
    if (strip) {
        mSolo->setPropertyAccessor(strip->createPropertyAccessor("isSoloed", nullptr));
        mMute->setPropertyAccessor(strip->createPropertyAccessor("isMuted", nullptr));
    }
    layout->addItem(mSolo);
    layout->addItem(mMute);
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Preferred);
    setLayout(layout);
}

void MonitorControlsGraphicsWidget::updateSnapshot(Snapshot* snapshot)
{
    setVisible(!snapshot);
}

void MonitorControlsGraphicsWidget::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    painter->fillRect(boundingRect(), styleColor(QStringLiteral("Mixer.MixingDesk.MonitorControls.Background")));
}
