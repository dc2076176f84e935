#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QVariantMap>

#include <memory>

class Command;
class QWidget;

// Which command answers a menu request of the workspace window for a widget: a pane binds its
// commands to requests ("New Folder" of the Create menu is request 37, "Open in External Sample
// Editor" request 23) in a window area (8: any area). The map owns the commands; a widget's
// mappings go with the widget.
//
// Stand-in until the workspace windows exist: one map for the process, and nothing sends menu
// requests yet but callers of `dispatch`.
class WorkspaceWindowEventMap : public QObject
{
    Q_OBJECT
public:
    enum Request
    {
        OpenInExternalEditorRequest = 23,
        NewFolderRequest = 37,
    };
    static constexpr int AnyArea = 8;

    static WorkspaceWindowEventMap* instance();
    ~WorkspaceWindowEventMap() override;

    void addMapping(QWidget* sender, int request, const QVariantMap& arguments, int area, Command* command);
    // The command bound to the request for the widget (or the nearest widget above it that has
    // mappings) in the area; the mapping's arguments must all be among the request's.
    Command* commandFor(QWidget* focus, int request, const QVariantMap& arguments, int area) const;
    // Runs that command when it can run now; false when there is none or it cannot.
    bool dispatch(QWidget* focus, int request, const QVariantMap& arguments, int area);
    int mappingCount(QWidget* sender) const;

private:
    struct Mapping;
    WorkspaceWindowEventMap() = default;
    void removeSender(QObject* sender);

    QHash<QObject*, QList<std::shared_ptr<Mapping>>> mMappings;
};
