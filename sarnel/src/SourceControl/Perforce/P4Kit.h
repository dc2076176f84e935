#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>

#include <memory>

// The version-control client kit, reduced to what the provider calls. The calls keep the kit's
// names and contract: setters take effect for later commands, Run is synchronous and delivers
// everything through the ClientUser callbacks. Without an installed back-end Init fails with
// "Perforce client kit not available".

// The kit's error object: a severity and its messages, the most recent last.
class Error
{
public:
    enum Severity
    {
        E_EMPTY = 0,
        E_INFO = 1,
        E_WARN = 2,
        E_FAILED = 3,
        E_FATAL = 4,
    };

    int GetSeverity() const { return mSeverity; }
    bool Test() const { return mSeverity >= E_FAILED; }
    bool IsInfo() const { return mSeverity == E_INFO; }
    void Clear();
    // Resets the severity only; the messages stay.
    void SetSeverity(int severity) { mSeverity = severity; }
    // Adds one message and raises the severity to at least the given one.
    void Set(int severity, const QByteArray& text);
    // All messages, the most recent first; with newline each is followed by "\n", else they are
    // joined with "\n".
    QByteArray Fmt(bool newline = true) const;
    const QList<QByteArray>& messages() const { return mMessages; }

private:
    int mSeverity = E_EMPTY;
    QList<QByteArray> mMessages;
};

// Tagged output: field names to values.
class StrDict
{
public:
    // The value of a field, null when the record has none.
    const QByteArray* GetVar(const QByteArray& name) const;
    void SetVar(const QByteArray& name, const QByteArray& value);
    QList<QByteArray> names() const { return mNames; }

private:
    QHash<QByteArray, QByteArray> mValues;
    QList<QByteArray> mNames;
};

// Receives what a command reports. The defaults pass informational messages to OutputInfo and
// warnings and errors to HandleError, which formats them for OutputError.
class ClientUser
{
public:
    virtual ~ClientUser();

    virtual void Message(Error* error);
    virtual void HandleError(Error* error);
    virtual void OutputError(const char* text);
    virtual void OutputInfo(char level, const char* text);
    virtual void OutputText(const char* data, int length);
    virtual void OutputStat(StrDict* record);
    // A question of the server; the answer goes into response.
    virtual void Prompt(const QByteArray& message, QByteArray& response, bool noEcho, Error* error);
    // The form a command reads from the tool ("client -i", "change -i").
    virtual void InputData(QByteArray* buffer, Error* error);
    virtual void Finished();
};

// Translation codes and character-set names.
class CharSetApi
{
public:
    enum
    {
        CSLOOKUP_ERROR = -1
    };
    // The code of a character-set name; CSLOOKUP_ERROR for a name the kit does not list.
    static int Lookup(const char* name, const void* environment = nullptr);
};

class ClientApi;

// One connection's counterpart behind the kit: the real library or a test server.
class ClientApiSession
{
public:
    virtual ~ClientApiSession();
    // Every call made on the connection, with its values, for the back-end's records.
    virtual void note(const QByteArray& call, const QList<QByteArray>& values);
    virtual void init(const ClientApi& api, Error* error) = 0;
    virtual void final(Error* error) = 0;
    virtual bool dropped() const = 0;
    virtual void run(const ClientApi& api, const QByteArray& command, const QList<QByteArray>& arguments,
                     ClientUser* ui) = 0;
};

// Creates the sessions of a process's connections.
class ClientApiBackend
{
public:
    virtual ~ClientApiBackend();
    virtual std::unique_ptr<ClientApiSession> createSession() = 0;
};

// Installs the back-end of later connections (not owned); null restores the default, whose
// connections never open.
void installClientApiBackend(ClientApiBackend* backend);

class ClientApi
{
public:
    ClientApi();
    virtual ~ClientApi();

    void SetCharset(const char* name);
    void SetTrans(int output, int content = -2, int fnames = -2, int dialog = -2);
    void SetProtocol(const char* variable, const char* value);
    void SetHost(const char* host);
    void SetUser(const char* user);
    void SetClient(const char* client);
    void SetPort(const char* port);
    QByteArray GetPort() const { return mPort; }
    QByteArray GetHost() const { return mHost; }
    QByteArray GetUser() const { return mUser; }
    QByteArray GetClient() const { return mClient; }
    QByteArray GetCharset() const { return mCharset; }
    int outputTranslation() const { return mTrans; }
    bool protocol(const QByteArray& variable) const { return mProtocols.contains(variable); }

    void Init(Error* error);
    int Final(Error* error);
    int Dropped() const;
    // The arguments of the next Run; copied.
    void SetArgv(int argc, char* const* argv);
    void Run(const char* command, ClientUser* ui);

private:
    std::unique_ptr<ClientApiSession> mSession;
    QByteArray mPort;
    QByteArray mHost;
    QByteArray mUser;
    QByteArray mClient;
    QByteArray mCharset;
    int mTrans = 0;
    QHash<QByteArray, QByteArray> mProtocols;
    QList<QByteArray> mArguments;
    bool mOpen = false;
};

// The kit's reading of the environment for new settings: P4PORT, P4HOST, P4USER, P4CLIENT,
// P4PASSWD and P4CHARSET only; unset gives empty, except P4HOST, which falls back to the
// computer's name.
QByteArray p4EnvironmentValue(const char* name);
