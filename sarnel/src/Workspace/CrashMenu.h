#pragma once

#include <QMenu>

class QMenuBar;

// "Crash", under test automation only: ends the process through a chosen kind of fault, so
// that crash handling and reporting can be exercised.
class CrashMenu : public QMenu
{
    Q_OBJECT
public:
    explicit CrashMenu(QMenuBar* menuBar);

public slots:
    void crashNullPointer();
    void crashInvalidIndex();
    void crashStackOverflow();
    void crashOutOfMemory();
    void crashDivideByZero();
    void crashInThread();
    void crashViaAbort();
    void crashViaQFatal();
};
