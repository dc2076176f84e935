/*
 * Plays a Perforce server inside the test process: it installs itself as the client API's backend
 * and answers a command with the reply a test registered for it. Sessions keep no state of their
 * own but refer to the one server object, which must outlive them. Recorded calls, replies,
 * unreachable ports and the dropped flag sit behind one mutex, because tests and worker threads
 * use them at the same time.
 */
#include "ScriptedP4Server.h"

class ScriptedSession : public ClientApiSession
{
public:
    explicit ScriptedSession(ScriptedP4Server& server) : mServer(server) {}

    void note(const QByteArray& call, const QList<QByteArray>& values) override { mServer.record(call, values); }

    // An unreachable port reports a fatal error and leaves the dropped state as it was; a
    // successful connect clears it for all sessions, since they share the server's flag.
    void init(const ClientApi& api, Error* error) override
    {
        std::lock_guard<std::mutex> lock(mServer.mMutex);
        if (mServer.mUnreachable.contains(api.GetPort()))
            error->Set(Error::E_FATAL, "Connect to server failed; check $P4PORT.\nTCP connect to " + api.GetPort()
                                           + " failed.");
        else
            mServer.mDropped = false;
    }

    void final(Error*) override {}

    bool dropped() const override
    {
        std::lock_guard<std::mutex> lock(mServer.mMutex);
        return mServer.mDropped;
    }

    // The reply is copied under the lock but called without it: prompt() and inputForm() take the
    // same mutex, which is not recursive. A command without a reply gives no output and just
    // finishes.
    void run(const ClientApi&, const QByteArray& command, const QList<QByteArray>& arguments, ClientUser* ui) override
    {
        ScriptedP4Server::Reply reply;
        {
            std::lock_guard<std::mutex> lock(mServer.mMutex);
            reply = mServer.mReplies.value(command);
        }
        if (reply)
            reply(arguments, ui);
        ui->Finished();
    }

private:
    ScriptedP4Server& mServer;
};

ScriptedP4Server::ScriptedP4Server()
{
    installClientApiBackend(this);
}

ScriptedP4Server::~ScriptedP4Server()
{
    installClientApiBackend(nullptr);
}

std::unique_ptr<ClientApiSession> ScriptedP4Server::createSession()
{
    return std::make_unique<ScriptedSession>(*this);
}

void ScriptedP4Server::on(const QByteArray& command, Reply reply)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mReplies.insert(command, std::move(reply));
}

void ScriptedP4Server::setUnreachable(const QByteArray& port, bool unreachable)
{
    std::lock_guard<std::mutex> lock(mMutex);
    if (unreachable)
        mUnreachable.insert(port);
    else
        mUnreachable.remove(port);
}

// Lasts until the next successful init().
void ScriptedP4Server::dropConnections()
{
    std::lock_guard<std::mutex> lock(mMutex);
    mDropped = true;
}

void ScriptedP4Server::record(const QByteArray& name, const QByteArrayList& values)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mCalls.append({name, values});
}

QList<ScriptedP4Server::Call> ScriptedP4Server::calls() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mCalls;
}

// The lists are built under the lock: a copy of the shared call list read outside it would race
// with the worker's next append, which decides on the share count without ordering.
QByteArrayList ScriptedP4Server::callNames() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    QByteArrayList names;
    for (const Call& call : mCalls)
        names << call.name;
    return names;
}

int ScriptedP4Server::count(const QByteArray& callName) const
{
    return int(callNames().count(callName));
}

// Keeps the "Run" calls alone, with their values joined by spaces: "sync", "-n" and "x" become
// "sync -n x".
QByteArrayList ScriptedP4Server::commands() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    QByteArrayList commands;
    for (const Call& call : mCalls)
        if (call.name == "Run")
            commands << call.values.join(' ');
    return commands;
}

// Registered replies and unreachable ports stay.
void ScriptedP4Server::clearCalls()
{
    std::lock_guard<std::mutex> lock(mMutex);
    mCalls.clear();
}

QByteArrayList ScriptedP4Server::promptAnswers() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mPromptAnswers;
}

QByteArrayList ScriptedP4Server::forms() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mForms;
}

void ScriptedP4Server::sendRecord(ClientUser* ui, const Fields& fields)
{
    StrDict record;
    for (const auto& field : fields)
        record.SetVar(field.first, field.second);
    ui->OutputStat(&record);
}

void ScriptedP4Server::sendMessage(ClientUser* ui, int severity, const QByteArray& text)
{
    Error error;
    error.Set(severity, text);
    ui->Message(&error);
}

QByteArray ScriptedP4Server::prompt(ClientUser* ui, const QByteArray& message)
{
    QByteArray answer;
    Error error;
    // Called before the lock is taken, because it runs client code, and a call from there back
    // into this object would wait for the mutex forever.
    ui->Prompt(message, answer, true, &error);
    std::lock_guard<std::mutex> lock(mMutex);
    mPromptAnswers << answer;
    return answer;
}

QByteArray ScriptedP4Server::inputForm(ClientUser* ui)
{
    QByteArray form;
    Error error;
    // Without the lock, for the same reason as in prompt().
    ui->InputData(&form, &error);
    std::lock_guard<std::mutex> lock(mMutex);
    mForms << form;
    return form;
}
