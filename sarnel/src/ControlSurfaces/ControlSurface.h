#pragma once

#include "ManagedObject.h"

#include <QList>
#include <QPointer>
#include <QSet>

#include <functional>

class ControlSurfaceAssignment;
class ControlSurfaceBinding;
class ControlSurfaceBindingDelegate;
class ControlSurfaceBindingsController;
class ControlSurfaceCustomBinding;
class ControlSurfaceCustomBindingGenerator;
class ControlSurfaceCustomBindings;
class ControlSurfaceDefaultBindings;
class ControlSurfaceDevice;
class ManagedObjectFactory;
class MidiControlSurfaceProtocol;
class QWidget;

// A configured control surface, a global object of the user's settings. While it has a
// complete set of protocols and a collection of custom bindings it runs a device, the
// built-in bindings, a bindings controller and a learning generator, all its Qt children.
class ControlSurface : public ManagedObject
{
    Q_OBJECT
public:
    Q_INVOKABLE ControlSurface() = default;

    ControlSurfaceCustomBindings* customBindingsObject() const { return mCustomBindings; }
    QString surfaceName() const { return stringPropertyValue("name"); }
    ControlSurfaceDevice* device() const { return mDevice; }
    ControlSurfaceDefaultBindings* defaultBindings() const { return mDefaultBindings; }
    ControlSurfaceBindingsController* controller() const { return mController; }
    ControlSurfaceCustomBindingGenerator* generator() const { return mGenerator; }
    QWidget* createDeviceSettingsWidget() const;

    // Makes the collection current (linking it to the surface) and builds what is missing.
    // Another collection than the current one gets a new controller and generator, so
    // neither serves the previous project's bindings.
    void setCustomBindings(ControlSurfaceCustomBindings* collection);
    // The same for callers that know managed objects only (the workspace); ignores
    // anything but a collection.
    Q_INVOKABLE void setCustomBindings(ManagedObject* collection);
    virtual void rebuild() { teardown(); }
    void teardown();

protected:
    void destinationAdded(ManagedRelationshipChangeEvent* event) override;
    void destinationRemoved(ManagedRelationshipChangeEvent* event) override;

    // The surface's protocols that are MIDI protocols, in relationship order.
    QList<MidiControlSurfaceProtocol*> midiProtocols() const;
    // The rebuild of the Mackie-protocol kinds: complete with exactly `units` MIDI protocols.
    template <typename Device> void rebuildMackie(int units)
    {
        rebuildMidi(units, [this](const QList<MidiControlSurfaceProtocol*>& protocols) -> ControlSurfaceDevice* {
            return new Device(protocols, this);
        });
    }
    void rebuildMidi(int units,
                     const std::function<ControlSurfaceDevice*(const QList<MidiControlSurfaceProtocol*>&)>& makeDevice);

    void buildMissing(const std::function<ControlSurfaceDevice*()>& makeDevice,
                      const std::function<ControlSurfaceCustomBindingGenerator*()>& makeGenerator);
    // A new surface's set-up: `count` new MIDI protocols in "protocols".
    void createMidiProtocols(int count);

private:

    QPointer<ControlSurfaceCustomBindings> mCustomBindings;
    ControlSurfaceDevice* mDevice = nullptr;
    ControlSurfaceDefaultBindings* mDefaultBindings = nullptr;
    ControlSurfaceBindingsController* mController = nullptr;
    ControlSurfaceCustomBindingGenerator* mGenerator = nullptr;
};

class MackieControlSurface : public ControlSurface
{
    Q_OBJECT
public:
    Q_INVOKABLE MackieControlSurface() = default;
    void rebuild() override;

protected:
    void objectCreated() override;
};

class MackieExtendedControlSurface : public ControlSurface
{
    Q_OBJECT
public:
    Q_INVOKABLE MackieExtendedControlSurface() = default;
    void rebuild() override;

protected:
    void objectCreated() override;
};

class SslNucleusControlSurface : public ControlSurface
{
    Q_OBJECT
public:
    Q_INVOKABLE SslNucleusControlSurface() = default;
    void rebuild() override;

protected:
    void objectCreated() override;
};

// A TouchOSC layout over its one OSC protocol.
class TouchOscControlSurface : public ControlSurface
{
    Q_OBJECT
public:
    Q_INVOKABLE TouchOscControlSurface() = default;
    void rebuild() override;

protected:
    void objectCreated() override;
};

// The user's bindings of one surface in one project.
class ControlSurfaceCustomBindings : public ManagedObject
{
    Q_OBJECT
public:
    Q_INVOKABLE ControlSurfaceCustomBindings() = default;

    ControlSurface* controlSurface() const;
    QSet<ControlSurfaceCustomBinding*> customBindingSet() const;
    // Undoable edits.
    void addCustomBinding(ControlSurfaceCustomBinding* binding);
    void removeCustomBinding(ControlSurfaceCustomBinding* binding);

signals:
    void customBindingAdded(ControlSurfaceCustomBinding* binding);
    void customBindingRemoved(ControlSurfaceCustomBinding* binding);

private:
    friend class ControlSurfaceCustomBinding;
};

// One learned binding. Its runtime binding is installed while it belongs to a collection.
// Its linked object stays empty, so it never enters the object graph and relationship
// events are not delivered to it: it follows its connection to the graph instead, which
// comes and goes with its owner, also through undo and redo.
class ControlSurfaceCustomBinding : public ManagedObject
{
    Q_OBJECT
public:
    Q_INVOKABLE ControlSurfaceCustomBinding() = default;

    // A new custom binding owning `binding`; null when the model has no such entity.
    static ControlSurfaceCustomBinding* create(const ManagedObjectFactory& factory, ControlSurfaceBinding* binding,
                                               const QUuid& id);
    // Null for bindings read back from disk, which keep no assignment or delegate.
    ControlSurfaceBinding* binding() const { return mBinding; }
    ControlSurfaceCustomBindings* owner() const;

protected:
    void initialized() override;

private:
    void followOwner();

    ControlSurfaceBinding* mBinding = nullptr;
    QPointer<ControlSurfaceCustomBindings> mAnnouncedOwner;
};

// Turns a moved surface control into a custom binding while the user edits bindings.
class ControlSurfaceCustomBindingGenerator : public QObject
{
    Q_OBJECT
public:
    explicit ControlSurfaceCustomBindingGenerator(ControlSurfaceCustomBindings* customBindings,
                                                  QObject* parent = nullptr);

    ControlSurfaceCustomBindings* customBindings() const { return mCustomBindings; }
    // Joins the two in a new binding that owns them and adds it to the collection.
    ControlSurfaceCustomBinding* createCustomBinding(ControlSurfaceAssignment* assignment,
                                                     ControlSurfaceBindingDelegate* delegate);
    void removeCustomBinding(ControlSurfaceCustomBinding* binding);

protected:
    // Binds the control selected in the binding overlay to the assignment `make` builds. Its
    // custom bindings on `protocols` are walked first: one that `isSame` recognises ends the
    // learning unchanged, every other one met before it is removed. Nothing happens without a
    // selected control or when the control gives no delegate.
    void learnForSelection(const QList<QObject*>& protocols,
                           const std::function<bool(const ControlSurfaceAssignment*)>& isSame,
                           const std::function<ControlSurfaceAssignment*()>& make);

private:
    QPointer<ControlSurfaceCustomBindings> mCustomBindings;
};

// The learning generator of the MIDI surfaces, over their protocols: a message from any of
// their inputs binds the control that is selected in the binding overlay, replacing its
// other bindings on this surface. Releases and zero values never bind; a controller is
// learned as relative when it reports a negative step, a full-velocity note as a button.
class MidiControlSurfaceCustomBindingGenerator : public ControlSurfaceCustomBindingGenerator
{
    Q_OBJECT
public:
    MidiControlSurfaceCustomBindingGenerator(ControlSurfaceCustomBindings* customBindings,
                                             QList<MidiControlSurfaceProtocol*> protocols, QObject* parent = nullptr);
    const QList<MidiControlSurfaceProtocol*>& protocols() const { return mProtocols; }
    // Learns the message as if it had arrived on the protocol's input.
    void learn(const QByteArray& bytes, MidiControlSurfaceProtocol* protocol);

public slots:
    void handleValueChanged(const QByteArray& bytes);

private:
    QList<MidiControlSurfaceProtocol*> mProtocols;
};

// Every control surface of the current schema model, of any kind.
QSet<ControlSurface*> allControlSurfaces();
