#pragma once

#include "Entity.h"
#include "MixerTestSupport.h"
#include "Model.h"
#include "SurfaceTestSupport.h"

#include "ControlSurfaces/ControlSurface.h"
#include "ControlSurfaces/ControlSurfaceBindingsController.h"
#include "ControlSurfaces/ControlSurfaceDefaultBindings.h"
#include "ControlSurfaces/ControlSurfaceLink.h"
#include "ControlSurfaces/ControlSurfaceViewDelegate.h"
#include "ControlSurfaces/LinkGroup.h"
#include "Model/EffectChain.h"
#include "Model/GameParameter.h"
#include "Model/MixerBus.h"
#include "Model/MixerBusEffectChain.h"
#include "Model/MixerEffect.h"
#include "Model/MixerSend.h"
#include "Model/Parameter.h"

#include <QSignalSpy>

// An objects list whose objects the test sets.
class FixedObjectsList : public LinkGroupObjectsList
{
    Q_OBJECT
public:
    using LinkGroupObjectsList::LinkGroupObjectsList;
    QList<QObject*> objects() const override { return list; }
    ManagedObject* snapshot(QObject* object) const override { return snapshots.value(object); }
    void set(const QList<QObject*>& objects)
    {
        list = objects;
        emit objectsChanged();
    }
    QList<QObject*> list;
    QHash<QObject*, ManagedObject*> snapshots;
};

// A device whose controls are fake assignments that show what the tool sends at once, its
// buttons wrapped as buttons and its pots and jog wheel relative, as on the hardware.
class LayoutDevice : public FakeDevice
{
    Q_OBJECT
public:
    explicit LayoutDevice(int strips = 8, bool meteringDisabled = true)
        : FakeDevice(strips)
        , mMeteringDisabled(meteringDisabled)
    {
    }
    bool startsWithMeteringDisabled() const override { return mMeteringDisabled; }

    // Controls that report presses only; mode buttons, modifiers and Stop report releases too.
    static bool isButton(int id)
    {
        using namespace ControlSurfaceControlId;
        switch (id) {
        case ChannelLeft:
        case ChannelRight:
        case BankLeft:
        case BankRight:
        case Flip:
        case Monitoring:
        case CursorUp:
        case CursorDown:
        case CursorLeft:
        case CursorRight:
        case RudeSolo:
        case Save:
        case Redo:
        case Undo:
        case EventEditorWindow:
        case MixerWindow:
        case AudioBinWindow:
        case EventBrowserWindow:
        case MixerRoutingWindow:
        case ProfilerWindow:
        case Solo:
        case Mute:
        case FadedOut:
        case Select:
        case Current:
        case FaderButton:
        case PotButton:
            return true;
        default:
            return false;
        }
    }
    static bool isRelative(int id)
    {
        using namespace ControlSurfaceControlId;
        return id == Pot || id == JogWheel;
    }
    // The fake control under a control of the device (inside its button).
    FakeAssignment* control(int id, int strip = -1)
    {
        ControlSurfaceAssignment* made = strip < 0 ? assignment(id) : stripAssignment(id, strip);
        if (auto* button = qobject_cast<ControlSurfaceButtonAssignment*>(made))
            return qobject_cast<FakeAssignment*>(button->innerAssignment());
        return qobject_cast<FakeAssignment*>(made);
    }
    // What the tool last sent to the control; invalid when nothing was sent.
    QVariant shown(int id, int strip = -1)
    {
        FakeAssignment* fake = control(id, strip);
        return fake && !fake->sent.isEmpty() ? fake->sent.last() : QVariant();
    }
    void press(int id, int strip = -1)
    {
        control(id, strip)->receiveValue(1.0f);
        control(id, strip)->receiveValue(0.0f);
    }

protected:
    ControlSurfaceAssignment* createStripAssignment(int id, int strip) override
    {
        return wrap(id, new FakeAssignment(QVariantList { id, strip }, isRelative(id), true));
    }
    ControlSurfaceAssignment* createAssignment(int id) override
    {
        return wrap(id, new FakeAssignment(QVariant(id), isRelative(id), true));
    }

private:
    static ControlSurfaceAssignment* wrap(int id, FakeAssignment* fake)
    {
        return isButton(id) ? static_cast<ControlSurfaceAssignment*>(new ControlSurfaceButtonAssignment(fake))
                            : fake;
    }
    bool mMeteringDisabled;
};

// A project with its mixer (from the mixer tests) and helpers for buses with effects and
// events with parameters.
class LayoutTest : public MixerDeskTest
{
protected:
    // The project's first window is hidden once it has opened, so that it never becomes the
    // view the surfaces follow unless a test shows it.
    void SetUp() override
    {
        MixerDeskTest::SetUp();
        settle();
        for (WorkspaceWindow* window : controller->windows())
            window->hide();
        settle();
    }

    // A new effect of the entity at the end of the bus's chain, as one undo step.
    MixerEffect* addEffect(MixerBus* bus, const char* entity)
    {
        MixerEffect* effect = nullptr;
        edit([&] {
            ManagedObjectPtr made = createNewObject(bus->effectChain(), QString::fromLatin1(entity));
            held.append(made);
            effect = qobject_cast<MixerEffect*>(made.data());
            if (effect)
                bus->effectChain()->addEffect(effect);
            // A send feeds the project's reverb return.
            if (auto* send = qobject_cast<MixerSend*>(effect))
                send->connectToReturn(reverb, 0.0f);
        });
        EXPECT_NE(effect, nullptr) << entity;
        return effect;
    }

    Parameter* addParameter(Event* shown, const QString& name)
    {
        Parameter* made = nullptr;
        edit([&] {
            made = shown->findOrCreateBuiltInParameter(&GameParameter::staticMetaObject, name, 0.0, 10.0);
        });
        EXPECT_NE(made, nullptr);
        return made;
    }

    // The built-in layout on a layout device, with its controller, following a view of the
    // project mixer that is current.
    void buildSurface(int strips = 8, bool meteringDisabled = true)
    {
        device = std::make_unique<LayoutDevice>(strips, meteringDisabled);
        defaults = std::make_unique<ControlSurfaceDefaultBindings>(nullptr, device.get());
        surfaceController
            = std::make_unique<ControlSurfaceBindingsController>(device.get(), defaults.get(), nullptr);
        view = std::make_unique<QWidget>();
        viewDelegate = new ControlSurfaceViewDelegate(&selection, view.get());
        context = std::make_unique<EditorContext>(mixer, nullptr);
        viewDelegate->setEditorContext(context.get());
        viewDelegate->setAsCurrent();
        QCoreApplication::processEvents();
    }

    void TearDown() override
    {
        surfaceController.reset();
        defaults.reset();
        device.reset();
        view.reset();
        deleteAllSurfaces();
        MixerDeskTest::TearDown();
    }

    // Surfaces are global objects of the user's settings and outlive a project: a test that
    // makes one leaves none behind.
    void deleteAllSurfaces()
    {
        Entity* entity = workspace->model()->entity(QStringLiteral("ControlSurface"));
        const QSet<ManagedObject*> surfaces = entity ? entity->instances(true) : QSet<ManagedObject*>();
        for (ManagedObject* surface : surfaces) {
            if (auto* running = qobject_cast<ControlSurface*>(surface))
                running->teardown();
            for (const ManagedObjectPtr& gone : ManagedObject::deleteCascade(surface, false))
                gone->setState(ManagedObject::Removed);
        }
    }

    ControlSurfaceBindingGroup* current(const QString& path) const
    {
        ControlSurfaceBindingGroup* parent = defaults->group(path);
        return parent ? parent->currentChild() : nullptr;
    }

    std::unique_ptr<LayoutDevice> device;
    std::unique_ptr<ControlSurfaceDefaultBindings> defaults;
    std::unique_ptr<ControlSurfaceBindingsController> surfaceController;
    std::unique_ptr<QWidget> view;
    ControlSurfaceViewDelegate* viewDelegate = nullptr;

    static QList<QObject*> objectsOf(const QList<MixerEffect*>& effects)
    {
        QList<QObject*> objects;
        for (MixerEffect* effect : effects)
            objects << effect;
        return objects;
    }
};
