/*
 * Supplies the text a control shows. Without an inner delegate, bind() emits the no-object text
 * once; with one, every value it emits goes through updateControlValueFromDelegate(), which
 * formats it and emits the result. The edit state, bind() and unbind() are handed down to the
 * inner delegate.
 */
#include "ControlSurfaces/StringBindingDelegate.h"

StringBindingDelegate::StringBindingDelegate(const QString& text, QObject* parent)
    : ControlSurfaceBindingDelegate(parent)
    , mNoObjectText(text)
{
}

StringBindingDelegate::StringBindingDelegate(
    ControlSurfaceBindingDelegate* inner, const QString& format, const QString& noObjectText, QObject* parent)
    : ControlSurfaceBindingDelegate(parent)
    , mInner(inner)
    , mFormat(format)
    , mNoObjectText(noObjectText)
{
    if (inner) {
        inner->setParent(this);
        connect(inner, &ControlSurfaceBindingDelegate::controlValueChanged, this,
            &StringBindingDelegate::updateControlValueFromDelegate);
    }
}

void StringBindingDelegate::setEditState(ControlSurfaceEditState* state)
{
    if (mInner)
        mInner->setEditState(state);
    ControlSurfaceBindingDelegate::setEditState(state);
}

void StringBindingDelegate::bind()
{
    if (mInner)
        mInner->bind();
    else
        updateControlValueFromDelegate(QVariant());
}

void StringBindingDelegate::unbind()
{
    if (mInner)
        mInner->unbind();
}

void StringBindingDelegate::updateControlValueFromDelegate(const QVariant& value)
{
    // A null string counts as no value, but an empty string that is not null goes on to the
    // format, so "%1: Effects" would then show ": Effects".
    if (!value.isValid() || (value.type() == QVariant::String && value.toString().isNull())) {
        emit controlValueChanged(mNoObjectText);
        return;
    }
    const QString text = value.toString();
    // With "%1: Effects" the value "Drums" shows as "Drums: Effects". A format without "%1", such
    // as "[Sel]", is shown as it stands for any valid value; arg() is kept away from it because it
    // warns when there is no marker to replace.
    if (mFormat.isEmpty())
        emit controlValueChanged(text);
    else if (mFormat.contains(QLatin1String("%1")))
        emit controlValueChanged(mFormat.arg(text));
    else
        emit controlValueChanged(mFormat);
}
