#pragma once

#include <QPointer>
#include <QWidget>

class EditorContext;

// The tracks page's editor of one event.
//
// Stand-in until the multitrack editor exists: a note says the track view is not available.
class MultiTrackEditor : public QWidget
{
    Q_OBJECT
public:
    MultiTrackEditor(EditorContext* context, QWidget* parent = nullptr);

    EditorContext* editorContext() const { return mContext; }

private:
    QPointer<EditorContext> mContext;
};
