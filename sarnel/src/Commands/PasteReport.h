#pragma once

#include <QMap>
#include <QObject>
#include <QStringList>

// What one paste changed to fit its destination (modifications) and what made it impossible
// (errors), each message with the number of objects it applies to. Once cancelled, a report
// stays cancelled and the command that owns it undoes the paste.
class PasteReport : public QObject
{
public:
    using Messages = QMap<QString, int>;

    void addModification(const QString& message) { ++mModifications[message]; }
    void addError(const QString& message) { ++mErrors[message]; }
    const Messages& modifications() const { return mModifications; }
    const Messages& errors() const { return mErrors; }

    bool isCancelled() const { return mCancelled; }
    // Forgets every message and the cancelled state, for a new run of a command that keeps its report.
    void clear()
    {
        mModifications.clear();
        mErrors.clear();
        mCancelled = false;
    }
    void cancel() { mCancelled = true; }

    // The "Paste Error" box when there are errors; the paste is cancelled however it closes.
    void showErrors();
    // The "Paste" confirmation when there are modifications; "Cancel" cancels the paste.
    void confirmModifications();

    // One line per message in text order, each "pluralize(one|many)" resolved by its count.
    static QStringList expandedMessages(const Messages& messages);

private:
    Messages mModifications;
    Messages mErrors;
    bool mCancelled = false;
};
