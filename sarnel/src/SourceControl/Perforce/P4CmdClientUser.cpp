/*
 * Keeps a command's latest error text for its caller and answers login prompts with the stored
 * password.
 */
#include "SourceControl/Perforce/P4CmdClientUser.h"

#include "Framework/Log.h"

void P4CmdClientUser::OutputError(const char* text)
{
    mErrorText = QString::fromUtf8(text);
    writeLog(LogCategorySourceControl, LogLevelVerbose, mErrorText);
}

void P4LoginClientUser::Prompt(const QByteArray&, QByteArray& response, bool, Error*)
{
    response = mPassword.toLatin1();
}

void P4LoginClientUser::OutputStat(StrDict* record)
{
    // A later record without the field resets the state.
    mLoggedIn = record->GetVar("User") != nullptr;
}
