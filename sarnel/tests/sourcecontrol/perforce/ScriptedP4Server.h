#pragma once

#include "SourceControl/Perforce/P4Kit.h"

#include <QByteArrayList>
#include <QHash>
#include <QList>
#include <QSet>

#include <functional>
#include <mutex>
#include <utility>

// An in-process server behind the client kit: records every call made on its connections and
// answers commands from a script of replies.
class ScriptedP4Server : public ClientApiBackend
{
public:
    struct Call
    {
        QByteArray name;
        QByteArrayList values;
    };
    using Fields = QList<std::pair<QByteArray, QByteArray>>;
    // Answers one run of a command.
    using Reply = std::function<void(const QByteArrayList& arguments, ClientUser* ui)>;

    ScriptedP4Server();
    ~ScriptedP4Server() override;

    std::unique_ptr<ClientApiSession> createSession() override;

    // The reply to a command; without one a command reports nothing.
    void on(const QByteArray& command, Reply reply);
    // Ports whose connection cannot be opened.
    void setUnreachable(const QByteArray& port, bool unreachable = true);
    // The connection is reported dropped from now on.
    void dropConnections();

    QList<Call> calls() const;
    // The names of the calls made, in order.
    QByteArrayList callNames() const;
    int count(const QByteArray& callName) const;
    // Each command as "name arg1 arg2".
    QByteArrayList commands() const;
    void clearCalls();
    // The answers the tool gave to prompts and the forms it sent.
    QByteArrayList promptAnswers() const;
    QByteArrayList forms() const;

    // Helpers for replies.
    static void sendRecord(ClientUser* ui, const Fields& fields);
    static void sendMessage(ClientUser* ui, int severity, const QByteArray& text);
    QByteArray prompt(ClientUser* ui, const QByteArray& message);
    QByteArray inputForm(ClientUser* ui);

private:
    friend class ScriptedSession;
    void record(const QByteArray& name, const QByteArrayList& values);

    mutable std::mutex mMutex;
    QList<Call> mCalls;
    QHash<QByteArray, Reply> mReplies;
    QSet<QByteArray> mUnreachable;
    QByteArrayList mPromptAnswers;
    QByteArrayList mForms;
    bool mDropped = false;
};
