/*
 * Edits the note of one event at a time in a text entry. setEvent() moves the entry from one event
 * to the next, and noteChanged keeps the text in step while an event is shown. Typed text reaches
 * the event only through storeNote(), which runs when the entry loses the focus or when another
 * event replaces the shown one during typing.
 */
#include "Panels/NoteEditor.h"

#include "AppStyleProperties.h"
#include "Model/Event.h"
#include "SourceControl/SourceControlWidgets.h"
#include "UndoMacroScope.h"

#include <QKeyEvent>
#include <QLabel>
#include <QTextEdit>
#include <QVBoxLayout>

NoteEditor::NoteEditor(QWidget* parent)
    : QWidget(parent)
    , mEntry(new NoteEntryWidget(
          appStyleString(QStringLiteral("EventEditor.PropertiesEditor.NoteEntryWidget.QTextEdit.StyleSheet")), 10, 4, this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(5);
    auto* label = new QLabel(tr("Notes"), this);
    label->setStyleSheet(appStyleString(QStringLiteral("EventEditor.PropertiesEditor.QLabel.Style")));
    layout->addWidget(label);
    mEntry->setStyleSheet(appStyleString(QStringLiteral("EventEditor.PropertiesEditor.NoteEntryWidget.StyleSheet")));
    mEntry->maxWidth = appStyleString(QStringLiteral("EventEditor.PropertiesEditor.NoteEntryWidget.MaxWidth")).toInt();
    mEntry->setMaximumWidth(mEntry->maxWidth);
    mEntry->updateSizeHint();
    layout->addWidget(mEntry);
    layout->addStretch(0);
    // The entry handles its own focus and key events, so the editor watches them through
    // eventFilter().
    mEntry->textEdit()->installEventFilter(this);
    mEntry->textEdit()->setContextMenuPolicy(Qt::NoContextMenu);
    // A field among the pane's fields: Tab goes on to the next one rather than into the note.
    mEntry->textEdit()->setTabChangesFocus(true);
}

NoteEditor::~NoteEditor() = default;

Event* NoteEditor::event() const
{
    return qobject_cast<Event*>(mEvent.data());
}

void NoteEditor::storeNote(Event* event)
{
    const QString text = mEntry->text();
    // An unchanged text returns before the macro opens, so merely visiting the field adds no undo
    // step.
    if (!event || text == event->note())
        return;
    UndoMacroScope macro(QStringLiteral("Update Note for Event"));
    event->setNote(text);
}

void NoteEditor::setEvent(Event* event)
{
    Event* old = this->event();
    // Has to run before the entry is cleared below, since storeNote() reads the text from the
    // entry.
    if (old && old != event && mEntry->textEdit()->hasFocus())
        storeNote(old);
    mEntry->setText(QString());
    // Also keeps a repeated call with the same event from connecting twice.
    if (old)
        disconnect(old, nullptr, this, nullptr);
    mEvent = event;
    if (event) {
        mEntry->setText(event->note());
        connect(event, &Event::noteChanged, this, &NoteEditor::updateNoteEntryWidgetWithString);
    }
}

void NoteEditor::updateNoteEntryWidgetWithString(const QString& note)
{
    mEntry->setText(note);
}

bool NoteEditor::eventFilter(QObject* watched, QEvent* event)
{
    Event* shown = this->event();
    if (watched != mEntry->textEdit() || !shown)
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        // The stored note goes back first: clearFocus() sends a FocusOut through this same filter,
        // and storeNote() then finds nothing changed.
        mEntry->setText(shown->note());
        mEntry->textEdit()->clearFocus();
        return true;
    }
    if (event->type() == QEvent::FocusOut)
        storeNote(shown);
    return QWidget::eventFilter(watched, event);
}
