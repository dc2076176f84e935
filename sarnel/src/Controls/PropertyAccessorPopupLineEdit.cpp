#include "Controls/PropertyAccessorPopupLineEdit.h"

#include "Model/Marker.h"
#include "Model/PercentagePropertyDescriptor.h"
#include "Model/PropertyDescriptor.h"
#include "Model/TextPropertyDescriptor.h"
#include "PropertyAccessor.h"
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
    if (!validator->parent())
        validator->setParent(edit);
    edit->setValidator(validator);
}

} // namespace

PropertyAccessorPopupLineEdit::PropertyAccessorPopupLineEdit(PropertyAccessor* accessor, QWidget* parent)
    : PopupLineEdit(accessor ? accessor->valueAsString(accessor->value(), 0) : QString(), parent)
    , mAccessor(accessor)
{
    adoptValidator(this, descriptorValidator(accessor));
    connect(this, &PopupLineEdit::editConfirmed, this, &PropertyAccessorPopupLineEdit::setValueWithText);
}

PropertyAccessorPopupLineEdit::PropertyAccessorPopupLineEdit(
    PropertyAccessor* accessor, QValidator* validator, QWidget* parent)
    : PopupLineEdit(accessor ? accessor->valueAsString(accessor->value(), -1) : QString(), parent)
    , mAccessor(accessor)
{
    adoptValidator(this, validator);
    connect(this, &PopupLineEdit::editConfirmed, this, &PropertyAccessorPopupLineEdit::setValueWithText);
}

void PropertyAccessorPopupLineEdit::setValueWithText()
{
    if (!mAccessor)
        return;
    UndoMacroScope scope(tr("Change %1").arg(mAccessor->displayName()));
    mAccessor->setValueAsString(text().trimmed());
}

QString PropertyAccessorPopupLineEdit::refusal() const
{
    PropertyDescriptor* descriptor = mAccessor ? mAccessor->descriptor() : nullptr;
    if (!descriptor)
        return QString();
    const QString typed = text().trimmed();
    bool ok = false;
    descriptor->valueFromString(typed, &ok);
    if (ok)
        return QString();
    return tr("\"%1\" is not a value for %2.").arg(typed, mAccessor->displayName());
}

std::pair<int, int> PropertyAccessorPopupLineEdit::valueSelection(const QString& text, PropertyAccessor* accessor)
{
    const int whole = static_cast<int>(text.size());
    PropertyDescriptor* descriptor = accessor ? accessor->descriptor() : nullptr;
    if (accessor && qobject_cast<TempoMarker*>(accessor->object())
        && accessor->propertyName() == "tempoAndTimeSignature") {
        static const QRegularExpression signature(QStringLiteral(" \\d+/\\d+$"));
        const QRegularExpressionMatch match = signature.match(text);
        if (match.hasMatch())
            return { 0, static_cast<int>(match.capturedStart()) };
    }
    if (qobject_cast<TextPropertyDescriptor*>(descriptor) || qobject_cast<PercentagePropertyDescriptor*>(descriptor))
        return { 0, whole };
    if (text.endsWith(QStringLiteral(" dB")))
        return { 0, static_cast<int>(text.indexOf(QStringLiteral(" dB"))) };
    static const QRegularExpression unit(QStringLiteral("\\D+$"));
    const QRegularExpressionMatch match = unit.match(text);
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
