#pragma once

#include "SourceControl/SourceControlOperation.h"
#include "SourceControl/Tfs/TfsAccess.h"
#include "SourceControl/Tfs/TfsOperations.h"

// One execute's use of the component: creation, the server and workspace arguments, and the
// family's failure reports. A failure sets the operation's error text (emitting resultChanged)
// and logs it as a warning; the caller then returns.
class TfsSession
{
public:
    TfsSession(SourceControlOperation& operation, const TfsConnectionSettings& settings);

    // Creates the component; false (reported) when creation fails.
    bool open(int line);
    // False (reported) for a failing result code.
    bool succeeded(TfsCom::HRESULT hr, int line);
    ITfsAccess* operator->() const { return mCom.get(); }
    TfsCom::BSTR server() const { return mServer; }
    TfsCom::BSTR workspace() const { return mWorkspace; }
    QList<SourceControlFileStat> stats(const TfsValues::Enumerator& enumerator) const
    {
        return TfsValues::readStats(enumerator.get(), mSettings.serverUrl);
    }
    // The family's text for a failing call, without reporting it.
    QString callFailureText(TfsCom::HRESULT hr, int line) const;

private:
    SourceControlOperation& mOperation;
    const TfsConnectionSettings& mSettings;
    TfsComInterface mCom;
    TfsValues::Bstr mServer;
    TfsValues::Bstr mWorkspace;
};
