#pragma once

#include <QList>
#include <QWidget>

class EditorContext;
class EditorView;
class Event;
class ManagedObject;
class Mixer;
class QStackedWidget;

// The editor stack of an editor window: one editor context per opened event or mixer, the top
// one announced to the window's panes, and a page per editor type (tracks, strips, audio
// table).
//
// Stand-in until the editors exist: the pages stay empty and there are no breadcrumbs; pushing
// an event, snapshot or mixer makes and announces its context as the editors will.
class EditorWidget : public QWidget
{
    Q_OBJECT
public:
    explicit EditorWidget(EditorView* editorView, QWidget* parent = nullptr);
    ~EditorWidget() override;

    EditorView* editorView() const { return mEditorView; }
    EditorContext* currentContext() const;
    Event* currentEvent() const;
    EditorContext* contextForMixer(Mixer* mixer) const;
    EditorContext* contextForEvent(Event* event) const;
    QStackedWidget* pageStack() const { return mPages; }

public slots:
    // Clears the stack and opens the object as its only level.
    void setRootObject(ManagedObject* object);
    // Opens the object one level deeper.
    void pushObject(ManagedObject* object);

signals:
    void editorContextChanged(EditorContext* context);

protected:
    // Called with each new context right after it is made and connected.
    virtual void initializeContext(EditorContext* context);

private slots:
    void updateEditorType();

private:
    EditorContext* createContext(Mixer* mixer);
    void addEditorsForObject(ManagedObject* object);
    void removeAllContexts();

    EditorView* mEditorView;
    QStackedWidget* mPages;
    QList<EditorContext*> mContexts;
};
