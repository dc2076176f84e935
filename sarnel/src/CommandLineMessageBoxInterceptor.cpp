#include "CommandLineMessageBoxInterceptor.h"

#include "CommandLine.h"

int CommandLineMessageBoxInterceptor::answerMessageBox(QMessageBox* box)
{
    return CommandLine::answerMessageBox(box);
}
