#pragma once

#include "BankBuilder.h"

#include <QEventLoop>
#include <QObject>
#include <QStringList>
#include <QTimer>

// Starts the builder on its own thread and runs this thread's events until it finishes. Its
// signals arrive here through queued connections: a signal spy on them would record them on the
// build thread, unordered with this thread's reads. The texts of the errors it reported; false
// when it did not finish within the time.
inline bool buildAndWait(BankBuilder& builder, QStringList* errors, int milliseconds = 60000)
{
    QEventLoop loop;
    QObject receiver;
    bool finished = false;
    errors->clear();
    QObject::connect(
        &builder, &BankBuilder::error, &receiver,
        [errors](const QString& message, const QString&) { errors->append(message); }, Qt::QueuedConnection);
    QObject::connect(
        &builder, &BankBuilder::finished, &receiver,
        [&] {
            finished = true;
            loop.quit();
        },
        Qt::QueuedConnection);
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    builder.start();
    loop.exec();
    return finished;
}
