#pragma once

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

public slots:
    void undo();
    void redo();

private:
    bool mUndoing = false;
    bool mRedoing = false;
};
