/*
 * Writes a start line and a duration line around each named phase; restart closes the running
 * phase before it opens the next, and the destructor closes the last. A null name means no phase,
 * so a default-built timer stays silent.
 */
#include "ScopedLoadTimer.h"

#include <QDebug>

Q_LOGGING_CATEGORY(zevoLoadTiming, "zevo.loadtiming")

ScopedLoadTimer::ScopedLoadTimer(const QString& name)
{
    restart(name);
}

ScopedLoadTimer::~ScopedLoadTimer()
{
    logElapsed();
}

void ScopedLoadTimer::restart(const QString& name)
{
    // Must come first, while the old name and start time are still there.
    logElapsed();
    mName = name;
    start();
    mTimer.restart();
}

void ScopedLoadTimer::logElapsed()
{
    if (mName.isNull() || !mTimer.isValid())
        return;
    const float ms = float(mTimer.nsecsElapsed()) / 1000000.0f;
    qCDebug(zevoLoadTiming).noquote() << QStringLiteral("[%1]: Time taken is %2ms").arg(mName).arg(double(ms), 0, 'f', 2);
}

void ScopedLoadTimer::start()
{
    if (mName.isNull())
        return;
    qCDebug(zevoLoadTiming).noquote() << QStringLiteral("[%1]: Time started").arg(mName);
}
