#pragma once

#include "MessageBoxInterceptor.h"

// Answers message boxes of the command-line tool, where no user is present, while the process is in
// command-line mode.
class CommandLineMessageBoxInterceptor : public MessageBoxInterceptor
{
public:
    int answerMessageBox(QMessageBox* box) override;
};
