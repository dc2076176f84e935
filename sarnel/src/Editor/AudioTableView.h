#pragma once

#include "EditorView.h"

#include <QPointer>

class AudioTableSourceEditor;
class ManagedObject;

// The central view of the "Audio Table" window: the editor of one audio table in the view's
// tab widget. A request naming a table ("targetAudioTable") replaces the editor.
class AudioTableView : public EditorView
{
    Q_OBJECT
public:
    explicit AudioTableView(ManagedObjectDataSet* dataSet, QWidget* parent = nullptr);
    ~AudioTableView() override;

    bool handleRequest(const WorkspaceWindowEventRequest& request) override;
    AudioTableSourceEditor* editor() const;

public slots:
    // Closes the window when the view edits the object's table.
    void closeWindowFor(ManagedObject* object);

private:
    QPointer<AudioTableSourceEditor> mEditor;
};
