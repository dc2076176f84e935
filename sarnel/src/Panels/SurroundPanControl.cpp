/*
 * Draws a pan circle and turns mouse drags on it into property values of a bus panner or a
 * spatialiser. bind() retains the object, creates accessors for its pan properties and connects
 * their change signals, which refresh the cached direction, extent, separation and axis that place
 * the handles. A drag goes the other way: applyDrag() turns the point into values and writes them
 * to the accessors. For a stereo input in discrete mode it edits axis and separation instead of
 * direction and extent. The speakers round the circle are child items that toggle bits of a
 * panner's speaker mask.
 */
#include "Panels/SurroundPanControl.h"

#include "Controls/StylePainting.h"
#include "Framework/SelectionTint.h"
#include "MergingUndoMacroCommand.h"
#include "Model/MixerBusPanner.h"
#include "Model/SpatialEffects.h"
#include "SoundSystem.h"
#include "UndoMacroScope.h"

#include <QAction>
#include <QGraphicsSceneMouseEvent>
#include <QLineF>
#include <QMenu>
#include <QPainter>
#include <QScopedValueRollback>

#include <array>
#include <cmath>
#include <utility>

namespace {

// Distances are in item coordinates, measured from the circle's centre or from a handle's centre.
// With SpeakerDistance 52, a 15 wide speaker item straight to the side reaches 59.5, which just
// fits the half width of the minimum size, 60.
constexpr double Pi = 3.14159265358979323846;
constexpr double HandleRadius = 4.5;
constexpr double HitDistance = 4.0;
constexpr double SpeakerDistance = 52.0;
constexpr double PressLimit = 49.0;

// The extent along the radius: 360 in the middle down to 0 on the rim, over positions
// -0.8 (the centre) to 8 (the rim).
constexpr std::array<std::pair<double, double>, 10> ExtentCurve { {
    { -0.8, 360 }, { 0, 360 }, { 1, 315 }, { 2, 275 }, { 3, 180 }, { 4, 120 }, { 5, 75 }, { 6, 45 }, { 7, 20 },
    { 8, 0 } } };

// Interpolates linearly between the two table points around a position and holds the end values
// outside the table. Position 2.5 lies halfway between 275 and 180 and gives 227.5. From position
// 8 outwards the result is exactly 0, which applyDrag() relies on.
double curveValue(double position)
{
    if (position <= ExtentCurve.front().first)
        return ExtentCurve.front().second;
    for (size_t i = 1; i < ExtentCurve.size(); ++i) {
        const auto& [x0, y0] = ExtentCurve[i - 1];
        const auto& [x1, y1] = ExtentCurve[i];
        if (position <= x1)
            return y0 + (y1 - y0) * (position - x0) / (x1 - x0);
    }
    return ExtentCurve.back().second;
}

// The inverse of curveValue(). An extent of 150 falls between 180 at position 3 and 120 at
// position 4, so the result is 3 + 30 / 60 = 3.5. Full extent maps to the centre, although the
// curve is flat from -0.8 to 0 and any position there would fit.
double curvePosition(double extent)
{
    if (extent >= 360)
        return -0.8;
    if (extent <= 0)
        return 8;
    // The first segment that reaches the extent; the flat start is skipped by the test above.
    for (size_t i = 1; i < ExtentCurve.size(); ++i) {
        const auto& [x0, y0] = ExtentCurve[i - 1];
        const auto& [x1, y1] = ExtentCurve[i];
        // The test y0 != y1 keeps the division below from dividing by zero on a flat segment.
        if (extent <= y0 && extent >= y1 && y0 != y1)
            return x0 + (x1 - x0) * (y0 - extent) / (y0 - y1);
    }
    return 8;
}

// Angles are in degrees, 0 straight up and growing clockwise, so 90 is to the right. The cosine is
// negated because y grows downwards in item coordinates.
QPointF pointAt(const QPointF& centre, double angle, double distance)
{
    const double a = angle * Pi / 180.0;
    return centre + QPointF(distance * std::sin(a), -distance * std::cos(a));
}

// The absolute difference of two angles, folded into 0 to 180.
double angleDifference(double a, double b)
{
    // For 170 and -170 the plain difference is 340, which folds to 20, the short way round.
    double d = std::fabs(a - b);
    while (d >= 360)
        d -= 360;
    return d > 180 ? 360 - d : d;
}

// The angles come in the key order of the sound system's map. The order matters, as snapAngle()
// takes the first match. Without a sound system the list is empty and nothing snaps to speakers.
QList<float> speakerAnglesOf(const ManagedObject* object)
{
    QList<float> angles;
    if (SoundSystem* sound = soundSystemForObject(object)) {
        const QMap<int, float> map = sound->speakerAngles();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            angles << it.value();
    }
    return angles;
}

} // namespace

// A variant that holds the flags type is unwrapped explicitly; anything else goes through toInt(),
// which gives 0 for a value it can't convert.
int variantToInt(const QVariant& value)
{
    if (value.userType() == qMetaTypeId<MixerBusPanner::SpeakerFlags>())
        return int(value.value<MixerBusPanner::SpeakerFlags>());
    return value.toInt();
}

int speakerBitsOf(const QVariant& value)
{
    // Keeps the low eight bits; higher bits of the stored value are dropped.
    return variantToInt(value) & 0xff;
}

SurroundPanControl::SurroundPanControl(QGraphicsItem* parent)
    : MultiplePropertyControlGraphicsWidget(parent)
    , mFillColor(Qt::black)
    , mRingColor(styleColor(QStringLiteral("Deck.SurroundPanner.Circle.Color")))
{
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::MinimumExpanding);
    setMinimumSize(120, 120);
}

SurroundPanControl::~SurroundPanControl()
{
    mSpeakers.clear();
    if (ManagedObject* object = std::exchange(mObject, nullptr)) {
        disconnectSources();
        object->release();
    }
}

void SurroundPanControl::setPanner(MixerBusPanner* panner)
{
    bind(panner);
}

void SurroundPanControl::setSpatialiser(SpatialiserEffect* spatialiser)
{
    bind(spatialiser);
}

// Swaps the edited object. The old one is taken apart first: disconnectSources() still needs
// mObject and the accessors, so it must run before either is cleared. Null is allowed and leaves
// the control unbound, with the default pan.
void SurroundPanControl::bind(ManagedObject* object)
{
    if (mObject) {
        disconnectSources();
        clearSpeakerControls();
        clearPropertyAccessors();
        mModeAccessor = mDirectionAccessor = mExtentAccessor = mSeparationAccessor = mAxisAccessor = nullptr;
        mSpeakersAccessor = nullptr;
        mSpeakers.clear();
    }
    // The new object is retained before the old one is released, so binding the same object again
    // can't drop its last reference in between.
    if (object)
        object->retain();
    if (ManagedObject* old = std::exchange(mObject, object))
        old->release();
    if (auto* automatable = qobject_cast<AutomatableObject*>(mObject)) {
        recreateSpeakerWidgets();
        const bool panner = qobject_cast<MixerBusPanner*>(mObject) != nullptr;
        // Picks the property name for the kind of object, as a panner and a spatialiser name the
        // same five pan values differently. Each accessor is a child of this control and is also
        // registered with the base class.
        auto make = [&](const char* pannerName, const char* spatialiserName) {
            PropertyAccessor* accessor
                = automatable->createPropertyAccessor(QByteArray(panner ? pannerName : spatialiserName), this);
            addPropertyAccessor(accessor);
            return accessor;
        };
        mDirectionAccessor = make("surroundPanDirection", "userPanDirection");
        mExtentAccessor = make("surroundPanExtent", "userPanExtent");
        mModeAccessor = make("stereoToSurroundPanMode", "stereoToSurroundUserPanMode");
        mAxisAccessor = make("surroundStereoAxis", "userStereoAxis");
        mSeparationAccessor = make("surroundStereoSeparation", "userStereoSeparation");
        // A spatialiser has no speaker mask here, so mSpeakersAccessor stays null and its speakers
        // can't be switched.
        if (panner)
            mSpeakersAccessor = make("enabledSurroundSpeakers", "");
        connectSources();
    }
    updatePanPosition();
}

// Needs the five pan accessors to exist, so bind() calls it after creating them. The speaker
// accessor may be null.
void SurroundPanControl::connectSources()
{
    if (SoundSystem* sound = soundSystemForObject(mObject))
        connect(sound, &SoundSystem::speakerFormatChanged, this, &SurroundPanControl::recreateSpeakerWidgets);
    // A mode change needs just a repaint, as isStereoDiscrete() reads the mode afresh; the other
    // values are cached and must be read again.
    connect(mModeAccessor, &PropertyAccessor::valueChanged, this, &SurroundPanControl::updatePan);
    for (PropertyAccessor* accessor : { mDirectionAccessor, mExtentAccessor, mSeparationAccessor, mAxisAccessor })
        connect(accessor, &PropertyAccessor::valueChanged, this, &SurroundPanControl::updatePanPosition);
    if (mSpeakersAccessor)
        connect(mSpeakersAccessor, &PropertyAccessor::valueChanged, this, &SurroundPanControl::updatePanPosition);
    // The input format decides whether the discrete handles apply, so a change of format has to
    // redraw the control too.
    if (auto* effect = qobject_cast<MixerEffect*>(mObject))
        connect(effect, &MixerEffect::inputFormatChanged, this, &SurroundPanControl::updatePanPosition);
}

void SurroundPanControl::disconnectSources()
{
    if (SoundSystem* sound = soundSystemForObject(mObject))
        disconnect(sound, nullptr, this, nullptr);
    if (mObject)
        disconnect(mObject, nullptr, this, nullptr);
    for (PropertyAccessor* accessor :
        { mModeAccessor, mDirectionAccessor, mExtentAccessor, mSeparationAccessor, mAxisAccessor }) {
        if (accessor)
            disconnect(accessor, nullptr, this, nullptr);
    }
}

void SurroundPanControl::clearSpeakerControls()
{
    for (SurroundSpeakerControl* speaker : std::as_const(mSpeakers)) {
        // Detached first, so that the speaker no longer follows the property while it waits for
        // deletion. deleteLater() acts only once control is back in the event loop, hence the
        // hide() that takes it off the screen now.
        speaker->setPropertyAccessor(nullptr);
        speaker->hide();
        speaker->deleteLater();
    }
    mSpeakers.clear();
}

// Runs on binding and whenever the speaker format changes. It always starts from no speakers, so
// repeated calls don't pile up items.
void SurroundPanControl::recreateSpeakerWidgets()
{
    clearSpeakerControls();
    SoundSystem* sound = soundSystemForObject(mObject);
    if (!sound)
        return;
    auto* panner = qobject_cast<MixerBusPanner*>(mObject);
    const QMap<int, float> angles = sound->speakerAngles();
    for (auto it = angles.cbegin(); it != angles.cend(); ++it) {
        // The LFE has no direction; the LFE control beside the circle handles it.
        if (it.key() == 3)
            continue;
        auto* speaker = new SurroundSpeakerControl(MixerBusPanner::speakerFlag(it.key()), it.value(), this);
        addChild(speaker);
        speaker->setCentrePoint(centre());
        speaker->setDistance(SpeakerDistance);
        speaker->updatePosition();
        // Each speaker gets an accessor of its own, owned by the speaker. For a spatialiser it
        // gets none, and is then drawn as on and ignores presses.
        if (panner)
            speaker->setPropertyAccessor(panner->createPropertyAccessor("enabledSurroundSpeakers", speaker));
        mSpeakers.insert(speaker);
    }
}

QList<SurroundSpeakerControl*> SurroundPanControl::speakerControls() const
{
    QList<SurroundSpeakerControl*> list = mSpeakers.values();
    // The set has no useful order, so the list is sorted by flag to give callers a stable one.
    std::sort(list.begin(), list.end(),
        [](SurroundSpeakerControl* a, SurroundSpeakerControl* b) { return a->speakerFlag() < b->speakerFlag(); });
    return list;
}

void SurroundPanControl::setCircleFillColor(const QColor& color)
{
    mFillColor = color;
    update();
}

void SurroundPanControl::setCircleRingColor(const QColor& color)
{
    mRingColor = color;
    update();
}

int SurroundPanControl::inputFormat() const
{
    auto* effect = qobject_cast<MixerEffect*>(mObject);
    return effect ? effect->inputFormat() : -1;
}

bool SurroundPanControl::isStereoDiscrete() const
{
    // Mode 1 counts only while the input is stereo; with another input format the control shows
    // and edits direction and extent, whatever mode is stored.
    return mModeAccessor && inputFormat() == MixerEffect::Stereo && variantToInt(mModeAccessor->value()) == 1;
}

// QLineF measures counter-clockwise from the right, this control clockwise from the top. A point
// to the left has a line angle of 180 and gives -90; one at the lower right has 315, gives -225
// and wraps to 135.
float SurroundPanControl::angleOfPoint(const QPointF& centre, const QPointF& point)
{
    double angle = 90.0 - QLineF(centre, point).angle();
    // Straight behind is +180, so that angles lie in (-180, 180].
    if (angle <= -180.0)
        angle += 360.0;
    return float(angle);
}

// Maps the centre to position -0.8 and the rim to 8. Halfway out is position 3.6, which gives 180
// - 0.6 * 60 = 144. Beyond the rim the extent stays 0.
float SurroundPanControl::extentForDistance(double distance)
{
    return float(curveValue(-0.8 + 8.8 * distance / Radius));
}

// The inverse of extentForDistance(), rounded to a whole number, so a handle can sit up to half a
// unit from the exact spot.
int SurroundPanControl::distanceForExtent(float extent)
{
    return int(Radius * (curvePosition(extent) + 0.8) / 8.8 + 0.5);
}

// Returns the first candidate less than 5.5 degrees away, not the closest, so the order of the
// list sets the priority. The difference is not wrapped: -177 does not snap to 180, only to -180,
// which is why snapAngles() offers some directions under both signs.
float SurroundPanControl::snapAngle(float angle, const QList<float>& angles)
{
    for (float candidate : angles) {
        if (std::fabs(candidate - angle) < 5.5f)
            return candidate;
    }
    return angle;
}

QPointF SurroundPanControl::pointForAngle(float angle, float extent) const
{
    return pointAt(centre(), angle, distanceForExtent(extent));
}

// Works from the cached values, so updatePanPosition() must have run after a change. In discrete
// mode the extent passed is 0, which puts all three handles on the rim; an axis of 0 with
// separation 60 places left at -30 and right at 30.
QPointF SurroundPanControl::handlePosition(SurroundPanHandle handle) const
{
    switch (handle) {
    case SurroundPanHandle::Pan:
        return isStereoDiscrete() ? pointForAngle(mAxis, 0) : pointForAngle(mDirection, mExtent);
    case SurroundPanHandle::StereoLeft:
        return pointForAngle(mAxis - mSeparation / 2, 0);
    case SurroundPanHandle::StereoRight:
        return pointForAngle(mAxis + mSeparation / 2, 0);
    case SurroundPanHandle::None:
        break;
    }
    return QPointF();
}

// The order of the tests decides between overlapping handles. With a separation of 0 all three lie
// on one spot and the right one is taken, so the pair can be pulled apart again.
SurroundPanHandle SurroundPanControl::handleAt(const QPointF& point) const
{
    auto near = [&](SurroundPanHandle handle) { return QLineF(point, handlePosition(handle)).length() <= HitDistance; };
    if (isStereoDiscrete()) {
        if (near(SurroundPanHandle::StereoRight))
            return SurroundPanHandle::StereoRight;
        if (near(SurroundPanHandle::StereoLeft))
            return SurroundPanHandle::StereoLeft;
    }
    return near(SurroundPanHandle::Pan) ? SurroundPanHandle::Pan : SurroundPanHandle::None;
}

// Compares directions only, as the discrete handles all lie at the same distance from the centre.
// With axis 0 and separation 60, a point at 20 degrees is 20 from the axis, 50 from left and 10
// from right, so right wins. On a tie the earlier handle in the list stays.
SurroundPanHandle SurroundPanControl::nearestHandle(const QPointF& point) const
{
    if (!isStereoDiscrete())
        return SurroundPanHandle::Pan;
    const QPointF c = centre();
    const double pointAngle = angleOfPoint(c, point);
    SurroundPanHandle best = SurroundPanHandle::Pan;
    // Larger than the greatest folded difference, 180, so the first handle is always accepted.
    double bestDifference = 361;
    for (SurroundPanHandle handle :
        { SurroundPanHandle::Pan, SurroundPanHandle::StereoLeft, SurroundPanHandle::StereoRight }) {
        const double difference = angleDifference(pointAngle, angleOfPoint(c, handlePosition(handle)));
        if (difference < bestDifference) {
            bestDifference = difference;
            best = handle;
        }
    }
    return best;
}

QList<float> SurroundPanControl::snapAngles(SurroundPanHandle handle, Qt::KeyboardModifiers modifiers) const
{
    // Holding Ctrl turns snapping off: with no candidates snapAngle() returns the angle as it
    // came.
    if (modifiers & Qt::ControlModifier)
        return {};
    switch (handle) {
    case SurroundPanHandle::Pan:
        // The axis snaps to the four main directions; straight behind is listed as 180 and -180
        // because the comparison doesn't wrap.
        if (isStereoDiscrete())
            return { 0, 90, 180, -90, -180 };
        return speakerAnglesOf(mObject);
    case SurroundPanHandle::StereoLeft:
    case SurroundPanHandle::StereoRight: {
        // The axis itself comes first, so closing the pair to a separation of 0 wins over a
        // speaker close by.
        QList<float> angles { mAxis };
        if (mAxis == 180.0f || mAxis == -180.0f)
            angles << -mAxis;
        angles << speakerAnglesOf(mObject);
        // A quarter turn either side of the axis gives a separation of 180. The entries 270 away
        // are the same directions a full turn on: for an axis of 120, 210 lies outside the angle
        // range but -150 is in it.
        angles << mAxis + 270 << mAxis + 90 << mAxis - 90 << mAxis - 270;
        return angles;
    }
    case SurroundPanHandle::None:
        break;
    }
    return {};
}

// Takes twice the angle from the axis to a handle, which can come to almost 720 either way, and
// stores it within -180 to 180. A negative separation means that left and right have changed
// sides.
void SurroundPanControl::setStereoSeparation(float separation)
{
    // One full turn of a handle changes the separation by 720, so that is the step that leaves the
    // handle where it is. With the axis at 170 and left at -170, 680 becomes -40, and 170 + 20 =
    // 190 is again -170.
    while (separation > 360)
        separation -= 720;
    while (separation <= -360)
        separation += 720;
    // Past 180 the axis flips to the opposite side and both handles stay put. Axis 0 with
    // separation 200 becomes axis 180 with -160: left is 180 + 80 = 260, the same as -100, and
    // right is 180 - 80 = 100.
    if (separation > 180 || separation < -180) {
        mAxis = mAxis <= 0 ? mAxis + 180 : mAxis - 180;
        mAxisAccessor->setValue(mAxis);
        mSeparationAccessor->setValue(separation > 0 ? separation - 360 : separation + 360);
    } else {
        mSeparationAccessor->setValue(separation);
    }
}

// Used for the press and for each move. The values go to the accessors, not to the cached members,
// which follow through the change signals.
void SurroundPanControl::applyDrag(const QPointF& point, Qt::KeyboardModifiers modifiers)
{
    // Writing a value emits signals; the guard makes a call that arrives while one is still
    // running return at once.
    if (mDragGuard || !mObject)
        return;
    const QScopedValueRollback<bool> guard(mDragGuard, true);
    // The offset is taken off first, so the handle keeps its distance to the pointer as it was at
    // the press.
    const QPointF q = point - mDragOffset;
    float angle = angleOfPoint(centre(), q);
    UndoMacroScope scope(tr("Set Surround Pan"), new MergingUndoMacroCommand);
    if (isStereoDiscrete()) {
        switch (mDragHandle) {
        case SurroundPanHandle::Pan:
            mAxisAccessor->setValue(snapAngle(angle, snapAngles(mDragHandle, modifiers)));
            break;
        case SurroundPanHandle::StereoLeft:
            // The left handle lies half the separation below the axis, so the difference is
            // doubled; the right handle uses the opposite sign.
            setStereoSeparation((mAxis - snapAngle(angle, snapAngles(mDragHandle, modifiers))) * 2);
            break;
        case SurroundPanHandle::StereoRight:
            setStereoSeparation((snapAngle(angle, snapAngles(mDragHandle, modifiers)) - mAxis) * 2);
            break;
        case SurroundPanHandle::None:
            break;
        }
        return;
    }
    // With Shift the extent is held and the drag only turns the direction.
    const float extent
        = (modifiers & Qt::ShiftModifier) ? mExtent : extentForDistance(QLineF(centre(), q).length());
    // Speakers attract the handle only on the rim. The exact comparison works because the curve
    // returns a plain 0 from the rim outwards; inside the circle the direction moves freely.
    if (extent == 0.0f)
        angle = snapAngle(angle, snapAngles(mDragHandle, modifiers));
    mDirectionAccessor->setValue(angle);
    mExtentAccessor->setValue(extent);
}

void SurroundPanControl::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !isEnabled() || !mObject) {
        event->ignore();
        return;
    }
    const QPointF p = event->pos();
    // Presses in the corners or on the speaker ring are left to other items. The limit holds for
    // the press alone: a drag may go on outside it.
    if (QLineF(centre(), p).length() > PressLimit) {
        event->ignore();
        return;
    }
    event->accept();
    // Must come before applyDrag(), which already writes values on the press itself.
    beginValueChange();
    mDragHandle = handleAt(p);
    // A press away from the handles still takes one, so a click anywhere in the circle sets the
    // pan.
    if (mDragHandle == SurroundPanHandle::None)
        mDragHandle = nearestHandle(p);
    mDragOffset = p - handlePosition(mDragHandle);
    // A handle grabbed 3 units off its centre keeps that offset and doesn't jump; one chosen from
    // farther away drops it and moves to the pointer.
    if (QLineF(QPointF(), mDragOffset).length() > HitDistance)
        mDragOffset = QPointF();
    applyDrag(p, event->modifiers());
    grabMouse();
}

void SurroundPanControl::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    if ((event->buttons() & Qt::LeftButton) && isEnabled())
        applyDrag(event->pos(), event->modifiers());
}

void SurroundPanControl::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && isEnabled()) {
        mDragHandle = SurroundPanHandle::None;
        ungrabMouse();
    }
}

// Nothing turns hover events on; the signals exist for owners that do.
void SurroundPanControl::hoverEnterEvent(QGraphicsSceneHoverEvent* event)
{
    Q_UNUSED(event);
    emit hoverEnter();
}

void SurroundPanControl::hoverLeaveEvent(QGraphicsSceneHoverEvent* event)
{
    Q_UNUSED(event);
    emit hoverLeave();
}

void SurroundPanControl::resizeEvent(QGraphicsSceneResizeEvent* event)
{
    // Speaker positions are stored in the items and must be set again for the new centre; circle
    // and handles follow when they are next painted.
    const QPointF c = QRectF(QPointF(), size()).center();
    for (SurroundSpeakerControl* speaker : std::as_const(mSpeakers)) {
        speaker->setCentrePoint(c);
        speaker->updatePosition();
    }
    MultiplePropertyControlGraphicsWidget::resizeEvent(event);
}

void SurroundPanControl::updatePanPosition()
{
    if (mObject && mDirectionAccessor) {
        mDirection = mDirectionAccessor->value().toFloat();
        mExtent = mExtentAccessor->value().toFloat();
        mSeparation = mSeparationAccessor->value().toFloat();
        mAxis = mAxisAccessor->value().toFloat();
    } else {
        // The pan shown without a bound object: full extent, which puts the handle in the centre
        // and draws no arc.
        mDirection = 0;
        mExtent = 360;
        mSeparation = 60;
        mAxis = 0;
    }
    update();
}

void SurroundPanControl::updatePan()
{
    update();
}

void SurroundPanControl::updateControlForScopeChanged(bool allScopedIn)
{
    Q_UNUSED(allScopedIn);
    update();
}

void SurroundPanControl::updateControlForAnalogousValuesChanged()
{
    update();
}

// Does nothing while unbound. The context menu reaches it with 0 for distributed and 1 for
// discrete, the value isStereoDiscrete() tests for.
void SurroundPanControl::setMode(int mode)
{
    if (!mModeAccessor)
        return;
    UndoMacroScope scope(tr("Set Stereo-to-Surround Mode"));
    mModeAccessor->beginEdit();
    mModeAccessor->setValue(mode);
}

void SurroundPanControl::setStereoDistributedMode()
{
    setMode(0);
}

void SurroundPanControl::setStereoDiscreteMode()
{
    setMode(1);
}

void SurroundPanControl::addContextMenuActions(QMenu* menu, PropertyAccessor* accessor)
{
    // Commands are offered just for the two values the present mode lets the user drag; the mode
    // and speaker accessors get none here.
    const bool discrete = isStereoDiscrete();
    const bool edited = discrete ? (accessor == mSeparationAccessor || accessor == mAxisAccessor)
                                 : (accessor == mDirectionAccessor || accessor == mExtentAccessor);
    if (!edited)
        return;
    addParameterCommands(menu, accessor);
    addFlipToFadersAction(menu, accessor);
}

void SurroundPanControl::addContextMenuExtras(QMenu* menu)
{
    if (!mObject || !mModeAccessor)
        return;
    const bool stereo = inputFormat() == MixerEffect::Stereo;
    const int mode = variantToInt(mModeAccessor->value());
    // For an input that isn't stereo both entries appear unchecked and disabled, and they are also
    // disabled while the mode is scoped out.
    const bool enabled = stereo && mModeAccessor->isScopedIn();
    QAction* distributed = menu->addAction(tr("Stereo In: Distributed"), this, &SurroundPanControl::setStereoDistributedMode);
    distributed->setCheckable(true);
    distributed->setChecked(stereo && mode == 0);
    distributed->setEnabled(enabled);
    QAction* discrete = menu->addAction(tr("Stereo In: L / R"), this, &SurroundPanControl::setStereoDiscreteMode);
    discrete->setCheckable(true);
    discrete->setChecked(stereo && mode == 1);
    discrete->setEnabled(enabled);
    menu->addSeparator();
    addScopeInObjectAction(menu, isStereoDiscrete() ? mSeparationAccessor : mDirectionAccessor);
}

void SurroundPanControl::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    Q_UNUSED(option);
    Q_UNUSED(widget);
    painter->setRenderHint(QPainter::Antialiasing);
    const QPointF c = centre();
    // Out of scope, only a dashed outline and the scope marker are drawn, so no handle suggests a
    // value.
    if (!isScopedIn()) {
        QPen pen(styleColor(QStringLiteral("Editor.Scope.Color")), 1.5, Qt::DashLine, Qt::SquareCap, Qt::BevelJoin);
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        painter->drawEllipse(c, Radius, Radius);
        drawScopeMarker(*painter, c);
        return;
    }
    painter->setPen(Qt::NoPen);
    painter->setBrush(mFillColor);
    painter->drawEllipse(c, Radius, Radius);
    painter->setPen(QPen(mRingColor, 3));
    painter->setBrush(Qt::NoBrush);
    painter->drawEllipse(c, Radius, Radius);

    const bool discrete = isStereoDiscrete();
    if (discrete) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(Qt::white);
        painter->drawEllipse(handlePosition(SurroundPanHandle::StereoLeft), HandleRadius, HandleRadius);
        painter->setBrush(Qt::red);
        painter->drawEllipse(handlePosition(SurroundPanHandle::StereoRight), HandleRadius, HandleRadius);
    } else if (mExtent < 360) {
        QColor arc = styleColor(QStringLiteral("Deck.SurroundPanner.Extent.Color"));
        // The arc fades out as the extent nears the full circle: opaque up to 270, half
        // transparent at 315, gone at 360.
        const double e = std::clamp(double(mExtent), 270.0, 360.0);
        arc.setAlphaF(1.0 - (e - 270.0) / 90.0);
        painter->setPen(QPen(arc, 3));
        painter->setBrush(Qt::NoBrush);
        // drawArc() counts sixteenths of a degree counter-clockwise from the right. Direction 0
        // with extent 90 starts at 45 degrees and spans 90, so the arc is centred on the top.
        painter->drawArc(QRectF(c - QPointF(Radius, Radius), QSizeF(2 * Radius, 2 * Radius)),
            int((90.0 - mDirection - mExtent / 2.0) * 16), int(mExtent * 16.0));
    }
    // Drawn last, so the pan handle lies over the other two. In discrete mode it is an open ring,
    // which keeps a stereo handle under it visible.
    const QPointF pan = handlePosition(SurroundPanHandle::Pan);
    if (discrete) {
        painter->setPen(QPen(Qt::white, 1.5));
        painter->setBrush(Qt::NoBrush);
    } else {
        painter->setPen(Qt::NoPen);
        painter->setBrush(selectionTint(Qt::white, hasAnalogousValues()));
    }
    painter->drawEllipse(pan, HandleRadius, HandleRadius);
}

SurroundSpeakerControl::SurroundSpeakerControl(int flag, float angle, QGraphicsItem* parent)
    : SinglePropertyControlGraphicsWidget(parent)
    , mFlag(flag)
    , mAngle(angle)
    , mColor(styleColor(QStringLiteral("Deck.SurroundPanner.Speaker.Color")))
{
    setPreferredSize(15, 15);
    resize(15, 15);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SurroundSpeakerControl::updatePosition()
{
    // The angle and distance give the item's middle, while setPos() takes its top left corner,
    // hence the half size taken off.
    const QPointF at = pointAt(mCentre, mAngle, mDistance);
    setPos(at - QPointF(size().width() / 2, size().height() / 2));
}

bool SurroundSpeakerControl::isSpeakerOn() const
{
    PropertyAccessor* accessor = propertyAccessor();
    // Without an accessor there is nothing to switch off, so the speaker counts as on.
    return !accessor || (variantToInt(accessor->value()) & mFlag) != 0;
}

// A box slightly larger than the icon, turned by the same angle as in paint(), so that clicks land
// where the speaker is seen.
QPainterPath SurroundSpeakerControl::shape() const
{
    const QPointF c = rect().center();
    QPainterPath path;
    path.addRect(QRectF(c + QPointF(-7, -9), QSizeF(15, 10.5)));
    QTransform turn;
    turn.translate(c.x(), c.y());
    turn.rotate(mAngle);
    turn.translate(-c.x(), -c.y());
    return turn.map(path);
}

QRectF SurroundSpeakerControl::boundingRect() const
{
    // The turned box can stick out of the 15 by 15 rectangle; the union covers both, so that
    // nothing is clipped or left behind on repaint.
    return shape().boundingRect().united(rect());
}

// The icon is drawn around the origin for a speaker at angle 0, with its wide side at y 0 towards
// the circle and its narrow end outwards.
QPainterPath SurroundSpeakerControl::speakerIconPath()
{
    QPainterPath path;
    path.addPolygon(QPolygonF({ QPointF(-7, 0), QPointF(-3, -3), QPointF(-3, -7), QPointF(3, -7), QPointF(3, -3),
        QPointF(7, 0), QPointF(-7, 0) }));
    path.closeSubpath();
    return path;
}

void SurroundSpeakerControl::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    Q_UNUSED(option);
    Q_UNUSED(widget);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    QColor fill = mColor;
    // Only a speaker that can be switched shows its state, by fading to 0.22 when off; otherwise
    // the style colour is used as it is.
    if (propertyAccessor())
        fill.setAlphaF(isSpeakerOn() ? 1.0 : 0.22);
    painter->setBrush(fill);
    painter->save();
    painter->translate(rect().center());
    painter->rotate(mAngle);
    painter->drawPath(speakerIconPath());
    painter->restore();
}

void SurroundSpeakerControl::updateControlValue(const QVariant& value)
{
    Q_UNUSED(value);
    // The value isn't stored: paint() asks the accessor again through isSpeakerOn().
    update();
}

void SurroundSpeakerControl::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    PropertyAccessor* accessor = propertyAccessor();
    if (event->button() != Qt::LeftButton || !accessor) {
        event->ignore();
        return;
    }
    event->accept();
    UndoMacroScope scope(QObject::tr("Set Speaker Enabled"));
    beginValueChange();
    // Flips this speaker's bit and keeps those of the others: a mask of 5 with flag 4 becomes 1,
    // and the next press makes it 5 again.
    accessor->setValue(speakerBitsOf(accessor->value()) ^ mFlag);
}

void SurroundSpeakerControl::polishEvent()
{
    updatePosition();
    SinglePropertyControlGraphicsWidget::polishEvent();
}
