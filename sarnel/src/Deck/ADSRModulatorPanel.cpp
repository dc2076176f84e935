/*
 * Shows an envelope as six linked points that can be dragged, above number boxes for the same
 * properties. Values reach the points through property accessors: each valueChanged leads to a
 * full recalculation of the centres, and the points are placed with their signals held back. A
 * drag runs the other way: the press sets the drag bounds and begins the accessors' edits,
 * itemChange clamps the move, and positionChanged makes the widget turn pixels back into times and
 * levels. The updating flag on a point separates the two directions, so a refresh is not written
 * back as an edit.
 */
#include "Deck/ADSRModulatorPanel.h"

#include "Controls/NumberBoxGraphicsWidget.h"
#include "Controls/SimpleLabelGraphicsItem.h"
#include "CurveShape.h"
#include "Deck/DeckControls.h"
#include "Framework/SelectionTint.h"
#include "Model/ADSRModulator.h"
#include "Model/FloatPropertyDescriptor.h"
#include "MergingUndoMacroCommand.h"
#include "PropertyAccessor.h"
#include "UndoMacroScope.h"

#include <QGraphicsSceneMouseEvent>

#include <QGraphicsGridLayout>
#include <QGraphicsLinearLayout>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

// The widget creates one accessor for each name here. A property that is used below but absent
// from this list would read as 0 and ignore writes.
const char* const kProperties[] = {"attackTime", "holdTime", "decayTime", "releaseTime", "attackShape",
    "decayShape", "releaseShape", "initialValue", "peakValue", "sustainValue"};

// The band and a margin above and below it add up to the widget's preferred height: 6 + 90 + 6 =
// 102. Change them together.
constexpr double kMargin = 6;
constexpr double kBand = 90;

QString modulatedName(ADSRModulator* modulator)
{
    // The descriptor's display name is preferred; without a descriptor the raw property name still
    // gives the panel a title.
    if (FloatPropertyDescriptor* descriptor = modulator->modulatedFloatDescriptor())
        return descriptor->displayName();
    return modulator->nameOfPropertyBeingModulated();
}

} // namespace

// ItemSendsGeometryChanges is required: without it Qt does not report position changes to
// itemChange, so neither the clamping nor positionChanged would work.
ADSRCurvePoint::ADSRCurvePoint(QGraphicsItem* parent)
    : CurvePointGraphicsItem(parent)
{
    setFlag(ItemIsMovable);
    setFlag(ItemIsSelectable);
    setFlag(ItemSendsGeometryChanges);
}

void ADSRCurvePoint::setSCurve(bool sCurve)
{
    // The requested form is ignored because isSCurve is fixed to false. Going through
    // setCurveShape outside placeShape emits curveShapeChanged, so the reset is also written to
    // the modulator.
    Q_UNUSED(sCurve);
    setCurveShape(0.0f);
}

void ADSRCurvePoint::setCurveShape(float shape)
{
    mShape.setShape(shape);
    // Setting the same next point again brings the segment's handles in line with the new shape.
    setNextPoint(nextPoint);
    if (!updating)
        emit curveShapeChanged();
}

void ADSRCurvePoint::place(const QPointF& point)
{
    // The flag keeps itemChange from emitting positionChanged during the move. Without it every
    // refresh from the model would come back as a new edit.
    updating = true;
    setCenterPos(point);
    updating = false;
}

void ADSRCurvePoint::placeShape(float shape)
{
    // This also sets the next point again, even if this point has not moved, so the handles follow
    // a neighbour that was silently placed before.
    updating = true;
    setCurveShape(shape);
    updating = false;
}

void ADSRCurvePoint::updateControlPointPosition()
{
    // Runs when the following point moves, since the handles of this segment depend on both of its
    // ends.
    setNextPoint(nextPoint);
}

void ADSRCurvePoint::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    if (visible)
        CurvePointGraphicsItem::paint(painter, option, widget);
}

void ADSRCurvePoint::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    // Ignoring other buttons lets Qt offer the press to the items beneath, and no edit is begun
    // for them.
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // Emitted before the base class handles the press, so the drag bounds and the accessors' edits
    // are in place before the first move. Clamping starts only once pressed is set.
    emit beginEdit();
    CurvePointGraphicsItem::mousePressEvent(event);
    pressed = true;
}

void ADSRCurvePoint::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        pressed = false;
    CurvePointGraphicsItem::mouseReleaseEvent(event);
}

QVariant ADSRCurvePoint::itemChange(GraphicsItemChange change, const QVariant& value)
{
    // The proposed value is the item's position, while the bounds apply to its centre. The offset
    // of the bounding rectangle's centre is therefore added before clamping and taken off again
    // afterwards.
    if (change == ItemPositionChange && pressed) {
        QPointF proposed = value.toPointF();
        if (lockX)
            proposed.setX(pos().x());
        if (lockY)
            proposed.setY(pos().y());
        // QRectF::isNull needs both width and height to be zero. The initial point's bounds
        // without width and the release point's bounds without height therefore still clamp, and
        // so hold one axis fixed.
        if (!dragBounds.isNull()) {
            QPointF middle = proposed + boundingRect().center();
            middle.setX(std::clamp(middle.x(), dragBounds.left(), dragBounds.right()));
            middle.setY(std::clamp(middle.y(), dragBounds.top(), dragBounds.bottom()));
            proposed = middle - boundingRect().center();
        }
        return proposed;
    }
    // The handles are updated after any move, but only a move outside place() is announced as an
    // edit.
    if (change == ItemPositionHasChanged) {
        setNextPoint(nextPoint);
        if (!updating)
            emit positionChanged();
    }
    return CurvePointGraphicsItem::itemChange(change, value);
}

ADSRWidget::ADSRWidget(ADSRModulator* modulator, QGraphicsItem* parent)
    : MultiplePropertyControlGraphicsWidget(parent)
    , mModulator(modulator)
{
    // Balanced by the release in the destructor, so the modulator outlives every use the widget
    // makes of it.
    mModulator->retain();
    setPreferredHeight(102);
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
    for (ADSRCurvePoint*& point : mPoints)
        point = new ADSRCurvePoint(this);
    // Links the points into a chain that ends at P5, whose nextPoint stays null. Each of the first
    // five also listens to its successor, as its segment ends there.
    for (int index = 0; index < 5; ++index) {
        mPoints[index]->nextPoint = mPoints[index + 1];
        connect(mPoints[index + 1], &ADSRCurvePoint::positionChanged, mPoints[index],
            &ADSRCurvePoint::updateControlPointPosition);
    }
    // The hold and sustain segments stay straight; the release start follows the width only.
    mPoints[1]->deleteControlPoints();
    mPoints[3]->deleteControlPoints();
    // P5 starts no segment, so it needs no handles either.
    mPoints[5]->deleteControlPoints();
    // P4 keeps its handles because it starts the release segment, whose shape is edited there.
    // Only its own painting is switched off; the item stays in the scene.
    mPoints[4]->setFlag(ItemIsMovable, false);
    mPoints[4]->visible = false;
    // Shape changes are connected just for P0, P2 and P4, the starts of the curved attack, decay
    // and release segments.
    connect(mPoints[0], &ADSRCurvePoint::beginEdit, this, &ADSRWidget::beginInitialValueEdit);
    connect(mPoints[0], &ADSRCurvePoint::positionChanged, this, &ADSRWidget::updateInitialValue);
    connect(mPoints[0], &ADSRCurvePoint::curveShapeChanged, this, &ADSRWidget::updateAttackShape);
    connect(mPoints[1], &ADSRCurvePoint::beginEdit, this, &ADSRWidget::beginAttackTimeAndPeakValueEdit);
    connect(mPoints[1], &ADSRCurvePoint::positionChanged, this, &ADSRWidget::updateAttackTimeAndPeakValue);
    connect(mPoints[2], &ADSRCurvePoint::beginEdit, this, &ADSRWidget::beginHoldTimeAndPeakValueEdit);
    connect(mPoints[2], &ADSRCurvePoint::positionChanged, this, &ADSRWidget::updateHoldTimeAndPeakValue);
    connect(mPoints[2], &ADSRCurvePoint::curveShapeChanged, this, &ADSRWidget::updateDecayShape);
    connect(mPoints[3], &ADSRCurvePoint::beginEdit, this, &ADSRWidget::beginDecayTimeAndSustainValueEdit);
    connect(mPoints[3], &ADSRCurvePoint::positionChanged, this, &ADSRWidget::updateDecayTimeAndSustainValue);
    connect(mPoints[4], &ADSRCurvePoint::curveShapeChanged, this, &ADSRWidget::updateReleaseShape);
    connect(mPoints[5], &ADSRCurvePoint::beginEdit, this, &ADSRWidget::beginReleaseTimeEdit);
    connect(mPoints[5], &ADSRCurvePoint::positionChanged, this, &ADSRWidget::updateReleaseTime);
    // Any of these values can move several points, as a longer attack also shifts the hold and
    // decay points. Each change therefore refreshes the whole envelope.
    for (const char* property : kProperties) {
        PropertyAccessor* made = modulator->createPropertyAccessor(property, nullptr);
        addPropertyAccessor(made);
        connect(made, &PropertyAccessor::valueChanged, this, &ADSRWidget::updatePointPositionsAndCurves);
    }
    connect(this, &QGraphicsWidget::widthChanged, this, &ADSRWidget::updatePointPositionsAndCurves);
    connect(this, &QGraphicsWidget::heightChanged, this, &ADSRWidget::updatePointPositionsAndCurves);
    updatePointPositionsAndCurves();
}

ADSRWidget::~ADSRWidget()
{
    mModulator->release();
}

PropertyAccessor* ADSRWidget::accessor(const QByteArray& property) const
{
    // A linear search by name; null means that the property has no accessor, which the callers
    // check for.
    for (PropertyAccessor* candidate : propertyAccessors()) {
        if (candidate->propertyName() == property)
            return candidate;
    }
    return nullptr;
}

double ADSRWidget::value(const QByteArray& property) const
{
    PropertyAccessor* found = accessor(property);
    return found ? found->value().toDouble() : 0.0;
}

double ADSRWidget::segmentWidth() const
{
    // Room for four timed segments plus at least 0.2 of one for sustain. At a width of 432 a
    // segment is 420 / 4.2 = 100, so P3 lies at 306 or less for times up to 60 s, and P4 is fixed
    // at 326.
    return (size().width() - 2 * kMargin) / 4.2;
}

double ADSRWidget::distanceOfTime(double milliseconds) const
{
    const CurveStrategyPointer curve = ADSRModulator::curveStrategy();
    // The curve's position at the longest time is 2.5, so the quotient is a fraction of the
    // segment. With a segment of 100, one second lies at 40 and ten seconds at 80.
    return segmentWidth() * curve->positionAt(float(milliseconds)) / 2.5;
}

double ADSRWidget::timeOfDistance(double distance) const
{
    const double width = segmentWidth();
    // Before the widget has a usable width there is no scale to invert, so the time is 0.
    if (width <= 0)
        return 0;
    return curveScaledValue(ADSRModulator::curveStrategy(), float(distance), float(width), 0);
}

double ADSRWidget::yOfLevel(double level) const
{
    const CurveStrategyPointer curve = mModulator->valueCurve();
    const double first = curve->positionAt(curveStrategyMinimum(curve));
    const double last = curve->positionAt(curveStrategyMaximum(curve));
    // The level's place between the curve's ends is scaled to the band, then subtracted because y
    // grows downwards: the minimum gives 96, the middle position 51 and the maximum 6. A curve
    // without extent puts all levels at the bottom.
    const double position = last > first ? (curve->positionAt(float(level)) - first) / (last - first) * kBand : 0;
    return kMargin + kBand - position;
}

double ADSRWidget::levelOfY(double y) const
{
    // Turns y into a height above the band's lower edge before scaling: y = 6 gives 90, y = 96
    // gives 0.
    return curveScaledValue(mModulator->valueCurve(), float(kBand - (y - kMargin)), float(kBand), 0);
}

QList<QPointF> ADSRWidget::pointCentres() const
{
    // Times add up from the left for P1 to P3, while P4 is measured from the right edge. At width
    // 432, with 1 s attack, no hold, 10 s decay and 1 s release, the x values are 6, 46, 46, 126,
    // 326 and 366. P2 shares the peak level with P1, and P4 the sustain level with P3.
    const double width = segmentWidth();
    const QPointF p0(kMargin, yOfLevel(value("initialValue")));
    const QPointF p1(kMargin + distanceOfTime(value("attackTime")), yOfLevel(value("peakValue")));
    const QPointF p2(p1.x() + distanceOfTime(value("holdTime")), p1.y());
    const QPointF p3(p2.x() + distanceOfTime(value("decayTime")), yOfLevel(value("sustainValue")));
    const QPointF p4(size().width() - width - kMargin, p3.y());
    const QPointF p5(p4.x() + distanceOfTime(value("releaseTime")), yOfLevel(mModulator->restingValue()));
    return {p0, p1, p2, p3, p4, p5};
}

void ADSRWidget::updatePointPositionsAndCurves()
{
    // Works from the last point to the first, because a silently placed point does not tell its
    // predecessor. When the curved segments' starts are placed, their ends are already final.
    const QList<QPointF> centres = pointCentres();
    mPoints[5]->place(centres.at(5));
    mPoints[4]->place(centres.at(4));
    mPoints[4]->placeShape(float(value("releaseShape")));
    mPoints[3]->place(centres.at(3));
    mPoints[2]->place(centres.at(2));
    mPoints[2]->placeShape(float(value("decayShape")));
    mPoints[1]->place(centres.at(1));
    mPoints[0]->place(centres.at(0));
    mPoints[0]->placeShape(float(value("attackShape")));
    update();
}

void ADSRWidget::beginPointEdit(int index, double left, double top, double bottom, const QList<QByteArray>& properties)
{
    // P0 gets no width and so moves only vertically; the other points may go one segment to the
    // right of their start. Top is the y of the highest level, since y grows downwards.
    mPoints[index]->dragBounds = QRectF(QPointF(left, top), QPointF(left + (index == 0 ? 0 : segmentWidth()), bottom));
    for (const QByteArray& property : properties) {
        if (PropertyAccessor* edited = accessor(property))
            edited->beginEdit();
    }
}

void ADSRWidget::setValues(const QString& text, const QList<QPair<QByteArray, QVariant>>& values)
{
    // Each write can place the points again through valueChanged, the dragged one included.
    // Callers therefore work out all values before this call, so the second is not read from a
    // point that the first has moved.
    UndoMacroScope scope(text, new MergingUndoMacroCommand);
    for (const auto& entry : values) {
        if (PropertyAccessor* edited = accessor(entry.first))
            edited->setValue(entry.second);
    }
}

void ADSRWidget::beginInitialValueEdit()
{
    const CurveStrategyPointer curve = mModulator->valueCurve();
    beginPointEdit(0, kMargin, yOfLevel(curveStrategyMaximum(curve)), yOfLevel(curveStrategyMinimum(curve)),
        {"initialValue"});
}

void ADSRWidget::updateInitialValue()
{
    setValues(QStringLiteral("Change Initial Value"), {{"initialValue", levelOfY(mPoints[0]->centre().y())}});
}

void ADSRWidget::updateAttackShape()
{
    setValues(QStringLiteral("Change Attack Shape"), {{"attackShape", mPoints[0]->curveShape()}});
}

void ADSRWidget::beginAttackTimeAndPeakValueEdit()
{
    const CurveStrategyPointer curve = mModulator->valueCurve();
    beginPointEdit(1, kMargin, yOfLevel(curveStrategyMaximum(curve)), yOfLevel(curveStrategyMinimum(curve)),
        {"attackTime", "peakValue"});
}

void ADSRWidget::updateAttackTimeAndPeakValue()
{
    // One copy of the centre serves both values, so they describe the same moment of the drag.
    const QPointF centre = mPoints[1]->centre();
    setValues(QStringLiteral("Change Attack Time and Peak Value"),
        {{"attackTime", timeOfDistance(centre.x() - kMargin)}, {"peakValue", levelOfY(centre.y())}});
}

void ADSRWidget::beginHoldTimeAndPeakValueEdit()
{
    const CurveStrategyPointer curve = mModulator->valueCurve();
    // The left bound is P1, so the hold time cannot be dragged below zero.
    beginPointEdit(2, mPoints[1]->centre().x(), yOfLevel(curveStrategyMaximum(curve)),
        yOfLevel(curveStrategyMinimum(curve)), {"holdTime", "peakValue"});
}

void ADSRWidget::updateHoldTimeAndPeakValue()
{
    const QPointF centre = mPoints[2]->centre();
    // The hold is measured from the end of the attack. With a segment of 100 and an attack of 1 s
    // it starts at 46, so a centre at 86 means 40 pixels, or 1 s. The peak level is shared, so
    // this drag also raises or lowers P1.
    const double start = kMargin + distanceOfTime(value("attackTime"));
    setValues(QStringLiteral("Change Peak Value and Hold Time"),
        {{"holdTime", timeOfDistance(centre.x() - start)}, {"peakValue", levelOfY(centre.y())}});
}

void ADSRWidget::updateDecayShape()
{
    setValues(QStringLiteral("Change Decay Shape"), {{"decayShape", mPoints[2]->curveShape()}});
}

void ADSRWidget::beginDecayTimeAndSustainValueEdit()
{
    const CurveStrategyPointer curve = mModulator->valueCurve();
    beginPointEdit(3, mPoints[2]->centre().x(), yOfLevel(curveStrategyMaximum(curve)),
        yOfLevel(curveStrategyMinimum(curve)), {"decayTime", "sustainValue"});
}

void ADSRWidget::updateDecayTimeAndSustainValue()
{
    const QPointF centre = mPoints[3]->centre();
    // The decay starts after attack and hold: with 1 s each and a segment of 100 that is 6 + 40 +
    // 40 = 86, and a centre at 166 gives 80 pixels, or 10 s.
    const double start = kMargin + distanceOfTime(value("attackTime")) + distanceOfTime(value("holdTime"));
    setValues(QStringLiteral("Change Decay Time and Sustain Value"),
        {{"decayTime", timeOfDistance(centre.x() - start)}, {"sustainValue", levelOfY(centre.y())}});
}

void ADSRWidget::updateReleaseShape()
{
    setValues(QStringLiteral("Change Release Shape"), {{"releaseShape", mPoints[4]->curveShape()}});
}

void ADSRWidget::beginReleaseTimeEdit()
{
    // Top and bottom are both the resting level, so the release end slides only sideways.
    const double rest = yOfLevel(mModulator->restingValue());
    beginPointEdit(5, mPoints[4]->centre().x(), rest, rest, {"releaseTime"});
}

void ADSRWidget::updateReleaseTime()
{
    setValues(QStringLiteral("Change Release Time"),
        {{"releaseTime", timeOfDistance(mPoints[5]->centre().x() - mPoints[4]->centre().x())}});
}

void ADSRWidget::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(styleColor(QStringLiteral("Mixer.EffectsDeck.GainReductionMeter.Background")));
    painter->drawRoundedRect(rect(), 4, 4);
    QColor zero(236, 236, 236);
    zero.setAlphaF(0.1);
    painter->setPen(QPen(zero, 2));
    // Marks level 0 on the value scale, drawn before the curves so that they cover it.
    painter->drawLine(QPointF(0, yOfLevel(0)), QPointF(size().width(), yOfLevel(0)));
    painter->setPen(QPen(styleColor(QStringLiteral("EventEditor.MultiTrack.AutomationTrack.CurveColor")), 2));
    painter->setBrush(Qt::NoBrush);
    // Follows the chain and stops at P5, which has no next point; each point draws the segment it
    // starts.
    for (ADSRCurvePoint* point = mPoints[0]; point->nextPoint; point = point->nextPoint)
        point->drawCurveTo(painter, point->nextPoint);
}

ADSRModulatorPanel::ADSRModulatorPanel(ADSRModulator* modulator, QGraphicsItem* parent)
    : ModulationDeckWidget(QStringLiteral("AHDSR: ") + modulatedName(modulator), parent)
{
    auto* layout = new QGraphicsLinearLayout(Qt::Vertical, this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 6, 6, 6);
    mWidget = new ADSRWidget(modulator);
    addChild(mWidget);
    layout->addItem(mWidget);
    layout->addStretch();
    auto* grid = new QGraphicsGridLayout;
    grid->setContentsMargins(0, 6, 0, 0);
    grid->setVerticalSpacing(0);
    grid->setHorizontalSpacing(2);
    const QColor text = styleColor(QStringLiteral("MixerDialBezel.DefaultNumberBoxColor"));
    // Creates a number box for one property and tightens it for this grid. The caption and the
    // layout type are checked first, as a control may lack either.
    const auto box = [&](const char* property) {
        NumberBoxControl* control = addNumberBoxControl(modulator, property, text, true);
        if (control->captionLabel())
            control->captionLabel()->setColor(QColor(175, 175, 175));
        if (auto* own = dynamic_cast<QGraphicsLinearLayout*>(control->layout()))
            own->setSpacing(0);
        return control;
    };
    grid->addItem(box("attackTime"), 0, 0);
    grid->addItem(box("holdTime"), 0, 1);
    grid->addItem(box("decayTime"), 0, 2);
    grid->addItem(box("releaseTime"), 0, 3);
    // The grid has no vertical spacing, so this spacer across all four columns sets the gap
    // between times and levels.
    auto* spacer = new QGraphicsWidget;
    spacer->setPreferredSize(1, 2);
    grid->addItem(spacer, 1, 0, 1, 4);
    grid->addItem(box("initialValue"), 2, 0);
    grid->addItem(box("peakValue"), 2, 1);
    // Three levels share four columns, so the last box takes two.
    grid->addItem(box("sustainValue"), 2, 2, 1, 2);
    layout->addItem(grid);
    layout->addStretch();
}

ManagedObject* ADSRModulatorPanel::modulator() const
{
    // Asks the envelope widget, which holds the reference that keeps the modulator alive.
    return mWidget->modulator();
}
