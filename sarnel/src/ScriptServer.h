#pragma once

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTextDecoder>
#include <QTimer>

#include <memory>

class ScriptClient;
class QScriptEngine;
class ScriptSystem;

// The script console server: clients send JavaScript text over TCP, which is evaluated in the main
// script environment of the project worked in last; every reply and broadcast message is UTF-8
// text ended by a NUL byte. It listens on the loopback address (every address only when the
// per-user setting asks for it). Every client proves first that it may read the per-user data
// folder: its first bytes are the token of "ScriptServer/<port>.token" and a NUL. A client that
// has not done so within five seconds is closed, and of the unproven clients only the sixteen
// newest are kept.
// A request is the text a client sent after its token (or after its last answered request) once
// no more arrives for a moment, whatever the reads it came in: it runs whole, or is answered as a
// mistake, or, while a block or another construct is left open, waits for the rest. When the
// client stops sending (it shuts its side of the connection) what it sent is all of it: what is
// still open then is answered as a mistake.
class ScriptServer : public QTcpServer
{
    Q_OBJECT

public:
    // Created on first use; lives until the process ends.
    static ScriptServer* instance();
    // True while the server exists and evaluates an input; never creates it.
    static bool isRunningScript();

    // The listening port, else the "script-server-port" option when it is a positive number, else 3663.
    quint16 port() const;
    // The "script-server-port" option when it is a positive port number, else 3663.
    static quint16 configuredPort();
    // The per-user setting file and its key that make the server listen on every address.
    static QString settingsFilePath();
    static QString tokenFilePath(quint16 port);
    // The token the clients must send; empty while the server does not listen.
    QByteArray token() const { return mToken; }

    void addSystem(ScriptSystem* system);
    const QList<QObject*>& systems() const { return mSystems; }
    // The reply to the text; null while the text is not yet a complete script. While it runs the
    // windows keep being served (painted, and their input handled), so that it can be stopped.
    // A client's input that arrives while the project reads its files is evaluated after the load.
    QString evaluateInput(const QString& text);
    // True while an input is being evaluated.
    bool isEvaluating() const;

    void printLog(const QString& text);
    void printVerbose(const QString& text);
    void printWarning(const QString& text);
    void printError(const QString& text);
    // Pushes pending output of every client, waiting up to the time per write (-1: no limit).
    void flush(int milliseconds);

public slots:
    // Ends the running input where it is; its edits so far stay, as one undo step. Nothing when
    // no input runs.
    void stopEvaluation();
    void removeSystem(QObject* system);
    void processClientInput();
    void disconnectClient();

signals:
    void evaluationStarted();
    void evaluationFinished();

protected:
    void incomingConnection(qintptr socketDescriptor) override;

private:
    ScriptServer();
    void broadcast(const QString& message);
    QList<QPointer<ScriptClient>> clientsNow() const;
    void authorizeClient();
    void writeToken();
    void dropClient(ScriptClient* client);
    void processInputOf(ScriptClient* client);
    // Runs a whole script and returns its reply.
    QString run(const QString& text);
    // The script environment inputs run in: the project worked in last.
    ScriptSystem* targetSystem() const;
    // True while that project reads object files.
    bool isTargetLoading() const;

    QList<QObject*> mSystems;
    QSet<ScriptClient*> mClients;
    // The clients that have not proven the token yet, oldest first.
    QList<ScriptClient*> mUnauthorized;
    QByteArray mToken;
    QPointer<QScriptEngine> mRunning;
    // The client whose request runs; its next request waits for the run's end.
    QPointer<ScriptClient> mRunningClient;
    bool mStopRequested = false;
};

// One console connection; the text received and not yet evaluated collects in its buffer.
class ScriptClient : public QTcpSocket
{
    Q_OBJECT

public:
    ScriptClient(qintptr socketDescriptor, QObject* server);
    ~ScriptClient() override;

    QString inputBuffer;
    // Bytes received before the client proved its token: a token and its NUL within 4 KiB, and
    // everything behind them.
    QByteArray unauthorizedInput;
    bool authorized = false;
    // Its input waits for the project's load to end (a look again is due), and it was told so.
    bool waitingForLoad = false;
    bool toldOfLoad = false;
    // The client stopped sending: its buffer is all of its last request.
    bool ended = false;

    void sendMessage(const QString& message);
    QString decode(const QByteArray& bytes);
    // The buffer is looked at once no byte has come for a moment (inputBufferChanged then).
    void settleLater();
    // After the client stopped sending, what is sent still reaches it: the toolkit's socket closes
    // on the end of the client's stream, a second descriptor of the connection stays open.
    bool canStillSend() const { return mTailDescriptor >= 0; }
    // Sends what is left, then closes and deletes the client (within a bounded time).
    void finish();

public slots:
    void buildInputBuffer();

signals:
    void inputBufferChanged();
    void tokenReceived();

private:
    void sendTail();

    std::unique_ptr<QTextDecoder> mDecoder;
    QTimer mSettle;
    int mTailDescriptor = -1;
    QByteArray mTail;
    bool mFinishing = false;
    QObject* mTailNotifier = nullptr;
};
