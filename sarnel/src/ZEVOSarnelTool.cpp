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
    // Each screen's own scale factor, as the platform reports it (what Qt's deprecated QT_DEVICE_PIXEL_RATIO=auto
    // did, without its warning); a user's own choice of scaling stands.
    if (qEnvironmentVariableIsEmpty("QT_DEVICE_PIXEL_RATIO")
        && qEnvironmentVariableIsEmpty("QT_AUTO_SCREEN_SCALE_FACTOR") && qEnvironmentVariableIsEmpty("QT_SCALE_FACTOR")
        && qEnvironmentVariableIsEmpty("QT_SCREEN_SCALE_FACTORS"))
        qputenv("QT_AUTO_SCREEN_SCALE_FACTOR", "1");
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
