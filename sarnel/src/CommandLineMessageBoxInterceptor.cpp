#include "CommandLineMessageBoxInterceptor.h"

#include "CommandLine.h"
#include "Framework/CommandLineOutput.h"

int CommandLineMessageBoxInterceptor::answerMessageBox(QMessageBox* box)
{
    // Kept for the life of the process, it answers only while the process is in command-line mode.
    return isCommandLineMode() ? CommandLine::answerMessageBox(box) : 0;
}
