#pragma once

#include <QObject>

// The script console server.
//
// Stand-in until scripting exists: it never listens, so it has no clients.
class ScriptServer : public QObject
{
    Q_OBJECT

public:
    static ScriptServer* instance();

    bool isListening() const { return false; }
    quint16 serverPort() const { return 0; }
    // The port the server is to listen on.
    quint16 port() const { return mPort; }
    // Sends "error(): <text>" to every connected client (none here).
    void error(const QString& text);
    void flushClients(int milliseconds);

private:
    ScriptServer();

    quint16 mPort = 3663;
};
