// Host of the command-line tool: enters libpalisor.so, which lies beside it.
#include "ZEVOSarnelTool.h"

int main(int argc, char** argv)
{
    return ZEVOSarnelTool::launchCLI(argc, argv);
}
