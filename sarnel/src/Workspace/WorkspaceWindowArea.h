#pragma once

#include <QObject>

class QWidget;

// Follows the keyboard focus into one region of a workspace window (browser, editor, deck) and
// makes that region its window's active area, which decides the commands menu requests reach.
class WorkspaceWindowArea : public QObject
{
    Q_OBJECT
public:
    enum Area
    {
        DeckArea = 1,
        EditorArea = 2,
        BrowserArea = 4,
        // Any region; also a window's area before any region had the focus.
        AnyArea = 8,
    };

    // A child of the region widget.
    WorkspaceWindowArea(int area, QWidget* region);

    int area() const { return mArea; }

public slots:
    void handleFocusChanged(QWidget* old, QWidget* now);

private:
    QWidget* mRegion;
    int mArea;
};
