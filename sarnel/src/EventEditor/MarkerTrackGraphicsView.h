#pragma once

#include "EventEditor/TrackGraphicsView.h"

#include <QWidget>

// The view of the event's logic tracks on one axis. For now it shows the area with no rows.
class MarkerTrackGraphicsView : public TrackGraphicsView
{
    Q_OBJECT
public:
    MarkerTrackGraphicsView(Parameter* parameter, QWidget* parent = nullptr);

protected:
    TrackContainerGraphicsWidget* createContainerWidget() override;
};

// The rubber band over the marker and track areas. For now a marquee selects nothing.
class MarqueeSelectionWidget : public QWidget
{
    Q_OBJECT
public:
    explicit MarqueeSelectionWidget(QWidget* parent = nullptr);

    QRect constraint() const { return mConstraint; }
    QList<QWidget*> views() const { return mViews; }

    void beginMarquee(const QPoint& point);
    void updateMarquee(const QPoint& point);
    void endMarquee();
    void setConstraint(const QRect& rect) { mConstraint = rect; }
    void setViews(const QList<QWidget*>& views) { mViews = views; }

private:
    QRect mConstraint;
    QList<QWidget*> mViews;
};
