/*
 * Edits one property as text in a popup and writes it back when the edit is confirmed. typedText
 * gives the text in the user's notation, and valueText adds the unit shown at opening to a bare
 * number. The refusal check of a descriptor's value and the write both use valueText, so what is
 * tested is what gets written. valueSelection splits number from unit for both the stored unit and
 * the selection made on opening.
 */
#include "Controls/PropertyAccessorPopupLineEdit.h"

#include "Model/Marker.h"
#include "ManagedObject.h"
#include "Model/PercentagePropertyDescriptor.h"
#include "Model/PropertyDescriptor.h"
#include "Model/PropertyValueCheck.h"
#include "Model/TextPropertyDescriptor.h"
#include "PropertyAccessor.h"
#include "TypedNumber.h"
#include "UndoMacroScope.h"

#include <QRegularExpression>
#include <QTimer>
#include <QValidator>

namespace {

QValidator* descriptorValidator(PropertyAccessor* accessor)
{
    PropertyDescriptor* descriptor = accessor ? accessor->descriptor() : nullptr;
    return descriptor ? descriptor->createValidator() : nullptr;
}

void adoptValidator(QLineEdit* edit, QValidator* validator)
{
    if (!validator)
        return;
    // QLineEdit does not own its validator, so one without a parent would leak. One that has a
    // parent stays with its owner.
    if (!validator->parent())
        validator->setParent(edit);
    edit->setValidator(validator);
}

// The unit a value's text ends in ("48.0 kHz": " kHz"); empty when it has none.
QString shownUnit(const QString& text, PropertyAccessor* accessor)
{
    // For a tempo text such as "120.0 4/4" the remainder is " 4/4". Its digits show that it is a
    // second value and not a unit, so nothing is stored for it.
    const auto [start, length] = PropertyAccessorPopupLineEdit::valueSelection(text, accessor);
    const QString rest = text.mid(start + length);
    for (const QChar c : rest) {
        if (c.isDigit())
            return QString();
    }
    // The unit keeps its leading space, so that appending it to a number gives the same form as
    // the text shown.
    return rest.trimmed().isEmpty() ? QString() : rest;
}

} // namespace

// The unit is taken once, from the text just handed to the base class, because later the field
// holds whatever the user types.
PropertyAccessorPopupLineEdit::PropertyAccessorPopupLineEdit(PropertyAccessor* accessor, QWidget* parent)
    : PopupLineEdit(accessor ? accessor->valueAsString(accessor->value(), 0) : QString(), parent)
    , mAccessor(accessor)
    , mShownUnit(shownUnit(text(), accessor))
{
    adoptValidator(this, descriptorValidator(accessor));
    connect(this, &PopupLineEdit::editConfirmed, this, &PropertyAccessorPopupLineEdit::setValueWithText);
}

PropertyAccessorPopupLineEdit::PropertyAccessorPopupLineEdit(
    PropertyAccessor* accessor, QValidator* validator, QWidget* parent)
    : PopupLineEdit(accessor ? accessor->valueAsString(accessor->value(), -1) : QString(), parent)
    , mAccessor(accessor)
    , mShownUnit(shownUnit(text(), accessor))
{
    adoptValidator(this, validator);
    connect(this, &PopupLineEdit::editConfirmed, this, &PropertyAccessorPopupLineEdit::setValueWithText);
}

void PropertyAccessorPopupLineEdit::setValueWithText()
{
    // The accessor is held by a QPointer, which turns null if the accessor is deleted while the
    // popup is open.
    if (!mAccessor)
        return;
    UndoMacroScope scope(tr("Change %1").arg(mAccessor->displayName()));
    mAccessor->setValueAsString(valueText());
}

QString PropertyAccessorPopupLineEdit::typedText() const
{
    // The tool writes "1.000" for one, which the user's notation may read as one thousand.
    return isModified() ? text().trimmed() : userNotationOfToolText(text().trimmed());
}

QString PropertyAccessorPopupLineEdit::valueText() const
{
    const QString typed = typedText();
    // With the unit " kHz", a typed "44.1" becomes "44.1 kHz". Text that does not read as a number
    // is passed on unchanged, so a unit the user types is not doubled.
    return !mShownUnit.isEmpty() && readTypedNumber(typed) ? typed + mShownUnit : typed;
}

QString PropertyAccessorPopupLineEdit::refusal() const
{
    const QString typed = typedText();
    auto* tempo = mAccessor ? qobject_cast<TempoMarker*>(mAccessor->object()) : nullptr;
    // This property holds two values in one text, so the marker reads it itself and supplies the
    // reason for a refusal. The descriptor checks below are not reached.
    if (tempo && mAccessor->propertyName() == "tempoAndTimeSignature") {
        QString reason;
        return tempo->readTempoAndTimeSignature(typed, &reason) ? QString() : reason;
    }
    PropertyDescriptor* descriptor = mAccessor ? mAccessor->descriptor() : nullptr;
    if (!descriptor)
        return QString();
    bool ok = false;
    // Reads the text with its unit, while the messages below quote only what was typed.
    const QVariant value = descriptor->valueFromString(valueText(), &ok);
    if (!ok) {
        const QString ambiguity = typedNumberAmbiguity(typed);
        return ambiguity.isEmpty() ? tr("\"%1\" is not a value for %2.").arg(typed, mAccessor->displayName())
                                   : tr("\"%1\" is not a value for %2: %3").arg(typed, mAccessor->displayName(), ambiguity);
    }
    // Refused as a script's value is, not clamped to the nearest one without a word.
    auto* object = qobject_cast<ManagedObject*>(mAccessor->object());
    // The range is checked only for a managed object that knows the property by this name; for
    // other objects a readable value is enough.
    const QString outside = object && object->property(mAccessor->propertyName())
        ? propertyValueRefusal(*object, mAccessor->propertyName(), value)
        : QString();
    if (!outside.isEmpty())
        return tr("\"%1\" is not a value for %2: %3").arg(typed, mAccessor->displayName(), outside);
    return QString();
}

std::pair<int, int> PropertyAccessorPopupLineEdit::valueSelection(const QString& text, PropertyAccessor* accessor)
{
    const int whole = static_cast<int>(text.size());
    PropertyDescriptor* descriptor = accessor ? accessor->descriptor() : nullptr;
    if (accessor && qobject_cast<TempoMarker*>(accessor->object())
        && accessor->propertyName() == "tempoAndTimeSignature") {
        // In "120.0 4/4" the match starts at 5, so the range is {0, 5} and only "120.0" is
        // selected.
        static const QRegularExpression signature(QStringLiteral(" \\d+/\\d+$"));
        const QRegularExpressionMatch match = signature.match(text);
        if (match.hasMatch())
            return { 0, static_cast<int>(match.capturedStart()) };
    }
    // Tested before the unit rules, which would otherwise leave out a trailing "%" or the last
    // word of a text.
    if (qobject_cast<TextPropertyDescriptor*>(descriptor) || qobject_cast<PercentagePropertyDescriptor*>(descriptor))
        return { 0, whole };
    // Needs its own rule for texts without digits: in "-inf dB" the pattern below would match
    // everything, while this selects the 4 characters of "-inf".
    if (text.endsWith(QStringLiteral(" dB")))
        return { 0, static_cast<int>(text.indexOf(QStringLiteral(" dB"))) };
    static const QRegularExpression unit(QStringLiteral("\\D+$"));
    const QRegularExpressionMatch match = unit.match(text);
    // In "48.0 kHz" the trailing non-digits start at 4, so the range is {0, 4}. A text without
    // digits, such as "Off", matches in full and is selected whole.
    if (match.hasMatch() && match.capturedLength() < whole)
        return { 0, static_cast<int>(match.capturedStart()) };
    return { 0, whole };
}

void PropertyAccessorPopupLineEdit::selectValueText()
{
    const auto [start, length] = valueSelection(text(), mAccessor);
    setSelection(start, length);
}

void PropertyAccessorPopupLineEdit::showEvent(QShowEvent* event)
{
    PopupLineEdit::showEvent(event);
    // After the popup's own select-all, which it schedules the same way.
    QTimer::singleShot(0, this, &PropertyAccessorPopupLineEdit::selectValueText);
}
