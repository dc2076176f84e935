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

    bool eventFilter(QObject* watched, QEvent* event) override;
    QWidget* dragTarget() const { return mDragTarget; }

private slots:
    void printActiveEvent();

private:
    bool handleDrop(const QMimeData* data, bool drop);
    bool handleKey(QKeyEvent* event);

    EditorWidget* mEditorWidget;
    QStackedWidget* mPageStack;
    QPointer<QWidget> mDragTarget;
};
