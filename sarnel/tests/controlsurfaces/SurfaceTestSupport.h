#pragma once

#include "ControlSurfaces/ControlSurfaceAssignment.h"
#include "ControlSurfaces/ControlSurfaceBinding.h"
#include "WorkspaceTestSupport.h"

#include <QVariantList>

// A surface control that keeps what was sent to it.
class FakeAssignment : public ControlSurfaceAssignment
{
    Q_OBJECT
public:
    explicit FakeAssignment(QVariant key = QVariant(), bool relative = false, bool echoes = false,
                            QObject* parent = nullptr)
        : ControlSurfaceAssignment(parent)
        , mKey(key)
        , mEchoes(echoes)
    {
        setRelative(relative);
    }
    QObject* protocol() const override { return nullptr; }
    QVariant key() const override { return mKey; }
    QString description() const override { return mKey.toString(); }
    bool sendsWhileReceiving() const override { return mEchoes; }
    void sendValue(const QVariant& v) override { sent.append(v); }

    QVariantList sent;

private:
    QVariant mKey;
    bool mEchoes;
};

// Another kind of control, for the matching rule.
class OtherFakeAssignment : public FakeAssignment
{
    Q_OBJECT
public:
    using FakeAssignment::FakeAssignment;
};

// A delegate that keeps what the surface sent it and how often it was bound.
class FakeDelegate : public ControlSurfaceBindingDelegate
{
    Q_OBJECT
public:
    using ControlSurfaceBindingDelegate::ControlSurfaceBindingDelegate;
    void bind() override
    {
        ++binds;
        emit controlValueChanged(shown);
    }
    void unbind() override { ++unbinds; }
    void setValueFromControl(const QVariant& value) override { values.append(value); }
    void show(const QVariant& value)
    {
        shown = value;
        emit controlValueChanged(value);
    }
    QList<ControlSurfaceBindingDelegate*> siblingsHeld() const { return pressedSiblings(); }

    QVariant shown = 0.25;
    QVariantList values;
    int binds = 0;
    int unbinds = 0;
};
