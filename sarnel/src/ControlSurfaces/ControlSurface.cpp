/*
 * Keeps the runtime side of a control surface in step with its relationships. A change of
 * protocols or of the current collection leads to rebuild, which for the MIDI kinds either fills
 * in the missing runtime objects or tears them all down. A message on a MIDI input goes to the
 * generator, which binds the selected control and pushes the edit to the undo manager. The new
 * binding then follows its connection to the graph: it installs itself and has its collection
 * announce it, and undo runs the same path backwards. Device and default bindings survive a change
 * of collection, controller and generator do not.
 */
#include "ControlSurfaces/ControlSurface.h"

#include "ControlSurfaces/ControlSurfaceAssignment.h"
#include "ControlSurfaces/ControlSurfaceBindable.h"
#include "ControlSurfaces/ControlSurfaceBindingView.h"
#include "ControlSurfaces/ControlSurfaceBinding.h"
#include "ControlSurfaces/ControlSurfaceBindingsController.h"
#include "ControlSurfaces/ControlSurfaceDefaultBindings.h"
#include "ControlSurfaces/ControlSurfaceDevice.h"
#include "ControlSurfaces/MackieControlSurfaceDevice.h"
#include "ControlSurfaces/MidiControlSurfaceAssignment.h"
#include "ControlSurfaces/MidiControlSurfaceProtocol.h"
#include "ControlSurfaces/MidiMessage.h"
#include "ControlSurfaces/MidiPorts.h"
#include "Controls/ControlSurfaceBindableSource.h"
#include "Entity.h"
#include "Model/NewObject.h"
#include "ManagedObjectFactory.h"
#include "ManagedRelationship.h"
#include "ManagedRelationshipChangeEvent.h"
#include "Model.h"
#include "ModelManager.h"
#include "RelationshipDescription.h"
#include "EditCommand.h"
#include "UndoMacroScope.h"
#include "UndoManager.h"

#include <memory>

namespace {

// A collection's custom bindings are per-user data, whose edits are otherwise not recorded for
// undo; adding and removing one are recorded all the same, so that undo restores a removed binding
// together with its installation (and takes a learnt one away again).
class RecordedCustomBindingEdit : public EditCommand
{
public:
    // Takes ownership of `edit` and copies its text, so that the undo entry reads like the wrapped
    // edit.
    explicit RecordedCustomBindingEdit(EditCommand* edit)
        : mEdit(edit)
    {
        setText(edit->text());
    }
    // Clones the wrapped edit too, because each wrapper deletes its own.
    EditCommand* clone() const override { return new RecordedCustomBindingEdit(mEdit->clone()); }
    // True whatever the wrapped edit answers; this is what gets the change recorded.
    bool isUndoable() const override { return true; }
    void redo() override { mEdit->redo(); }
    void undo() override { mEdit->undo(); }

private:
    std::unique_ptr<EditCommand> mEdit;
};

// Wraps `edit` and pushes it for the owner's model. A null edit pushes nothing.
void pushRecordedEdit(ManagedObject* owner, EditCommand* edit)
{
    if (edit)
        UndoManager::instance()->push(owner->model(), new RecordedCustomBindingEdit(edit));
}

QByteArray relationshipName(ManagedRelationshipChangeEvent* event)
{
    return event->relationship()->description()->name;
}

// Takes the pointer by reference and resets it, since buildMissing reads null as "to be built".
// Deleting a member that is already null does nothing.
template <typename T> void deleteMember(T*& member)
{
    delete member;
    member = nullptr;
}

} // namespace

QWidget* ControlSurface::createDeviceSettingsWidget() const
{
    return mDevice ? mDevice->createSettingsWidget() : nullptr;
}

void ControlSurface::setCustomBindings(ControlSurfaceCustomBindings* collection)
{
    // Both were built for the old collection, and buildMissing would keep them if they were still
    // set. The device and the default bindings do not depend on the collection, so they stay.
    if (mCustomBindings != collection) {
        deleteMember(mGenerator);
        deleteMember(mController);
    }
    // Set before the link is made and before rebuild, which reads this member to decide whether
    // the surface is complete. A null collection therefore ends in a teardown for the MIDI kinds.
    mCustomBindings = collection;
    // A collection that is already linked is not added a second time.
    if (collection && !relationshipDestinations("customBindings").contains(collection))
        addRelationshipDestination("customBindings", collection);
    rebuild();
}

void ControlSurface::setCustomBindings(ManagedObject* collection)
{
    if (auto* typed = qobject_cast<ControlSurfaceCustomBindings*>(collection))
        setCustomBindings(typed);
}

// Deletes in the reverse order of buildMissing: the controller was given the device and the
// default bindings, so it has to go before them. It can be called repeatedly, as every pointer is
// null afterwards.
void ControlSurface::teardown()
{
    deleteMember(mGenerator);
    deleteMember(mController);
    deleteMember(mDefaultBindings);
    deleteMember(mDevice);
}

// Creates only what is null, so calling it on a running surface changes nothing. The order
// matters: the default bindings take the device, and the controller takes both. After a change of
// collection only the last two steps do any work.
void ControlSurface::buildMissing(const std::function<ControlSurfaceDevice*()>& makeDevice,
                                  const std::function<ControlSurfaceCustomBindingGenerator*()>& makeGenerator)
{
    if (!mDevice)
        mDevice = makeDevice();
    if (!mDefaultBindings)
        mDefaultBindings = new ControlSurfaceDefaultBindings(this, mDevice, this);
    if (!mController)
        mController = new ControlSurfaceBindingsController(mDevice, mDefaultBindings, mCustomBindings, this);
    if (!mGenerator)
        mGenerator = makeGenerator();
}

QList<MidiControlSurfaceProtocol*> ControlSurface::midiProtocols() const
{
    return relationshipDestinations<MidiControlSurfaceProtocol>("protocols");
}

// Complete with one MIDI protocol, the number objectCreated makes for a new surface; the two kinds
// below need two.
void MackieControlSurface::rebuild()
{
    rebuildMackie<MackieControlSurfaceDevice>(1);
}

void MackieExtendedControlSurface::rebuild()
{
    rebuildMackie<MackieExtendedControlSurfaceDevice>(2);
}

void SslNucleusControlSurface::rebuild()
{
    rebuildMackie<SslNucleusControlSurfaceDevice>(2);
}

void ControlSurface::rebuildMidi(
    int units, const std::function<ControlSurfaceDevice*(const QList<MidiControlSurfaceProtocol*>&)>& makeDevice)
{
    const QList<MidiControlSurfaceProtocol*> protocols = midiProtocols();
    // The first size counts MIDI protocols only, the second counts destinations of every kind.
    // With `units` 1, one MIDI protocol plus one of another kind gives 1 and 2, so the surface
    // counts as incomplete and is torn down.
    if (!mCustomBindings || protocols.size() != units
        || relationshipDestinations("protocols").size() != units) {
        teardown();
        return;
    }
    // Both lambdas run inside this call or not at all, so capturing the local list by reference is
    // fine. The generator copies the list for itself.
    buildMissing([&] { return makeDevice(protocols); },
                 [&] { return new MidiControlSurfaceCustomBindingGenerator(mCustomBindings, protocols, this); });
}

void ControlSurface::destinationAdded(ManagedRelationshipChangeEvent* event)
{
    // Only protocols matter here, because setCustomBindings calls rebuild itself after linking a
    // collection. A surface of two units stays torn down after its first protocol and can be built
    // after the second.
    if (relationshipName(event) == "protocols")
        rebuild();
    ManagedObject::destinationAdded(event);
}

void ControlSurface::destinationRemoved(ManagedRelationshipChangeEvent* event)
{
    const QByteArray name = relationshipName(event);
    if (name == "protocols") {
        rebuild();
    } else if (name == "customBindings") {
        // Cleared before rebuild, so that the surface is seen as incomplete. When a collection
        // other than the current one is removed, the member stays and rebuild finds nothing
        // missing on a running surface.
        if (event->destination() && event->destination() == mCustomBindings.data())
            mCustomBindings = nullptr;
        rebuild();
    }
    ManagedObject::destinationRemoved(event);
}

ControlSurface* ControlSurfaceCustomBindings::controlSurface() const
{
    // Null when the collection is linked to no surface.
    return relationshipDestinations<ControlSurface>("controlSurface").value(0);
}

QSet<ControlSurfaceCustomBinding*> ControlSurfaceCustomBindings::customBindingSet() const
{
    // The stored list: custom bindings are never in the graph, which the live list asks.
    QSet<ControlSurfaceCustomBinding*> bindings;
    ManagedRelationship* held = relationship("customBindings");
    if (!held)
        return bindings;
    // The stored list is read directly below, so its destinations have to be loaded first.
    held->loadDestinations();
    for (const ManagedObjectPtr& destination : held->storedDestinations()) {
        if (auto* binding = qobject_cast<ControlSurfaceCustomBinding*>(destination.data()))
            bindings.insert(binding);
    }
    return bindings;
}

void ControlSurfaceCustomBindings::addCustomBinding(ControlSurfaceCustomBinding* binding)
{
    // The command is only made here; pushRecordedEdit wraps it, so that the change can be undone.
    if (ManagedRelationship* bindings = relationship("customBindings"))
        pushRecordedEdit(this, bindings->addDestinationCommand(binding));
}

void ControlSurfaceCustomBindings::removeCustomBinding(ControlSurfaceCustomBinding* binding)
{
    if (ManagedRelationship* bindings = relationship("customBindings"))
        pushRecordedEdit(this, bindings->removeDestinationCommand(binding));
}

// Finds the entity by this class's own name and lets the factory make the object. `binding`
// changes owner only on success; on null it still belongs to the caller, which has to delete it.
ControlSurfaceCustomBinding* ControlSurfaceCustomBinding::create(const ManagedObjectFactory& factory,
                                                                 ControlSurfaceBinding* binding, const QUuid& id)
{
    Model* model = factory.model();
    Entity* entity = model ? model->entity(QString::fromLatin1(staticMetaObject.className())) : nullptr;
    auto* made = entity ? qobject_cast<ControlSurfaceCustomBinding*>(factory.create(*entity, id)) : nullptr;
    if (!made)
        return nullptr;
    binding->setParent(made);
    made->mBinding = binding;
    return made;
}

// Reads the stored destinations, as customBindingSet does, and takes the first one. Null when
// there is none.
ControlSurfaceCustomBindings* ControlSurfaceCustomBinding::owner() const
{
    ManagedRelationship* owners = relationship("owner");
    return owners && !owners->storedDestinations().isEmpty()
        ? qobject_cast<ControlSurfaceCustomBindings*>(owners->storedDestinations().first().data())
        : nullptr;
}

void ControlSurfaceCustomBinding::initialized()
{
    ManagedObject::initialized();
    connect(this, &ManagedObject::isConnectedToGraphChanged, this, &ControlSurfaceCustomBinding::followOwner);
}

// Compares the owner it should have now with the one last announced and acts on the difference.
// Being disconnected counts as having no owner, even if the relationship still holds one. A move
// from one collection to another runs both halves, removal first.
void ControlSurfaceCustomBinding::followOwner()
{
    ControlSurfaceCustomBindings* now = isConnectedToGraph() ? owner() : nullptr;
    if (now == mAnnouncedOwner)
        return;
    if (ControlSurfaceCustomBindings* before = mAnnouncedOwner) {
        // Reset before uninstalling and emitting, so that a nested call does not announce the
        // removal twice. `before` keeps the pointer for the signal.
        mAnnouncedOwner = nullptr;
        // Bindings without a runtime binding are still announced, but there is nothing to install
        // or uninstall.
        if (mBinding)
            mBinding->uninstall();
        emit before->customBindingRemoved(this);
    }
    if (now) {
        mAnnouncedOwner = now;
        if (mBinding)
            mBinding->install();
        emit now->customBindingAdded(this);
    }
}

ControlSurfaceCustomBindingGenerator::ControlSurfaceCustomBindingGenerator(ControlSurfaceCustomBindings* customBindings,
                                                                           QObject* parent)
    : QObject(parent)
    , mCustomBindings(customBindings)
{
}

ControlSurfaceCustomBinding* ControlSurfaceCustomBindingGenerator::createCustomBinding(
    ControlSurfaceAssignment* assignment, ControlSurfaceBindingDelegate* delegate)
{
    // Once both parts are children of the binding, deleting it frees all three. The failure path
    // below relies on that.
    auto* binding = new ControlSurfaceBinding(assignment, delegate);
    assignment->setParent(binding);
    delegate->setParent(binding);
    ControlSurfaceCustomBinding* custom = mCustomBindings
        ? ControlSurfaceCustomBinding::create(ManagedObjectFactory(mCustomBindings->model()), binding,
                                              QUuid::createUuid())
        : nullptr;
    if (!custom) {
        delete binding;
        return nullptr;
    }
    // Adding comes last, when the custom binding already owns its runtime binding and can install
    // it as soon as it is connected.
    mCustomBindings->addCustomBinding(custom);
    return custom;
}

void ControlSurfaceCustomBindingGenerator::removeCustomBinding(ControlSurfaceCustomBinding* binding)
{
    if (mCustomBindings)
        mCustomBindings->removeCustomBinding(binding);
}

void ControlSurfaceCustomBindingGenerator::learnForSelection(
    const QList<QObject*>& protocols, const std::function<bool(const ControlSurfaceAssignment*)>& isSame,
    const std::function<ControlSurfaceAssignment*()>& make)
{
    ControlSurfaceBindable* bindable = ControlSurfaceBindingViewManager::instance()->selection()->bindable();
    if (!bindable || !bindable->source())
        return;
    // Gathered up front, so that the removals below do not alter the list being walked.
    QList<ControlSurfaceCustomBinding*> earlier;
    for (QObject* protocol : protocols)
        earlier += bindable->customBindingsForProtocol(protocol);
    for (ControlSurfaceCustomBinding* customBinding : qAsConst(earlier)) {
        if (isSame(customBinding->binding()->assignment()))
            return;
        // The scope ends with each pass, which keeps a removal apart from the "Learn Binding" step
        // further down.
        UndoMacroScope scope(tr("Unbind"));
        removeCustomBinding(customBinding);
    }
    QObject* made = bindable->source()->createBindingDelegate();
    auto* delegate = qobject_cast<ControlSurfaceBindingDelegate*>(made);
    if (!delegate) {
        // The control has nothing a surface could drive.
        delete made;
        return;
    }
    UndoMacroScope scope(tr("Learn Binding"));
    // `make` is called only now that a delegate exists, so the early returns leave no assignment
    // behind. createCustomBinding takes ownership of both.
    createCustomBinding(make(), delegate);
}

MidiControlSurfaceCustomBindingGenerator::MidiControlSurfaceCustomBindingGenerator(
    ControlSurfaceCustomBindings* customBindings, QList<MidiControlSurfaceProtocol*> protocols, QObject* parent)
    : ControlSurfaceCustomBindingGenerator(customBindings, parent)
    , mProtocols(std::move(protocols))
{
    // Loops over the member, as the parameter has been moved from. Protocols that are null or have
    // no input are skipped.
    for (MidiControlSurfaceProtocol* protocol : qAsConst(mProtocols)) {
        if (protocol && protocol->input())
            connect(protocol->input(), &MidiInput::received, this,
                    &MidiControlSurfaceCustomBindingGenerator::handleValueChanged);
    }
}

// Finds the protocol by comparing its input with sender(), so it works only when called through a
// signal. Code without one calls learn directly.
void MidiControlSurfaceCustomBindingGenerator::handleValueChanged(const QByteArray& bytes)
{
    for (MidiControlSurfaceProtocol* protocol : qAsConst(mProtocols)) {
        if (protocol && protocol->input() == sender()) {
            learn(bytes, protocol);
            return;
        }
    }
}

void MidiControlSurfaceCustomBindingGenerator::learn(const QByteArray& bytes, MidiControlSurfaceProtocol* protocol)
{
    if (!protocol || midiAbsoluteValue(bytes) == 0.0f)
        return;
    // Only status kind 0xB0 can be relative, and only with a negative step. A message of the same
    // controller with a positive step is learned as absolute.
    const bool relative = midiStatusKind(bytes) == 0xB0 && midiRelativeValue(bytes) < 0.0f;
    const QVariant key(midiKey(bytes));
    QList<QObject*> protocols;
    for (MidiControlSurfaceProtocol* each : qAsConst(mProtocols))
        protocols.append(each);
    learnForSelection(
        protocols,
        [&](const ControlSurfaceAssignment* assignment) {
            // All three have to agree, so the same controller learned once as absolute and once as
            // relative counts as two different bindings.
            return assignment->protocol() == protocol && assignment->key() == key
                && assignment->isRelative() == relative;
        },
        [&]() -> ControlSurfaceAssignment* {
            auto* midi = new MidiControlSurfaceAssignment(bytes, protocol);
            midi->setRelativeControl(relative);
            // The bytes 90 3C 7F end in 127 and give a button around the MIDI assignment, while 90
            // 3C 40 gives the plain assignment. The size is checked before the third byte is read.
            if (midiStatusKind(bytes) == 0x90 && bytes.size() >= 3 && static_cast<unsigned char>(bytes.at(2)) == 127)
                return new ControlSurfaceButtonAssignment(midi);
            return midi;
        });
}

QSet<ControlSurface*> allControlSurfaces()
{
    QSet<ControlSurface*> surfaces;
    // Without a current model or the entity the loop runs over an empty set, and the result is
    // empty.
    Model* model = ModelManager::instance()->currentModel();
    Entity* entity = model ? model->entity(QStringLiteral("ControlSurface")) : nullptr;
    for (ManagedObject* object : entity ? entity->instances(true) : QSet<ManagedObject*>()) {
        if (auto* surface = qobject_cast<ControlSurface*>(object))
            surfaces.insert(surface);
    }
    return surfaces;
}

// New surfaces

void ControlSurface::createMidiProtocols(int count)
{
    for (int i = 0; i < count; ++i) {
        // Each protocol is made and linked in turn; one that could not be created is skipped,
        // which leaves the surface short of a protocol.
        ManagedObjectPtr protocol = createNewObject(this, QStringLiteral("MidiControlSurfaceProtocol"));
        if (protocol)
            addRelationshipDestination("protocols", protocol.data());
    }
}

void MackieControlSurface::objectCreated()
{
    ControlSurface::objectCreated();
    // Has to equal the count that rebuild asks for, or a new surface would never be complete.
    createMidiProtocols(1);
}

void MackieExtendedControlSurface::objectCreated()
{
    ControlSurface::objectCreated();
    createMidiProtocols(2);
}

void SslNucleusControlSurface::objectCreated()
{
    ControlSurface::objectCreated();
    createMidiProtocols(2);
}
