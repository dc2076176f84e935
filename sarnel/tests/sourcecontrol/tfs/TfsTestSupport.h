#pragma once

#include "FakeTfsAccess.h"

#include "SourceControl/SourceControlOperation.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

// Runs the operation as the worker thread does, on this thread; it must report exactly once.
inline void runTfsOperation(SourceControlOperation& operation)
{
    QSignalSpy done(&operation, &SourceControlOperation::resultChanged);
    operation.prepare();
    operation.execute();
    EXPECT_EQ(done.count(), 1) << "an operation reports once";
}

// A status record of the fake with the fields most tests set.
inline FakeTfsStatus fakeStatus(const QString& serverPath, const QString& localPath, int action = 0,
    int head = 1, int have = 1)
{
    FakeTfsStatus status;
    status.serverPath = serverPath;
    status.localPath = localPath;
    status.action = action;
    status.headRevision = head;
    status.haveRevision = have;
    return status;
}

inline FakeTfsAnswer fakeStats(const QList<FakeTfsStatus>& stats, const QString& error = QString())
{
    FakeTfsAnswer answer;
    answer.stats = stats;
    answer.error = error;
    return answer;
}

constexpr const char* TestServer = "http://tfs:8080/Collection";
