#pragma once

#include "ControlSurfaces/ControlSurfaceAssignment.h"
#include "ControlSurfaces/ControlSurfaceBinding.h"
#include "ControlSurfaces/ControlSurfaceDevice.h"
#include "ControlSurfaces/ControlSurfaceEditState.h"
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

// A device whose controls are fake assignments keyed by id (and strip), except the ids in
// `missing`; counts how often it was asked to show its displays again.
class FakeDevice : public ControlSurfaceDevice
{
    Q_OBJECT
public:
    explicit FakeDevice(int strips = 0, QObject* parent = nullptr)
        : ControlSurfaceDevice(parent)
    {
        editState()->stripCount = strips;
    }
    QWidget* createSettingsWidget() override { return nullptr; }
    bool isAvailable() const override { return true; }
    void resendDisplays() override { ++resends; }

    QList<int> missing;
    int resends = 0;
    int made = 0;

protected:
    ControlSurfaceAssignment* createStripAssignment(int id, int strip) override
    {
        return make(id, QVariantList{id, strip});
    }
    ControlSurfaceAssignment* createAssignment(int id) override { return make(id, QVariant(id)); }

private:
    ControlSurfaceAssignment* make(int id, const QVariant& key)
    {
        if (missing.contains(id))
            return nullptr;
        ++made;
        return new FakeAssignment(key);
    }
};
