#pragma once

#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QString>

// The timings of loads and saves: debug lines the log file keeps (category "zevo.loadtiming").
Q_DECLARE_LOGGING_CATEGORY(zevoLoadTiming)

// Times one named phase of a load or save and writes its start and duration as debug lines.
class ScopedLoadTimer
{
public:
    ScopedLoadTimer() = default;
    explicit ScopedLoadTimer(const QString& name);
    ~ScopedLoadTimer();
    ScopedLoadTimer(const ScopedLoadTimer&) = delete;
    ScopedLoadTimer& operator=(const ScopedLoadTimer&) = delete;

    // Ends the current phase and starts the named one.
    void restart(const QString& name);
    void logElapsed();
    void start();

private:
    QString mName;
    QElapsedTimer mTimer;
};
