#pragma once

#include "ManagedObject.h"

#include <QByteArray>

// A recorded profiler session. Its recorded graph data lies in a data file beside the
// session's object file and is written when the session's file is saved.
class ProfilerSession : public ManagedObject
{
    Q_OBJECT
public:
    Q_INVOKABLE ProfilerSession();
    ~ProfilerSession() override;

    static QString graphDataFileName() { return QStringLiteral("session.graphdata"); }

    // The folder of the session's object file; empty while the session has no file.
    QString dataFolder() const;
    QString graphDataPath() const;

    // The data given to the session, else what its data file holds.
    QByteArray graphData() const;
    // Held in memory and written with every save of the session's file from then on, so
    // that a save that is rolled back loses nothing.
    void setGraphData(const QByteArray& data);

    // The data file: backed up with the session's file and removed with it.
    QStringList ownedFilePaths() const override;
    bool writeData(QString* errorMessage) override;

private:
    QByteArray mGraphData;
    bool mHoldsGraphData = false;
};
