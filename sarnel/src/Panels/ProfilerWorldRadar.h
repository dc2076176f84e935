#pragma once

#include "Controls/ControlContext.h"
#include "Editor/ProfilerView.h"
#include "Panels/RadarWidget.h"

#include <QBrush>
#include <QList>
#include <QPen>
#include <QPixmap>
#include <QSet>
#include <QVector>

class ProfilerTrack;
class QVBoxLayout;

// One recorded event instance as the radar draws it at the record position.
struct RadarItem
{
    float distance = 0.0f;
    // Degrees: 0 straight ahead, +90 to the listener's right.
    float azimuth = 0.0f;
    float height = 0.0f;
    ManagedObjectPtr event;
    int instance = -1;
    double radius = 0.0;
    QBrush brush;
    QPen pen;

    bool operator==(const RadarItem& other) const
    {
        return distance == other.distance && azimuth == other.azimuth && height == other.height
            && event == other.event && instance == other.instance && radius == other.radius
            && brush == other.brush && pen == other.pen;
    }
};

// The recorded event instances of a track around the recorded listener at the session's record
// position: circles that bounce in as an instance starts, filled while it is real, fading for
// eight seconds after it ends. A left click selects the instance on top (or the track's event).
class ProfilerRadar : public RadarWidget
{
    Q_OBJECT
public:
    ProfilerRadar(ProfilerTrack* track, QWidget* parent = nullptr);

    ProfilerTrack* track() const { return mTrack; }
    EventInstanceSelection currentSelection() const { return mSelection; }
    // The items at the record position, in drawing order.
    QList<RadarItem> radarItems() const;
    // A group track's events routed straight into it, else the track's own event.
    QSet<ManagedObject*> shownEvents() const;
    ManagedObject* trackEvent() const;

signals:
    void eventInstanceSelected(EventInstanceSelection selection);

public slots:
    void setCurrentSelection(EventInstanceSelection selection);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    // Repaints when what the items show has changed since the last painting.
    void updateItems();
    // The disc and its rings, drawn again only when the radar's size or scale changes.
    const QPixmap& disc();

    ProfilerTrack* mTrack;
    EventInstanceSelection mSelection;
    QList<RadarItem> mPainted;
    bool mPaintedValid = false;
    QPixmap mDisc;
    QVector<double> mDiscKey;
};

// The "3D View" section of the profiler's overview: the radar of the shown session's master-bus
// track, taking part in the profiler view's instance selection; disabled while it has none.
class ProfilerWorldRadar : public QWidget, public ControlContext
{
    Q_OBJECT
    Q_INTERFACES(ControlContext)
public:
    explicit ProfilerWorldRadar(QWidget* parent = nullptr);

    ProfilerRadar* radar() const { return mRadar; }
    void updateEditorContext(EditorContext* context) override;

private:
    QVBoxLayout* mLayout;
    ProfilerRadar* mRadar = nullptr;
    ManagedObjectPtr mSession;
};
