/*
 * Brings one shared server connection in line with an operation's settings, then runs commands
 * over it. connectToServer hands over the settings first, lets reconnectIfPortChanged decide
 * whether to reopen, and logs in last; runCommand also carries the login commands. connectToServer
 * has to come before the operation's own commands, since a closed connection refuses them.
 */
#include "SourceControl/Perforce/P4Connection.h"

#include "Exception.h"
#include "Framework/Log.h"
#include "SourceControl/Perforce/P4CmdClientUser.h"

#include <vector>

P4Connection::~P4Connection()
{
    if (mConnected)
    {
        // The base destructor does not call Final, so an open connection is closed here; a
        // destructor has nobody to report a failure to.
        Error ignored;
        Final(&ignored);
        mConnected = false;
    }
}

void P4Connection::reconnectIfPortChanged(const P4ConnectionInfo& info, Error* error)
{
    const QByteArray port = info.port.toLatin1();
    if (mConnected && !Dropped() && GetPort() == port)
        return;
    if (mConnected)
    {
        // Init derives its result from this same error object, so a severity left by the close
        // would mark the new connection as failed.
        Final(error);
        // A failed close does not block the reopen.
        if (error->Test())
            error->SetSeverity(Error::E_EMPTY);
    }
    SetPort(port.constData());
    Init(error);
    mConnected = error->GetSeverity() < Error::E_FAILED;
}

void P4ConnectionInfo::connectToServer() const
{
    P4Connection* api = connection;
    if (charset.isEmpty())
        api->SetTrans(0, -2, -2, -2);
    else
    {
        const QByteArray name = charset.toLatin1();
        api->SetCharset(name.constData());
        api->SetTrans(CharSetApi::Lookup(name.constData()), -2, -2, -2);
    }
    api->SetProtocol("enableStreams", "");
    api->SetHost(host.toLatin1().constData());
    api->SetUser(user.toLatin1().constData());
    api->SetClient(client.toLatin1().constData());
    api->SetProtocol("tag", "");

    Error error;
    api->reconnectIfPortChanged(*this, &error);
    if (error.Test())
        throw Exception(QString::fromLocal8Bit(error.Fmt(true)));

    if (password.isEmpty())
        return;
    P4LoginClientUser ticketCheck(password);
    runCommand(QStringLiteral("login"), &ticketCheck, {QStringLiteral("-s")});
    if (!ticketCheck.loggedIn())
    {
        // A refused password shows as the error of the operation's next command.
        P4LoginClientUser login(password);
        runCommand(QStringLiteral("login"), &login);
    }
}

void P4ConnectionInfo::runCommand(const QString& command, ClientUser* handler, const QStringList& arguments) const
{
    // Status queries run by the thousand; they stay out of the log.
    if (command != QLatin1String("fstat"))
        writeLog(LogCategorySourceControl, LogLevelVerbose,
                 QStringLiteral("Executing P4 command %1 with %2").arg(command, arguments.join(QLatin1Char(','))));

    // argv points into these byte arrays, so they must live until SetArgv has copied them.
    std::vector<QByteArray> buffers;
    buffers.reserve(size_t(arguments.size()));
    std::vector<char*> argv;
    for (const QString& argument : arguments)
    {
        buffers.push_back(argument.toUtf8());
        argv.push_back(buffers.back().data());
    }
    // Run consumes the arguments, so a command without any needs no reset.
    if (!argv.empty())
        connection->SetArgv(int(argv.size()), argv.data());
    connection->Run(command.toLatin1().constData(), handler);
}
