#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>

class QWidget;
class WorkspaceWindow;

// Moves the keyboard focus from pane to pane of a workspace window (browser, editor, deck: the
// regions its window areas mark) with F6 and Shift+F6, in their order on screen and round, and
// frames the pane that has the focus while the keyboard leads; a click ends the frame. In the
// browsers' windows Tab and Shift+Tab step through a selection of several objects and otherwise
// move from pane to pane too; from a field, Tab goes on to the next field of the pane and from its
// last field to the next pane. Each pane gets back the widget that had the focus in it last.
class PaneFocusNavigator : public QObject
{
    Q_OBJECT
public:
    explicit PaneFocusNavigator(WorkspaceWindow* window);

    // The panes that can take the focus now, in their order on screen.
    QList<QWidget*> panes() const;
    // The pane that holds the focus widget, or null.
    QWidget* currentPane() const;
    // Gives the focus to the next (1) or previous (-1) pane and frames it.
    void step(int direction);
    // Tab (next) or Shift+Tab from the focus widget: the next or previous widget of its pane that
    // takes the focus by Tab, or past the pane's ends the next or previous pane. False when the
    // window has no pane.
    bool focusNextPrevious(bool next);
    // The frame drawn around the focused pane; hidden while the mouse leads.
    QWidget* frame() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The regions the window areas mark that show, in their order on screen.
    QList<QWidget*> regions() const;
    void followFocus(QWidget* now);
    void placeFrame();

    WorkspaceWindow* mWindow;
    QWidget* mFrame;
    QPointer<QWidget> mFramed;
    // The widget that had the focus last in each pane.
    QHash<QWidget*, QPointer<QWidget>> mLastFocus;
};
