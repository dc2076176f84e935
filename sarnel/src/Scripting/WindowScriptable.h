#pragma once

#include "Scripting/Scriptable.h"

class EditorView;
class ManagedObject;
class ManagedObjectSelectionModel;

// `sarnel.window`: opens the project's windows, shows objects in their editors and reads the
// selections of the project's editor window.
class WindowScriptable : public Scriptable
{
    Q_OBJECT
public:
    explicit WindowScriptable(QScriptEngine* engine, RemoteScriptSystem* remoteSystem = nullptr);

public slots:
    bool open(const QString& windowType);
    bool navigateTo(ManagedObject* object);
    QScriptValue browserSelection();
    QScriptValue browserCurrent();
    QScriptValue editorSelection();
    QScriptValue editorCurrent();

private:
    // The central widget of the first window of the project that shows an editor; null when none.
    EditorView* editorView() const;
    QScriptValue selection(ManagedObjectSelectionModel* (EditorView::*model)() const);
    QScriptValue current(ManagedObjectSelectionModel* (EditorView::*model)() const);
};
