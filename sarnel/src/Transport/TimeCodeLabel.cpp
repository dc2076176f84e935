#include "TimeCodeLabel.h"

#include "Framework/TextUtilities.h"
#include "Model/Parameter.h"
#include "Model/Timeline.h"
#include "Model/TimelineRuler.h"
#include "MusicalTime.h"
#include "TimeDisplay.h"
#include "TypedNumber.h"

#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QRegularExpressionValidator>
#include <QValidator>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>

namespace {

const char shortTimeMask[] = "00:00.000";
const char longTimeMask[] = "00:00:00";
const char shortBeatsMask[] = "x000.00.00";
const char longBeatsMask[] = "x00000.00";

// Bars from -999 to 9999 show bar.beat.quarter; beyond, bar.beat with a wider bar.
bool isLongBar(int bar)
{
    return bar < -999 || bar > 9999;
}

// A number in the user's notation: acceptable once it reads as a finite number, any other text still on
// its way to one (and refused with its reason when committed).
class TypedNumberValidator : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override { return readTypedNumber(input) ? Acceptable : Intermediate; }
};

} // namespace

TimeCodeLabel::TimeCodeLabel(Parameter* parameter, int displayMode, bool isLength, QWidget* parent)
    : QLineEdit(parent)
    , mParameter(parameter)
    , mDisplayMode(displayMode)
    , mIsLength(isLength)
    , mShortTimeValidator(new QRegularExpressionValidator(
          QRegularExpression(QStringLiteral("^\\d{2}:\\d{2}\\.\\d{3}$")), this))
    , mLongTimeValidator(
          new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^\\d{2}:\\d{2}:\\d{2}$")), this))
    , mNumberValidator(nullptr)
    // No group of a position may be all zeros, and after a minus its bar is one digit shorter; a length counts
    // from nothing, any group zero, and is never negative.
    , mShortBeatsValidator(new QRegularExpressionValidator(
          QRegularExpression(isLength ? QStringLiteral("^\\d{4}\\.\\d{2}\\.\\d{2}$")
                                      : QStringLiteral("^-?(?(?<=-)(?!0{3})\\d{3}|(?!0{4})\\d{4})\\.(?!0{2})\\d{2}\\.(?!0{2})"
                                                       "\\d{2}$")),
          this))
    , mLongBeatsValidator(new QRegularExpressionValidator(
          QRegularExpression(isLength ? QStringLiteral("^\\d{6}\\.\\d{2}$")
                                      : QStringLiteral("^-?(?(?<=-)(?!0{5})\\d{5}|(?!0{6})\\d{6})\\.(?!0{2})\\d{2}$")),
          this))
{
    mNumberValidator = new TypedNumberValidator(this);
    setAlignment(Qt::AlignCenter);
    setContextMenuPolicy(Qt::NoContextMenu);
    setValue(0.0);
}

TimelineRuler* TimeCodeLabel::ruler() const
{
    if (!mParameter)
        return nullptr;
    Parameter* active = mParameter->activePlayheadParameter();
    if (auto* timeline = qobject_cast<Timeline*>(active ? active : mParameter))
        return timeline->timelineRuler();
    return nullptr;
}

bool TimeCodeLabel::showsLongBeats() const
{
    return isLongBar(mShownBar);
}

MusicalTime TimeCodeLabel::beatsOfValue(TimelineRuler* ruler) const
{
    if (!ruler)
        return MusicalTime();
    return mIsLength ? ruler->lengthInBeats(mLengthOrigin, mValue) : ruler->beatsAtPosition(mValue);
}

double TimeCodeLabel::valueOfBeats(TimelineRuler* ruler, const MusicalTime& beats) const
{
    return mIsLength ? ruler->lengthOfBeats(mLengthOrigin, beats) : ruler->positionOfBeats(beats);
}

bool TimeCodeLabel::showsLongTime() const
{
    // The hour test of the time text itself, so that mask and text always agree.
    return static_cast<long long>((mValue + 0.0005) / 3600.0) % 1000 > 0;
}

double TimeCodeLabel::clampedToAxis(double value) const
{
    if (mParameter) {
        const QPair<double, double> range = mParameter->range();
        if (range.first <= range.second) {
            // A length spans part of the axis: it can be no longer than the axis and not negative.
            if (mIsLength)
                return std::max(0.0, std::min(value, range.second - range.first));
            return std::max(range.first, std::min(value, range.second));
        }
    }
    return value;
}

void TimeCodeLabel::stepTo(double value)
{
    // A step the owner would refuse is not made: steps stop where typing would be refused.
    const double next = clampedToAxis(value);
    if (mTypedCheck && !mTypedCheck(shownText(next), next).isEmpty())
        return;
    setValue(next);
}

void TimeCodeLabel::setValue(double value)
{
    mValue = clampedToAxis(value);
    if (!mRefusal.isEmpty())
        refuse(QString());
    if (mDisplayMode == NumberMode) {
        applyShape(mNumberValidator, nullptr);
        setText(formatNumberTrimmed(mValue));
    } else if (mDisplayMode == BeatsMode) {
        const MusicalTime beats = beatsOfValue(ruler());
        mShownBar = beats.bar;
        const bool longShape = showsLongBeats();
        applyShape(longShape ? mLongBeatsValidator : mShortBeatsValidator, longShape ? longBeatsMask : shortBeatsMask);
        setText(beats.toString());
    } else {
        const bool longShape = showsLongTime();
        applyShape(longShape ? mLongTimeValidator : mShortTimeValidator, longShape ? longTimeMask : shortTimeMask);
        setText(timeDisplayText(mValue));
    }
    mCommittedText = text();
    keepCursorOnCharacter();
}

void TimeCodeLabel::applyShape(QValidator* validator, const char* mask)
{
    // A new mask parses itself and formats the text anew: only a change of shape sets one, not
    // every value shown (a playing or recording playhead sets one at each move).
    if (this->validator() != validator)
        setValidator(validator);
    if (!mShapeApplied || mask != mAppliedMask) {
        setInputMask(mask ? QString::fromLatin1(mask) : QString());
        mAppliedMask = mask;
        mShapeApplied = true;
    }
}

std::optional<double> TimeCodeLabel::typedValue() const
{
    if (mDisplayMode == NumberMode)
        return readTypedNumber(text());
    if (!hasAcceptableInput())
        return std::nullopt;
    if (mDisplayMode == BeatsMode) {
        TimelineRuler* axis = ruler();
        return axis ? std::optional<double>(valueOfBeats(axis, MusicalTime::fromString(text()))) : std::nullopt;
    }
    return parseTimeDisplayText(text(), mValue);
}

QString TimeCodeLabel::shownText(double value) const
{
    if (mDisplayMode == TimeMode)
        return timeDisplayText(value);
    if (mDisplayMode == BeatsMode) {
        if (TimelineRuler* axis = ruler())
            return (mIsLength ? axis->lengthInBeats(mLengthOrigin, value) : axis->beatsAtPosition(value)).toString();
    }
    return formatNumberTrimmed(value);
}

QString TimeCodeLabel::positionText(double position) const
{
    if (mDisplayMode == TimeMode)
        return timeDisplayText(position);
    if (TimelineRuler* axis = mDisplayMode == BeatsMode ? ruler() : nullptr)
        return axis->beatsAtPosition(position).toString();
    return formatNumberTrimmed(position);
}

bool TimeCodeLabel::beatsPassTheEnd(double end, double slack) const
{
    TimelineRuler* axis = mDisplayMode == BeatsMode && !mIsLength ? ruler() : nullptr;
    if (!axis || !hasAcceptableInput())
        return false;
    // The tempo map stops every count at the axis's end: beats that land there name it only up to the beats it
    // shows.
    const MusicalTime beats = MusicalTime::fromString(text());
    if (axis->positionOfBeats(beats) < end - slack)
        return false;
    const MusicalTime last = axis->beatsAtPosition(end);
    return std::tie(beats.bar, beats.beat, beats.subdivision) > std::tie(last.bar, last.beat, last.subdivision);
}

QString TimeCodeLabel::typedRefusal() const
{
    const QString typed = text().trimmed();
    const std::optional<double> number = typedValue();
    if (!number) {
        // A time or beats text still being typed is not taken, and waits for its last group.
        if (mDisplayMode != NumberMode)
            return QString();
        const QString ambiguity = typedNumberAmbiguity(typed);
        if (ambiguity.isEmpty())
            return tr("\"%1\" is no number.").arg(typed);
        // The reason names the number as read; what was typed, where it differs (full-width forms).
        return ambiguity.contains(QStringLiteral("\"%1\"").arg(typed)) ? ambiguity : tr("\"%1\": %2").arg(typed, ambiguity);
    }
    const QString owners = mTypedCheck ? mTypedCheck(typed, *number) : QString();
    if (!mParameter)
        return owners;
    const QPair<double, double> range = mParameter->range();
    if (range.first > range.second)
        return owners;
    // Outside the axis it is refused, as a script's value is, not moved to the nearest end without a word: a
    // number, a time past the timeline's end, or beats before its start or past its end. Beats that name an end
    // exactly come back through the tempo map within a rounding.
    // A length that ends on the axis runs no further than from its origin to the axis's end.
    const double origin = std::max(range.first, std::min(mLengthOrigin, range.second));
    const double lowest = mIsLength ? 0.0 : range.first;
    const double highest = !mIsLength ? range.second : mEndsOnTheAxis ? range.second - origin : range.second - range.first;
    const double slack = mDisplayMode == BeatsMode ? 1e-9 * std::max(1.0, std::abs(highest - lowest)) : 0.0;
    if (*number < lowest - slack || *number > highest + slack || beatsPassTheEnd(highest, slack)) {
        const QString bounds[] = { shownText(lowest), shownText(highest) };
        const QString axis = qobject_cast<Timeline*>(mParameter) ? tr("the timeline") : mParameter->name();
        if (mIsLength && mEndsOnTheAxis)
            return tr("\"%1\" runs past the end of %2: from %3 a length runs from %4 to %5.")
                .arg(typed, axis, positionText(origin), bounds[0], bounds[1]);
        return mIsLength
            ? tr("\"%1\" is no length on %2: a length runs from %3 to %4.").arg(typed, axis, bounds[0], bounds[1])
            : tr("\"%1\" lies outside the range of %2, %3 to %4.").arg(typed, axis, bounds[0], bounds[1]);
    }
    return owners;
}

void TimeCodeLabel::recheck()
{
    if (mRefusal.isEmpty())
        return;
    const QString reason = typedRefusal();
    if (!reason.isEmpty()) {
        refuse(reason);
        return;
    }
    if (const std::optional<double> typed = typedValue()) {
        setValue(*typed);
        emit editingFinished();
    }
}

void TimeCodeLabel::refuse(const QString& reason)
{
    const bool changed = reason != mRefusal;
    if (mRefusal.isEmpty() && !reason.isEmpty())
        mOwnStyleSheet = styleSheet();
    mRefusal = reason;
    // The red frame goes over the owner's look (the transport's display has one of its own), which comes back
    // with the refusal gone.
    setStyleSheet(reason.isEmpty() ? mOwnStyleSheet
                                   : mOwnStyleSheet + QStringLiteral(" TimeCodeLabel { border: 2px solid #e0413a; }"));
    setToolTip(reason);
    if (!reason.isEmpty())
        QToolTip::showText(mapToGlobal(rect().bottomLeft()), reason, this);
    if (changed)
        emit refusalChanged();
}

void TimeCodeLabel::commitText()
{
    // The value taken, typed again over what was refused, is taken again.
    if (text() == mCommittedText) {
        if (!mRefusal.isEmpty())
            refuse(QString());
        return;
    }
    const QString reason = typedRefusal();
    if (!reason.isEmpty()) {
        refuse(reason);
        return;
    }
    if (const std::optional<double> typed = typedValue())
        setValue(*typed);
}

void TimeCodeLabel::step(int delta)
{
    if (!mParameter || mDisplayMode == NumberMode)
        return;
    const int cursor = cursorPosition();
    if (mDisplayMode == BeatsMode) {
        stepBeats(delta, cursor);
        return;
    }
    double unit = 0.0;
    if (showsLongTime())
        unit = cursor <= 1 ? 3600.0 : cursor == 3 || cursor == 4 ? 60.0 : cursor >= 6 ? 1.0 : 0.0;
    else
        unit = cursor <= 1 ? 60.0 : cursor == 3 || cursor == 4 ? 1.0 : cursor >= 6 ? 0.001 : 0.0;
    if (unit == 0.0)
        return;
    stepTo(mValue + delta * unit);
    emit editingFinished();
    setCursorPosition(cursor);
}

void TimeCodeLabel::stepBeats(int delta, int cursor)
{
    TimelineRuler* axis = ruler();
    if (!axis)
        return;
    // 0 bars, 1 beats, 2 quarter beats; -1 between the groups.
    int unit = -1;
    if (showsLongBeats())
        unit = cursor <= 5 ? 0 : cursor == 7 || cursor == 8 ? 1 : -1;
    else
        unit = cursor <= 3 ? 0 : cursor == 5 || cursor == 6 ? 1 : cursor == 8 || cursor == 9 ? 2 : -1;
    if (unit < 0)
        return;
    double next = mValue;
    if (mIsLength) {
        MusicalTime length = MusicalTime::fromString(text());
        (unit == 0 ? length.bar : unit == 1 ? length.beat : length.subdivision) += delta;
        next = axis->lengthOfBeats(mLengthOrigin, length);
    } else {
        next = axis->offsetBy(mValue, unit, delta);
    }
    stepTo(next);
    emit editingFinished();
    setCursorPosition(cursor);
}

void TimeCodeLabel::jumpToNextField()
{
    const int cursor = cursorPosition();
    if (mDisplayMode == BeatsMode) {
        if (showsLongBeats()) {
            if (cursor <= 5)
                setCursorPosition(7);
        } else if (cursor <= 3) {
            setCursorPosition(5);
        } else if (cursor == 5 || cursor == 6) {
            setCursorPosition(8);
        }
        return;
    }
    if (cursor <= 1)
        setCursorPosition(3);
    else if (cursor == 3 || cursor == 4)
        setCursorPosition(6);
}

void TimeCodeLabel::moveFocusAway()
{
    if (QWidget* parent = parentWidget())
        parent->setFocus(Qt::OtherFocusReason);
    else
        clearFocus();
}

void TimeCodeLabel::keepCursorOnCharacter()
{
    if (cursorPosition() >= maxLength())
        setCursorPosition(maxLength() - 1);
}

void TimeCodeLabel::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    const QString typed = event->text();
    // What a group was typed with ends with its separator, the commit or any other key.
    const bool keepsTyping = typed.size() == 1 && (typed.at(0).isDigit() || isTimeSeparator(typed.at(0)));
    if (!keepsTyping)
        alignTypedGroup(false);
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && text() != mCommittedText && !typedRefusal().isEmpty()) {
        // What cannot be taken stays, with its reason, for the user to mend.
        refuse(typedRefusal());
        selectAll();
    } else if ((key == Qt::Key_Return || key == Qt::Key_Enter) && hasAcceptableInput()) {
        // Leaving the field commits it.
        moveFocusAway();
    } else if (key == Qt::Key_Escape) {
        setText(mCommittedText);
        if (!mRefusal.isEmpty())
            refuse(QString());
        moveFocusAway();
    } else if (key == Qt::Key_Up) {
        step(1);
    } else if (key == Qt::Key_Down) {
        step(-1);
    } else if (mDisplayMode == NumberMode) {
        QLineEdit::keyPressEvent(event);
    } else if (mDisplayMode == TimeMode && typed.size() == 1 && isTimeSeparator(typed.at(0))) {
        endGroupBySeparator();
    } else if (mDisplayMode == TimeMode && typed.size() == 1 && typed.at(0).isDigit()) {
        const int group = timeGroupAt(cursorPosition());
        if (group != mTypingGroup) {
            mTypingGroup = group;
            mTypedDigits.clear();
        }
        mTypedDigits += typed;
        QLineEdit::keyPressEvent(event);
        event->accept();
        return;
    } else if (key == Qt::Key_Space || typed == QLatin1String(".") || typed == QLatin1String(":")) {
        jumpToNextField();
    } else if (key == Qt::Key_Delete || key == Qt::Key_Backspace) {
        const int cursor = cursorPosition();
        QString shown = text();
        if (cursor < shown.size() && shown.at(cursor).isDigit()) {
            shown[cursor] = QLatin1Char('0');
            setText(shown);
        }
        setCursorPosition(key == Qt::Key_Backspace ? std::max(0, cursor - 1) : cursor);
    } else {
        QLineEdit::keyPressEvent(event);
    }
    keepCursorOnCharacter();
    // Taken even where the line edit passes it on, so that an Enter on text that is not
    // acceptable does not reach the dialog's default button.
    event->accept();
}

void TimeCodeLabel::inputMethodEvent(QInputMethodEvent* event)
{
    // Full-width digits and separators of an input method are typed as their plain keys.
    if (mDisplayMode == NumberMode || event->commitString().isEmpty() || !event->preeditString().isEmpty()) {
        QLineEdit::inputMethodEvent(event);
        return;
    }
    for (const QChar c : typedNumberNotation(event->commitString())) {
        QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        keyPressEvent(&key);
    }
    event->accept();
}

bool TimeCodeLabel::isTimeSeparator(QChar c) const
{
    return c == QLatin1Char(':') || c == QLatin1Char('.') || c == QLatin1Char(',') || c == userNotationLocale().decimalPoint();
}

int TimeCodeLabel::timeGroupAt(int cursor) const
{
    // "00:00.000" and "00:00:00": the groups start at 0, 3 and 6; a separator belongs to the group
    // after it, where typing goes on.
    return cursor <= 1 ? 0 : cursor <= 4 ? 1 : 2;
}

int TimeCodeLabel::timeGroupLength(int group) const
{
    return group == 2 && !showsLongTime() ? 3 : 2;
}

void TimeCodeLabel::alignTypedGroup(bool bySeparator)
{
    const int group = std::exchange(mTypingGroup, -1);
    const QString digits = std::exchange(mTypedDigits, QString());
    const int length = group >= 0 ? timeGroupLength(group) : 0;
    const bool fraction = group == 2 && !showsLongTime();
    // Whole units ended by their separator fill from the right ("1:" is a minute), thousandths
    // from the left (",5" is half a second); whole units typed over without one stay as typed.
    if (mDisplayMode != TimeMode || digits.isEmpty() || digits.size() >= length || (!bySeparator && !fraction))
        return;
    const QString aligned = fraction ? digits.leftJustified(length, QLatin1Char('0'))
                                     : digits.rightJustified(length, QLatin1Char('0'));
    QString shown = text();
    shown.replace(group * 3, length, aligned);
    setText(shown);
    setCursorPosition(std::min(group * 3 + length, maxLength() - 1));
}

void TimeCodeLabel::endGroupBySeparator()
{
    const int cursor = cursorPosition();
    const int at = timeGroupAt(cursor);
    if (mTypingGroup >= 0 && mTypedDigits.size() >= timeGroupLength(mTypingGroup) && at == mTypingGroup + 1) {
        // The group was typed whole and the field moved on by itself: the separator only ends it.
        mTypingGroup = -1;
        mTypedDigits.clear();
        return;
    }
    if (mTypingGroup >= 0 && at == mTypingGroup) {
        const int next = std::min(2, mTypingGroup + 1);
        alignTypedGroup(true);
        setCursorPosition(next * 3);
        return;
    }
    mTypingGroup = -1;
    mTypedDigits.clear();
    jumpToNextField();
}

void TimeCodeLabel::focusOutEvent(QFocusEvent* event)
{
    alignTypedGroup(false);
    commitText();
    QLineEdit::focusOutEvent(event);
}

void TimeCodeLabel::mousePressEvent(QMouseEvent* event)
{
    mTypingGroup = -1;
    mTypedDigits.clear();
    QLineEdit::mousePressEvent(event);
    if (mDisplayMode != NumberMode && event->button() == Qt::LeftButton) {
        mDragAccumulator = 0.0;
        mDragging = true;
        mLastDragY = event->screenPos().y();
    }
    keepCursorOnCharacter();
}

void TimeCodeLabel::mouseMoveEvent(QMouseEvent* event)
{
    if (mDisplayMode == NumberMode) {
        QLineEdit::mouseMoveEvent(event);
        return;
    }
    if (!mParameter || !mDragging || !(event->buttons() & Qt::LeftButton))
        return;
    // Upward movement is positive.
    const double rise = mLastDragY - event->screenPos().y();
    mLastDragY = event->screenPos().y();
    mDragAccumulator += std::abs(rise);
    const double threshold = event->modifiers() & Qt::ControlModifier ? 16.0 : 8.0;
    if (mDragAccumulator > threshold && rise != 0.0) {
        step(rise > 0.0 ? 1 : -1);
        mDragAccumulator = 0.0;
    }
}

void TimeCodeLabel::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        mDragging = false;
    QLineEdit::mouseReleaseEvent(event);
}

void TimeCodeLabel::mouseDoubleClickEvent(QMouseEvent* event)
{
    // No word selection: the field is typed over in place.
    event->ignore();
}

void TimeCodeLabel::showEvent(QShowEvent* event)
{
    setCursorPosition(0);
    QLineEdit::showEvent(event);
}

QSize TimeCodeLabel::sizeHint() const
{
    ensurePolished();
    const QFontMetrics metrics(font());
    // Wide enough for the widest shape the field shows, whatever the font's minus and colon: a text wider than the
    // field scrolls, and its last digit is cut.
    int widest = 0;
    for (const char* shape : { "0000.00.00", "-000.00.00", "000000.00", "-00000.00", shortTimeMask, longTimeMask })
        widest = std::max(widest, metrics.horizontalAdvance(QLatin1String(shape)));
    // As a line edit lays its text out: an inner margin of 2 on either side and a column for the cursor, inside
    // the text and contents margins and the style's frame and padding.
    const QMargins text = textMargins();
    const QMargins contents = contentsMargins();
    const int width = widest + 2 * 2 + 1 + text.left() + text.right() + contents.left() + contents.right();
    QStyleOptionFrame option;
    initStyleOption(&option);
    const QSize styled = style()->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(width, metrics.height()), this);
    return QSize(styled.width(), metrics.height() + 2);
}
