#pragma once

#include <QWidget>

// The hidden widget through which GUI test automation drives the tool; created only under test
// automation. Stand-in in part: of its automation hooks only the script run exists.
class SquishHelper : public QWidget
{
    Q_OBJECT

public:
    explicit SquishHelper(QWidget* parent = nullptr);

public slots:
    // Evaluates the script as the console does; the console's reply, null while it is incomplete.
    QString runScript(const QString& script);
};
