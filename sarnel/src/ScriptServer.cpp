#include "ScriptServer.h"

ScriptServer::ScriptServer() = default;

ScriptServer* ScriptServer::instance()
{
    static ScriptServer* server = new ScriptServer;
    return server;
}

void ScriptServer::error(const QString& text)
{
}

void ScriptServer::flushClients(int milliseconds)
{
}
