/*
 * Implements the client kit's calls on top of an exchangeable session, which does the actual work.
 * ClientApi takes its session from the installed back-end when it is constructed, keeps the
 * settings, and forwards Init, Final and Run. Init and Final set the open state that Run and
 * Dropped depend on. Results come back through ClientUser, whose Message splits information from
 * errors; Error and StrDict carry the contents.
 */
#include "SourceControl/Perforce/P4Kit.h"

#include <QByteArrayList>

#include <atomic>
#include <cstring>

#include <unistd.h>

namespace
{
const char* const NotAvailable = "Perforce client kit not available";

std::atomic<ClientApiBackend*> gBackend{nullptr};

// The default: no library on this machine, so no connection ever opens.
class UnavailableSession : public ClientApiSession
{
public:
    void init(const ClientApi&, Error* error) override { error->Set(Error::E_FAILED, NotAvailable); }
    void final(Error*) override {}
    bool dropped() const override { return true; }
    // Never reached: ClientApi::Run refuses while the connection is not open.
    void run(const ClientApi&, const QByteArray&, const QList<QByteArray>&, ClientUser*) override {}
};

// Character-set names and their translation codes.
const char* const CharsetNames[] = {
    "utf8-bom",  "utf8",       "utf16",    "utf16-nobom", "utf16be",  "utf16be-nobom",
    "utf32",     "utf32-nobom", "utf32be", "utf32be-nobom", "iso8859-1", "winansi",
    "macosroman", "iso8859-15", "shiftjis", "eucjp",      "iso8859-5", "koi8-r",
    "cp1251",    "cp949",      "cp936",    "cp950",
};
} // namespace

void Error::Clear()
{
    mSeverity = E_EMPTY;
    mMessages.clear();
}

void Error::Set(int severity, const QByteArray& text)
{
    // The severity only rises: E_FAILED with "a", then E_WARN with "b", leaves E_FAILED, and Fmt
    // gives "b" before "a".
    mMessages.append(text);
    if (severity > mSeverity)
        mSeverity = severity;
}

QByteArray Error::Fmt(bool newline) const
{
    QByteArrayList parts;
    for (int i = mMessages.size() - 1; i >= 0; --i)
        parts.append(mMessages.at(i));
    if (!newline)
        return parts.join('\n');
    QByteArray text;
    for (const QByteArray& part : parts)
        text += part + '\n';
    return text;
}

const QByteArray* StrDict::GetVar(const QByteArray& name) const
{
    // The pointer leads into the record's own hash, so it must not be kept past a change to the
    // record or its end.
    const auto it = mValues.constFind(name);
    return it == mValues.constEnd() ? nullptr : &it.value();
}

void StrDict::SetVar(const QByteArray& name, const QByteArray& value)
{
    if (!mValues.contains(name))
        mNames.append(name);
    mValues.insert(name, value);
}

ClientUser::~ClientUser() = default;

void ClientUser::Message(Error* error)
{
    if (error->IsInfo())
    {
        const QByteArray text = error->Fmt(false);
        OutputInfo('0', text.constData());
    }
    else
        HandleError(error);
}

void ClientUser::HandleError(Error* error)
{
    const QByteArray text = error->Fmt(true);
    OutputError(text.constData());
}

void ClientUser::OutputError(const char*) {}
void ClientUser::OutputInfo(char, const char*) {}
void ClientUser::OutputText(const char*, int) {}
void ClientUser::OutputStat(StrDict*) {}

void ClientUser::Prompt(const QByteArray&, QByteArray& response, bool, Error*)
{
    response.clear();
}

void ClientUser::InputData(QByteArray* buffer, Error* error)
{
    buffer->clear();
    error->Set(Error::E_FAILED, "No input available");
}

void ClientUser::Finished() {}

int CharSetApi::Lookup(const char* name, const void*)
{
    if (!name)
        return CSLOOKUP_ERROR;
    const int count = int(sizeof(CharsetNames) / sizeof(CharsetNames[0]));
    // Codes are list positions counted from 1, so reordering the list changes them: "utf8" at
    // index 1 gives 2. 0 stays free for connectToServer, which passes it for an empty character
    // set.
    for (int i = 0; i < count; ++i)
        if (std::strcmp(name, CharsetNames[i]) == 0)
            return i + 1;
    return CSLOOKUP_ERROR;
}

ClientApiSession::~ClientApiSession() = default;
void ClientApiSession::note(const QByteArray&, const QList<QByteArray>&) {}
ClientApiBackend::~ClientApiBackend() = default;

void installClientApiBackend(ClientApiBackend* backend)
{
    gBackend.store(backend);
}

ClientApi::ClientApi()
{
    // Read once per connection: a back-end installed later does not affect this one. A back-end
    // that returns no session leads to the default too.
    ClientApiBackend* backend = gBackend.load();
    if (backend)
        mSession = backend->createSession();
    if (!mSession)
        mSession = std::make_unique<UnavailableSession>();
}

ClientApi::~ClientApi() = default;

void ClientApi::SetCharset(const char* name)
{
    mCharset = name;
    mSession->note("SetCharset", {mCharset});
}

void ClientApi::SetTrans(int output, int content, int fnames, int dialog)
{
    mTrans = output;
    mSession->note("SetTrans", {QByteArray::number(output), QByteArray::number(content),
                                QByteArray::number(fnames), QByteArray::number(dialog)});
}

void ClientApi::SetProtocol(const char* variable, const char* value)
{
    mProtocols.insert(variable, value);
    mSession->note("SetProtocol", {QByteArray(variable), QByteArray(value)});
}

void ClientApi::SetHost(const char* host)
{
    mHost = host;
    mSession->note("SetHost", {mHost});
}

void ClientApi::SetUser(const char* user)
{
    mUser = user;
    mSession->note("SetUser", {mUser});
}

void ClientApi::SetClient(const char* client)
{
    mClient = client;
    mSession->note("SetClient", {mClient});
}

void ClientApi::SetPort(const char* port)
{
    mPort = port;
    mSession->note("SetPort", {mPort});
}

void ClientApi::Init(Error* error)
{
    mSession->note("Init", {mPort});
    mSession->init(*this, error);
    // The caller's error decides, so one that already holds a failure leaves the connection closed
    // even after a successful init.
    mOpen = !error->Test();
}

int ClientApi::Final(Error* error)
{
    mSession->note("Final", {});
    // Without an open connection the session's final is skipped, so a repeated Final or one after
    // a failed Init only notes the call and tests the error.
    if (mOpen)
        mSession->final(error);
    mOpen = false;
    return error->Test() ? 1 : 0;
}

int ClientApi::Dropped() const
{
    return !mOpen || mSession->dropped();
}

void ClientApi::SetArgv(int argc, char* const* argv)
{
    mArguments.clear();
    for (int i = 0; i < argc; ++i)
        mArguments.append(QByteArray(argv[i]));
    mSession->note("SetArgv", mArguments);
}

void ClientApi::Run(const char* command, ClientUser* ui)
{
    // The arguments are taken and cleared before anything else, so they serve one Run only, even a
    // refused one, and a Run started from a callback does not inherit them.
    const QList<QByteArray> arguments = mArguments;
    mArguments.clear();
    mSession->note("Run", QList<QByteArray>{QByteArray(command)} + arguments);
    if (!mOpen)
    {
        // A refused command still ends with a message and Finished, so a handler that completes on
        // Finished, as P4CmdRevert does, is not left waiting.
        Error error;
        error.Set(Error::E_FAILED, NotAvailable);
        ui->Message(&error);
        ui->Finished();
        return;
    }
    mSession->run(*this, command, arguments, ui);
}

QByteArray p4EnvironmentValue(const char* name)
{
    static const char* const Known[] = {"P4PORT", "P4HOST", "P4USER", "P4CLIENT", "P4PASSWD", "P4CHARSET"};
    bool known = false;
    for (const char* k : Known)
        known = known || std::strcmp(k, name) == 0;
    if (!known)
        return {};
    const QByteArray value = qgetenv(name);
    if (!value.isEmpty() || std::strcmp(name, "P4HOST") != 0)
        return value;
    // The last byte stays zero, so a name cut off at 255 characters is still terminated.
    char host[256] = {};
    if (gethostname(host, sizeof(host) - 1) != 0)
        return {};
    return QByteArray(host);
}
