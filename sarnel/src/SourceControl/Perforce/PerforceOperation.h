#pragma once

#include "SourceControl/Perforce/P4Connection.h"
#include "SourceControl/SourceControlOperation.h"
#include "SourceControl/SourceControlOperations.h"

// A Perforce operation: a framework operation with the connection snapshot taken when the
// provider built it. prepare readies the provider's connection for that snapshot.
template <class Base>
class P4Operation : public Base
{
public:
    template <class... Args>
    explicit P4Operation(const P4ConnectionInfo& info, Args&&... args) : Base(std::forward<Args>(args)...), mInfo(info)
    {
    }

    void prepare() override { mInfo.connectToServer(); }
    const P4ConnectionInfo& connectionInfo() const { return mInfo; }

protected:
    P4ConnectionInfo mInfo;
};

// The base of the operations that exist only for Perforce.
class PerforceOperation : public P4Operation<SourceControlOperation>
{
    Q_OBJECT

public:
    explicit PerforceOperation(const P4ConnectionInfo& info) : P4Operation(info, qint16(0)) {}
};
