/*
 * Draws a level meter for one effect and replaces the object behind its bars whenever the channel
 * layout changes. The base class holds the effect, the scale and the current meter, while
 * subclasses choose the scale curve and the kind of meter. Attaching an effect, and the later
 * signals about format, speakers and channel ordering, lead to one rebuild routine, which makes a
 * new meter and hands it the scale and the effect. Painting uses whichever meter is current, and a
 * meter's level signal only asks for a repaint.
 */
#include "Deck/EffectMeterGraphicsWidget.h"

#include "Controls/EffectMeters.h"
#include "Controls/MeterDelegate.h"
#include "Framework/SelectionTint.h"
#include "LinearPiecewiseCurveStrategy.h"
#include "MeteringSettings.h"
#include "Model/DecibelPropertyDescriptor.h"
#include "Model/MixerEffect.h"
#include "Model/MixerStrip.h"
#include "SoundSystem.h"

#include <QPainter>

CurveStrategyPointer gainReductionCurve()
{
    static CurveStrategyPointer sShared;
    // Covers the first call, when the pointer is still null, and a later one that finds the kept
    // curve no longer valid. Meters made earlier hold on to the curve they were given.
    if (!sShared || !sShared->isValid()) {
        sShared = std::make_shared<LinearPiecewiseCurveStrategy>(
            std::map<float, float>{{0.0f, -80.0f}, {2.0f, -48.0f}, {6.0f, -24.0f}, {11.0f, -12.0f}, {17.0f, 0.0f}}, 2);
    }
    return sShared;
}

namespace {

// Without a volume descriptor this gives an empty pointer, and the meter then draws its bars with
// no scale.
CurveStrategyPointer volumeCurve()
{
    DecibelPropertyDescriptor* descriptor = MixerStrip::volumeDescriptor();
    return descriptor ? descriptor->valueCurve() : CurveStrategyPointer();
}

// A sound system found for the effect decides the mode. A null effect, or one without a system,
// falls to the table, where format 3 gives 4 and an unlisted format such as 0 gives 2.
int speakerModeOf(MixerEffect* effect, int format)
{
    SoundSystem* system = effect ? soundSystemForObject(effect) : nullptr;
    if (system)
        return system->speakerModeForChannelFormat(format);
    // Without a sound system: the fixed modes, surround as 5.1.
    switch (format) {
    case 1: return 3;
    case 2: return 6;
    case 3: return 4;
    case 4: return 5;
    case 5: return 6;
    case 6: return 7;
    default: return 2;
    }
}

} // namespace

// Makes no meter yet: createMeterDelegate is pure virtual here and has no override to reach during
// this constructor. Subclasses start the first build by calling attachEffect from their own
// constructor bodies.
EffectMeterGraphicsWidget::EffectMeterGraphicsWidget(const CurveStrategyPointer& scale, QGraphicsItem* parent)
    : QGraphicsWidget(parent)
    , mScale(scale)
{
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::MinimumExpanding);
    connect(MeteringSettings::instance(), &MeteringSettings::meterChannelOrderingChanged, this,
        &EffectMeterGraphicsWidget::updateMetersForOrderingChanged);
}

EffectMeterGraphicsWidget::~EffectMeterGraphicsWidget()
{
    delete mMeter;
    // The member is cleared before the release, so code that runs during it finds no effect here.
    if (MixerEffect* effect = mEffect) {
        mEffect = nullptr;
        effect->release();
    }
}

void EffectMeterGraphicsWidget::attachEffect(MixerEffect* effect)
{
    // Retaining the new effect before releasing the old one matters when both are the same: its
    // count then can't fall to zero in between.
    if (effect)
        effect->retain();
    if (mEffect)
        mEffect->release();
    mEffect = effect;
    if (!effect)
        return;
    // An effect outside a chain gets no meter at this point. Until a later signal or
    // setEffectOnMeter builds one, mMeter is null and paint() shows only the plate and the scale.
    if (effect->chain()) {
        mChannelFormat = effect->outputFormat();
        updateMetersForSoundSystemChange();
    }
    connect(effect, &MixerEffect::outputFormatChanged, this, &EffectMeterGraphicsWidget::updateMetersForFormatChange);
    if (SoundSystem* system = soundSystemForObject(effect))
        connect(system, &SoundSystem::speakerFormatChanged, this, &EffectMeterGraphicsWidget::updateMetersForSoundSystemChange);
}

void EffectMeterGraphicsWidget::updateMetersForSoundSystemChange()
{
    // The pointer is cleared before the delete, so nothing that runs during the deletion can reach
    // the old meter through it.
    if (EffectMeterDelegate* old = mMeter) {
        disconnect(old, &MeterDelegate::levelsChanged, this, &EffectMeterGraphicsWidget::redrawMeters);
        mMeter = nullptr;
        delete old;
    }
    EffectMeterDelegate* meter = createMeterDelegate(speakerModeOf(mEffect, mChannelFormat));
    mMeter = meter;
    meterCreated(meter);
    meter->setScale(mScale);
    // The 20 pixels are the side insets that paint() takes off, 4 on the left and 16 on the right.
    // A meter 30 wide asks for 50, which leaves it exactly 30 to draw in.
    setPreferredWidth(meter->meterWidth() + 20);
    connect(meter, &MeterDelegate::levelsChanged, this, &EffectMeterGraphicsWidget::redrawMeters);
    if (mEffect)
        meter->setEffect(mEffect);
    update();
}

void EffectMeterGraphicsWidget::updateMetersForFormatChange(int format)
{
    // The same format again keeps the present meter and saves a rebuild.
    if (format == mChannelFormat)
        return;
    mChannelFormat = format;
    updateMetersForSoundSystemChange();
}

void EffectMeterGraphicsWidget::updateMetersForOrderingChanged()
{
    if (!mEffect)
        return;
    updateMetersForSoundSystemChange();
    if (mEffect->chain() && mMeter)
        mMeter->setEffect(mEffect);
}

// Reads the format afresh from the effect instead of from a signal, then rebuilds even if it
// hasn't changed.
void EffectMeterGraphicsWidget::setEffectOnMeter()
{
    if (mEffect)
        mChannelFormat = mEffect->outputFormat();
    updateMetersForSoundSystemChange();
}

void EffectMeterGraphicsWidget::redrawMeters()
{
    update();
}

QRectF EffectMeterGraphicsWidget::scaleArea() const
{
    return rect().adjusted(12, 6, -4, -6);
}

QStringList EffectMeterGraphicsWidget::scaleLabels() const
{
    QStringList labels;
    if (!mScale)
        return labels;
    const QRectF area = scaleArea();
    // The keys are pixel heights counted up from the bottom of the area, as paint() uses them, so
    // walking the map backwards gives the top label first.
    const std::map<int, float> marks = mScale->pixelPoints(static_cast<int>(area.height()));
    const float minimum = mScale->startY();
    for (auto it = marks.rbegin(); it != marks.rend(); ++it) {
        // Labels drop the sign, so -24 reads 24, and the lowest value becomes the infinity sign.
        // paint() applies the same rule in its own code, so the two must change together.
        labels << (it->second == minimum ? QString(QChar(0x221E))
                                         : QString::number(std::abs(it->second), 'f', 0));
    }
    return labels;
}

void EffectMeterGraphicsWidget::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    const QRectF r = rect();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->setPen(Qt::NoPen);
    painter->setBrush(styleColor(QStringLiteral("Mixer.EffectsDeck.GainReductionMeter.Background")));
    painter->drawRoundedRect(r, 4, 4);
    if (mMeter)
        mMeter->paint(*painter, r.adjusted(4, 6, -16, -6));
    if (!mScale)
        return;
    const QRectF area = scaleArea();
    painter->setPen(Qt::white);
    const std::map<int, float> marks = mScale->pixelPoints(static_cast<int>(area.height()));
    const float minimum = mScale->startY();
    const float maximum = mScale->endY();
    for (auto it = marks.rbegin(); it != marks.rend(); ++it) {
        const QPointF point = area.bottomLeft() - QPointF(0, it->first);
        // A label is centred on its mark, but the end ones are shifted inwards. At a widget height
        // of 112 the area runs from 6 to 106: a top mark at 6 gets the box 5 to 13, a bottom mark
        // at 106 the box 97 to 107.
        QRectF box(point.x(), point.y() - 4, area.width(), 8);
        if (it->second == maximum)
            box = QRectF(point.x(), point.y() - 1, area.width(), 8);
        else if (it->second == minimum)
            box = QRectF(point.x(), point.y() - 9, area.width(), 10);
        QFont font = painter->font();
        font.setPixelSize(it->second == minimum ? 12 : 8);
        painter->setFont(font);
        const QString label = it->second == minimum ? QString(QChar(0x221E))
                                                    : QString::number(std::abs(it->second), 'f', 0);
        painter->drawText(box, Qt::AlignRight | Qt::AlignVCenter, label);
    }
}

EffectInputMeterGraphicsWidget::EffectInputMeterGraphicsWidget(MixerEffect* effect, QGraphicsItem* parent)
    : EffectMeterGraphicsWidget(volumeCurve(), parent)
{
    attachEffect(effect);
}

EffectMeterDelegate* EffectInputMeterGraphicsWidget::createMeterDelegate(int speakerMode)
{
    // The second argument is 0 here and 1 in the output meter; nothing else differs between the
    // two.
    return new MultichannelEffectMeter(speakerMode, 0);
}

EffectOutputMeterGraphicsWidget::EffectOutputMeterGraphicsWidget(MixerEffect* effect, QGraphicsItem* parent)
    : EffectMeterGraphicsWidget(volumeCurve(), parent)
{
    attachEffect(effect);
}

EffectMeterDelegate* EffectOutputMeterGraphicsWidget::createMeterDelegate(int speakerMode)
{
    return new MultichannelEffectMeter(speakerMode, 1);
}

GRMGraphicsWidget::GRMGraphicsWidget(MixerEffect* effect, bool multichannel, QGraphicsItem* parent)
    : EffectMeterGraphicsWidget(gainReductionCurve(), parent)
    , mMultichannel(multichannel)
{
    // mMultichannel must be set by now, because attachEffect can call createMeterDelegate, which
    // reads it.
    attachEffect(effect);
}

EffectMeterDelegate* GRMGraphicsWidget::createMeterDelegate(int speakerMode)
{
    if (mMultichannel)
        return new MultichannelEffectGRM(speakerMode);
    return new CompactEffectGRM;
}

// A rebuilt meter doesn't have the gain set earlier, so it is passed on again here, before the
// scale and the effect are set.
void GRMGraphicsWidget::meterCreated(EffectMeterDelegate* meter)
{
    if (auto* grm = qobject_cast<EffectGainReductionMeterDelegate*>(meter))
        grm->setCompensationGain(mCompensationGain);
}

void GRMGraphicsWidget::setGainForCompensation(float gain)
{
    // Stored first so that the gain outlives the present meter. With no meter yet the cast yields
    // null, and meterCreated passes the value on later.
    mCompensationGain = gain;
    if (auto* grm = qobject_cast<EffectGainReductionMeterDelegate*>(meter()))
        grm->setCompensationGain(gain);
}
