#pragma once

#include <QList>
#include <QWidget>

class ManagedObject;
class UndoStack;

// The hidden widget through which GUI test automation drives the tool: it runs script input
// as the console does, finds managed objects by script expression, and rewinds and replays the
// first window's undo history between test steps. Created only under test automation.
class SquishHelper : public QWidget
{
    Q_OBJECT

public:
    explicit SquishHelper(QWidget* parent = nullptr);

    // A new helper when test automation is enabled; null otherwise.
    static SquishHelper* create();

    const QList<int>& savedUndoIndices() const { return mSavedIndices; }

public slots:
    // Evaluates the script as the console does; the console's reply, null while it is incomplete.
    QString runScript(const QString& script);
    // The managed object the expression evaluates to in the latest script environment; null for
    // anything else or without one.
    ManagedObject* lookupManagedObject(const QString& expression);
    void saveUndoStack();
    void restoreUndoStack();
    void reapplyUndoStack();

private:
    // The undo stack of the first open window's project; null without one.
    static UndoStack* undoStack();

    QList<int> mSavedIndices;
};
