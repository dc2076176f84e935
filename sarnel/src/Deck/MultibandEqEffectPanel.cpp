/*
 * Draws the combined frequency response of a five-band equaliser with a draggable handle for each
 * band that is switched on, and lays out the controls that edit the bands. Property changes,
 * resizes and drags all lead to one update step, which works out handle positions from the
 * accessors and rebuilds the two curve paths; painting then just uses those cached results.
 * Pressing a handle, a band's dropdown or the group around it selects that band, which points one
 * shared set of frequency, quality and gain controls at its properties. Bands are numbered 0 to 4
 * in code and lettered A to E in property names, and the two must stay in step.
 */
#include "Deck/MultibandEqEffectPanel.h"

#include "AutomatablePropertyAccessor.h"
#include "Controls/DropdownGraphicsWidget.h"
#include "Deck/BuiltInEffectPanels.h"
#include "Deck/DeckControls.h"
#include "Deck/DeckPanelGroupWidget.h"
#include "Deck/DialControl.h"
#include "Framework/SelectionTint.h"
#include "Framework/WidgetUtilities.h"
#include "MergingUndoMacroCommand.h"
#include "Model/MultibandEqEffect.h"
#include "Model/NumericPropertyDescriptor.h"
#include "PropertyAccessor.h"
#include "PropertyAccessorInterface.h"
#include "UndoMacroScope.h"
#include "zevo_dsp_multiband_eq.h"

#include <QGraphicsGridLayout>
#include <QGraphicsLinearLayout>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Both ends of the frequency axis in Hz. Drawing and dragging map through the same two limits, so
// a handle lands where the mouse left it.
constexpr float kLowest = 20.0f;
constexpr float kHighest = 22000.0f;
// The curves are designed at this fixed rate, not at one read from the effect. Half of it, 24000
// Hz, lies above the axis's upper end.
constexpr int kSampleRate = 48000;
constexpr int kGridPoints = 201;

// Gives a null curve when the accessor is null or its property is not numeric. Callers test the
// curve alone, since a valid one implies a valid accessor.
CurveStrategyPointer valueCurveOf(PropertyAccessor* accessor)
{
    auto* numeric = accessor ? qobject_cast<NumericPropertyDescriptor*>(accessor->descriptor()) : nullptr;
    return numeric ? numeric->valueCurve() : CurveStrategyPointer();
}

// Serves both as the handle's text and as the suffix of property names: band 2 gives "C", hence
// "frequencyC".
QString bandLetter(int band)
{
    return QString(QChar('A' + band));
}

// The colour is looked up on the first call and kept from then on, so a style change after that
// does not reach the handles.
QColor handleColor()
{
    static const QColor sColor = styleColor(QStringLiteral("MixerDialBezel.DefaultNumberBoxColor"));
    return sColor;
}

} // namespace

// The bands act one after another, so their gains in dB and their phases in degrees simply add: +6
// dB from one band and -2 dB from another plot as +4 dB. The outputs are resized to match the
// requested frequencies and stay at zero when each band has type 0, which gives a flat line.
void computeMultibandEqResponse(const int types[5], const float frequencies[5], const float qualities[5],
    const float gains[5], const QList<float>& at, std::vector<float>& magnitude, std::vector<float>& phase)
{
    const int count = at.size();
    magnitude.assign(count, 0.0f);
    phase.assign(count, 0.0f);
    std::vector<float> bandMagnitude(count);
    std::vector<float> bandPhase(count);
    const std::vector<float> grid(at.begin(), at.end());
    for (int band = 0; band < 5; ++band) {
        // Type 0 means the band is off. It adds nothing and no filter is designed for it.
        if (types[band] == 0)
            continue;
        Zevo::MultibandEqCoefficients coefficients{};
        Zevo::multibandEqDesignFilter(
            types[band], frequencies[band], kSampleRate, qualities[band], gains[band], &coefficients);
        Zevo::multibandEqFrequencyResponse(
            types[band], &coefficients, kSampleRate, count, grid.data(), bandMagnitude.data(), bandPhase.data());
        for (int index = 0; index < count; ++index) {
            magnitude[index] += bandMagnitude[index];
            phase[index] += bandPhase[index];
        }
    }
}

MultibandEqSpectrumGraph::MultibandEqSpectrumGraph(QObject* effect, QGraphicsItem* parent)
    : MultiplePropertyControlGraphicsWidget(parent)
{
    for (int band = 0; band < 5; ++band) {
        SpectrumBand record;
        record.filterTypeAccessor = addBandAccessor(effect, "filterType", band);
        record.frequencyAccessor = addBandAccessor(effect, "frequency", band);
        record.qualityAccessor = addBandAccessor(effect, "quality", band);
        record.gainAccessor = addBandAccessor(effect, "gain", band);
        record.label = bandLetter(band);
        mBands.append(record);
    }
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::MinimumExpanding);
    setPreferredWidth(372);
    // Has to follow the loop, because rebuilding the curves reads five entries from the band list.
    updateForValueChange();
}

// Returns null when the effect cannot create accessors or has no such property. The null is stored
// in the band as it is, so each reader of these pointers checks first and falls back to a default.
PropertyAccessor* MultibandEqSpectrumGraph::addBandAccessor(QObject* effect, const char* name, int band)
{
    auto* factory = qobject_cast<PropertyAccessorInterface*>(effect);
    PropertyAccessor* accessor
        = factory ? factory->createPropertyAccessor(QByteArray(name) + bandLetter(band).toLatin1(), nullptr) : nullptr;
    if (!accessor)
        return nullptr;
    connect(accessor, &PropertyAccessor::valueChanged, this, &MultibandEqSpectrumGraph::updateForValueChange);
    addPropertyAccessor(accessor);
    return accessor;
}

// Leaves margins around the plot for the labels: 16 on the left for gain, 12 on the right for
// phase and 8 below for frequency. At the preferred width of 372 the plot is 372 - 6 - 28 = 338
// wide.
QRectF MultibandEqSpectrumGraph::plotRect() const
{
    const QRectF inner = rect().adjusted(3, 3, -3, -3);
    return inner.adjusted(16, 0, -12, -8);
}

// Maps frequency logarithmically and the value linearly, with y growing downwards. 1000 Hz lies at
// log10(50) / log10(1100), about 0.56 of the width. Gain spans -30 to 30 dB, so +12 dB sits at
// 42/60 = 0.7 of the height; phase spans -360 to 360 degrees, so zero falls on the middle line in
// both scales.
QPointF MultibandEqSpectrumGraph::plotPoint(float frequency, float value, int scale) const
{
    const QRectF plot = plotRect();
    const float low = std::log10(kLowest);
    const float span = std::log10(kHighest) - low;
    const float fraction = span != 0.0f ? (std::log10(frequency) - low) / span : 0.0f;
    const double x = plot.left() + plot.width() * fraction;
    const double y = scale == PhaseScale ? plot.bottom() - plot.height() * (value + 360.0) / 720.0
                                         : plot.bottom() - plot.height() * (value + 30.0) / 60.0;
    return QPointF(x, y);
}

// An index that matches no band clears the selection. Just the handles' look changes, so a repaint
// is enough and the curves are kept.
void MultibandEqSpectrumGraph::setSelectedBand(int index)
{
    for (int band = 0; band < mBands.size(); ++band)
        mBands[band].selected = band == index;
    update();
}

// Handle centres and curve paths are stored in widget coordinates, so a new size makes them stale.
void MultibandEqSpectrumGraph::resizeEvent(QGraphicsSceneResizeEvent* event)
{
    QGraphicsWidget::resizeEvent(event);
    updateForValueChange();
}

void MultibandEqSpectrumGraph::updateForValueChange()
{
    // A drag step writes two properties, and each write can signal back here. Returning early also
    // keeps the band's vertical accessor unchanged between those writes.
    if (mWriting)
        return;
    const QRectF plot = plotRect();
    for (SpectrumBand& band : mBands) {
        const int type = band.filterTypeAccessor ? band.filterTypeAccessor->value().toInt() : 0;
        band.enabled = type != 0;
        // Vertical dragging edits gain for filter types that have one and quality for the rest, so
        // this choice must be renewed whenever the type changes.
        band.verticalAccessor = MultibandEqEffect::filterTypeHasGain(type) ? band.gainAccessor : band.qualityAccessor;
        const float frequency = band.frequencyAccessor ? band.frequencyAccessor->value().toFloat() : kLowest;
        // The handle's height follows the property's own value curve, not the plot's dB scale, so
        // a handle need not lie on the drawn response. Dragging inverts this with the same plot
        // height; change both together. Without a curve the handle rests on the bottom edge.
        const CurveStrategyPointer curve = valueCurveOf(band.verticalAccessor);
        const double distance
            = curve ? curve->positionOf(band.verticalAccessor->value().toFloat(), float(plot.height()), 0) : 0;
        band.centre = QPointF(plotPoint(frequency, 0, GainScale).x(), plot.bottom() - distance);
        band.handleRect = QRectF(band.centre - QPointF(12, 12), QSizeF(24, 24));
    }
    rebuildCurves();
    update();
}

// Merges the bands' own frequencies into an even logarithmic grid, in ascending order.
// Neighbouring grid points are about 3.6% apart, so a narrow peak could otherwise fall between two
// samples and be drawn too low.
QList<float> MultibandEqSpectrumGraph::curveFrequencies() const
{
    QList<float> bandFrequencies;
    for (const SpectrumBand& band : mBands)
        bandFrequencies << (band.frequencyAccessor ? band.frequencyAccessor->value().toFloat() : kLowest);
    std::sort(bandFrequencies.begin(), bandFrequencies.end());
    QList<float> frequencies;
    const float low = std::log10(kLowest);
    const float span = std::log10(kHighest) - low;
    for (int index = 0; index < kGridPoints; ++index) {
        const float grid = std::pow(10.0f, low + (float(index) / (kGridPoints - 1)) * span);
        // Band frequencies below this grid point go in ahead of it. One equal to a grid point is
        // added before the next point, giving a harmless duplicate; those not below the last grid
        // point are left out.
        while (!bandFrequencies.isEmpty() && bandFrequencies.first() < grid)
            frequencies << bandFrequencies.takeFirst();
        frequencies << grid;
    }
    return frequencies;
}

// Reads the current values afresh and needs all five bands in the list. A missing type accessor
// counts as off, and the other fallbacks keep the filter design supplied with usable numbers.
void MultibandEqSpectrumGraph::rebuildCurves()
{
    const QList<float> frequencies = curveFrequencies();
    int types[5];
    float centre[5], quality[5], gain[5];
    for (int band = 0; band < 5; ++band) {
        const SpectrumBand& record = mBands.at(band);
        types[band] = record.filterTypeAccessor ? record.filterTypeAccessor->value().toInt() : 0;
        centre[band] = record.frequencyAccessor ? record.frequencyAccessor->value().toFloat() : kLowest;
        quality[band] = record.qualityAccessor ? record.qualityAccessor->value().toFloat() : 1.0f;
        gain[band] = record.gainAccessor ? record.gainAccessor->value().toFloat() : 0.0f;
    }
    std::vector<float> magnitude;
    std::vector<float> phase;
    computeMultibandEqResponse(types, centre, quality, gain, frequencies, magnitude, phase);
    mMagnitudePath = QPainterPath();
    mPhasePath = QPainterPath();
    for (int index = 0; index < frequencies.size(); ++index) {
        const QPointF gainPoint = plotPoint(frequencies.at(index), magnitude[index], GainScale);
        const QPointF phasePoint = plotPoint(frequencies.at(index), phase[index], PhaseScale);
        if (index == 0) {
            mMagnitudePath.moveTo(gainPoint);
            mPhasePath.moveTo(phasePoint);
        } else {
            mMagnitudePath.lineTo(gainPoint);
            mPhasePath.lineTo(phasePoint);
        }
    }
}

void MultibandEqSpectrumGraph::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    event->accept();
    mPressedBand = -1;
    // Reach of a press, measured as horizontal plus vertical distance: 5 across and 4 down counts
    // as 9 and hits, while 7 and 6 make 13 and miss.
    double best = 12;
    for (int band = 0; band < mBands.size(); ++band) {
        if (!mBands.at(band).enabled)
            continue;
        const double distance = (event->pos() - mBands.at(band).centre).manhattanLength();
        // On a tie the later band wins, which matches painting, where later handles are drawn on
        // top.
        if (best >= distance) {
            best = distance;
            mPressedBand = band;
        }
    }
    if (mPressedBand < 0)
        return;
    const SpectrumBand& band = mBands.at(mPressedBand);
    // Quality and gain are both opened for editing, whichever of them the vertical drag will
    // write.
    for (PropertyAccessor* accessor : {band.frequencyAccessor, band.qualityAccessor, band.gainAccessor}) {
        if (!accessor)
            continue;
        auto* automatable = qobject_cast<AutomatablePropertyAccessor*>(accessor);
        // A property not yet scoped in is brought in before its edit begins, as an undo macro of
        // its own that closes at the end of this block.
        if (automatable && !automatable->isScopedIn()) {
            UndoMacroScope scope(tr("Scope In %1").arg(tr("Filter")), new MergingUndoMacroCommand);
            automatable->scopeIn();
        }
        accessor->beginEdit();
    }
    // The panel answers by selecting the band, so its boxes and dial show the band about to be
    // dragged.
    emit filterPressed(mPressedBand);
}

void MultibandEqSpectrumGraph::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    UndoMacroScope scope(QStringLiteral("Adjust Filter"), new MergingUndoMacroCommand);
    if (mPressedBand < 0 || mPressedBand >= mBands.size())
        return;
    const QRectF plot = plotRect();
    // Clamping lets the mouse leave the plot while the values stop at its edges, between 20 and
    // 22000 Hz across and between zero and the full height upwards.
    const QPointF at(std::clamp(event->pos().x(), plot.left(), plot.right()),
        std::clamp(event->pos().y(), plot.top(), plot.bottom()));
    const float low = std::log10(kLowest);
    const float span = std::log10(kHighest) - low;
    // Inverse of the horizontal mapping in plotPoint. The middle of the plot gives the geometric
    // mean of the limits, sqrt(20 * 22000), about 663 Hz.
    const float frequency = std::pow(10.0f, low + float((at.x() - plot.left()) / plot.width()) * span);
    const SpectrumBand& band = mBands.at(mPressedBand);
    // The two writes of one step redraw once, after both.
    mWriting = true;
    if (band.frequencyAccessor)
        band.frequencyAccessor->setValue(frequency);
    const CurveStrategyPointer curve = valueCurveOf(band.verticalAccessor);
    if (curve)
        band.verticalAccessor->setValue(curveScaledValue(curve, float(plot.bottom() - at.y()), float(plot.height()), 0));
    // The flag must be cleared first, or the update below would return at once and the handle
    // would not move.
    mWriting = false;
    updateForValueChange();
}

void MultibandEqSpectrumGraph::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(styleColor(QStringLiteral("Mixer.EffectsDeck.GainReductionMeter.Background")));
    painter->drawRoundedRect(rect(), 4, 4);
    painter->setBrush(Qt::NoBrush);
    painter->setRenderHint(QPainter::Antialiasing, false);

    const QRectF inner = rect().adjusted(3, 3, -3, -3);
    QFont small = font();
    small.setPixelSize(8);
    painter->setFont(small);
    const QFontMetricsF metrics(small);
    const QColor gridColor(84, 84, 84);
    const QColor labelColor(160, 160, 160);
    // Corners other than the two tested here centre the text on the anchor, which is how the
    // frequency labels are placed.
    const auto label = [&](const QString& text, const QPointF& anchor, Qt::Corner corner) {
        QRectF box = metrics.boundingRect(text);
        if (corner == Qt::TopRightCorner)
            box.moveTopRight(anchor);
        else if (corner == Qt::TopLeftCorner)
            box.moveTopLeft(anchor);
        else
            box.moveCenter(anchor);
        painter->setPen(labelColor);
        painter->drawText(constrainRectInto(box, inner), text);
    };
    for (int gain : {-24, -12, 0, 12, 24}) {
        painter->setPen(QPen(gridColor, 1, gain == 0 ? Qt::SolidLine : Qt::DotLine));
        const QPointF from = plotPoint(kLowest, gain, GainScale);
        painter->drawLine(from, plotPoint(kHighest, gain, GainScale));
        label(gain == 0 ? QStringLiteral("0dB") : QString::number(gain),
            QPointF(from.x() - 2, from.y() - metrics.height() / 2), Qt::TopRightCorner);
    }
    const QString pi(QChar(0x03C0));
    const struct
    {
        float degrees;
        QString text;
    } phases[] = {{-360, QStringLiteral("-2") + pi}, {0, QStringLiteral("0")}, {360, QStringLiteral("2") + pi}};
    for (const auto& phase : phases) {
        const QPointF at = plotPoint(kHighest, phase.degrees, PhaseScale);
        label(phase.text, QPointF(at.x() + 2, at.y() - metrics.height() / 2), Qt::TopLeftCorner);
    }
    // The step is the power of ten at or below the current frequency, so lines run 30, 40 to 90,
    // 100, 200 and on to 20000; the next, 30000, is past the axis and ends the loop. The left edge
    // at 20 gets no line.
    for (float f = kLowest; f < kHighest;) {
        const float step = std::round(std::pow(10.0f, std::floor(std::log10(f))));
        f += step;
        if (f >= kHighest)
            break;
        // Worked out again after the step, because crossing into a new decade changes it: 90
        // advances by 10 to reach 100, whose own step is 100, so it counts as a decade and gets a
        // solid line.
        const float lineStep = std::round(std::pow(10.0f, std::floor(std::log10(f))));
        const bool decade = f == lineStep;
        painter->setPen(QPen(gridColor, 1, decade ? Qt::SolidLine : Qt::DotLine));
        const QPointF bottom = plotPoint(f, -30, GainScale);
        painter->drawLine(bottom, plotPoint(f, 30, GainScale));
        if (decade && (f == 100 || f == 1000 || f == 10000))
            label(QString::number(int(f)), QPointF(bottom.x(), bottom.y() + 2 + metrics.height() / 2), Qt::BottomLeftCorner);
    }

    painter->setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(plotRect(), 4, 4);
    // Summed gain or phase can exceed the axis range, so the curves are cut off at the plot's
    // rounded edge. Phase is drawn first and stays beneath the magnitude.
    painter->setClipPath(clip);
    QPen curvePen(QColor(120, 120, 120), 1.5);
    curvePen.setCapStyle(Qt::RoundCap);
    painter->setPen(curvePen);
    painter->drawPath(mPhasePath);
    curvePen.setColor(styleColor(QStringLiteral("EventEditor.MultiTrack.AutomationTrack.CurveColor")));
    painter->setPen(curvePen);
    painter->drawPath(mMagnitudePath);

    // Replaces the plot clip, so that a handle at the plot's edge is drawn whole.
    painter->setClipRect(rect());
    const QPen handlePen(handleColor(), 1.5, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    QFont letters = font();
    letters.setPixelSize(8);
    painter->setFont(letters);
    for (const SpectrumBand& band : mBands) {
        if (!band.enabled)
            continue;
        painter->setPen(handlePen);
        painter->setBrush(band.selected ? handleColor() : QColor(Qt::black));
        // The outline straddles the ellipse's edge, so half its width is taken off the radius:
        // 5.25 plus 0.75 gives an outer radius of 6.
        painter->drawEllipse(band.centre, 6 - 1.5 / 2, 6 - 1.5 / 2);
        painter->setPen(band.selected ? QPen(Qt::black) : handlePen);
        painter->drawText(band.handleRect, Qt::AlignCenter, band.label);
    }
}

MultibandEqEffectPanel::MultibandEqEffectPanel(QObject* effect, QGraphicsItem* parent)
    : EffectsUnitPanel(effect, parent)
{
    auto* outer = new QGraphicsLinearLayout(Qt::Horizontal, this);
    outer->setContentsMargins(4, 4, 4, 4);
    outer->setSpacing(4);
    auto* grid = new QGraphicsGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(3);
    mGraph = new MultibandEqSpectrumGraph(effect);
    addChild(mGraph);
    grid->addItem(mGraph, 0, 0, 1, 5);
    QObject::connect(mGraph, &MultibandEqSpectrumGraph::filterPressed, mGraph, [this](int index) { selectBand(index); });
    for (int band = 0; band < 5; ++band)
        addBandGroup(band, grid);
    outer->addItem(grid);

    auto* values = new DeckPanelGroupWidget(false);
    auto* column = new QGraphicsLinearLayout(Qt::Vertical, values);
    column->setContentsMargins(2, 2, 2, 2);
    column->setSpacing(3);
    // These controls start on band A and are moved to other bands by selectBand, so one set serves
    // all five.
    mFrequencyBox = addNumberBoxControl(effect, "frequencyA", defaultBezelColor(), true);
    column->addItem(mFrequencyBox);
    mQualityBox = addNumberBoxControl(effect, "qualityA", defaultBezelColor(), true);
    column->addItem(mQualityBox);
    column->addStretch(1);
    mGainDial = addDialControl(effect, "gainA", gainBezelColor(), DeckDialControl::Small);
    column->addItem(mGainDial);
    outer->addItem(values);
    // Comes last because it uses the graph, the band groups, both number boxes and the dial.
    selectBand(0);
}

// Call in band order, starting from 0: a group's position in the list is later taken as its band
// number.
void MultibandEqEffectPanel::addBandGroup(int band, QGraphicsGridLayout* grid)
{
    DropdownControl* dropdown
        = addDropdownControl(targetObject(), QByteArrayLiteral("filterType") + bandLetter(band).toLatin1(), 68);
    // Layouts are not QObjects, so qobject_cast cannot be used here.
    if (auto* own = dynamic_cast<QGraphicsLinearLayout*>(dropdown->layout()))
        own->setSpacing(2);
    DeckPanelGroupWidget* group = DeckPanelGroupWidget::createForItem(dropdown, true);
    mBandGroups.append(group);
    QObject::connect(group, &DeckPanelGroupWidget::pressed, group, [this, group] { bandFromSender(group); });
    DropdownGraphicsWidget* inner = dropdown->dropdown();
    // The dropdown's own press signal is connected too, so that opening a filter type list also
    // selects its band.
    QObject::connect(inner, &DropdownGraphicsWidget::pressed, inner, [this, inner] { bandFromSender(inner); });
    grid->addItem(group, 1, band);
}

// Finds the band whose group is the sender or contains it, which covers both the group and the
// dropdown inside it. A sender that is null, not a graphics object or outside the groups leaves
// the selection alone.
void MultibandEqEffectPanel::bandFromSender(QObject* sender)
{
    auto* item = qobject_cast<QGraphicsObject*>(sender);
    for (int band = 0; band < mBandGroups.size(); ++band) {
        DeckPanelGroupWidget* group = mBandGroups.at(band);
        if (item && (item == group || group->isAncestorOf(item))) {
            selectBand(band);
            return;
        }
    }
}

// Gives the shared controls new accessors for the band, so index 2 attaches "frequencyC",
// "qualityC" and "gainC". An index outside 0 to 4, or an effect that cannot create accessors,
// returns before anything changes, which keeps the controls, the graph and the highlighted group
// on the same band.
void MultibandEqEffectPanel::selectBand(int index)
{
    if (index < 0 || index > 4)
        return;
    auto* factory = qobject_cast<PropertyAccessorInterface*>(targetObject());
    if (!factory)
        return;
    const QByteArray letter = bandLetter(index).toLatin1();
    mFrequencyBox->setPropertyAccessor(factory->createPropertyAccessor("frequency" + letter, nullptr));
    mQualityBox->setPropertyAccessor(factory->createPropertyAccessor("quality" + letter, nullptr));
    mGainDial->setPropertyAccessor(factory->createPropertyAccessor("gain" + letter, nullptr));
    mGraph->setSelectedBand(index);
    for (int band = 0; band < mBandGroups.size(); ++band) {
        mBandGroups.at(band)->highlighted = band == index;
        mBandGroups.at(band)->update();
    }
}
