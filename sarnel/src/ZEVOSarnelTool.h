#pragma once

#if defined(PALISOR_BUILD)
#define PALISOR_EXPORT __attribute__((visibility("default")))
#else
#define PALISOR_EXPORT
#endif

// The two entry points of libpalisor.so. The result is the process exit code.
class ZEVOSarnelTool
{
public:
    PALISOR_EXPORT static int launchGUI(int& argc, char** argv);
    PALISOR_EXPORT static int launchCLI(int& argc, char** argv);
};
