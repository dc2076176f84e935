/*
 * Carries values between a surface control and the program in both directions. Incoming values go
 * through receiveValue, which emits them; outgoing ones go through setValue, which stores them and
 * calls sendValue if output is allowed. A flag set during receiving keeps a reaction to an
 * incoming value from being sent straight back. Buttons and guards wrap an inner assignment, own
 * it as a child and forward its identity, adding press handling or switching the output of other
 * assignments.
 */
#include "ControlSurfaces/ControlSurfaceAssignment.h"

#include <typeinfo>

ControlSurfaceAssignment::ControlSurfaceAssignment(QObject* parent)
    : QObject(parent)
{
}

// Compares the exact dynamic type, so an assignment of a derived class does not match one of its
// base class. Null never matches.
bool ControlSurfaceAssignment::matches(const ControlSurfaceAssignment* other) const
{
    return other && other->isRelative() == isRelative() && typeid(*other) == typeid(*this);
}

void ControlSurfaceAssignment::setOutputEnabled(bool on)
{
    mOutputEnabled = on;
    // Sends the stored value again, to bring the control up to date with what was set while output
    // was off.
    if (on && (!mReceiving || sendsWhileReceiving()))
        sendValue(mValue);
}

void ControlSurfaceAssignment::receiveValue(const QVariant& v)
{
    // Stays set while directly connected slots run, so a setValue made by one of them is stored
    // but not sent, unless sendsWhileReceiving allows it.
    mReceiving = true;
    if (mRelative)
        emit deltaValueChanged(v);
    else
        emit valueChanged(v);
    mReceiving = false;
}

void ControlSurfaceAssignment::setValue(const QVariant& value)
{
    // Stored before the checks: a 0.5 set while output is off is not lost, but goes out when
    // setOutputEnabled turns it on.
    mValue = value;
    if (!mOutputEnabled)
        return;
    if (mReceiving && !sendsWhileReceiving())
        return;
    sendValue(value);
}

// Buttons

ControlSurfaceButtonAssignment::ControlSurfaceButtonAssignment(ControlSurfaceAssignment* inner, QObject* parent)
    : ControlSurfaceAssignment(parent)
    , mInner(inner)
{
    mInner->setParent(this);
    connect(mInner, &ControlSurfaceAssignment::valueChanged, this,
            &ControlSurfaceButtonAssignment::handleValueChanged);
}

// Compares the inner assignments only, so an auto-repeating button matches a plain one on the same
// control.
bool ControlSurfaceButtonAssignment::matches(const ControlSurfaceAssignment* other) const
{
    auto* button = qobject_cast<const ControlSurfaceButtonAssignment*>(other);
    return button && mInner->matches(button->innerAssignment());
}

// Forwarded, so that learning recognises a wrapped control by the protocol and key of its inner
// assignment.
QObject* ControlSurfaceButtonAssignment::protocol() const { return mInner->protocol(); }
QVariant ControlSurfaceButtonAssignment::key() const { return mInner->key(); }
QString ControlSurfaceButtonAssignment::description() const { return mInner->description(); }
bool ControlSurfaceButtonAssignment::sendsWhileReceiving() const { return mInner->sendsWhileReceiving(); }

void ControlSurfaceButtonAssignment::setOutputEnabled(bool on)
{
    ControlSurfaceAssignment::setOutputEnabled(on);
    mInner->setOutputEnabled(on);
    // Comes after the inner assignment is enabled, as one with its output off would only store the
    // state.
    if (on)
        mInner->setValue(QVariant(mState));
}

void ControlSurfaceButtonAssignment::sendValue(const QVariant& v)
{
    mState = v.toBool();
    mInner->setValue(v);
}

void ControlSurfaceButtonAssignment::onPressedChanged(bool) {}

// Turns any value into pressed or released: a bool as it is, a number when it is not zero. Only a
// press is emitted, always as true; a release reaches onPressedChanged alone.
void ControlSurfaceButtonAssignment::handleValueChanged(const QVariant& v)
{
    if (v.type() == QVariant::Bool)
        mPressed = v.toBool();
    else
        mPressed = v.toDouble() != 0.0;
    if (mPressed)
        receiveValue(QVariant(true));
    onPressedChanged(mPressed);
}

AutoRepeatButtonAssignment::AutoRepeatButtonAssignment(ControlSurfaceAssignment* inner, QObject* parent)
    : ControlSurfaceButtonAssignment(inner, parent)
{
    // A coarse timer may fire 5% early, which a user holding a button would feel as jitter.
    mTimer.setTimerType(Qt::PreciseTimer);
    connect(&mTimer, &QTimer::timeout, this, &AutoRepeatButtonAssignment::autoRepeat);
}

void AutoRepeatButtonAssignment::onPressedChanged(bool pressed)
{
    if (!pressed) {
        mTimer.stop();
        return;
    }
    // Holding a button gives one value at the press, from handleValueChanged. The first timeout
    // only switches to the shorter phase below, so the next value comes after firstRepeatDelay
    // plus repeatInterval, and later ones follow every repeatInterval.
    mRepeating = false;
    mTimer.start(firstRepeatDelay);
}

void AutoRepeatButtonAssignment::autoRepeat()
{
    if (!mRepeating) {
        mRepeating = true;
        mTimer.start(repeatInterval);
        return;
    }
    receiveValue(QVariant(isPressed()));
}

// Guards

ControlSurfaceAssignmentWithDependants::ControlSurfaceAssignmentWithDependants(ControlSurfaceAssignment* inner,
                                                                             QObject* parent)
    : ControlSurfaceAssignment(parent)
    , mInner(inner)
{
    mInner->setParent(this);
    connect(mInner, &ControlSurfaceAssignment::valueChanged, this,
            &ControlSurfaceAssignmentWithDependants::handleValueChanged);
}

bool ControlSurfaceAssignmentWithDependants::matches(const ControlSurfaceAssignment* other) const
{
    auto* guard = qobject_cast<const ControlSurfaceAssignmentWithDependants*>(other);
    return guard && mInner->matches(guard->innerAssignment());
}

QObject* ControlSurfaceAssignmentWithDependants::protocol() const { return mInner->protocol(); }
QVariant ControlSurfaceAssignmentWithDependants::key() const { return mInner->key(); }
QString ControlSurfaceAssignmentWithDependants::description() const { return mInner->description(); }
bool ControlSurfaceAssignmentWithDependants::sendsWhileReceiving() const { return mInner->sendsWhileReceiving(); }

void ControlSurfaceAssignmentWithDependants::setOutputEnabled(bool on)
{
    ControlSurfaceAssignment::setOutputEnabled(on);
    mInner->setOutputEnabled(on);
}

// A true value sent to the inner assignment also turns off the output of the dependants; a false
// one turns it on again, which makes them resend their stored values.
void ControlSurfaceAssignmentWithDependants::sendValue(const QVariant& v)
{
    mInner->setValue(v);
    for (ControlSurfaceAssignment* dependant : qAsConst(mOutputDependants))
        dependant->setOutputEnabled(!v.toBool());
}

void ControlSurfaceAssignmentWithDependants::handleValueChanged(const QVariant& v)
{
    // Dependants are switched before the value is passed on, so that reactions to a true value no
    // longer go out through them.
    for (ControlSurfaceAssignment* dependant : qAsConst(mInputDependants))
        dependant->setOutputEnabled(!v.toBool());
    receiveValue(v);
}

// Any two null assignments match, as they have no control to tell them apart.
bool NullControlSurfaceAssignment::matches(const ControlSurfaceAssignment* other) const
{
    return qobject_cast<const NullControlSurfaceAssignment*>(other) != nullptr;
}
