#pragma once

#include "Parameter.h"

#include <QPointer>

class Marker;
class TempoMarker;
class TimelineRuler;

// The event's time axis, 0 to 43200 seconds: it holds the markers, fits the shown range
// to its contents, keeps the ruler's tempo map from its tempo markers and records which
// followed parameter moved its cursor or playhead last.
class Timeline : public Parameter
{
    Q_OBJECT
public:
    Q_INVOKABLE Timeline();
    ~Timeline() override;

    static constexpr double kEnd = 43200.0;

    Range range() const override { return Range(0.0, kEnd); }
    TimelineRuler* timelineRuler() const;
    QSet<Marker*> markers() const;
    void addMarker(Marker* marker);
    QSet<TempoMarker*> tempoMarkers() const;
    QList<Marker*> namedMarkersByName() const;
    bool hasSustainPoints() const;
    double contentsEnd() const;
    double storedContentsEnd() const { return mContentsEnd; }

    Parameter* activeCursorParameter() override { return mActiveCursor; }
    Parameter* activePlayheadParameter() override { return mActivePlayhead; }
    void resetCursor() override;
    double defaultValue() const override { return 0.0; }
    void followParameter(Parameter* other);
    void unfollowParameter(Parameter* other);

    void initialized() override;
    void destinationAdded(ManagedRelationshipChangeEvent* event) override;
    void destinationRemoved(ManagedRelationshipChangeEvent* event) override;

public slots:
    // Grows (and, while the event is not held, shrinks) the shown range to 1.15 times the
    // end of the contents, 30 seconds when empty.
    virtual void adjustLengthToFitContents();

signals:
    void markerAdded(Marker* marker);
    void markerRemoved(Marker* marker);
    void tempoChanged();
    void contentsChanged();

protected:
    Ruler* createRuler() override;
    std::unique_ptr<RuntimeParameter> createRuntimeObject() override;

private slots:
    void updateActiveTimelineForCursorPositionChanged(double position);
    void updateActiveTimelineForPlayheadPositionChanged(double position);
    void emitTempoChanged();
    void moduleExtentChanged();

private:
    // The end of the contents, and the instrument that reaches it (none when another kind does).
    double contentsEnd(Module** reaching) const;

    void makeActiveCursor(Parameter* parameter, double position);
    void makeActivePlayhead(Parameter* parameter, double position);

    Parameter* mActiveCursor = nullptr;
    Parameter* mActivePlayhead = nullptr;
    double mContentsEnd = 0.0;
    QPointer<Module> mContentsEndModule;
};
