#pragma once

#include "SourceControl/Perforce/P4Kit.h"

#include <QString>
#include <QStringList>

struct P4ConnectionInfo;

// The provider's one server connection, kept open between operations.
class P4Connection : public ClientApi
{
public:
    ~P4Connection() override;

    bool connected() const { return mConnected; }
    // Opens the connection again unless it is open, not dropped and on the same port.
    void reconnectIfPortChanged(const P4ConnectionInfo& info, Error* error);

private:
    bool mConnected = false;
};

// The settings one operation connects with, copied from the provider when it is created.
struct P4ConnectionInfo
{
    QString port;
    QString host;
    QString user;
    // Held in memory only; it leaves the tool only as the answer to the login prompt.
    QString password;
    QString charset;
    QString client;
    P4Connection* connection = nullptr;

    // Applies the settings, reopens when needed and logs in; throws Exception with the kit's
    // formatted message when the connection cannot be opened.
    void connectToServer() const;
    // Runs one command; everything it reports reaches the handler.
    void runCommand(const QString& command, ClientUser* handler, const QStringList& arguments = {}) const;
};
