#pragma once

#include "MusicalTime.h"
#include "ManagedObjectPtr.h"
#include "Ruler.h"

#include <QList>

class TempoMarker;

// One stretch of the timeline with one tempo and time signature, from its tempo marker to
// the next (the whole axis from 0 to 43200 seconds is always covered).
struct TempoSegment
{
    ManagedObjectPtr marker; // none for the default segment
    double start = 0.0; // where the segment's bar 1 begins
    double rangeStart = 0.0; // where the segment is in force: 0 for the first
    double end = 0.0;
    double length = 0.0;
    double rate = 0.0; // beats per minute in the signature's beat unit
    double barLength = 0.0;
    double beatLength = 0.0;
    double subLength = 0.0; // a quarter beat
    int numerator = 4;
    int denominator = 4;
};

// What a tempo marker contributes to the map.
struct TempoPoint
{
    double position = 0.0;
    double tempo = 120.0;
    int numerator = 4;
    int denominator = 4;
    TempoMarker* marker = nullptr;
};

// A grid request: at least `value` seconds (kind 0) or a quantisation unit (kind 1).
struct GridSpacing
{
    int kind = 0;
    double value = 0.0;
    int unit = 0;
};

// The ruler of a timeline: seconds and bars-and-beats through the tempo map of its tempo
// markers. Positions before the first marker count back from bar -1.
class TimelineRuler : public Ruler
{
    Q_OBJECT
public:
    static constexpr double kAxisEnd = 43200.0;

    explicit TimelineRuler(QObject* parent = nullptr);
    ~TimelineRuler() override;

    // The tool's time display: 1 shows bars and beats, anything else minutes and seconds.
    // The editor settings pass their "timeDisplayMode" here whenever it changes.
    static int timeDisplayMode();
    static void setTimeDisplayMode(int mode);
    bool showsBarsAndBeats() const { return timeDisplayMode() == 1; }

    // The output rate markers are ordered on. Stands in for the sound system's rate.
    double sampleRate() const { return mSampleRate; }
    void setSampleRate(double rate) { mSampleRate = rate; }

    void setTempoMarkers(const QList<TempoMarker*>& markers);
    // Rebuilds the segments from plain tempo points (in the order met; points on one
    // sample collapse to the one met last). `transitionStart` >= 0 keeps one segment in
    // force there with bar 1 at time 0, as a transition timeline needs.
    void setTempoPoints(const QList<TempoPoint>& points, double transitionStart = -1.0);
    const QList<TempoSegment>& segments() const { return mSegments; }

    TempoSegment segmentAt(double seconds) const;
    TempoSegment previousSegment(const TempoSegment& segment) const;
    double gridStep(const GridSpacing& spacing, const TempoSegment& segment) const;
    MusicalTime beatsAtPosition(double seconds) const;
    double positionOfBeats(const MusicalTime& position) const;
    double lengthOfBeats(double seconds, const MusicalTime& length) const;
    MusicalTime lengthInBeats(double seconds, double length) const;
    // Moves by whole units: 0 bars, 1 beats, 2 quarter beats.
    double offsetBy(double seconds, int unit, int count) const;
    double addLength(const MusicalTime& position, const MusicalTime& length) const;
    // "5", "5.3", "5.1.2", "-1.3"; empty off a sixtieth of a beat.
    QString formatBarsBeats(double seconds) const;
    // Hours, minutes and seconds as wide as the largest value needs, with milliseconds when
    // decimals are asked for: "1:05:250" for 65.25 s up to 90 s.
    static QString formatTime(double seconds, int decimals, double largest);
    // Grid positions in seconds over a pixel rectangle, restarting at each segment's start;
    // segments whose step would be 5 pixels or less get none.
    QList<double> gridPositions(const QRectF& rect, const GridSpacing& spacing) const;

    // In bars-and-beats display steps and snapping follow the tempo map.
    double step(double position) const override;
    double minorStep(double position) const override;
    double stepFrom(double position, int direction, bool minor) const override;
    double snap(double position, bool clampToRange) const override;
    void drawQuantizationGrid(QPainter* painter, const QRectF& rect, int unit) const override;
    void drawGrid(QPainter* painter, const QRectF& rect, int spacing) const override;
    void drawLabels(QPainter* painter, const QRectF& rect) const override;

    // The length in beats of a quantisation unit in a time signature.
    static double quantizationBeats(int unit, int numerator, int denominator);

    double resolution() const override;

private:
    void drawLines(QPainter* painter, const QRectF& rect, const QList<double>& positions) const;
    static TempoSegment makeSegment(const TempoPoint* point, const TempoPoint* previous, const TempoPoint* next);
    static TempoSegment defaultSegment();
    int indexOfSegment(const TempoSegment& segment) const;

    QList<TempoSegment> mSegments;
    double mSampleRate = 48000.0;
};
