#pragma once

#include "SourceControl/Perforce/P4Connection.h"
#include "SourceControl/SourceControlOperation.h"
#include "SourceControl/SourceControlProvider.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

// Text for ".txt", binary for ".wav", the server's choice otherwise.
class SuffixTypes : public SourceControlFileTypeResolver
{
public:
    SourceControlFileType::Type fileType(const QString& path) const override
    {
        if (path.endsWith(QLatin1String(".txt")))
            return SourceControlFileType::Text;
        if (path.endsWith(QLatin1String(".wav")))
            return SourceControlFileType::Binary;
        return SourceControlFileType::Auto;
    }
};

// Settings of a test connection to the scripted server.
inline P4ConnectionInfo testConnectionInfo(P4Connection* connection)
{
    P4ConnectionInfo info;
    info.port = QStringLiteral("1666");
    info.host = QStringLiteral("PC1");
    info.user = QStringLiteral("alice");
    info.connection = connection;
    return info;
}

// Runs the operation as the worker thread does, on this thread; it must report once.
inline void runOperation(SourceControlOperation& operation)
{
    QSignalSpy done(&operation, &SourceControlOperation::resultChanged);
    operation.prepare();
    operation.execute();
    EXPECT_EQ(done.size(), 1);
}
