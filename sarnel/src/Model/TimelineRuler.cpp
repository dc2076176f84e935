/*
 * Converts between seconds and bars, beats and quarter beats, and draws the ruler's grid and
 * labels. Tempo points become a sorted list of segments with constant beat and bar lengths;
 * conversions, snapping and grid steps find the segment at a position, work inside it and clamp at
 * its edges. The list is never empty, since a default segment fills it when there are no points.
 * When bars and beats are not shown, stepping and snapping fall back to Ruler. The display mode is
 * shared by the whole process, and a set guarded by a mutex lets a change of mode reach the living
 * rulers.
 */
#include "TimelineRuler.h"

#include "Model/Quantization.h"

#include "Model/Marker.h"

#include <QFontMetricsF>
#include <QMap>
#include <QMutex>
#include <QPointer>
#include <QPainter>
#include <QRectF>
#include <QSet>
#include <QStringList>
#include <QThread>

#include <cmath>

namespace {

double floatRemainder(double a, double b)
{
    return std::fmod(a, b);
}

// A remainder that is a whole unit when it is within rounding of zero.
double wholeUnitRemainder(double length, double unit)
{
    // Used to step back from a segment's end to its last grid line. A length of 5.2 with a unit of
    // 0.5 gives 0.2; a length of 5 gives the full 0.5, where a plain 0 would not move at all.
    const double r = floatRemainder(length, unit);
    return std::fabs(r) <= 1e-12 ? unit : r;
}

int gTimeDisplayMode = 0;

// The rulers that live, each told when the display mode changes: what they draw depends on it.
QMutex& rulersMutex()
{
    static QMutex sMutex;
    return sMutex;
}

QSet<TimelineRuler*>& liveRulers()
{
    static QSet<TimelineRuler*> sRulers;
    return sRulers;
}

// Equal within relative rounding (1e-12 of the smaller magnitude).
bool fuzzyEqual(double a, double b)
{
    // If one value is 0, only an exact 0 equals it.
    return std::fabs(a - b) * 1e12 <= std::min(std::fabs(a), std::fabs(b));
}

} // namespace

int TimelineRuler::timeDisplayMode()
{
    return gTimeDisplayMode;
}

void TimelineRuler::setTimeDisplayMode(int mode)
{
    if (mode == gTimeDisplayMode)
        return;
    gTimeDisplayMode = mode;
    // The rulers of this thread redraw their grid and labels; a ruler of another thread (a build's)
    // draws nothing.
    QList<QPointer<TimelineRuler>> here;
    {
        // The rulers are collected under the lock and signalled after it is released: a slot that
        // creates or destroys a ruler takes the same mutex, which is not recursive, and would
        // block for ever. The guarded pointers cover a slot that deletes a ruler later in the
        // list.
        const QMutexLocker lock(&rulersMutex());
        for (TimelineRuler* ruler : qAsConst(liveRulers())) {
            if (ruler->thread() == QThread::currentThread())
                here.append(ruler);
        }
    }
    for (const QPointer<TimelineRuler>& ruler : qAsConst(here)) {
        if (ruler)
            emit ruler->gridChanged();
    }
}

TimelineRuler::TimelineRuler(QObject* parent)
    : Ruler(0.0, 30.0, parent)
{
    // Other methods take the first segment without checking, so there must be one from the start.
    mSegments.append(defaultSegment());
    const QMutexLocker lock(&rulersMutex());
    liveRulers().insert(this);
}

TimelineRuler::~TimelineRuler()
{
    const QMutexLocker lock(&rulersMutex());
    liveRulers().remove(this);
}

TempoSegment TimelineRuler::makeSegment(const TempoPoint* point, const TempoPoint* previous, const TempoPoint* next)
{
    TempoSegment segment;
    segment.start = point ? point->position : 0.0;
    // The first segment also covers the time before its own marker: with a marker at 5 it starts
    // at 5 but its range starts at 0. Bars are counted from the start, so positions before it get
    // negative bars.
    segment.rangeStart = previous ? segment.start : 0.0;
    segment.end = next ? next->position : kAxisEnd;
    segment.length = segment.end - segment.start;
    const double tempo = point ? point->tempo : 120.0;
    segment.numerator = point ? point->numerator : 4;
    segment.denominator = point ? point->denominator : 4;
    // The tempo counts quarter notes and the rate counts beats of the denominator. At 120 in 4/4
    // the rate is 120, a beat 0.5 s, a bar 2 s and a quarter beat 0.125 s; in 6/8 the rate is 240,
    // a beat 0.25 s and a bar 1.5 s.
    segment.rate = segment.denominator * 0.25 * tempo;
    segment.beatLength = 60.0 / segment.rate;
    segment.barLength = segment.numerator * segment.beatLength;
    segment.subLength = segment.beatLength * 0.25;
    return segment;
}

TempoSegment TimelineRuler::defaultSegment()
{
    return makeSegment(nullptr, nullptr, nullptr);
}

void TimelineRuler::setTempoMarkers(const QList<TempoMarker*>& markers)
{
    QList<TempoPoint> points;
    for (TempoMarker* marker : markers) {
        if (!marker)
            continue;
        TempoPoint point;
        point.position = marker->position();
        point.tempo = marker->tempo();
        const QPair<int, int> signature = marker->timeSignature();
        point.numerator = signature.first;
        point.denominator = signature.second;
        // Kept because segments are handed out as copies and are later recognised by their marker.
        point.marker = marker;
        points.append(point);
    }
    setTempoPoints(points);
}

void TimelineRuler::setTempoPoints(const QList<TempoPoint>& points, double transitionStart)
{
    mSegments.clear();
    QMap<qint64, TempoPoint> bySample;
    // Keying by sample sorts the points and leaves one per sample: of two that round to the same
    // sample, the later in the list wins. This also keeps segments of no length out.
    for (const TempoPoint& point : points)
        bySample.insert(static_cast<qint64>(roundHalfUp(point.position * mSampleRate)), point);
    const QList<TempoPoint> ordered = bySample.values();
    // A negative transition start means the normal map, one segment per point. Otherwise a single
    // point rules the whole axis.
    if (transitionStart < 0.0) {
        for (int i = 0; i < ordered.size(); ++i) {
            TempoSegment segment = makeSegment(&ordered.at(i), i > 0 ? &ordered.at(i - 1) : nullptr,
                i + 1 < ordered.size() ? &ordered.at(i + 1) : nullptr);
            segment.marker = static_cast<ManagedObject*>(ordered.at(i).marker);
            mSegments.append(segment);
        }
    } else {
        for (int i = 0; i < ordered.size(); ++i) {
            // Takes the last point at or before the transition start, or the first if none is.
            // With points at 0, 10 and 20 and a start of 15, the one at 10 stays, as each accepted
            // point clears the one before.
            if (i > 0 && ordered.at(i).position > transitionStart)
                continue;
            mSegments.clear();
            TempoSegment segment = makeSegment(&ordered.at(i), nullptr, nullptr);
            segment.marker = static_cast<ManagedObject*>(ordered.at(i).marker);
            // Bars are counted from 0 here and not from the marker.
            segment.start = 0.0;
            segment.length = segment.end;
            mSegments.append(segment);
        }
    }
    if (mSegments.isEmpty())
        mSegments.append(defaultSegment());
    emit gridChanged();
}

TempoSegment TimelineRuler::segmentAt(double seconds) const
{
    const double x = std::min(std::max(seconds, minimum()), maximum());
    for (const TempoSegment& segment : mSegments) {
        // The end is exclusive, so a boundary belongs to the segment that begins there.
        if (segment.rangeStart <= x && x < segment.end)
            return segment;
    }
    return defaultSegment();
}

int TimelineRuler::indexOfSegment(const TempoSegment& segment) const
{
    for (int i = 0; i < mSegments.size(); ++i) {
        if (mSegments.at(i).marker.data() == segment.marker.data())
            return i;
    }
    return -1;
}

TempoSegment TimelineRuler::previousSegment(const TempoSegment& segment) const
{
    const int index = indexOfSegment(segment);
    // The first segment, or one that is not in the list, gets the first segment back, so callers
    // need no check.
    if (index <= 0)
        return mSegments.first();
    return mSegments.at(index - 1);
}

double TimelineRuler::quantizationBeats(int unit, int numerator, int denominator)
{
    return quantizationLengthInBeats(unit, numerator, denominator);
}

double TimelineRuler::gridStep(const GridSpacing& spacing, const TempoSegment& segment) const
{
    // Kind 1 asks for a fixed note unit; any other kind gives the least spacing in seconds, and a
    // musical step is chosen to suit it.
    if (spacing.kind == 1)
        return quantizationBeats(spacing.unit, segment.numerator, segment.denominator) * segment.beatLength;
    const double v = spacing.value;
    if (v > segment.beatLength) {
        // Above a beat the step is a bar, or 4, 16, ... bars. With a bar of 2 s, a spacing of 0.6
        // gives 2 and a spacing of 3 gives 8.
        double a = segment.barLength;
        while (a < v)
            a *= 4.0;
        return a;
    }
    // At or below a beat the step is a beat divided by powers of 4. The variable a runs one
    // division ahead of f, so the step before the one that fits is returned: with a beat of 0.5 s,
    // 0.2 gives 0.5 and 0.1 gives 0.125.
    double a = segment.beatLength / 4.0;
    double f = 1.0;
    while (a > v) {
        a /= 4.0;
        f /= 4.0;
    }
    return f * segment.beatLength;
}

MusicalTime TimelineRuler::beatsAtPosition(double x) const
{
    MusicalTime result;
    // A small tolerance, so that a position a rounding error short of a bar line counts
    // as on it.
    const double e = minimumScaleRatio();
    for (const TempoSegment& s : mSegments) {
        const double c = x + e / s.barLength;
        // The axis's end lies in its last bar: no segment follows that a partial bar would be rounded up for.
        const bool last = &s == &mSegments.last();
        // For a segment that is passed completely the whole length counts; for the one that holds
        // the position, only the part up to it.
        const double d = c >= s.end && !last ? s.length : c - s.start;
        const double bars = d / s.barLength;
        const double f = std::floor(bars);
        const double g = (bars - f) * s.numerator;
        result.beat = static_cast<int>(std::floor(g)) + 1;
        result.subdivision = static_cast<int>(std::floor((g - std::floor(g)) * 4.0)) + 1;
        if (c < s.start) {
            // Before the first start there is no bar 0. With a start of 5 and bars of 2 s,
            // position 4 gives bar -1, beat 3, and positionOfBeats() takes that back to 4.
            result.bar = static_cast<int>(f);
            return result;
        }
        if (c >= s.end && !last) {
            // A partial last bar of a segment counts as a whole bar.
            result.bar += static_cast<int>(std::ceil(bars));
            continue;
        }
        result.bar += static_cast<int>(f);
        return result;
    }
    return result;
}

double TimelineRuler::positionOfBeats(const MusicalTime& b) const
{
    const TempoSegment first = mSegments.first();
    double a = first.start;
    if (b.bar < 0) {
        a -= std::abs(b.bar) * first.barLength;
    } else {
        for (int i = 1; i < b.bar; ++i) {
            const TempoSegment s = segmentAt(a);
            // Stopping at the segment's end makes a cut bar count as one, as in beatsAtPosition():
            // with bars of 2 s and a change at 5, bars 1 to 4 begin at 0, 2, 4 and 5.
            a = std::min(a + s.barLength, s.end);
        }
    }
    // Beats, then quarter beats: forwards within segments, backwards onto the previous
    // segment's last whole unit.
    const auto move = [this, &a](int count, double TempoSegment::*unit) {
        // Positive counts start at 1, so beat 1 and also 0 leave the position alone. Negative
        // counts move back by their full size.
        if (count > 0) {
            for (int i = 1; i < count; ++i) {
                const TempoSegment s = segmentAt(a);
                a = std::min(a + s.*unit, s.end);
            }
        } else {
            for (int i = 0; i < -count; ++i) {
                const TempoSegment s = segmentAt(a);
                // The exact comparison works because steps are clamped to the boundary itself and
                // land on it without rounding.
                if (a != s.rangeStart) {
                    a = std::max(a - s.*unit, s.rangeStart);
                } else {
                    const TempoSegment p = previousSegment(s);
                    // From a boundary at 5.2 after a segment that started at 0 with beats of 0.5,
                    // one beat back is 5.0 and not 4.7.
                    a = std::max(a - wholeUnitRemainder(p.length, p.*unit), p.rangeStart);
                }
            }
        }
    };
    move(b.beat, &TempoSegment::beatLength);
    move(b.subdivision, &TempoSegment::subLength);
    return a;
}

double TimelineRuler::lengthOfBeats(double seconds, const MusicalTime& l) const
{
    const TempoSegment s = segmentAt(seconds);
    // Counts start at 0 here, unlike those of a position. The tempo at the given time holds for
    // the whole length, even if it runs past the next change.
    return l.beat * s.beatLength + l.bar * s.barLength + l.subdivision * s.subLength;
}

MusicalTime TimelineRuler::lengthInBeats(double seconds, double length) const
{
    const TempoSegment s = segmentAt(seconds);
    MusicalTime result;
    // Each unit is cut to whole counts and the rest passed down. At 120 in 4/4, 5.75 s is 2 bars,
    // then 1.75 s is 3 beats, then 0.25 s is 2 quarter beats.
    result.bar = static_cast<int>(length / s.barLength);
    const double r = floatRemainder(length, s.barLength);
    result.beat = static_cast<int>(r / s.beatLength);
    result.subdivision = static_cast<int>(floatRemainder(r, s.beatLength) / s.subLength);
    return result;
}

double TimelineRuler::offsetBy(double x, int unit, int count) const
{
    const auto unitLength = [unit](const TempoSegment& s) {
        return unit == 0 ? s.barLength : unit == 1 ? s.beatLength : unit == 2 ? s.subLength : 0.0;
    };
    const TempoSegment s = segmentAt(x);
    const double t = x + count * unitLength(s);
    // A move stops at the segment's edges. Only a backward move that begins exactly on the start
    // goes on into the previous segment.
    if (t >= s.rangeStart)
        return std::min(t, s.end);
    if (x != s.rangeStart)
        return s.rangeStart;
    const TempoSegment p = previousSegment(s);
    const double len = unitLength(p);
    // The first step back covers just the cut unit and the others are whole. From 5.2 with beats
    // of 0.5, a count of -2 lands on 5.0 and then on 4.5.
    return std::max(p.rangeStart, (count + 1) * len + x - wholeUnitRemainder(p.length, len));
}

double TimelineRuler::addLength(const MusicalTime& position, const MusicalTime& length) const
{
    // Bars, beats and quarter beats are added in turn, each with the unit lengths in force where
    // the last one landed.
    double x = positionOfBeats(position);
    x = offsetBy(x, 0, length.bar);
    x = offsetBy(x, 1, length.beat);
    return offsetBy(x, 2, length.subdivision);
}

QString TimelineRuler::formatBarsBeats(double x) const
{
    const TempoSegment s = segmentAt(x);
    // This is the distance in sixtieths of a beat, and a position that is not on a whole one gets
    // no label. A quarter beat is 15 and passes; a sixteenth of a beat is 3.75 and gives an empty
    // text.
    const double a = s.rate * (x - s.start);
    if (std::fabs((a - roundHalfUp(a)) / 60.0) > 1e-12)
        return QString();
    const MusicalTime b = beatsAtPosition(x);
    QString text = QString::number(b.bar);
    // Trailing ones are left out, giving "3", "3.2" or "3.1.3"; the beat is written even when 1 if
    // a quarter beat follows.
    if (b.beat > 1 || b.subdivision > 1)
        text += QStringLiteral(".%1").arg(b.beat);
    if (b.subdivision > 1)
        text += QStringLiteral(".%1").arg(b.subdivision);
    return text;
}

double TimelineRuler::resolution() const
{
    return 1.0 / mSampleRate;
}

QString TimelineRuler::formatTime(double x, int decimals, double largest)
{
    // Labels start one spacing left of the axis: positions before 0 read with a minus.
    if (x < 0.0)
        return QLatin1Char('-') + formatTime(-x, decimals, largest);
    // Whole milliseconds, rounded as the time texts are.
    const long long total = static_cast<long long>(std::floor(x * 1000.0 + 0.5));
    long long seconds = total / 1000;
    const long long millis = total % 1000;
    QString text;
    // The largest time on the axis, not x, decides the columns, so the labels of one ruler share a
    // format. With a largest of 600 and decimals on, 75.5 reads "01:15:500".
    if (largest >= 3600.0) {
        text += QStringLiteral("%1:").arg(seconds / 3600, largest >= 36000.0 ? 2 : 1, 10, QLatin1Char('0'));
        seconds %= 3600;
    }
    if (largest >= 60.0) {
        text += QStringLiteral("%1:").arg(seconds / 60, largest >= 600.0 ? 2 : 1, 10, QLatin1Char('0'));
        seconds %= 60;
    }
    text += QStringLiteral("%1").arg(seconds, largest >= 60.0 ? 2 : 1, 10, QLatin1Char('0'));
    if (decimals > 0)
        text += QStringLiteral(":%1").arg(millis, 3, 10, QLatin1Char('0'));
    return text;
}

QList<double> TimelineRuler::gridPositions(const QRectF& rect, const GridSpacing& spacing) const
{
    QList<double> positions;
    const double ratio = scaleRatio();
    for (const TempoSegment& segment : mSegments) {
        const double xl = std::max(pixelOf(segment.rangeStart), rect.left());
        const double xr = std::min(pixelOf(segment.end), rect.right());
        if (!(xl <= xr))
            continue;
        const double stepLength = gridStep(spacing, segment);
        // A segment whose lines would be 5 pixels apart or less draws none, while the others still
        // do.
        if (!(stepLength / ratio > 5.0))
            continue;
        const double t = minimum() + ratio * xl;
        const double r = floatRemainder(t - segment.start, stepLength);
        // The first line at or after the left edge. With a step of 2 from 0, an edge at 3 gives 4.
        // Before the segment's start the remainder is negative: with a start of 5, an edge at 2
        // gives 3.
        const double first = t > t - r ? t - r + stepLength : t - r;
        const double last = minimum() + ratio * xr;
        for (int i = 0;; ++i) {
            // Multiplying, and not adding up steps, keeps rounding errors from growing along the
            // grid.
            const double value = first + i * stepLength;
            if (value > last)
                break;
            positions.append(value);
        }
    }
    return positions;
}

double TimelineRuler::step(double position) const
{
    if (!showsBarsAndBeats())
        return Ruler::step(position);
    // Main steps are asked to be about 50 pixels wide, the same spacing drawLabels() uses, and
    // minor steps 10.
    return gridStep(GridSpacing { 0, scaleRatio() * 50.0, 0 }, segmentAt(position));
}

double TimelineRuler::minorStep(double position) const
{
    if (!showsBarsAndBeats())
        return Ruler::minorStep(position);
    return gridStep(GridSpacing { 0, scaleRatio() * 10.0, 0 }, segmentAt(position));
}

double TimelineRuler::snap(double position, bool clampToRange) const
{
    if (!showsBarsAndBeats())
        return Ruler::snap(position, clampToRange);
    const TempoSegment s = segmentAt(position);
    const double d = minorStep(position);
    // Lines are counted from the segment's start, not from 0. With a start of 0 and a minor step
    // of 0.125, 1.3 snaps to 1.25.
    return s.start + roundHalfUp((position - s.start) / d) * d;
}

double TimelineRuler::stepFrom(double position, int direction, bool minor) const
{
    if (!showsBarsAndBeats())
        return Ruler::stepFrom(position, direction, minor);
    TempoSegment s = segmentAt(position);
    // Stepping back from a segment's first bar lands on the previous segment's grid.
    if (direction < 0 && fuzzyEqual(position, s.start) && s.start != mSegments.first().start)
        s = previousSegment(s);
    const double d = minor ? minorStep(position) : step(position);
    // Adding 0.51 of a step before rounding moves a position on a line to the next one, and a
    // position between lines to the nearer one in that direction. With a step of 0.5, 0.9 goes
    // forward to 1.0 and back to 0.5, while 1.0 goes on to 1.5.
    const double n = roundHalfUp((direction * d * 0.51 + position - s.start) / d);
    return std::min(s.start + n * d, s.end);
}

void TimelineRuler::drawLines(QPainter* painter, const QRectF& rect, const QList<double>& positions) const
{
    for (double value : positions) {
        const double x = pixelOf(value);
        painter->drawLine(QLineF(x, rect.top(), x, rect.bottom()));
    }
}

void TimelineRuler::drawQuantizationGrid(QPainter* painter, const QRectF& rect, int unit) const
{
    drawLines(painter, rect, gridPositions(rect, GridSpacing { 1, 0.0, unit }));
}

void TimelineRuler::drawGrid(QPainter* painter, const QRectF& rect, int spacing) const
{
    if (showsBarsAndBeats())
        drawLines(painter, rect, gridPositions(rect, GridSpacing { 0, spacing * scaleRatio(), 0 }));
    else
        drawLines(painter, rect, tickPositions(rect, spacing));
}

void TimelineRuler::drawLabels(QPainter* painter, const QRectF& rect) const
{
    if (showsBarsAndBeats()) {
        const QList<double> positions = gridPositions(rect, GridSpacing { 0, 50.0 * scaleRatio(), 0 });
        for (int i = 0; i < positions.size(); ++i) {
            // As the time labels: left of the tick, the baseline on the band's top, so that the text stands in
            // the row above the band; a rectangle the size of the band's few pixels would cut it to its foot.
            painter->drawText(QPointF(pixelOf(positions.at(i)) + 3.0, rect.top()), formatBarsBeats(positions.at(i)));
        }
        return;
    }
    int exponent = 0;
    const QList<double> positions = tickPositions(rect, 50.0, &exponent);
    // Milliseconds appear once the tick exponent is negative.
    const int decimals = std::max(0, -exponent);
    // A largest time of at least 60 keeps the minutes column on short rulers too, so 5 seconds
    // reads "0:05".
    const double largest = std::max(maximum(), 60.0);
    // Where labels are wider than the tick spacing, only every k-th tick is labelled (k of 1, 2, 5, 10, 20,
    // ...), counted from zero, so the labels stay readable and on round values whatever the scroll.
    const QFontMetricsF metrics(painter->font(), painter->device());
    QStringList texts;
    double widest = 0.0;
    for (double value : positions) {
        texts.append(formatTime(value, decimals, largest));
        widest = std::max(widest, metrics.horizontalAdvance(texts.last()));
    }
    long long every = 1;
    if (positions.size() > 1) {
        const double tick = std::abs(pixelOf(positions.at(1)) - pixelOf(positions.at(0)));
        const int factors[] = { 2, 5, 10 };
        // Labels need their width and 6 pixels of gap. With ticks 20 pixels apart and a widest
        // label of 44, a factor of 2 gives 40, which is short of 50, so 5 is taken.
        for (long long decade = 1, i = 0; tick > 0.0 && every * tick < widest + 6.0 && decade < 1000000; ++i) {
            every = factors[i % 3] * decade;
            if (i % 3 == 2)
                decade *= 10;
        }
    }
    const double stepValue = positions.size() > 1 ? positions.at(1) - positions.at(0) : 0.0;
    for (int i = 0; i < positions.size(); ++i) {
        // A factor above 1 occurs only with two or more ticks, so the step is not 0 when it
        // divides here.
        if (every > 1 && std::llround(positions.at(i) / stepValue) % every != 0)
            continue;
        painter->drawText(QPointF(pixelOf(positions.at(i)) + 3.0, rect.top()), texts.at(i));
    }
}
