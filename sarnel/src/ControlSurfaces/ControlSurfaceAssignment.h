#pragma once

#include <QObject>
#include <QSet>
#include <QTimer>
#include <QVariant>

// One physical control of a surface: a fader, a knob, a button or a light. Values from the
// surface arrive through receiveValue; values for the surface go out through setValue.
class ControlSurfaceAssignment : public QObject
{
    Q_OBJECT
public:
    explicit ControlSurfaceAssignment(QObject* parent = nullptr);

    QVariant value() const { return mValue; }
    bool isRelative() const { return mRelative; }
    bool isReceiving() const { return mReceiving; }
    bool isOutputEnabled() const { return mOutputEnabled; }

    // True when the other assignment stands for the same control.
    virtual bool matches(const ControlSurfaceAssignment* other) const;
    // The transport that carries this control; null for none.
    virtual QObject* protocol() const = 0;
    // Identifies the control within its protocol.
    virtual QVariant key() const = 0;
    virtual QString description() const = 0;
    // Whether a value may go back to the surface while a received value is being emitted.
    virtual bool sendsWhileReceiving() const = 0;
    virtual void setOutputEnabled(bool on);
    // A value from the surface.
    virtual void receiveValue(const QVariant& v);
    // Writes the value to the surface.
    virtual void sendValue(const QVariant& v) = 0;

signals:
    void valueChanged(const QVariant& value);
    void deltaValueChanged(const QVariant& value);

public slots:
    void setValue(const QVariant& value);

protected:
    void setRelative(bool relative) { mRelative = relative; }

private:
    QVariant mValue;
    bool mRelative = false;
    bool mReceiving = false;
    bool mOutputEnabled = true;
};

// A button over a control: any non-zero value is a press, and each press is reported as true;
// values sent to it light the inner control.
class ControlSurfaceButtonAssignment : public ControlSurfaceAssignment
{
    Q_OBJECT
public:
    ControlSurfaceButtonAssignment(ControlSurfaceAssignment* inner, QObject* parent = nullptr);

    ControlSurfaceAssignment* innerAssignment() const { return mInner; }
    bool state() const { return mState; }
    bool isPressed() const { return mPressed; }

    bool matches(const ControlSurfaceAssignment* other) const override;
    QObject* protocol() const override;
    QVariant key() const override;
    QString description() const override;
    bool sendsWhileReceiving() const override;
    void setOutputEnabled(bool on) override;
    void sendValue(const QVariant& v) override;
    virtual void onPressedChanged(bool pressed);

private slots:
    void handleValueChanged(const QVariant& v);

private:
    ControlSurfaceAssignment* mInner;
    bool mState = false;
    bool mPressed = false;
};

// A button that repeats a held press: at the press, 400 ms later, then every 100 ms.
class AutoRepeatButtonAssignment : public ControlSurfaceButtonAssignment
{
    Q_OBJECT
public:
    static constexpr int firstRepeatDelay = 300;
    static constexpr int repeatInterval = 100;

    AutoRepeatButtonAssignment(ControlSurfaceAssignment* inner, QObject* parent = nullptr);

    bool isRepeating() const { return mRepeating; }
    const QTimer& repeatTimer() const { return mTimer; }
    void onPressedChanged(bool pressed) override;

private slots:
    void autoRepeat();

private:
    QTimer mTimer;
    bool mRepeating = false;
};

// A guard control (a touch sensor): while its value is true, the output of its dependants is
// switched off, so a touched fader's motor or a display is left alone.
class ControlSurfaceAssignmentWithDependants : public ControlSurfaceAssignment
{
    Q_OBJECT
public:
    ControlSurfaceAssignmentWithDependants(ControlSurfaceAssignment* inner, QObject* parent = nullptr);

    ControlSurfaceAssignment* innerAssignment() const { return mInner; }
    void addOutputDependant(ControlSurfaceAssignment* a) { mOutputDependants.insert(a); }
    void addInputDependant(ControlSurfaceAssignment* a) { mInputDependants.insert(a); }

    bool matches(const ControlSurfaceAssignment* other) const override;
    QObject* protocol() const override;
    QVariant key() const override;
    QString description() const override;
    bool sendsWhileReceiving() const override;
    void setOutputEnabled(bool on) override;
    void sendValue(const QVariant& v) override;

private slots:
    void handleValueChanged(const QVariant& v);

private:
    ControlSurfaceAssignment* mInner;
    QSet<ControlSurfaceAssignment*> mOutputDependants;
    QSet<ControlSurfaceAssignment*> mInputDependants;
};

// Stands for no control where a layout slot has none.
class NullControlSurfaceAssignment : public ControlSurfaceAssignment
{
    Q_OBJECT
public:
    using ControlSurfaceAssignment::ControlSurfaceAssignment;

    bool matches(const ControlSurfaceAssignment* other) const override;
    QObject* protocol() const override { return nullptr; }
    QVariant key() const override { return QVariant(); }
    QString description() const override { return QStringLiteral("None"); }
    bool sendsWhileReceiving() const override { return false; }
    void sendValue(const QVariant&) override {}
};
