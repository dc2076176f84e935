#include "ZEVOSarnelTool.h"

#include <cstdio>

int ZEVOSarnelTool::launchGUI(int& argc, char** argv)
{
    std::fputs("not yet\n", stdout);
    return 0;
}

int ZEVOSarnelTool::launchCLI(int& argc, char** argv)
{
    std::fputs("not yet\n", stdout);
    return 0;
}
