#pragma once

#include "SourceControl/Perforce/P4Kit.h"

#include <QString>

// The base of every result handler: keeps the last error or warning of the command.
class P4CmdClientUser : public ClientUser
{
public:
    void OutputError(const char* text) override;
    QString errorText() const { return mErrorText; }

protected:
    QString mErrorText;
};

// Answers the server's password prompt and tells whether a valid ticket is held.
class P4LoginClientUser : public P4CmdClientUser
{
public:
    explicit P4LoginClientUser(const QString& password) : mPassword(password) {}

    void Prompt(const QByteArray& message, QByteArray& response, bool noEcho, Error* error) override;
    void OutputStat(StrDict* record) override;
    bool loggedIn() const { return mLoggedIn; }

private:
    QString mPassword;
    bool mLoggedIn = false;
};
