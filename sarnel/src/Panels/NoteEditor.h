#pragma once

#include "ManagedObjectPtr.h"

#include <QWidget>

class Event;
class NoteEntryWidget;

// The "Notes" label and the entry of the event's note. The note is stored when the entry
// loses the focus; Escape brings the stored note back.
class NoteEditor : public QWidget
{
    Q_OBJECT
public:
    explicit NoteEditor(QWidget* parent = nullptr);
    ~NoteEditor() override;

    Event* event() const;
    // A note still being typed for the previous event is stored there first.
    void setEvent(Event* event);
    NoteEntryWidget* noteEntryWidget() const { return mEntry; }

public slots:
    void updateNoteEntryWidgetWithString(const QString& note);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void storeNote(Event* event);

    NoteEntryWidget* mEntry;
    ManagedObjectPtr mEvent;
};
