#pragma once

#include "EditorView.h"

class ManagedObject;

// The central view of the "Audio Table" window: the editor of one audio table in the view's
// tab widget.
//
// Stand-in until the audio table editor exists: the tab widget stays empty, and a request
// naming a table is not used.
class AudioTableView : public EditorView
{
    Q_OBJECT
public:
    explicit AudioTableView(ManagedObjectDataSet* dataSet, QWidget* parent = nullptr);
    ~AudioTableView() override;

public slots:
    // Closes the window when the view edits the object's table.
    void closeWindowFor(ManagedObject* object);
};
