/*
 * Builds the properties pane as a frame of three editors inside a scroll area. The outer widget
 * registers the frame as its context child, and the frame registers the tag and user property
 * editors. The note editor is left out of that chain: updateEvent() hands it the event directly
 * and hides it when there is none.
 */
#include "Panels/EventPropertiesEditor.h"

#include "AppStyleProperties.h"
#include "Panels/NoteEditor.h"
#include "Panels/TagEditor.h"
#include "Panels/UserPropertyEditor.h"

#include <QScrollArea>
#include <QVBoxLayout>

EventPropertiesEditorPrivate::EventPropertiesEditorPrivate(QWidget* parent)
    : QFrame(parent)
    , mTagEditor(new TagEditor(this))
    , mUserPropertyEditor(new UserPropertyEditor(this))
    , mNoteEditor(new NoteEditor(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(8);
    layout->addWidget(mTagEditor, 0);
    layout->addWidget(mUserPropertyEditor, 0);
    // The notes have the only stretch above zero, so spare height goes to them while they are
    // visible.
    layout->addWidget(mNoteEditor, 2147483647);
    layout->addStretch(0);
    addChild(mTagEditor);
    addChild(mUserPropertyEditor);
    setStyleSheet(appStyleString(QStringLiteral("EventEditor.PropertiesEditor.EventPropertiesEditorPrivate.StyleSheet")));
    // The width is stored as text, and toInt() turns anything but a plain number into 0: "240"
    // works, "240px" would give a frame of no width.
    setFixedWidth(appStyleString(QStringLiteral("EventEditor.PropertiesEditor.Width")).toInt());
    // From here on the constructor sets up the same state that updateEvent() gives for a null
    // event.
    mNoteEditor->setEvent(nullptr);
    mNoteEditor->hide();
    setEnabled(false);
}

void EventPropertiesEditorPrivate::updateEvent(Event* event)
{
    mNoteEditor->setEvent(event);
    mNoteEditor->setVisible(event != nullptr);
    setEnabled(event != nullptr);
}

EventPropertiesEditor::EventPropertiesEditor(QWidget* parent)
    : QWidget(parent)
    , mFrame(new EventPropertiesEditorPrivate)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* scrollArea = new QScrollArea(this);
    scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollArea->setWidgetResizable(true);
    // It only holds the fields: Tab goes to them, not to the area, which shows no focus.
    scrollArea->setFocusPolicy(Qt::NoFocus);
    scrollArea->setStyleSheet(appStyleString(QStringLiteral("EventEditor.PropertiesEditor.QAbstractScrollArea.StyleSheet")));
    // The scroll area takes ownership of the frame, which was created without a parent.
    scrollArea->setWidget(mFrame);
    layout->addWidget(scrollArea);
    addChild(mFrame);
}
