#pragma once

#include "SelectionCommand.h"
#include "WorkspaceWindowEvent.h"

#include <QAction>
#include <QPointer>

class EditorContext;

// "Open": pushes the nested event of the one selected nested-event instrument into the editor
// that shows it.
class OpenHereCommand : public SelectionCommand
{
    Q_OBJECT
public:
    OpenHereCommand(const QList<ManagedObject*>& objects, EditorContext* context, QObject* parent = nullptr);
    QString text() const override;
    bool canExecute() const override;

protected:
    void doExecute() override;

private:
    QPointer<EditorContext> mContext;
};

// A menu entry that opens the command's target in a kind of window, or in one given window.
class OpenInWindowAction : public QAction
{
public:
    OpenInWindowAction(const QString& text, int windowType, WorkspaceWindow* window, QObject* parent)
        : QAction(text, parent)
        , windowType(windowType)
        , window(window)
    {
    }
    const int windowType;
    WorkspaceWindow* const window;
};

// "Open in New Window": shows what the one selected object stands for (an event, a sound's audio
// file, a nested event, an event bus's event, an audio table) in a window of the kind that edits
// it, through a window request of the scope's project.
class OpenInWindowCommand : public SelectionCommand
{
    Q_OBJECT
public:
    OpenInWindowCommand(
        ManagedObject* object, const WorkspaceWindowEventScope& scope, QObject* parent = nullptr);
    QString text() const override;
    bool canExecute() const override;
    QAction* createAction(QObject* parent) override;
    ManagedObject* target() const;
    // Asks the project's windows to show the target in a window of the type: the given one, or
    // one the window controller finds or makes.
    void openInWindow(int windowType, WorkspaceWindow* window);

public slots:
    void executeForSender();

protected:
    void doExecute() override;

private:
    // The other windows of the type as a submenu with "New Window", or one entry when none.
    QAction* windowChoiceAction(
        int windowType, const QString& menuTitle, const QString& singleText, QWidget* parent);
    OpenInWindowAction* addWindowAction(
        QObject* parent, const QString& text, int windowType, WorkspaceWindow* window);

    WorkspaceWindowEventScope mScope;
};

// Opens the object as a double-click does: in place, else in the external sample editor when
// the user prefers it, else in a window. Answers whether something opened.
bool openWithPreferredMethod(
    ManagedObject* object, const WorkspaceWindowEventScope& scope, EditorContext* context);
