#pragma once

#include "Framework/LoggingHistory.h"

#include <QWidget>

class ConsoleTextEdit;
class QCheckBox;
class QComboBox;

// The console's log page: the application's recent log messages with their times, coloured
// by level, filtered by category and by the verbose switch, and updated as messages arrive
// (from any thread, through queued connections) or repeat.
class LoggingWidget : public QWidget
{
    Q_OBJECT
public:
    explicit LoggingWidget(QWidget* parent = nullptr);

    ConsoleTextEdit* messageView() const { return mView; }
    QComboBox* categoryFilter() const { return mFilter; }
    QCheckBox* verboseSwitch() const { return mVerbose; }

    // The line of one message as the view shows it: time, text and repeat count.
    static QString messageLine(const LoggingHistory::Message& message);

public slots:
    bool isFiltered(const LoggingHistory::Message& message) const;
    void addMessage(const LoggingHistory::Message& message);
    void replaceLastMessage(const LoggingHistory::Message& message);
    void repopulate();

private:
    ConsoleTextEdit* mView;
    QComboBox* mFilter;
    QCheckBox* mVerbose;
};
