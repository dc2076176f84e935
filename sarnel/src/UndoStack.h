#pragma once

#include <QStringList>
#include <QUndoStack>

// The undo stack of one data set. Knows while it is undoing or redoing, so that
// no edit is recorded from inside an undo or redo.
class UndoStack : public QUndoStack
{
    Q_OBJECT
public:
    explicit UndoStack(QObject* parent = nullptr);

    bool isUndoing() const { return mUndoing; }
    bool isRedoing() const { return mRedoing; }
    // The reasons the last undo could not restore its step (which then stayed on the undo
    // side); empty after an undo that succeeded.
    const QStringList& lastUndoFailures() const { return mUndoFailures; }

public slots:
    void undo();
    void redo();

private:
    bool mUndoing = false;
    bool mRedoing = false;
    QStringList mUndoFailures;
};
