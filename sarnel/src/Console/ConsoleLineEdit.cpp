#include "ConsoleLineEdit.h"

#include <QKeyEvent>

#include <limits>

ConsoleLineEdit::ConsoleLineEdit(QWidget* parent)
    : QLineEdit(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    // A pasted script of any length is taken whole, never cut at the toolkit's default limit.
    setMaxLength(std::numeric_limits<int>::max());
    connect(this, &QLineEdit::returnPressed, this, &ConsoleLineEdit::emitTextEntered);
}

void ConsoleLineEdit::emitTextEntered()
{
    const QString entered = text();
    if (entered.isEmpty())
        return;
    emit textEntered(entered);
    if (mHistory.isEmpty() || mHistory.last() != entered)
        mHistory.append(entered);
    mHistoryPosition = 0;
    clear();
}

void ConsoleLineEdit::showHistoryEntry()
{
    setText(mHistoryPosition == 0 ? QString() : mHistory.at(mHistory.size() - mHistoryPosition));
}

void ConsoleLineEdit::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Up:
        if (mHistoryPosition < mHistory.size()) {
            ++mHistoryPosition;
            showHistoryEntry();
        }
        return;
    case Qt::Key_Down:
        if (mHistoryPosition > 0) {
            --mHistoryPosition;
            showHistoryEntry();
        }
        return;
    case Qt::Key_Escape:
        mHistoryPosition = 0;
        clear();
        emit escapePressed();
        return;
    default:
        QLineEdit::keyPressEvent(event);
    }
}
