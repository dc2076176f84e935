/*
 * Checks when a control surface builds its device, default bindings, controller and generator, and
 * when it drops them again. A surface needs both a fitting set of protocols and a collection of
 * custom bindings; the collection lives in a project's workspace and is linked to the surface, so
 * the tests change either side and look at the four parts. Later tests send custom bindings
 * through the generator and follow them into the collection, the controller and the undo stack.
 * The last one lets window activation choose the collection, which ties surfaces to the project in
 * front.
 */
#include "ControlSurfaces/ControlSurface.h"
#include "ControlSurfaces/ControlSurfaceBindingsController.h"
#include "ControlSurfaces/ControlSurfaceDefaultBindings.h"
#include "ControlSurfaces/MackieControlSurfaceDevice.h"
#include "ControlSurfaces/MidiControlSurfaceProtocol.h"
#include "ControlSurfaces/TouchOscControlSurfaceDevice.h"
#include "Entity.h"
#include "ManagedRelationship.h"
#include "ManagedObjectFactory.h"
#include "Model.h"
#include "SurfaceTestSupport.h"
#include "UndoMacroScope.h"
#include "UndoStack.h"
#include "Workspace.h"
#include "WorkspaceDataSet.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// The comma operator runs the registration during static initialisation, before any test starts,
// and leaves true in the flag that SetUp asserts.
const bool classesRegistered = (registerControlSurfaceClasses(), true);

// Surfaces of the user's settings and the collections of an open project.
class SurfaceTest : public WorkspaceWindowTest
{
protected:
    void SetUp() override
    {
        WorkspaceWindowTest::SetUp();
        ASSERT_TRUE(classesRegistered);
        project = openProject();
        model = project->dataSet()->model();
    }

    void TearDown() override
    {
        // The handles go before the base class takes down what it set up, as the objects were
        // created in the model of a project it opened.
        objects.clear();
        WorkspaceWindowTest::TearDown();
    }

    // Creates an object of the named entity with a fresh UUID and keeps a handle to it in objects
    // until TearDown, so tests can use the plain pointer. The result is null if the model has no
    // such entity or the object is not a T; in the second case the handle is kept all the same.
    template <typename T> T* make(const char* entityName)
    {
        Entity* entity = model->entity(QString::fromLatin1(entityName));
        if (!entity)
            return nullptr;
        objects.append(ManagedObjectPtr(ManagedObjectFactory(model).create(*entity, QUuid::createUuid())));
        return qobject_cast<T*>(objects.last().data());
    }

    // Each call makes a new collection and adds it to the project's workspace. No surface uses it
    // until a test passes it to setCustomBindings().
    ControlSurfaceCustomBindings* collection()
    {
        auto* made = make<ControlSurfaceCustomBindings>("ControlSurfaceCustomBindings");
        project->workspace()->addRelationshipDestination("customBindings", made);
        return made;
    }

    static bool runs(ControlSurface* surface)
    {
        return surface->device() && surface->defaultBindings() && surface->controller() && surface->generator();
    }

    // Not the negation of runs(): a surface with only some of its four parts fails both checks, so
    // a half-built or half-removed state is caught.
    static bool runsNothing(ControlSurface* surface)
    {
        return !surface->device() && !surface->defaultBindings() && !surface->controller() && !surface->generator();
    }

    // Adds to the protocols already there, so calling it with 1 on a surface that has one leaves
    // two.
    void addProtocols(ControlSurface* surface, int count)
    {
        for (int i = 0; i < count; ++i)
            surface->addRelationshipDestination("protocols", make<ManagedObject>("MidiControlSurfaceProtocol"));
    }


    WorkspaceWindowController* project = nullptr;
    Model* model = nullptr;
    QList<ManagedObjectPtr> objects;
};

} // namespace

TEST_F(SurfaceTest, ASurfaceRunsOnlyWithTheProtocolsOfItsKindAndACollection)
{
    struct Case
    {
        const char* kind;
        int protocols;
        bool complete;
    };
    // The count must match the kind exactly. MackieControlSurface runs with 1 protocol but not
    // with 0 or 2, and SslNucleusControlSurface runs with 2 but not with 3.
    for (const Case& c : {Case{"MackieControlSurface", 0, false}, Case{"MackieControlSurface", 1, true},
                          Case{"MackieControlSurface", 2, false}, Case{"MackieExtendedControlSurface", 1, false},
                          Case{"MackieExtendedControlSurface", 2, true}, Case{"SslNucleusControlSurface", 2, true},
                          Case{"SslNucleusControlSurface", 3, false}}) {
        SCOPED_TRACE(QStringLiteral("%1 with %2").arg(c.kind).arg(c.protocols).toStdString());
        auto* surface = make<ControlSurface>(c.kind);
        ASSERT_NE(surface, nullptr);
        addProtocols(surface, c.protocols);
        // Even a fitting number of protocols builds nothing before the collection is set.
        EXPECT_TRUE(runsNothing(surface));
        surface->setCustomBindings(collection());
        EXPECT_EQ(runs(surface), c.complete);
        if (!c.complete) {
            EXPECT_TRUE(runsNothing(surface));
            // An incomplete surface has no device or controller, so the checks below would
            // dereference null.
            continue;
        }
        auto* device = qobject_cast<MackieControlSurfaceDevice*>(surface->device());
        ASSERT_NE(device, nullptr);
        // Each protocol stands for eight strips, so a surface with two protocols has 16.
        EXPECT_EQ(device->editState()->stripCount, 8 * c.protocols);
        // The lists are compared in order: the device's units follow the order of the surface's
        // protocols.
        EXPECT_EQ(device->units(), surface->relationshipDestinations<MidiControlSurfaceProtocol>("protocols"));
        EXPECT_EQ(device->editState()->bindingsController(), surface->controller());
        EXPECT_EQ(surface->defaultBindings()->device(), device);
        EXPECT_EQ(surface->generator()->customBindings(), surface->customBindingsObject());
        EXPECT_EQ(surface->customBindingsObject()->controlSurface(), surface);
        // The surface is the parent of all four parts, so none of them can outlive it.
        for (QObject* member : QList<QObject*>{device, surface->defaultBindings(), surface->controller(),
                                               surface->generator()})
            EXPECT_EQ(member->parent(), surface);
    }
}

TEST_F(SurfaceTest, TouchOscSurfacesRunOverAnOscProtocolAsTheirFirst)
{
    auto* surface = make<ControlSurface>("TouchOscControlSurface");
    ASSERT_NE(surface, nullptr);
    // The collection comes first here and the protocol second, the reverse of the Mackie test;
    // adding the protocol must start the surface by itself.
    surface->setCustomBindings(collection());
    EXPECT_TRUE(runsNothing(surface));
    surface->addRelationshipDestination("protocols", make<ManagedObject>("OscControlSurfaceProtocol"));
    EXPECT_TRUE(runs(surface));
    EXPECT_NE(qobject_cast<TouchOscControlSurfaceDevice*>(surface->device()), nullptr);
    surface->removeRelationshipDestinations("protocols");
    EXPECT_TRUE(runsNothing(surface));
}

TEST_F(SurfaceTest, LosingTheCollectionTearsEverythingDownAndProtocolsAloneBuildNothing)
{
    auto* surface = make<ControlSurface>("MackieControlSurface");
    addProtocols(surface, 1);
    ControlSurfaceCustomBindings* bindings = collection();
    surface->setCustomBindings(bindings);
    ASSERT_TRUE(runs(surface));
    // A QPointer turns null when its object is destroyed. The check below therefore shows that the
    // device is really deleted, and at once, as no event loop runs in between.
    QPointer<QObject> device = surface->device();

    surface->removeRelationshipDestination("customBindings", bindings);
    EXPECT_EQ(surface->customBindingsObject(), nullptr);
    EXPECT_TRUE(runsNothing(surface));
    EXPECT_TRUE(device.isNull());
    addProtocols(surface, 1);
    // The surface goes from two protocols back to one, the right number for this kind, but without
    // a collection the change must not start it.
    surface->removeRelationshipDestination("protocols", surface->relationshipDestinations("protocols").last());
    EXPECT_TRUE(runsNothing(surface));

    // A removed protocol tears down a running surface too.
    surface->setCustomBindings(bindings);
    ASSERT_TRUE(runs(surface));
    // The surface was running on its single protocol, so this leaves it with none.
    surface->removeRelationshipDestination("protocols", surface->relationshipDestinations("protocols").first());
    EXPECT_TRUE(runsNothing(surface));
}

TEST_F(SurfaceTest, AnotherCollectionGetsANewControllerAndGeneratorButKeepsTheDevice)
{
    auto* surface = make<ControlSurface>("MackieControlSurface");
    addProtocols(surface, 1);
    ControlSurfaceCustomBindings* first = collection();
    surface->setCustomBindings(first);
    QPointer<QObject> device = surface->device();
    QPointer<QObject> controller = surface->controller();
    QPointer<QObject> generator = surface->generator();
    // Setting the same collection again must change nothing. Had the controller been replaced, the
    // QPointer would be null or differ from the surface's new one.
    surface->setCustomBindings(first);
    EXPECT_EQ(surface->controller(), controller.data());

    ControlSurfaceCustomBindings* second = collection();
    surface->setCustomBindings(second);
    EXPECT_TRUE(controller.isNull());
    EXPECT_TRUE(generator.isNull());
    // The device depends on the protocols, not on the collection, so it survives the switch.
    EXPECT_EQ(surface->device(), device.data());
    ASSERT_TRUE(runs(surface));
    EXPECT_EQ(surface->generator()->customBindings(), second);
}

TEST_F(SurfaceTest, CustomBindingsAreInstalledExactlyWhileInTheirCollection)
{
    auto* surface = make<ControlSurface>("MackieControlSurface");
    addProtocols(surface, 1);
    ControlSurfaceCustomBindings* bindings = collection();
    surface->setCustomBindings(bindings);
    QSignalSpy added(bindings, &ControlSurfaceCustomBindings::customBindingAdded);
    QSignalSpy removed(bindings, &ControlSurfaceCustomBindings::customBindingRemoved);

    // Both objects start without a parent; the binding made by the generator takes them over, as
    // the parent checks below confirm.
    auto* assignment = new FakeAssignment(QVariant(7));
    auto* delegate = new FakeDelegate;
    ControlSurfaceCustomBinding* custom = nullptr;
    {
        // The scope ends at the closing brace, which makes the creation one named step on the undo
        // stack. The steps are looked up by these names further down.
        UndoMacroScope scope(QStringLiteral("Learn Binding"));
        custom = surface->generator()->createCustomBinding(assignment, delegate);
    }
    ASSERT_NE(custom, nullptr);
    // The binding is a child of custom. This handle keeps custom in use after its removal from the
    // collection, so that binding can still be examined.
    const ManagedObjectPtr keep(custom);
    ControlSurfaceBinding* binding = custom->binding();
    ASSERT_NE(binding, nullptr);
    EXPECT_EQ(binding->parent(), custom);
    EXPECT_EQ(assignment->parent(), binding);
    EXPECT_EQ(delegate->parent(), binding);
    EXPECT_EQ(added.count(), 1);
    EXPECT_EQ(bindings->customBindingSet(), QSet<ControlSurfaceCustomBinding*>{custom});
    EXPECT_TRUE(binding->isInstalled());
    EXPECT_TRUE(binding->isConnected());
    EXPECT_TRUE(surface->controller()->allBindings().contains(binding));

    {
        UndoMacroScope scope(QStringLiteral("Unbind"));
        surface->generator()->removeCustomBinding(custom);
    }
    EXPECT_EQ(removed.count(), 1);
    EXPECT_FALSE(binding->isInstalled());
    EXPECT_FALSE(binding->isConnected());
    EXPECT_TRUE(bindings->customBindingSet().isEmpty());

    // Undo of the removal re-installs the binding; redo removes it again.
    UndoStack* stack = project->dataSet()->undoStack();
    ASSERT_GE(stack->count(), 1);
    EXPECT_EQ(stack->text(stack->count() - 1), QStringLiteral("Unbind"));
    stack->undo();
    // The spies count over the whole test: the first addition came from the creation, the second
    // from this undo.
    EXPECT_EQ(added.count(), 2);
    EXPECT_TRUE(binding->isInstalled());
    EXPECT_TRUE(binding->isConnected());
    EXPECT_EQ(bindings->customBindingSet(), QSet<ControlSurfaceCustomBinding*>{custom});
    stack->redo();
    EXPECT_EQ(removed.count(), 2);
    EXPECT_FALSE(binding->isInstalled());
    EXPECT_TRUE(bindings->customBindingSet().isEmpty());
    // Undo of the learning, after that of the removal, takes the binding away.
    ASSERT_GE(stack->count(), 2);
    EXPECT_EQ(stack->text(stack->count() - 2), QStringLiteral("Learn Binding"));
    // The redo left the binding removed, so two undos are needed: this one takes back "Unbind" and
    // installs the binding again, the next takes back "Learn Binding".
    stack->undo();
    EXPECT_TRUE(binding->isInstalled());
    stack->undo();
    EXPECT_TRUE(bindings->customBindingSet().isEmpty());
    EXPECT_FALSE(binding->isInstalled());
}

TEST_F(SurfaceTest, ACustomBindingSwitchesOffTheBuiltInBindingOfTheSameControl)
{
    auto* surface = make<ControlSurface>("MackieControlSurface");
    addProtocols(surface, 1);
    ControlSurfaceCustomBindings* bindings = collection();
    surface->setCustomBindings(bindings);
    // The custom binding below gets its own assignment with key 5, so the built-in binding must be
    // found by an equal key, not by the same object. Key 6 is the control that must stay
    // untouched.
    FakeAssignment builtInControl(QVariant(5));
    FakeAssignment otherControl(QVariant(6));
    FakeDelegate builtInDelegate, otherDelegate;
    auto* builtIn = new ControlSurfaceBinding(&builtInControl, &builtInDelegate);
    auto* other = new ControlSurfaceBinding(&otherControl, &otherDelegate);
    // The built-in layout's own bindings come first.
    const QList<ControlSurfaceBinding*> layout = surface->controller()->allBindings();
    surface->defaultBindings()->rootGroup()->addBinding(builtIn);
    surface->defaultBindings()->rootGroup()->addBinding(other);
    surface->defaultBindings()->rootGroup()->activateTree();
    // The bindings were added to a surface that already runs; the states are brought up to date
    // before the test relies on builtIn being connected.
    surface->controller()->updateBindingsStates();
    ASSERT_TRUE(builtIn->isConnected());
    EXPECT_EQ(surface->controller()->allBindings(), (layout + QList<ControlSurfaceBinding*>{builtIn, other}));

    ControlSurfaceCustomBinding* custom
        = surface->generator()->createCustomBinding(new FakeAssignment(QVariant(5)), new FakeDelegate);
    ASSERT_NE(custom, nullptr);
    // Creating the custom binding is enough to disconnect its built-in rival; the test makes no
    // further call to updateBindingsStates().
    EXPECT_FALSE(builtIn->isConnected());
    EXPECT_TRUE(other->isConnected());
    EXPECT_TRUE(custom->binding()->isConnected());
    // The switched-off binding stays in the list, and custom bindings come after the built-in
    // ones.
    EXPECT_EQ(surface->controller()->allBindings(),
              (layout + QList<ControlSurfaceBinding*>{builtIn, other, custom->binding()}));

    surface->generator()->removeCustomBinding(custom);
    EXPECT_TRUE(builtIn->isConnected());
    // The surface lives on in objects until TearDown, but the assignments and delegates of the
    // built-in bindings are locals. Tearing down here happens while they still exist.
    surface->teardown();
}

TEST_F(SurfaceTest, FirstWindowActivationGivesEverySurfaceOneCollectionOfThatProject)
{
    auto* mackie = make<ControlSurface>("MackieControlSurface");
    auto* nucleus = make<ControlSurface>("SslNucleusControlSurface");
    auto* touch = make<ControlSurface>("TouchOscControlSurface");
    // The Mackie surface gets one protocol and the Nucleus two, which completes both. The touch
    // surface gets none, so it receives a collection below but still runs nothing.
    addProtocols(mackie, 1);
    addProtocols(nucleus, 2);
    EXPECT_TRUE(allControlSurfaces().contains(QSet<ControlSurface*>{mackie, nucleus, touch}));

    QWidget* window = project->windows().first();
    ASSERT_TRUE(activate(window));
    Workspace* workspace = project->workspace();
    // This snapshot is used again at the end, where an unchanged size shows that returning to the
    // window added no further collections.
    QList<ManagedObject*> all = workspace->relationshipDestinations("customBindings");
    for (ControlSurface* surface : {mackie, nucleus, touch}) {
        ASSERT_NE(surface->customBindingsObject(), nullptr);
        EXPECT_TRUE(all.contains(surface->customBindingsObject()));
        EXPECT_EQ(surface->customBindingsObject()->controlSurface(), surface);
        // The surface holds exactly one collection, however many the workspace has.
        EXPECT_EQ(surface->relationshipDestinations("customBindings").size(), 1);
    }
    EXPECT_TRUE(runs(mackie));
    EXPECT_TRUE(runs(nucleus));
    EXPECT_TRUE(runsNothing(touch));

    // A second project's window switches the surfaces to its own collections.
    ControlSurfaceCustomBindings* firstOfMackie = mackie->customBindingsObject();
    WorkspaceWindowController* second = openProject(QStringLiteral("Second"));
    ASSERT_TRUE(activate(second->windows().first()));
    ASSERT_NE(mackie->customBindingsObject(), nullptr);
    EXPECT_NE(mackie->customBindingsObject(), firstOfMackie);
    EXPECT_TRUE(second->workspace()->relationshipDestinations("customBindings").contains(mackie->customBindingsObject()));
    // The generator must follow the switch, or newly learned bindings would land in the first
    // project's collection.
    EXPECT_EQ(mackie->generator()->customBindings(), mackie->customBindingsObject());

    // Back in the first project's window, its collection is served again.
    ASSERT_TRUE(activate(window));
    EXPECT_EQ(mackie->customBindingsObject(), firstOfMackie);
    EXPECT_EQ(workspace->relationshipDestinations("customBindings").size(), all.size());
}
