// A bank switch of the built-in layout (eight strips moving by eight) over a mixer of 16 and of
// 1,000 buses: every strip link re-points and every bound delegate shows its new object.
#include "ControlSurfaces/ControlSurfaceBindingsController.h"
#include "ControlSurfaces/ControlSurfaceDefaultBindings.h"
#include "ControlSurfaces/ControlSurfaceDevice.h"
#include "ControlSurfaces/ControlSurfaceEditState.h"
#include "ControlSurfaces/ControlSurfaceViewDelegate.h"
#include "Editor/EditorContext.h"
#include "ManagedObjectSelectionModel.h"
#include "Model/AutomationModelClasses.h"
#include "Model/EventModelClasses.h"
#include "Model/Mixer.h"
#include "Model/MixerGroup.h"
#include "Model/WorkspaceModelClasses.h"
#include "ModelManager.h"
#include "ProjectModelClasses.h"
#include "SchemaResources.h"
#include "ToolSettingsClasses.h"
#include "UndoMacroScope.h"
#include "Workspace.h"
#include "WorkspaceDataSet.h"
#include "../ModelClasses.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QWidget>

#include <memory>

namespace {

// Every control of an eight-strip device, none of them reaching hardware.
class SilentDevice : public ControlSurfaceDevice
{
public:
    // The strip count is set in the constructor, so it is already in place when Surface hands the
    // device to the bindings controller.
    SilentDevice() { editState()->stripCount = 8; }
    QWidget* createSettingsWidget() override { return nullptr; }
    bool isAvailable() const override { return true; }
    void resendDisplays() override { }

protected:
    // Both factories return null, so a binding gets no assignment from this device and the timing
    // covers only the software side of a switch.
    ControlSurfaceAssignment* createStripAssignment(int, int) override { return nullptr; }
    ControlSurfaceAssignment* createAssignment(int) override { return nullptr; }
};

// A project whose mixer has `buses` group buses, and a surface following a view of it.
struct Surface
{
    // The steps build on each other: the mixer comes from the data set, the controller needs the
    // device and the defaults, and the delegate needs its editor context before it becomes
    // current.
    explicit Surface(int buses)
    {
        // Static, so one folder serves every Surface of the process; the variable is set again
        // each time to the same path.
        static QTemporaryDir userData;
        qputenv("LOCALAPPDATA", userData.path().toUtf8());
        static const bool registered = [] {
            ZevoBench::registerModelClasses();
            return true;
        }();
        (void)registered;
        dataSet = std::make_unique<WorkspaceDataSet>(nullptr);
        mixer = qobject_cast<Mixer*>(dataSet->workspace()->mixer());
        {
            UndoMacroScope scope(QStringLiteral("Build"));
            for (int b = 0; b < buses; ++b)
                mixer->createGroupBus(QStringLiteral("Bus %1").arg(b));
        }
        defaults = std::make_unique<ControlSurfaceDefaultBindings>(nullptr, &device);
        controller = std::make_unique<ControlSurfaceBindingsController>(&device, defaults.get(), nullptr);
        delegate = new ControlSurfaceViewDelegate(&selection, &view);
        context = std::make_unique<EditorContext>(mixer, nullptr);
        delegate->setEditorContext(context.get());
        delegate->setAsCurrent();
        // Delivers the events posted during setup, so that they don't run inside the timed loop.
        QCoreApplication::processEvents();
    }
    // The controller goes before the defaults and device it was given as raw pointers, and the
    // delegate before its context. The delegate is a plain pointer, so it must be deleted by hand
    // while the selection and view still exist.
    ~Surface()
    {
        controller.reset();
        defaults.reset();
        delete delegate;
        context.reset();
    }

    EditStateObjectOffset* bank() { return device.editState()->offset(QStringLiteral("stripIndex")); }

    // Members are destroyed in reverse order, so the device, view and selection declared first
    // outlive everything built on them.
    SilentDevice device;
    QWidget view;
    ManagedObjectSelectionModel selection;
    std::unique_ptr<WorkspaceDataSet> dataSet;
    Mixer* mixer = nullptr;
    std::unique_ptr<ControlSurfaceDefaultBindings> defaults;
    std::unique_ptr<ControlSurfaceBindingsController> controller;
    ControlSurfaceViewDelegate* delegate = nullptr;
    std::unique_ptr<EditorContext> context;
};

void BM_BankSwitch(benchmark::State& state)
{
    Surface surface(int(state.range(0)));
    EditStateObjectOffset* bank = surface.bank();
    bool right = true;
    for (auto _ : state) {
        // Alternating between 8 and 0 makes every pass a real change of offset. Eight strips at
        // these offsets span indices 0 to 15, which the smaller mixer's 16 buses already fill.
        bank->setOffset(right ? 8 : 0);
        right = !right;
    }
    state.counters["strips"] = surface.mixer->mixerStrips().size();
}
BENCHMARK(BM_BankSwitch)->Arg(16)->Arg(1000)->Unit(benchmark::kMicrosecond);

} // namespace
