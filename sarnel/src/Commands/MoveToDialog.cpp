/*
 * Lets the user place an item, a group of markers or a group of automation points by typing
 * numbers. The fields hold the typed state and the model stays untouched until OK: accept() keeps
 * a dialog open while a field holds something refused, and once it closes the accepted() signal
 * runs acceptChanges(), which writes inside one undo macro. The item dialog reaches its object
 * through a target interface, so instruments and regions share the same rules, and placement()
 * alone decides where an edit puts the item. Because its fields depend on each other, a finished
 * edit rewrites or rechecks the others.
 */
#include "Commands/MoveToDialog.h"

#include "EditorSettings.h"
#include "Framework/PaintedIcon.h"
#include "Framework/SimpleButton.h"
#include "Framework/TextUtilities.h"
#include "Model/AutomationCurve.h"
#include "Model/AutomationPoint.h"
#include "Model/AutomationTrack.h"
#include "Model/FloatPropertyDescriptor.h"
#include "Model/GameParameter.h"
#include "Model/Marker.h"
#include "Model/Sound.h"
#include "Model/Timeline.h"
#include "Transport/TimeCodeLabel.h"
#include "TypedNumber.h"
#include "UndoMacroScope.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

// Equal within relative rounding; 0 equals only 0.
bool fuzzyEqual(double a, double b)
{
    // The difference is scaled by 1e12 and held against the smaller magnitude: 100 and
    // 100.00000000001 are equal, since about 10 is below 100, while 100 and 100.001 are not.
    // Values of opposite sign are never equal.
    return std::fabs(a - b) * 1e12 <= std::min(std::fabs(a), std::fabs(b));
}

// A game parameter's values are plain numbers; time follows the editor setting.
int displayModeFor(const Parameter* axis)
{
    // A null axis fails the cast too and takes the editor's setting; the marker and point dialogs
    // can pass one.
    if (qobject_cast<const GameParameter*>(axis))
        return TimeCodeLabel::NumberMode;
    EditorSettings* settings = EditorSettings::instance();
    return settings ? settings->timeDisplayMode() : TimeCodeLabel::TimeMode;
}

// The fixed size constraint ties the dialog to its layout's size hint, so its height changes when
// a reason label appears or goes.
void setUpDialog(QDialog* dialog, const QString& title, QGridLayout* grid)
{
    dialog->setWindowTitle(title);
    dialog->setFocusPolicy(Qt::StrongFocus);
    grid->setHorizontalSpacing(12);
    grid->setSizeConstraint(QLayout::SetFixedSize);
}

// A stretch, then "OK" (the default) and "Cancel", acting when the mouse button goes down.
QHBoxLayout* buttonRow(QDialog* dialog)
{
    // The row has no parent until the caller's addLayout() takes it over; the buttons belong to
    // the dialog from the start.
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addStretch();
    auto* ok = new QPushButton(QStringLiteral("OK"), dialog);
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
    row->addWidget(ok);
    row->addWidget(cancel);
    // accept() is virtual, so the press reaches the dialog's own override, which may keep it open.
    QObject::connect(ok, &QPushButton::pressed, dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::pressed, dialog, &QDialog::reject);
    return row;
}

SingleSound* singleSound(Module* module)
{
    return qobject_cast<SingleSound*>(module);
}

} // namespace

void ModuleMoveToTarget::setStart(double start)
{
    mModule->setStart(start, true);
}

double ModuleMoveToTarget::start() const
{
    return mModule->start();
}

void ModuleMoveToTarget::setLength(double length)
{
    mModule->setLength(length, true);
}

double ModuleMoveToTarget::length() const
{
    return mModule->length();
}

// Without a parameter the range is empty at 0, and placement() then finds no room for a locked
// length above 0.
QPair<double, double> ModuleMoveToTarget::range() const
{
    Parameter* parameter = mModule->parameter();
    return parameter ? parameter->range() : QPair<double, double>(0.0, 0.0);
}

// Decides whether the dialog builds an offset field. The offset accessors below test only the kind
// of module, so a caller asks this first.
bool ModuleMoveToTarget::hasOffset() const
{
    return singleSound(mModule) && !mModule->isAsynchronous();
}

void ModuleMoveToTarget::setOffset(double offset)
{
    if (singleSound(mModule))
        mModule->setTimelockedOffset(offset);
}

double ModuleMoveToTarget::offset() const
{
    return singleSound(mModule) ? mModule->timelockedOffset() : 0.0;
}

// The whole source counts, whatever the item's own length: an item of 3 on a source of 10 may take
// an offset up to 10.
double ModuleMoveToTarget::maxOffset() const
{
    SingleSound* sound = singleSound(mModule);
    return sound ? sound->sourceLength() : 0.0;
}

Parameter* ModuleMoveToTarget::axis() const
{
    return mModule->parameter();
}

void RegionMoveToTarget::setStart(double start)
{
    mRegion->setPosition(start);
}

double RegionMoveToTarget::start() const
{
    return mRegion->position();
}

void RegionMoveToTarget::setLength(double length)
{
    mRegion->setLength(length);
}

double RegionMoveToTarget::length() const
{
    return mRegion->length();
}

QPair<double, double> RegionMoveToTarget::range() const
{
    Timeline* timeline = mRegion->timeline();
    return timeline ? timeline->range() : QPair<double, double>(0.0, 0.0);
}

// The timeline is itself the axis; placement() recognises it by a cast and words its reasons
// accordingly.
Parameter* RegionMoveToTarget::axis() const
{
    return mRegion->timeline();
}

// Fills the fields before connecting them, so the initial values set off none of the dialog's
// slots. The target is kept, not copied, because placement() and acceptChanges() ask it again
// later.
MoveToDialog::MoveToDialog(MoveToTarget* target, QWidget* parent)
    : QDialog(parent)
    , mTarget(target)
{
    auto* grid = new QGridLayout(this);
    setUpDialog(this, QStringLiteral("Move To"), grid);
    Parameter* axis = mTarget->axis();
    const int mode = displayModeFor(axis);
    const double start = mTarget->start();

    mStartField = new TimeCodeLabel(axis, mode, false, this);
    mStartField->setValue(start);
    mEndField = new TimeCodeLabel(axis, mode, false, this);
    mEndField->setValue(start + mTarget->length());
    mLengthField = new TimeCodeLabel(axis, mode, true, this);
    // Length and offset are spans, not positions, so each is told where it begins before it gets
    // its value. Only the length has to end on the axis; the offset runs into the audio.
    mLengthField->setLengthOrigin(start);
    mLengthField->setEndsOnTheAxis(true);
    mLengthField->setValue(mTarget->length());
    if (mTarget->hasOffset()) {
        mOffsetField = new TimeCodeLabel(axis, mode, true, this);
        mOffsetField->setLengthOrigin(start);
        mOffsetField->setValue(mTarget->offset());
    }
    mLockButton
        = new SimpleButton(styleIcon(QStringLiteral("EventEditor.MultiTrack.MoveToDialog.LockButton")), this);
    mLockButton->setSelfToggle(true);
    mLockButton->setCheckable(true);
    mLockButton->setChecked(true);

    // Left to right as shown, with the length last, beside the lock that governs it. With an
    // offset there are four fields and the lock takes the fifth column; without one it takes the
    // fourth.
    QList<QPair<QString, TimeCodeLabel*>> columns { { QStringLiteral("Start:"), mStartField },
        { QStringLiteral("End:"), mEndField } };
    if (mOffsetField)
        columns.append({ QStringLiteral("Offset:"), mOffsetField });
    const bool onGameParameter = qobject_cast<GameParameter*>(axis) != nullptr;
    columns.append(
        { onGameParameter ? QStringLiteral("Length:") : QStringLiteral("Duration:"), mLengthField });
    for (int column = 0; column < columns.size(); ++column) {
        TimeCodeLabel* field = columns.at(column).second;
        grid->addWidget(new QLabel(columns.at(column).first, this), 0, column);
        grid->addWidget(field, 1, column);
        // The check is a dry run of placement(): it moves nothing, and a reason left empty means
        // the value is taken. The field is captured by value because the loop variable is gone by
        // the time the user types.
        field->setTypedCheck([this, field](const QString& typed, double value) {
            QString refusal;
            placement(field, value, typed, &refusal);
            return refusal;
        });
        connect(field, &QLineEdit::editingFinished, this, &MoveToDialog::resizeComponents);
        connect(field, &TimeCodeLabel::refusalChanged, this, &MoveToDialog::showRefusals);
    }
    grid->addWidget(mLockButton, 1, columns.size());
    mReason = new QLabel(this);
    mReason->setWordWrap(true);
    mReason->hide();
    grid->addWidget(mReason, 2, 0, 1, columns.size() + 1);
    grid->addLayout(buttonRow(this), 3, 0, 1, columns.size() + 1);

    connect(mLockButton, &QAbstractButton::toggled, this, &MoveToDialog::updateDurationState);
    connect(this, &QDialog::accepted, this, &MoveToDialog::acceptChanges);
    // The lock was checked before its signal was connected, so its effect is applied here by hand.
    // mReason must exist by now, because a recheck may report through showRefusals(), which writes
    // to it.
    updateDurationState();
}

// The order matters to callers: reasons are listed in it, and accept() focuses the first refused
// field in it. A missing offset field is left out, so the loops over this list meet no null
// pointer.
QList<TimeCodeLabel*> MoveToDialog::fields() const
{
    QList<TimeCodeLabel*> all { mStartField, mEndField };
    if (mOffsetField)
        all.append(mOffsetField);
    all.append(mLengthField);
    return all;
}

void MoveToDialog::updateDurationState()
{
    const bool locked = mLockButton->isChecked();
    // A duration the field refused cannot be mended while it is locked: the one taken comes back.
    if (locked && !mLengthField->refusal().isEmpty())
        mLengthField->setValue(mLengthField->value());
    mLengthField->setEnabled(!locked);
    mLengthField->setStyleSheet(locked ? QStringLiteral("QLineEdit { background:#444444; }") : QString());
    // The lock decides where a start or an end may go.
    mStartField->recheck();
    // With start 10 and length 20 on an axis from 0, a typed end of 15 is refused while locked, as
    // the end must be at least 20, and fits once unlocked, as a length of 5.
    mEndField->recheck();
}

// Works from the values in the fields and the target's range, and changes no field. A locked start
// or end shifts the item, an unlocked one stretches it, and a length moves the end. The refusal
// pointer must not be null; it is written only on failure.
std::optional<QPair<double, double>> MoveToDialog::placement(
    const TimeCodeLabel* field, double value, const QString& typed, QString* refusal) const
{
    const double a = mStartField->value();
    const double b = mEndField->value();
    const double c = mLengthField->value();
    const QPair<double, double> range = mTarget->range();
    const double min = range.first;
    const double max = range.second;
    const bool locked = mLockButton->isChecked();
    // A length that vanishes at six decimals is none.
    const auto spans = [](double start, double length) {
        // The two ends are compared as formatted text: at start 5 a length of 0.0000001 gives the
        // same text twice and does not count.
        return length > 0.0 && formatNumberTrimmed(start + length) != formatNumberTrimmed(start);
    };
    Parameter* axis = mTarget->axis();
    const QString onAxis = qobject_cast<Timeline*>(axis) ? tr("the timeline") : axis ? axis->name() : tr("its axis");
    const QString length = qobject_cast<GameParameter*>(axis) ? tr("length") : tr("duration");
    // An offset moves nothing, so the present start and length come back. A sound without audio
    // still takes an offset of 0. Callers pass no null field, so this cannot match by accident
    // when there is no offset field.
    if (field == mOffsetField) {
        const double most = std::max(0.0, mTarget->maxOffset());
        if (value >= 0.0 && value <= most)
            return QPair<double, double>(a, c);
        *refusal = most > 0.0 ? tr("\"%1\" lies past the end of the sound's audio: an offset runs from %2 to %3.")
                                    .arg(typed, field->shownText(0.0), field->shownText(most))
                              : tr("\"%1\" cannot be taken: the sound has no audio to be offset into.").arg(typed);
        return std::nullopt;
    }
    if (field == mStartField && locked) {
        // On an axis from 0 to 100 a locked length of 20 lets the start run from 0 to 80. A start
        // of 50 gives the pair 50 and 20, which puts the end at 70.
        if (value >= min && value <= max - c)
            return QPair<double, double>(value, c);
        *refusal = tr("\"%1\" leaves no room for the locked %2 of %3 on %4: with it the start runs from %5 to %6.")
                       .arg(typed, length, mLengthField->text(), onAxis, field->shownText(min),
                           field->shownText(max - c));
        return std::nullopt;
    }
    if (field == mStartField) {
        // The end stays and the length takes up the difference: with the end at 30, a start moved
        // from 10 to 15 leaves a length of 15.
        if (spans(value, b - value))
            return QPair<double, double>(value, b - value);
        *refusal = tr("\"%1\" does not lie before the end, %2.").arg(typed, mEndField->text());
        return std::nullopt;
    }
    if (field == mEndField && locked) {
        // The typed end is turned back into a start by taking off the length. On an axis from 0 to
        // 100 a length of 20 needs an end between 20 and 100.
        if (value >= min + c && value <= max)
            return QPair<double, double>(value - c, c);
        *refusal = tr("\"%1\" leaves no room for the locked %2 of %3 on %4: with it the end runs from %5 to %6.")
                       .arg(typed, length, mLengthField->text(), onAxis, field->shownText(min + c),
                           field->shownText(max));
        return std::nullopt;
    }
    if (field == mEndField) {
        if (value <= max && spans(a, value - a))
            return QPair<double, double>(a, value - a);
        *refusal = tr("\"%1\" does not lie after the start, %2.").arg(typed, mStartField->text());
        return std::nullopt;
    }
    // Only the length field is left at this point. It may fill what the axis has after the start:
    // from 70 on an axis ending at 100, up to 30.
    if (value <= max - a && spans(a, value))
        return QPair<double, double>(a, value);
    *refusal = value > max - a ? tr("\"%1\" runs past the end of %2.").arg(typed, onAxis)
                               : tr("\"%1\" is no %2: the item lasts longer than nothing.").arg(typed, length);
    return std::nullopt;
}

// Brings the other fields in line after a finished edit. The edited field is found through
// sender(), so this works only as a slot of the fields' signals.
void MoveToDialog::resizeComponents()
{
    auto* field = qobject_cast<TimeCodeLabel*>(sender());
    // What a field refused stays in it, its reason shown, for the user to mend.
    if (!field || !field->refusal().isEmpty())
        return;
    // A value typed or stepped to was asked first: what fails here is only the item as it came (an offset past
    // a shortened file), which stays until the field is edited.
    QString refusal;
    const std::optional<QPair<double, double>> placed = placement(field, field->value(), field->text(), &refusal);
    // For an offset the pair is just the present start and length, so there is nothing to apply.
    if (placed && field != mOffsetField)
        applyStartAndLength(placed->first, placed->second);
    // What another field refused may fit where this one went.
    for (TimeCodeLabel* other : fields()) {
        if (other != field)
            other->recheck();
    }
}

// Keeps the end equal to start plus length. The length field gets its new origin before its new
// value, as in the constructor, so the length is set against the start it belongs to. The offset
// keeps its value and only changes origin.
void MoveToDialog::applyStartAndLength(double start, double length)
{
    mStartField->setValue(start);
    mEndField->setValue(start + length);
    mLengthField->setLengthOrigin(start);
    mLengthField->setValue(length);
    if (mOffsetField)
        mOffsetField->setLengthOrigin(start);
}

// Gathers the reasons of all fields into one label. Its width limit is measured only while it is
// hidden: a hidden widget is left out of the layout's size hint, so the hint then reflects the
// fields and not an earlier reason. The margins are part of the hint and are taken off.
void MoveToDialog::showRefusals()
{
    QStringList reasons;
    for (TimeCodeLabel* field : fields()) {
        if (!field->refusal().isEmpty())
            reasons << field->refusal();
    }
    // As wide as the fields, however long the reason: wrapped under them.
    if (mReason->isHidden() && layout())
        mReason->setMaximumWidth(std::max(280, layout()->sizeHint().width() - layout()->contentsMargins().left()
                                     - layout()->contentsMargins().right()));
    mReason->setText(reasons.join(QLatin1Char('\n')));
    mReason->setVisible(!reasons.isEmpty());
    // The fixed-size dialog takes the height the wrapped reason needs.
    if (layout())
        layout()->activate();
}

// Returning without the base call leaves accepted() unsent, so acceptChanges() does not run.
void MoveToDialog::accept()
{
    for (TimeCodeLabel* field : fields()) {
        if (!field->refusal().isEmpty()) {
            field->setFocus();
            field->selectAll();
            return;
        }
    }
    QDialog::accept();
}

void MoveToDialog::acceptChanges()
{
    const bool startChanged = !fuzzyEqual(mStartField->value(), mTarget->start());
    const bool lengthChanged = !fuzzyEqual(mLengthField->value(), mTarget->length());
    const bool offsetChanged
        = mOffsetField && mTarget->hasOffset() && !fuzzyEqual(mOffsetField->value(), mTarget->offset());
    // Returns before the macro is opened, so an OK that changes nothing starts no undo step.
    if (!startChanged && !lengthChanged && !offsetChanged)
        return;
    // This must be a named local: it has to live until the function ends to span all the setters
    // below.
    UndoMacroScope macro(QStringLiteral("Move To"));
    // The start goes first because setLength() keeps the start it finds. Moving the start from 10
    // to 15 with the end held at 30 writes start 15, then length 15. A locked move writes the
    // start alone and relies on setStart() to keep the length.
    if (startChanged)
        mTarget->setStart(mStartField->value());
    if (lengthChanged)
        mTarget->setLength(mLengthField->value());
    if (offsetChanged)
        mTarget->setOffset(mOffsetField->value());
}

MoveMarkerToDialog::MoveMarkerToDialog(const QList<Marker*>& markers, QWidget* parent)
    : QDialog(parent)
    , mMarkers(markers)
    , mInitialStart(0.0)
{
    auto* grid = new QGridLayout(this);
    setUpDialog(this, QStringLiteral("Move To"), grid);
    // The earliest marker: the first of the smallest position.
    const auto earliest = std::min_element(mMarkers.cbegin(), mMarkers.cend(),
        [](const Marker* a, const Marker* b) { return a->position() < b->position(); });
    // For an empty list min_element returns the end iterator, which must not be dereferenced; the
    // field then begins at 0.
    mInitialStart = earliest != mMarkers.cend() ? (*earliest)->position() : 0.0;
    // The first marker's timeline serves as the axis for the whole list, so the markers are taken
    // to share one.
    Timeline* timeline = mMarkers.isEmpty() ? nullptr : mMarkers.first()->timeline();
    grid->addWidget(new QLabel(QStringLiteral("Start:"), this), 0, 0);
    mStartField = new TimeCodeLabel(timeline, displayModeFor(timeline), false, this);
    mStartField->setValue(mInitialStart);
    grid->addWidget(mStartField, 1, 0);
    mReason = new QLabel(this);
    mReason->setWordWrap(true);
    mReason->setMaximumWidth(280);
    mReason->hide();
    grid->addWidget(mReason, 2, 0);
    grid->addLayout(buttonRow(this), 3, 0);
    connect(mStartField, &TimeCodeLabel::refusalChanged, this, &MoveMarkerToDialog::showRefusal);
    connect(this, &QDialog::accepted, this, &MoveMarkerToDialog::acceptChanges);
}

void MoveMarkerToDialog::showRefusal()
{
    mReason->setText(mStartField->refusal());
    mReason->setVisible(!mStartField->refusal().isEmpty());
    // The fixed-size dialog takes the height the wrapped reason needs.
    if (layout())
        layout()->activate();
}

void MoveMarkerToDialog::accept()
{
    if (!mStartField->refusal().isEmpty()) {
        mStartField->setFocus();
        mStartField->selectAll();
        return;
    }
    QDialog::accept();
}

void MoveMarkerToDialog::acceptChanges()
{
    if (mMarkers.isEmpty())
        return;
    // The earliest position is read again from the markers, and before the loop moves any of them,
    // since the shift is measured from it.
    double a = mMarkers.first()->position();
    for (const Marker* marker : mMarkers)
        a = std::min(a, marker->position());
    const double b = mStartField->value();
    // A start that equals the present one, or lies outside 0 to Timeline::kEnd, leaves every
    // marker where it is and opens no macro.
    if (fuzzyEqual(a, b) || b < 0.0 || b > Timeline::kEnd)
        return;
    UndoMacroScope macro(QStringLiteral("Move To"));
    // Every marker gets the same shift: with a typed start of 12, markers at 10, 15 and 30 go to
    // 12, 17 and 32.
    for (Marker* marker : mMarkers)
        marker->setPosition(marker->position() + (b - a));
}

// Shows the first point's position and value for the whole list. value(0) gives null for an empty
// list, and the pending values then begin at 0. They read mFirstPoint, which must stay declared
// ahead of them in the class, because members are initialised in order of declaration.
MovePointToDialog::MovePointToDialog(
    const QList<AutomationPoint*>& points, AutomationCurve* curve, QWidget* parent)
    : QDialog(parent)
    , mPoints(points)
    , mFirstPoint(points.value(0))
    , mCurve(curve)
    , mPendingPosition(mFirstPoint ? mFirstPoint->position() : 0.0)
    , mPendingValue(mFirstPoint ? mFirstPoint->value() : 0.0f)
{
    auto* grid = new QGridLayout(this);
    setUpDialog(this, QStringLiteral("Edit"), grid);
    Parameter* axis = mCurve ? mCurve->parameter() : nullptr;
    grid->addWidget(new QLabel(QStringLiteral("Position:"), this), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Value:"), this), 1, 0);
    mPositionField = new TimeCodeLabel(axis, displayModeFor(axis), false, this);
    grid->addWidget(mPositionField, 0, 1);
    mValueField = new QLineEdit(this);
    mValueField->setAlignment(Qt::AlignCenter);
    grid->addWidget(mValueField, 1, 1);
    mReason = new QLabel(this);
    mReason->setWordWrap(true);
    mReason->setMaximumWidth(280);
    mReason->hide();
    grid->addWidget(mReason, 2, 0, 1, 2);
    grid->addLayout(buttonRow(this), 3, 0, 1, 2);
    connect(mPositionField, &QLineEdit::editingFinished, this, &MovePointToDialog::resizeComponents);
    connect(mValueField, &QLineEdit::editingFinished, this, &MovePointToDialog::resizeComponents);
    // The label is shared by both fields, so when the position's refusal changes, the value is
    // read again just for its reason; the result is not stored.
    connect(mPositionField, &TimeCodeLabel::refusalChanged, this, [this] {
        QString refusal;
        typedValue(&refusal);
        showRefusal(refusal);
    });
    connect(this, &QDialog::accepted, this, &MovePointToDialog::acceptChanges);
    updateFields();
}

// Looked up on each use and not kept, so callers must be ready for null when the curve has no
// track or the track no property.
PropertyDescriptor* MovePointToDialog::descriptor() const
{
    AutomationTrack* track = mCurve ? mCurve->automationTrack() : nullptr;
    return track ? track->propertyDescriptor() : nullptr;
}

QString MovePointToDialog::valueText(float value) const
{
    PropertyDescriptor* shown = descriptor();
    return shown ? shown->valueToString(QVariant::fromValue(value), 0, true) : formatNumberTrimmed(value);
}

// setText() clears the line edit's modified flag, by which typedValue() tells the tool's own text
// from the user's, and it emits no editingFinished, so the value field does not set off
// resizeComponents() again.
void MovePointToDialog::updateFields()
{
    mPositionField->setValue(mPendingPosition);
    mValueField->setText(valueText(mPendingValue));
}

// Reads the field afresh and changes nothing, so the slots, accept() and acceptChanges() judge by
// the same rules. The pending value serves only to find the shown unit. The refusal pointer must
// not be null and is written only on failure.
std::optional<float> MovePointToDialog::typedValue(QString* refusal) const
{
    // The value's own text, while it is not edited, in the user's notation: the tool writes "1.000" for one.
    const QString typed = mValueField->isModified() ? mValueField->text().trimmed()
                                                    : userNotationOfToolText(mValueField->text().trimmed());
    PropertyDescriptor* read = descriptor();
    if (!read) {
        *refusal = tr("\"%1\" cannot be read: the automated property is gone.").arg(typed);
        return std::nullopt;
    }
    // A bare number is in the unit the value is shown in.
    static const QRegularExpression unit(QStringLiteral("\\s*[^0-9\\s.,+-]+$"));
    const QRegularExpressionMatch shownUnit = unit.match(valueText(mPendingValue));
    // If the value is shown as "-6.0 dB", the pattern captures " dB" with its space, and a typed
    // "-3" is read as "-3 dB". Anything but a bare number, or a value shown without a unit, goes
    // on as typed.
    const QString text = readTypedNumber(typed) && shownUnit.hasMatch() ? typed + shownUnit.captured() : typed;
    bool ok = false;
    const float value = read->valueFromString(text, &ok).toFloat();
    // NaN has to be stopped here: it compares false with both limits and would pass the range test
    // below.
    if (!ok || !std::isfinite(value)) {
        const QString ambiguity = typedNumberAmbiguity(typed);
        *refusal = ambiguity.isEmpty() ? tr("\"%1\" is not a value for %2.").arg(typed, read->displayName())
                                       : tr("\"%1\" is not a value for %2: %3").arg(typed, read->displayName(), ambiguity);
        return std::nullopt;
    }
    // Refused as a script's value is, not kept at the nearest end without a word.
    if (auto* floatDescriptor = qobject_cast<FloatPropertyDescriptor*>(read);
        floatDescriptor && (value < floatDescriptor->minimum() || value > floatDescriptor->maximum())) {
        *refusal = tr("\"%1\" lies outside the range of %2, %3 to %4.")
                       .arg(typed, read->displayName(), valueText(floatDescriptor->minimum()),
                           valueText(floatDescriptor->maximum()));
        return std::nullopt;
    }
    return value;
}

// The argument is the value's reason alone; the position's is read from its field, so one call
// shows both. An empty reason also clears the border and the tool tip.
void MovePointToDialog::showRefusal(const QString& reason)
{
    QStringList reasons { mPositionField->refusal(), reason };
    reasons.removeAll(QString());
    mReason->setText(reasons.join(QLatin1Char('\n')));
    mReason->setVisible(!reasons.isEmpty());
    // The fixed-size dialog takes the height the wrapped reason needs.
    if (layout())
        layout()->activate();
    mValueField->setStyleSheet(reason.isEmpty() ? QString() : QStringLiteral("QLineEdit { border: 2px solid #e0413a; }"));
    mValueField->setToolTip(reason);
}

void MovePointToDialog::resizeComponents()
{
    const double p = mPositionField->value();
    if (sender() == mPositionField) {
        // A position the field refused (no number, or off the axis) stays in it, its reason shown.
        if (mPositionField->refusal().isEmpty()) {
            mPendingPosition = p;
            // Only the position is rewritten. updateFields() would replace the value's text as
            // well and wipe out a refused entry still waiting there.
            mPositionField->setValue(mPendingPosition);
        }
        QString refusal;
        typedValue(&refusal);
        showRefusal(refusal);
        return;
    }
    // What cannot be taken stays in the field with its reason, for the designer to mend.
    QString refusal;
    const std::optional<float> value = typedValue(&refusal);
    showRefusal(refusal);
    if (!value)
        return;
    mPendingValue = *value;
    // Writing the value back shows it in the descriptor's form and unit, even if a bare number was
    // typed.
    updateFields();
}

void MovePointToDialog::accept()
{
    QString refusal;
    // The value is judged by the text now in the field, not by an earlier result. When both fields
    // are refused, the value gets the focus.
    const bool valueTaken = typedValue(&refusal).has_value();
    if (!valueTaken || !mPositionField->refusal().isEmpty()) {
        showRefusal(refusal);
        if (valueTaken)
            mPositionField->setFocus();
        else
            mValueField->setFocus();
        return;
    }
    QDialog::accept();
}

void MovePointToDialog::acceptChanges()
{
    if (!mFirstPoint)
        return;
    QString refusal;
    if (const std::optional<float> value = typedValue(&refusal))
        mPendingValue = *value;
    // The first point filled the fields, so it is the one they are compared with; if it matches,
    // no point is written and no macro is opened.
    if (fuzzyEqual(mPositionField->value(), mFirstPoint->position()) && mPendingValue == mFirstPoint->value())
        return;
    UndoMacroScope macro(QStringLiteral("Move Automation Point"));
    // All points end up at one position with one value; their distances are not kept, unlike those
    // of moved markers.
    for (AutomationPoint* point : mPoints) {
        point->setPosition(mPendingPosition);
        point->setValue(mPendingValue);
    }
}
