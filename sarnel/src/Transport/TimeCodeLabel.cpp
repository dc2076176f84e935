#include "TimeCodeLabel.h"

#include "Framework/TextUtilities.h"
#include "Model/Parameter.h"
#include "TimeDisplay.h"

#include <QDoubleValidator>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QRegularExpressionValidator>

#include <algorithm>

namespace {

const char shortTimeMask[] = "00:00.000";
const char longTimeMask[] = "00:00:00";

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
{
    auto* number = new QDoubleValidator(this);
    number->setNotation(QDoubleValidator::StandardNotation);
    // Numbers are read with QString::toDouble, which always takes a point.
    number->setLocale(QLocale::c());
    mNumberValidator = number;
    setAlignment(Qt::AlignCenter);
    setContextMenuPolicy(Qt::NoContextMenu);
    setValue(0.0);
}

bool TimeCodeLabel::showsLongTime() const
{
    // The hour test of the time text itself, so that mask and text always agree.
    return static_cast<long long>((mValue + 0.0005) / 3600.0) % 1000 > 0;
}

void TimeCodeLabel::setValue(double value)
{
    if (mParameter) {
        const QPair<double, double> range = mParameter->range();
        if (range.first <= range.second) {
            // A length spans part of the axis: it can be no longer than the axis and not negative.
            if (mIsLength)
                value = std::max(0.0, std::min(value, range.second - range.first));
            else
                value = std::max(range.first, std::min(value, range.second));
        }
    }
    mValue = value;
    if (mDisplayMode == NumberMode) {
        setValidator(mNumberValidator);
        setInputMask(QString());
        setText(formatNumberTrimmed(mValue));
    } else {
        // Bars and beats are not offered yet: the beats mode shows and edits time.
        const bool longShape = showsLongTime();
        setValidator(longShape ? mLongTimeValidator : mShortTimeValidator);
        setInputMask(QString::fromLatin1(longShape ? longTimeMask : shortTimeMask));
        setText(timeDisplayText(mValue));
    }
    mCommittedText = text();
    keepCursorOnCharacter();
}

void TimeCodeLabel::commitText()
{
    if (!hasAcceptableInput() || text() == mCommittedText)
        return;
    if (mDisplayMode == NumberMode) {
        bool ok = false;
        const double number = text().toDouble(&ok);
        if (ok)
            setValue(number);
    } else {
        setValue(parseTimeDisplayText(text(), mValue));
    }
}

void TimeCodeLabel::step(int delta)
{
    if (!mParameter || mDisplayMode == NumberMode)
        return;
    const int cursor = cursorPosition();
    double unit = 0.0;
    if (showsLongTime())
        unit = cursor <= 1 ? 3600.0 : cursor == 3 || cursor == 4 ? 60.0 : cursor >= 6 ? 1.0 : 0.0;
    else
        unit = cursor <= 1 ? 60.0 : cursor == 3 || cursor == 4 ? 1.0 : cursor >= 6 ? 0.001 : 0.0;
    if (unit == 0.0)
        return;
    setValue(mValue + delta * unit);
    emit editingFinished();
    setCursorPosition(cursor);
}

void TimeCodeLabel::jumpToNextField()
{
    const int cursor = cursorPosition();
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
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && hasAcceptableInput()) {
        // Leaving the field commits it.
        moveFocusAway();
    } else if (key == Qt::Key_Escape) {
        setText(mCommittedText);
        moveFocusAway();
    } else if (key == Qt::Key_Up) {
        step(1);
    } else if (key == Qt::Key_Down) {
        step(-1);
    } else if (mDisplayMode == NumberMode) {
        QLineEdit::keyPressEvent(event);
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

void TimeCodeLabel::focusOutEvent(QFocusEvent* event)
{
    commitText();
    QLineEdit::focusOutEvent(event);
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
    const QFontMetrics metrics(font());
    return QSize(metrics.horizontalAdvance(QStringLiteral("0000.00.00")) + 4, metrics.height() + 2);
}
