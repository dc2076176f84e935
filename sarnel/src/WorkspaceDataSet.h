#pragma once

#include <QObject>
#include <QString>

// The open project with its services.
//
// Stand-in until project loading exists: construction logs that the project cannot be opened and
// the root object stays null, which every caller treats as a failed open.
class WorkspaceDataSet : public QObject
{
    Q_OBJECT

public:
    // Opens the project file.
    WorkspaceDataSet(const QString& projectPath, QObject* parent);
    // Creates a new, unsaved project.
    explicit WorkspaceDataSet(QObject* parent = nullptr);
    ~WorkspaceDataSet() override;

    // The project's root object; null when the project could not be opened.
    QObject* rootObject() const { return nullptr; }
};
