#pragma once

#include <QObject>
#include <QPointer>

class EditorWidget;
class QKeyEvent;
class QMimeData;
class QStackedWidget;
class QWidget;

// The window-wide keys and drops of an editor stack. Installed on the application, it sees every
// key and drag event, and takes those that belong to its editor: Space plays and stops the shown
// event, Enter returns it to the start, comma sends a key-off, Left and Right step the shown
// parameter's cursor; strips and events dropped on the editors join the mixer view, the snapshot
// scope or the profiler session shown. It also logs which event is being edited.
class EditorWidgetEventFilter : public QObject
{
    Q_OBJECT
public:
    EditorWidgetEventFilter(EditorWidget* editorWidget, QStackedWidget* pageStack);
    ~EditorWidgetEventFilter() override;

    // True when the event was consumed. Every filter of the process hears the application's
    // events through one shared application filter, so that events of no interest to any editor
    // pass by a single type test however many editor windows are open.
    bool eventFilter(QObject* watched, QEvent* event) override;
    QWidget* dragTarget() const { return mDragTarget; }
    // Whether an event of the type can concern an editor stack.
    static bool isFilteredType(int type);

private slots:
    void printActiveEvent();

private:
    bool handleDrop(const QMimeData* data, bool drop);
    bool handleKey(QKeyEvent* event);

    EditorWidget* mEditorWidget;
    QStackedWidget* mPageStack;
    QPointer<QWidget> mDragTarget;
};
