#pragma once

#include <QList>
#include <QWidget>

class EditorContext;
class EditorView;
class EditorWidgetEventFilter;
class Event;
class ManagedObject;
class Mixer;
class MixerBreadcrumbsWidget;
class ProfilerSession;
class QStackedWidget;
class TransportBar;

// The editing area of an editor window: a transport bar, the breadcrumbs of the objects opened
// inside each other, and a stack of editors per page (tracks, strips, audio tables). Every
// opened event or mixer gets an editor context; the innermost one is announced to the window's
// panes. Each event remembers in the model what was last selected in it and which parameter
// it last showed, and gets both back when it is shown again.
class EditorWidget : public QWidget
{
    Q_OBJECT
public:
    enum Page
    {
        TracksPage = 0,
        StripsPage = 1,
        AudioTablePage = 2,
    };

    explicit EditorWidget(EditorView* editorView, QWidget* parent = nullptr);
    ~EditorWidget() override;

    EditorView* editorView() const { return mEditorView; }
    TransportBar* transportBar() const { return mTransportBar; }
    MixerBreadcrumbsWidget* breadcrumbs() const { return mBreadcrumbs; }
    QStackedWidget* pageStack() const { return mPages; }
    QStackedWidget* page(int index) const;
    EditorWidgetEventFilter* eventFilter() const { return mEventFilter; }
    const QList<EditorContext*>& contexts() const { return mContexts; }

    EditorContext* currentContext() const;
    Event* currentEvent() const;
    EditorContext* contextForMixer(Mixer* mixer) const;
    EditorContext* contextForEvent(Event* event) const;
    // The recorded session a context shows (its class is not an Event's), or null.
    ProfilerSession* profilerSessionForContext(EditorContext* context) const;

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
    void paintEvent(QPaintEvent* event) override;

private slots:
    void addEditorsForObject(ManagedObject* object);
    void removeEditorsForObject(ManagedObject* object);
    void updateEditorType();
    void saveLastEditorSelection();
    void saveLastParameterSelection(EditorContext* sender);

private:
    EditorContext* createContext(Mixer* mixer);
    void addEditor(int page, QWidget* editor);
    void removeTopEditor(int page);
    void removeContext(EditorContext* context);
    void updateCurrentEditor();

    EditorView* mEditorView;
    TransportBar* mTransportBar;
    MixerBreadcrumbsWidget* mBreadcrumbs;
    QStackedWidget* mPages;
    EditorWidgetEventFilter* mEventFilter;
    QList<EditorContext*> mContexts;
    QList<QPair<EditorContext*, ProfilerSession*>> mSessions;
    bool mChanging = false;
    bool mResetting = false;
};
