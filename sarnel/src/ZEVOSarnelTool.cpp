#include "ZEVOSarnelTool.h"

#include "Application.h"
#include "CommandLine.h"

#include <QtGlobal>

namespace {

int runApplication(int& argc, char** argv)
{
    int exitCode = 0;
    {
        Application application(argc, argv);
        exitCode = application.run();
    }
    return exitCode;
}

} // namespace

int ZEVOSarnelTool::launchGUI(int& argc, char** argv)
{
    qputenv("QT_ANGLE_PLATFORM", "d3d9");
    qputenv("QT_DEVICE_PIXEL_RATIO", "auto");
    return runApplication(argc, argv);
}

int ZEVOSarnelTool::launchCLI(int& argc, char** argv)
{
    // Headless machines have no display to open: run on the offscreen platform there, unless a
    // platform was chosen explicitly.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    setCommandLineMode(true);
    return runApplication(argc, argv);
}
