// Host of the windowed tool: enters libpalisor.so, which lies beside it.
#include "ZEVOSarnelTool.h"

int main(int argc, char** argv)
{
    return ZEVOSarnelTool::launchGUI(argc, argv);
}
