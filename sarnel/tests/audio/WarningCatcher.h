/*
 * Swaps in a Qt message handler for the object's lifetime and gathers warning texts in one static
 * list, which the handler can reach because it is a plain function with no object.
 */
#pragma once

#include <QStringList>
#include <QtGlobal>

// Collects the Qt warnings written while it lives (failed engine calls among them).
class WarningCatcher
{
public:
    WarningCatcher()
    {
        caughtWarnings().clear();
        mPrevious = qInstallMessageHandler(&WarningCatcher::handler);
    }
    ~WarningCatcher() { qInstallMessageHandler(mPrevious); }
    WarningCatcher(const WarningCatcher&) = delete;
    WarningCatcher& operator=(const WarningCatcher&) = delete;

    const QStringList& caught() const { return caughtWarnings(); }
    void clear() { caughtWarnings().clear(); }

private:
    static QStringList& caughtWarnings()
    {
        static QStringList caught;
        return caught;
    }
    static void handler(QtMsgType type, const QMessageLogContext&, const QString& message)
    {
        // Messages of other types are dropped, not passed on to the previous handler.
        if (type == QtWarningMsg)
            caughtWarnings() << message;
    }
    QtMessageHandler mPrevious;
};
