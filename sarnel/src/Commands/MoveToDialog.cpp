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
    return std::fabs(a - b) * 1e12 <= std::min(std::fabs(a), std::fabs(b));
}

// A game parameter's values are plain numbers; time follows the editor setting.
int displayModeFor(const Parameter* axis)
{
    if (qobject_cast<const GameParameter*>(axis))
        return TimeCodeLabel::NumberMode;
    EditorSettings* settings = EditorSettings::instance();
    return settings ? settings->timeDisplayMode() : TimeCodeLabel::TimeMode;
}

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
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addStretch();
    auto* ok = new QPushButton(QStringLiteral("OK"), dialog);
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
    row->addWidget(ok);
    row->addWidget(cancel);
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

QPair<double, double> ModuleMoveToTarget::range() const
{
    Parameter* parameter = mModule->parameter();
    return parameter ? parameter->range() : QPair<double, double>(0.0, 0.0);
}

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

Parameter* RegionMoveToTarget::axis() const
{
    return mRegion->timeline();
}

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

    QList<QPair<QString, TimeCodeLabel*>> columns { { QStringLiteral("Start:"), mStartField },
        { QStringLiteral("End:"), mEndField } };
    if (mOffsetField)
        columns.append({ QStringLiteral("Offset:"), mOffsetField });
    const bool onGameParameter = qobject_cast<GameParameter*>(axis) != nullptr;
    columns.append(
        { onGameParameter ? QStringLiteral("Length:") : QStringLiteral("Duration:"), mLengthField });
    for (int column = 0; column < columns.size(); ++column) {
        grid->addWidget(new QLabel(columns.at(column).first, this), 0, column);
        grid->addWidget(columns.at(column).second, 1, column);
        connect(
            columns.at(column).second, &QLineEdit::editingFinished, this, &MoveToDialog::resizeComponents);
    }
    grid->addWidget(mLockButton, 1, columns.size());
    grid->addLayout(buttonRow(this), 2, 0, 1, columns.size() + 1);

    connect(mLockButton, &QAbstractButton::toggled, this, &MoveToDialog::updateDurationState);
    connect(this, &QDialog::accepted, this, &MoveToDialog::acceptChanges);
    updateDurationState();
}

void MoveToDialog::updateDurationState()
{
    const bool locked = mLockButton->isChecked();
    mLengthField->setEnabled(!locked);
    mLengthField->setStyleSheet(locked ? QStringLiteral("QLineEdit { background:#444444; }") : QString());
}

void MoveToDialog::resizeComponents()
{
    const double a = mStartField->value();
    const double b = mEndField->value();
    const double c = mLengthField->value();
    const QPair<double, double> range = mTarget->range();
    const double min = range.first;
    const double max = range.second;
    const bool locked = mLockButton->isChecked();
    QObject* field = sender();
    // What a field refused stays in it, its reason shown, for the user to mend.
    if (auto* typed = qobject_cast<TimeCodeLabel*>(field); typed && !typed->refusal().isEmpty())
        return;
    if (field == mStartField) {
        if (!locked && a >= min && b > a)
            applyStartAndLength(a, b - a);
        else if (locked && a >= min && a <= max - c)
            applyStartAndLength(a, c);
    } else if (field == mEndField) {
        if (locked && b >= min + c && b <= max)
            applyStartAndLength(b - c, c);
        else if (!locked && b > a && b <= max)
            applyStartAndLength(a, b - a);
    } else if (field == mLengthField) {
        if (c > 0.0 && c <= max - a)
            applyStartAndLength(a, c);
    }
    if (mOffsetField)
        mOffsetField->setValue(std::max(0.0, std::min(mTarget->maxOffset(), mOffsetField->value())));
}

void MoveToDialog::applyStartAndLength(double start, double length)
{
    // A length that vanishes at six decimals is no change.
    if (formatNumberTrimmed(start + length) == formatNumberTrimmed(start))
        return;
    mStartField->setValue(start);
    mEndField->setValue(start + length);
    mLengthField->setLengthOrigin(start);
    mLengthField->setValue(length);
    if (mOffsetField)
        mOffsetField->setLengthOrigin(start);
}

void MoveToDialog::accept()
{
    for (TimeCodeLabel* field : { mStartField, mEndField, mLengthField, mOffsetField }) {
        if (field && !field->refusal().isEmpty()) {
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
    if (!startChanged && !lengthChanged && !offsetChanged)
        return;
    UndoMacroScope macro(QStringLiteral("Move To"));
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
    mInitialStart = earliest != mMarkers.cend() ? (*earliest)->position() : 0.0;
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
    double a = mMarkers.first()->position();
    for (const Marker* marker : mMarkers)
        a = std::min(a, marker->position());
    const double b = mStartField->value();
    if (fuzzyEqual(a, b) || b < 0.0 || b > Timeline::kEnd)
        return;
    UndoMacroScope macro(QStringLiteral("Move To"));
    for (Marker* marker : mMarkers)
        marker->setPosition(marker->position() + (b - a));
}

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
    connect(mPositionField, &TimeCodeLabel::refusalChanged, this, [this] {
        QString refusal;
        typedValue(&refusal);
        showRefusal(refusal);
    });
    connect(this, &QDialog::accepted, this, &MovePointToDialog::acceptChanges);
    updateFields();
}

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

void MovePointToDialog::updateFields()
{
    mPositionField->setValue(mPendingPosition);
    mValueField->setText(valueText(mPendingValue));
}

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
    const QString text = readTypedNumber(typed) && shownUnit.hasMatch() ? typed + shownUnit.captured() : typed;
    bool ok = false;
    const float value = read->valueFromString(text, &ok).toFloat();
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
    updateFields();
}

void MovePointToDialog::accept()
{
    QString refusal;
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
    if (fuzzyEqual(mPositionField->value(), mFirstPoint->position()) && mPendingValue == mFirstPoint->value())
        return;
    UndoMacroScope macro(QStringLiteral("Move Automation Point"));
    for (AutomationPoint* point : mPoints) {
        point->setPosition(mPendingPosition);
        point->setValue(mPendingValue);
    }
}
