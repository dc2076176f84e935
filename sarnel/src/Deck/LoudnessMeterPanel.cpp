/*
 * Shows a loudness meter effect as a bar with scale and histogram, three number boxes and a few
 * controls. Readings enter through updateLevels, which hands them to the boxes and the bar and
 * asks for repaints. User actions go the other way: they call setters on the effect, and its
 * change signals bring the displays up to date. Readings are absolute and use -80 as the floor
 * that stands for no level, while the bar is laid out relative to the loudness target, which is
 * subtracted just before drawing.
 */
#include "Deck/LoudnessMeterPanel.h"

#include "Controls/SimpleButtonGraphicsWidget.h"
#include "Deck/BuiltInEffectPanels.h"
#include "Deck/DeckButtonIcons.h"
#include "Deck/DialControl.h"
#include "Framework/SelectionTint.h"
#include "LinearPiecewiseCurveStrategy.h"
#include "Model/LoudnessMeter.h"
#include "UndoMacroScope.h"

#include <QCursor>
#include <QGraphicsLinearLayout>
#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneMouseEvent>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

const QChar kInfinity(0x221E);

QColor backgroundColor()
{
    return styleColor(QStringLiteral("Deck.LoudnessMeter.Background"));
}

// The figures' titles, and every text while analysis is paused: quieter than the live figures,
// still legible on the background.
QColor titleColor()
{
    return styleColor(QStringLiteral("Deck.LoudnessMeter.Title.Color"));
}

QColor pausedTextColor()
{
    return styleColor(QStringLiteral("Deck.LoudnessMeter.Paused.Color"));
}

QColor mutedColor()
{
    return styleColor(QStringLiteral("Deck.SurroundPanner.Circle.Color"));
}

// Takes the distance from the target, not an absolute loudness. Both limits belong to the middle
// zone: -1 and 1 get its colour, -1.1 the lower one and 1.1 the upper one.
QColor zoneColor(double relative)
{
    if (relative < -1)
        return QColor(17, 160, 217);
    if (relative <= 1)
        return QColor(211, 231, 24);
    return QColor(209, 114, 22);
}

QGraphicsLinearLayout* column(double left, double top, double right, double bottom, double spacing)
{
    auto* layout = new QGraphicsLinearLayout(Qt::Vertical);
    layout->setContentsMargins(left, top, right, bottom);
    layout->setSpacing(spacing);
    return layout;
}

QAction* addCheckable(QMenu* menu, const QString& text, bool checked, QObject* receiver, const char* slot)
{
    // This overload connects the action's triggered signal, which setChecked below does not emit,
    // so building a menu never runs the slot.
    QAction* action = menu->addAction(text, receiver, slot);
    // Must come before setChecked, which has no effect on an action that is not checkable.
    action->setCheckable(true);
    action->setChecked(checked);
    return action;
}

} // namespace

QColor loudnessNeutralColor()
{
    return styleColor(QStringLiteral("Deck.SurroundPanner.Speaker.Color")).lighter(120);
}

// With a target of -23, a value of -22.5 is 0.5 away and gets the middle colour; -20 is 3 above
// and gets the upper one.
QColor integratedLoudnessColor(float value, int target)
{
    return zoneColor(double(value) - target);
}

DecibelDisplay::DecibelDisplay(const QString& title, const QString& unit, QGraphicsItem* parent)
    : QGraphicsWidget(parent)
    , mTitle(title)
    , mUnit(unit)
    , mValueColor(loudnessNeutralColor())
{
    setPreferredSize(100, 51);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::ClickFocus);
}

// Gives the value less the offset with one decimal, so -20.5 with an offset of -23 reads 2.5.
// Either the raw or the shifted value at -80 or below gives an empty string, which paint() takes
// as the sign to draw minus infinity.
QString DecibelDisplay::valueText() const
{
    if (mValue > -80 && mValue - mOffset > -80)
        return QString::number(double(mValue - mOffset), 'f', 1);
    return QString();
}

void DecibelDisplay::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    // Taken so that the double click comes here.
    event->setAccepted(event->button() == Qt::LeftButton);
}

// Only reports the double click; what it means is left to whoever connects, here the panel for the
// peak box.
void DecibelDisplay::mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        emit doubleClicked();
}

void DecibelDisplay::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    painter->setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(backgroundColor());
    painter->drawRoundedRect(rect(), 4, 4);
    QFont small = font();
    small.setPixelSize(12);
    painter->setFont(small);
    const QFontMetricsF metrics(small);
    painter->setPen(mPaused ? pausedTextColor() : titleColor());
    painter->drawText(QRectF(4, 3, size().width() - 8, metrics.height()), Qt::AlignLeft | Qt::AlignTop, mTitle);
    // Unit and number share this colour, so a warning colour shows on both. While paused it gives
    // way to the quiet text colour.
    const QColor value = mPaused ? pausedTextColor() : mValueColor;
    painter->setPen(value);
    painter->drawText(QRectF(4, size().height() - 3 - metrics.height(), size().width() - 8, metrics.height()),
        Qt::AlignRight | Qt::AlignBottom, mUnit);
    QFont large = font();
    large.setPixelSize(26);
    painter->setFont(large);
    const QRectF line(5, 0, size().width() - 9, size().height() - 3);
    const QString text = valueText();
    if (!text.isEmpty()) {
        painter->drawText(line, Qt::AlignLeft | Qt::AlignBottom, text);
        return;
    }
    // No reading: a minus sign and an infinity sign are drawn separately, because the infinity
    // glyph is small and needs a larger font to match the digits.
    painter->drawText(line, Qt::AlignLeft | Qt::AlignBottom, QStringLiteral("-"));
    // Measured in the 26 pixel font in which the minus was just drawn, so the infinity sign starts
    // right after it. The rectangle's bottom is lowered by 6 to bring the larger glyph down to the
    // line.
    const double minus = QFontMetricsF(large).horizontalAdvance(QLatin1Char('-'));
    QFont huge = font();
    huge.setPixelSize(39);
    painter->setFont(huge);
    painter->drawText(line.adjusted(minus, 0, 0, 6), Qt::AlignLeft | Qt::AlignBottom, QString(kInfinity));
}

IntegratedLoudnessDisplay::IntegratedLoudnessDisplay(LoudnessMeter* effect, QGraphicsItem* parent)
    : DecibelDisplay(tr("Integrated"), QStringLiteral("LUFS"), parent)
    , mEffect(effect)
{
    // The effect is read in later slots and menus, so it is held until the destructor.
    mEffect->retain();
    connect(effect, &LoudnessMeter::loudnessScaleChanged, this, [this](LoudnessMeter::IntegratedLoudnessScale scale) {
        setScale(scale);
    });
    connect(effect, &LoudnessMeter::loudnessTargetChanged, this, &IntegratedLoudnessDisplay::setTarget);
    // Sets the unit and offset for the state the effect is already in, since no signal reports
    // that.
    setScale(effect->loudnessScale());
}

IntegratedLoudnessDisplay::~IntegratedLoudnessDisplay()
{
    mEffect->release();
}

// Changes only how the reading is shown, not the stored value. With a target of -23 and a reading
// of -20.5, the relative scale shows 2.5 LU and the absolute scale -20.5 LUFS.
void IntegratedLoudnessDisplay::setScale(int scale)
{
    const bool relative = scale == LoudnessMeter::Relative;
    setUnit(relative ? QStringLiteral("LU") : QStringLiteral("LUFS"));
    setOffset(relative ? mEffect->loudnessTarget() : 0);
    update();
}

// The target matters to the text only on the relative scale; on the absolute one the offset stays
// 0 and the number does not move.
void IntegratedLoudnessDisplay::setTarget(int target)
{
    setOffset(mEffect->loudnessScale() == LoudnessMeter::Relative ? target : 0);
    update();
}

// Writes to the effect alone, as an undoable step. The display follows through
// loudnessScaleChanged, so an undo updates it the same way.
void IntegratedLoudnessDisplay::setScaleToAbsolute()
{
    UndoMacroScope scope(QStringLiteral("Set Loudness Scale"));
    mEffect->setLoudnessScale(LoudnessMeter::Absolute);
}

void IntegratedLoudnessDisplay::setScaleToRelative()
{
    UndoMacroScope scope(QStringLiteral("Set Loudness Scale"));
    mEffect->setLoudnessScale(LoudnessMeter::Relative);
}

// The caller owns the menu. It is built anew for each use because the check marks are taken from
// the effect at this moment.
QMenu* IntegratedLoudnessDisplay::createContextMenu()
{
    auto* menu = new QMenu;
    const bool relative = mEffect->loudnessScale() == LoudnessMeter::Relative;
    addCheckable(menu, tr("Absolute Scale"), !relative, this, SLOT(setScaleToAbsolute()));
    addCheckable(menu, tr("Relative Scale"), relative, this, SLOT(setScaleToRelative()));
    return menu;
}

void IntegratedLoudnessDisplay::contextMenuEvent(QGraphicsSceneContextMenuEvent* event)
{
    const std::unique_ptr<QMenu> menu(createContextMenu());
    event->accept();
    menu->exec(QCursor::pos());
}

LoudnessMeterDisplay::LoudnessMeterDisplay(LoudnessMeter* effect, QGraphicsItem* parent)
    : QGraphicsWidget(parent)
    , mEffect(effect)
{
    mEffect->retain();
    connect(effect, &LoudnessMeter::meterRangeChanged, this,
        [this](LoudnessMeter::EBUMeterRange range) { setBarRange(range); });
    connect(effect, &LoudnessMeter::loudnessTargetChanged, this, &LoudnessMeterDisplay::setLoudnessTarget);
    connect(effect, &LoudnessMeter::analysisPausedChanged, this, &LoudnessMeterDisplay::setAnalysisPaused);
    // Also creates mScale, which yOfRelative and paint() use without a check, so it has to run
    // before the first paint.
    setBarRange(effect->meterRange());
}

LoudnessMeterDisplay::~LoudnessMeterDisplay()
{
    mEffect->release();
}

void LoudnessMeterDisplay::setRangeToEBUPlus9()
{
    UndoMacroScope scope(QStringLiteral("Set Meter Range"));
    mEffect->setMeterRange(LoudnessMeter::EBUPlus9);
}

void LoudnessMeterDisplay::setRangeToEBUPlus18()
{
    UndoMacroScope scope(QStringLiteral("Set Meter Range"));
    mEffect->setMeterRange(LoudnessMeter::EBUPlus18);
}

// Sets the mode on the effect only. The choice between momentary and short-term readings is made
// in updateLevels, so the bar takes it up with the next levels.
void LoudnessMeterDisplay::setModeToMomentary()
{
    UndoMacroScope scope(QStringLiteral("Set Meter Mode"));
    mEffect->setMeterMode(LoudnessMeter::Momentary);
}

void LoudnessMeterDisplay::setModeToShortTerm()
{
    UndoMacroScope scope(QStringLiteral("Set Meter Mode"));
    mEffect->setMeterMode(LoudnessMeter::ShortTerm);
}

// Maps the indexes 0 to 9 to the label values, 3 apart in one table and 6 apart in the other,
// which spaces the labels evenly along the bar. Both tables need ten ascending entries, because
// yOfRelative divides by 9, the last index. A range other than EBUPlus18 uses the +9 table.
void LoudnessMeterDisplay::setBarRange(int range)
{
    static const float kPlus9[] = {-18, -15, -12, -9, -6, -3, 0, 3, 6, 9};
    static const float kPlus18[] = {-36, -30, -24, -18, -12, -6, 0, 6, 12, 18};
    const float* values = range == LoudnessMeter::EBUPlus18 ? kPlus18 : kPlus9;
    std::map<float, float> points;
    for (int index = 0; index < 10; ++index)
        points[float(index)] = values[index];
    mScale = std::make_shared<LinearPiecewiseCurveStrategy>(points, 2);
    update();
}

// Needs no argument: paint() reads the target from the effect and places everything by it.
void LoudnessMeterDisplay::setLoudnessTarget()
{
    update();
}

void LoudnessMeterDisplay::setAnalysisPaused()
{
    update();
}

// Turns a value relative to the target into a y coordinate, with 6 pixels free at top and bottom.
// For an item 102 high on the +9 scale, 0 lies at index 6, so y is 6 + 90 - 6 / 9 * 90 = 36.
// Values off the scale are clamped: 20 is drawn at 9, which is y = 6.
double LoudnessMeterDisplay::yOfRelative(double relative) const
{
    const double height = size().height() - 12;
    const double clamped = std::clamp(relative, double(mScale->startY()), double(mScale->endY()));
    return 6 + height - mScale->positionAt(float(clamped)) / 9.0 * height;
}

// The two pairs of entries are independent settings, and in each pair exactly one is checked. The
// caller deletes the menu.
QMenu* LoudnessMeterDisplay::createContextMenu()
{
    auto* menu = new QMenu;
    const bool shortTerm = mEffect->meterMode() == LoudnessMeter::ShortTerm;
    addCheckable(menu, tr("Momentary"), !shortTerm, this, SLOT(setModeToMomentary()));
    addCheckable(menu, tr("Short-term"), shortTerm, this, SLOT(setModeToShortTerm()));
    menu->addSeparator();
    const bool plus18 = mEffect->meterRange() == LoudnessMeter::EBUPlus18;
    addCheckable(menu, tr("EBU +9"), !plus18, this, SLOT(setRangeToEBUPlus9()));
    addCheckable(menu, tr("EBU +18"), plus18, this, SLOT(setRangeToEBUPlus18()));
    return menu;
}

void LoudnessMeterDisplay::contextMenuEvent(QGraphicsSceneContextMenuEvent* event)
{
    const std::unique_ptr<QMenu> menu(createContextMenu());
    event->accept();
    menu->exec(QCursor::pos());
}

void LoudnessMeterDisplay::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    painter->setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(backgroundColor());
    painter->drawRoundedRect(rect(), 4, 4);
    const double top = 6;
    const double height = size().height() - 12;
    const double bottom = top + height;
    const double target = mEffect->loudnessTarget();
    const double minimum = mScale->startY();
    const double maximum = mScale->endY();
    const bool paused = mEffect->isAnalysisPaused();
    // Spans a column between two relative values. The larger value gives the top edge because y
    // grows downwards, so callers pass the lower value first. Clamping makes parts beyond the
    // scale shrink to nothing.
    const auto band = [&](double x, double width, double from, double to) {
        return QRectF(QPointF(x, yOfRelative(to)), QPointF(x + width, yOfRelative(from)));
    };

    // The bar's zones, shading and the cover above the level.
    painter->setBrush(zoneColor(-2));
    painter->drawRect(band(4, 15, minimum, -1));
    painter->setBrush(zoneColor(0));
    painter->drawRect(band(4, 15, -1, 1));
    painter->setBrush(zoneColor(2));
    painter->drawRect(band(4, 15, 1, maximum));
    QLinearGradient shade(0, top, 0, bottom);
    shade.setColorAt(0, QColor(0, 0, 0, 0));
    shade.setColorAt(1, QColor(0, 0, 0, 63));
    painter->setBrush(shade);
    painter->drawRect(QRectF(4.7, top, 15 - 1.4, height));
    const QColor cover(0, 0, 0, 181);
    painter->setBrush(cover);
    const double relativeLevel = level - target;
    const double relativePeak = peakHold - target;
    if (peakHold > level && !paused) {
        painter->drawRect(band(4, 15, relativePeak, maximum));
        QRectF below = band(4, 15, relativeLevel, relativePeak);
        below.setTop(below.top() + 2);
        if (below.height() > 0)
            painter->drawRect(below);
    } else {
        painter->drawRect(band(4, 15, relativeLevel, maximum));
    }

    // The integrated mark and the loudness range.
    const QColor mark = paused ? mutedColor() : loudnessNeutralColor();
    painter->setBrush(mark);
    // A reading off the scale is clamped, so the mark rests at the end of the bar; the -80 start
    // value sits at the bottom with ordinary targets.
    const double markY = yOfRelative(integrated - target);
    const double half = 0.6 * 6;
    // The tip at x = 21 points left at the bar, and the stem below runs along the triangle's right
    // edge at x = 27.
    const QPointF triangle[] = {QPointF(21, markY), QPointF(27, markY - half), QPointF(27, markY + half)};
    painter->drawPolygon(triangle, 3);
    // A high end of -70 or less, as with the -80 start values, counts as no range and draws no
    // stem.
    if (rangeHigh > -70) {
        const QRectF range = band(21, 6, rangeLow - target, rangeHigh - target);
        // Half the triangle's height plus half the stem's width: (7.2 + 1.5) / 2 = 4.35 pixels.
        // Each half of the stem gains opacity over this distance, so it fades in as it grows out
        // of the triangle. A lower end 2.925 pixels below the mark gives (2.925 - 0.75) / 4.35 =
        // 0.5.
        const double fade = (2 * half + 1.5) / 2;
        if (range.bottom() >= markY + 0.75) {
            painter->setOpacity(std::min(1.0, (range.bottom() - markY - 0.75) / fade));
            painter->drawRect(QRectF(QPointF(27 - 1.5, markY), QPointF(27, range.bottom())));
        }
        if (range.top() <= markY - 0.75) {
            painter->setOpacity(std::min(1.0, (markY - range.top() + 0.75) / fade));
            painter->drawRect(QRectF(QPointF(27 - 1.5, range.top()), QPointF(27, markY)));
        }
        // Opacity is painter state and would otherwise dim the labels and the histogram.
        painter->setOpacity(1);
    }

    // The scale labels, from the top down.
    painter->setPen(Qt::white);
    const std::map<float, float> points = mScale->points();
    for (auto it = points.rbegin(); it != points.rend(); ++it) {
        const double y = yOfRelative(it->second);
        // Shifts the 8 pixel high text box against its scale position: inner labels are centred on
        // it, the top one hangs down from it and the bottom one stands on it, so the end labels
        // stay inside the item.
        const double rise = it->second >= maximum ? 1 : it->second <= minimum ? 8 : 4;
        const QRectF text(27, y - rise, 10, 8);
        QFont labelFont = font();
        // The label shows the relative value, but the test for minus infinity needs the absolute
        // one. A label of -36 with a target of -50 is -86 and becomes the infinity sign.
        const double absolute = it->second + target;
        if (absolute <= -80) {
            labelFont.setPixelSize(12);
            painter->setFont(labelFont);
            painter->drawText(text, Qt::AlignRight | Qt::AlignVCenter, QString(kInfinity));
        } else {
            labelFont.setPixelSize(8);
            painter->setFont(labelFont);
            // The sign is dropped, so -18 and 18 both read 18; the position above or below 0 tells
            // them apart.
            painter->drawText(text, Qt::AlignRight | Qt::AlignVCenter, QString::number(std::abs(std::lround(it->second))));
        }
    }

    // The histogram of the visible bins.
    QList<QPair<float, float>> visible;
    float largest = 0;
    for (auto it = histogram.cbegin(); it != histogram.cend(); ++it) {
        // The maximum is taken over all bins, hidden ones too, so switching the meter range does
        // not rescale the rows that stay visible.
        largest = std::max(largest, it.value());
        const double relative = it.key() - target;
        if (relative >= minimum && relative <= maximum)
            visible.append({it.key(), it.value()});
    }
    // One bin gives no spacing, and the step below would divide by zero. Nothing is drawn after
    // the histogram, so returning here is fine.
    if (visible.size() < 2)
        return;
    painter->setPen(Qt::NoPen);
    painter->setBrush(mark);
    // The map is walked in ascending key order, so the first visible bin is the lowest and the
    // last the highest.
    const double yLow = yOfRelative(visible.first().first - target);
    const double yHigh = yOfRelative(visible.last().first - target);
    // Spreads the rows evenly between the outer bins, which fits their keys only if these are
    // equally spaced. Ten bins from y = 96 to y = 6 give a step of 10, a thickness of 7.5 and a
    // first row starting at 92.25, centred on its bin.
    const double step = (yLow - yHigh) / (visible.size() - 1);
    const double thickness = 0.75 * step;
    double y = yLow - thickness / 2;
    for (const auto& bin : visible) {
        // The longest row is at most 30 pixels. The floor of 30 keeps small counts short and
        // avoids a division by zero: 15 is drawn 15 pixels long while the largest is 20, and 7.5
        // once it is 60.
        painter->drawRect(QRectF(41, y, 30 * bin.second / std::max(largest, 30.0f), thickness));
        y -= step;
    }
}

LoudnessMeterPanel::LoudnessMeterPanel(LoudnessMeter* effect, QGraphicsItem* parent)
    : EffectsUnitPanel(effect, parent)
{
    auto* layout = new QGraphicsLinearLayout(Qt::Horizontal, this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(6);

    QGraphicsLinearLayout* bar = column(0, 0, 0, 0, 0);
    mMeter = new LoudnessMeterDisplay(effect);
    mMeter->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::MinimumExpanding);
    mMeter->setPreferredWidth(75);
    bar->addItem(mMeter);
    layout->addItem(bar);

    QGraphicsLinearLayout* buttons = column(6, 4, 6, 0, 6);
    mPause = new SimpleButtonGraphicsWidget(createTwoStateIcon(
        QStringLiteral(":/LoudnessMeter/PauseButtonOff.png"), QStringLiteral(":/LoudnessMeter/PauseButtonOn.png")));
    mPause->setCheckable(true);
    buttons->addItem(mPause);
    mReset = new SimpleButtonGraphicsWidget(createTwoStateIcon(
        QStringLiteral(":/LoudnessMeter/ResetButtonOff.png"), QStringLiteral(":/LoudnessMeter/ResetButtonOn")));
    buttons->addItem(mReset);
    buttons->addStretch();
    buttons->addItem(addDialControl(effect, "loudnessTarget", defaultBezelColor(), DeckDialControl::Small));
    buttons->addStretch();
    layout->addItem(buttons);

    QGraphicsLinearLayout* numbers = column(0, 0, 0, 0, 0);
    mIntegrated = new IntegratedLoudnessDisplay(effect);
    numbers->addItem(mIntegrated);
    numbers->addStretch();
    mRange = new DecibelDisplay(tr("Range"), QStringLiteral("LU"));
    numbers->addItem(mRange);
    numbers->addStretch();
    mMaxPeak = new DecibelDisplay(tr("Max Peak"), QStringLiteral("dBTP"));
    numbers->addItem(mMaxPeak);
    layout->addItem(numbers);

    // Fills every display with the no-level state before the first real reading. It must follow
    // the creation of the boxes and the bar, as it writes to all of them. The range box shows 0.0
    // here, being a difference of two equal values.
    updateLevels(-80, -80, -80, -80, -80, {}, -80, -80);
    connect(effect, &LoudnessMeter::levelsChanged, this, &LoudnessMeterPanel::updateLevels);
    connect(effect, &LoudnessMeter::analysisPausedChanged, this, &LoudnessMeterPanel::updateAnalysisPaused);
    connect(effect, &LoudnessMeter::loudnessTargetChanged, this, &LoudnessMeterPanel::updateIntegratedLoudnessColour);
    connect(mPause, &SimpleButtonGraphicsWidget::pressed, this, &LoudnessMeterPanel::applyAnalysisPausedChange);
    connect(mReset, &SimpleButtonGraphicsWidget::pressed, this, &LoudnessMeterPanel::applyAnalysisReset);
    connect(mMaxPeak, &DecibelDisplay::doubleClicked, this, &LoudnessMeterPanel::applyPeakReset);
    // Takes over a pause that was set before the panel existed, which no signal would report.
    updateAnalysisPaused(effect->isAnalysisPaused());
}

// The base panel hands back its target as a general object; the cast restores the type the
// constructor was given.
LoudnessMeter* LoudnessMeterPanel::effect() const
{
    return qobject_cast<LoudnessMeter*>(targetObject());
}

void LoudnessMeterPanel::updateLevels(float momentary, float shortTerm, float integrated, float range10thPercentile,
    float range95thPercentile, const QMap<float, float>& histogram, float maxPeak, float maxMomentary)
{
    mIntegrated->setValue(integrated);
    // The range is the distance between the two percentiles: -26 and -18 give 8.0. The target
    // cancels out, so this box needs no offset.
    mRange->setValue(range95thPercentile - range10thPercentile);
    mMaxPeak->setValue(maxPeak);
    // Must follow the new integrated value, because the colour is worked out from what the box
    // holds.
    updateIntegratedLoudnessColour();
    // A peak of exactly -1 is still neutral; only values above it take the warning colour.
    mMaxPeak->setValueColor(maxPeak <= -1 ? loudnessNeutralColor() : styleColor(QStringLiteral("Deck.LoudnessMeter.OverLimit.Color")));
    mIntegrated->update();
    mRange->update();
    mMaxPeak->update();
    const bool shortTermMode = effect()->meterMode() == LoudnessMeter::ShortTerm;
    mMeter->level = shortTermMode ? shortTerm : momentary;
    // A peak is held only for momentary levels. The -80 in short-term mode lies below any real
    // level and so turns the peak line off.
    mMeter->peakHold = shortTermMode ? -80 : maxMomentary;
    mMeter->rangeLow = range10thPercentile;
    mMeter->rangeHigh = range95thPercentile;
    mMeter->integrated = integrated;
    mMeter->histogram = histogram;
    // The fields above are plain members that trigger nothing by themselves, so the repaint is
    // asked for once all are set.
    mMeter->update();
}

void LoudnessMeterPanel::updateAnalysisPaused(bool paused)
{
    mPause->setChecked(paused);
    // The cast gives the list one element type, without which the mixed pointers would not
    // compile. The bar is not in it, since it listens for the pause itself and reads the state
    // from the effect.
    for (DecibelDisplay* display : {static_cast<DecibelDisplay*>(mIntegrated), mRange, mMaxPeak}) {
        display->setPaused(paused);
        display->update();
    }
}

// Runs for new levels and for a new target alike, as the colour depends on the distance between
// the two.
void LoudnessMeterPanel::updateIntegratedLoudnessColour()
{
    mIntegrated->setValueColor(integratedLoudnessColor(mIntegrated->value(), effect()->loudnessTarget()));
    mIntegrated->update();
}

// Leaves the look of the boxes to updateAnalysisPaused, which the effect's signal calls, so a
// pause set elsewhere looks the same.
void LoudnessMeterPanel::applyAnalysisPausedChange(bool checked)
{
    effect()->setAnalysisPaused(checked);
}

// Clears the analysis and the peak, which the effect resets separately; a double click on the peak
// box clears the peak alone.
void LoudnessMeterPanel::applyAnalysisReset()
{
    effect()->resetAnalysis();
    effect()->resetPeak();
}

void LoudnessMeterPanel::applyPeakReset()
{
    effect()->resetPeak();
    // Shows minus infinity at once instead of the old peak until the next levels arrive, which may
    // be a while when analysis is paused.
    mMaxPeak->setValue(-80);
    mMaxPeak->update();
}
