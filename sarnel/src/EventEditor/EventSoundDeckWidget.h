#pragma once

#include <QGraphicsWidget>
#include <QPointer>

class Event;
class EventSound;
class SimpleLabelGraphicsItem;

// The contents of a nested-event instrument in the deck: the nested event's path at the top,
// its timeline length at the bottom and a miniature of its timeline between them.
class EventSoundDeckWidget : public QGraphicsWidget
{
    Q_OBJECT
public:
    explicit EventSoundDeckWidget(QGraphicsItem* parent = nullptr);

    // Follows the event the sound plays; none clears the panel.
    void setEventSound(EventSound* sound);
    Event* event() const;
    SimpleLabelGraphicsItem* nameLabel() const { return mNameLabel; }
    SimpleLabelGraphicsItem* lengthLabel() const { return mLengthLabel; }

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

public slots:
    void updateNameLabel();
    void updateContents();

private:
    // Not retained: the deck rebinds the widget whenever the selection changes. Guarded, so
    // that an event deleted meanwhile is never painted.
    QPointer<Event> mEvent;
    SimpleLabelGraphicsItem* mNameLabel;
    SimpleLabelGraphicsItem* mLengthLabel;
};
