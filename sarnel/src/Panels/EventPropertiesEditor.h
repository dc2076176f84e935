#pragma once

#include "Controls/ControlContext.h"

#include <QFrame>

class NoteEditor;
class TagEditor;
class UserPropertyEditor;

// The inner frame of the event properties pane: the Tags, User Properties and Notes
// sections, enabled only while the context shows an event.
class EventPropertiesEditorPrivate : public QFrame, public ControlContext
{
    Q_OBJECT
    Q_INTERFACES(ControlContext)
public:
    explicit EventPropertiesEditorPrivate(QWidget* parent = nullptr);

    void updateEvent(Event* event) override;

    TagEditor* tagEditor() const { return mTagEditor; }
    UserPropertyEditor* userPropertyEditor() const { return mUserPropertyEditor; }
    NoteEditor* noteEditor() const { return mNoteEditor; }

private:
    TagEditor* mTagEditor;
    UserPropertyEditor* mUserPropertyEditor;
    NoteEditor* mNoteEditor;
};

// The "Properties" section of the editor's overview: the event's tags, user properties and
// note in a scroll area.
class EventPropertiesEditor : public QWidget, public ControlContext
{
    Q_OBJECT
    Q_INTERFACES(ControlContext)
public:
    explicit EventPropertiesEditor(QWidget* parent = nullptr);

    EventPropertiesEditorPrivate* frame() const { return mFrame; }

private:
    EventPropertiesEditorPrivate* mFrame;
};
