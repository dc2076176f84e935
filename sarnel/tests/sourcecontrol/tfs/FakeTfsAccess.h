#pragma once

#include "SourceControl/Tfs/TfsAccess.h"

#include <QHash>
#include <QList>
#include <QStringList>

#include <atomic>
#include <functional>
#include <mutex>

// One status record as the fake component hands it out.
struct FakeTfsStatus
{
    QString serverPath;
    QString movedPath;
    QString localPath;
    int headRevision = 0;
    int haveRevision = 0;
    int baseRevision = 0;
    int headAction = 0;
    int action = 0;
    int locked = 0;
    int isMapped = 0;
    int hasUnresolvedConflicts = 0;
    QString otherUsers;
};

// What one call of the fake answers.
struct FakeTfsAnswer
{
    TfsCom::HRESULT result = TfsCom::S_OK;
    QString error;
    QList<FakeTfsStatus> stats;
    // The string enumerators in the order of the method's arguments.
    QList<QStringList> lists;
    // The out description text.
    QString text;
};

// One recorded call: the method's name and its arguments as text. Arrays are written as
// "[a|b]" and a null array as "null"; flags as "0"/"1".
struct FakeTfsCall
{
    QString method;
    QStringList arguments;
};

// The team-server access component of the tests: registered for the component's class id
// while it lives, every instance created reports to it. Answers come from handlers per method
// name (an empty answer without one).
class FakeTfsServer
{
public:
    using Handler = std::function<FakeTfsAnswer(const FakeTfsCall&)>;

    FakeTfsServer();
    ~FakeTfsServer();

    void on(const QString& method, Handler handler);
    void answer(const QString& method, const FakeTfsAnswer& answer);
    QList<FakeTfsCall> calls() const;
    QStringList methods() const;
    QList<FakeTfsCall> callsOf(const QString& method) const;
    void clearCalls();
    // Instances created and released, to check that every execute releases its instance.
    int created() const { return mCreated; }
    int alive() const { return mAlive; }
    // Whether every call came while the calling thread had an apartment.
    bool callsInApartment() const { return mAllInApartment; }

    // Used by the instances.
    FakeTfsAnswer call(const QString& method, const QStringList& arguments);
    std::atomic<int> mCreated { 0 };
    std::atomic<int> mAlive { 0 };
    std::atomic<bool> mAllInApartment { true };

private:
    mutable std::mutex mMutex;
    QList<FakeTfsCall> mCalls;
    QHash<QString, Handler> mHandlers;
};

// Converts for tests of the value layer: an enumerator over the given strings or records.
TfsCom::IEnumVARIANT* fakeStringEnumerator(const QStringList& strings);
TfsCom::IEnumVARIANT* fakeStatusEnumerator(const QList<FakeTfsStatus>& stats);
// How many fake records and enumerators are alive (leak checks).
int fakeObjectsAlive();
