#pragma once

#include "CurveStrategy.h"

#include <QRectF>

class QColor;
class QPainter;

// The ballistics and bars of the level meters. Levels are linear; the dB levels they show are
// placed on the meter's value scale, the scale's lowest value at the bottom of the bar.

// One standard meter channel: smoothed RMS with a held peak.
struct MeterChannel
{
    explicit MeterChannel(double width = 8.0)
        : barWidth(width)
    {
    }

    float rms = 0.0f;
    float lastPeak = 0.0f;
    float rmsDb = -80.0f;
    float heldPeakDb = -80.0f;
    float rmsPosition = 0.0f;
    float peakPosition = 0.0f;
    float paintedRmsPosition = 0.0f;
    float paintedPeakPosition = 0.0f;
    float height = 0.0f;
    int holdTime = 0;
    double barWidth;
    CurveStrategyPointer scale;

    // Smoothing over 90 ms; the square root of two makes a full-scale sine read 0 dB.
    void updateRms(float level, int milliseconds);
    // Holds a new highest peak (at most +40 dB) for 1000 ms, then lets it fall 12 dB a second.
    void updatePeak(float peak, int milliseconds);
    void reset();
    bool needsRepaint() const;
    // The lit zones up to the RMS level and a 2-pixel line under the held peak.
    void paint(QPainter& painter, const QRectF& rect);
    // Records the positions and the height a paint into the rectangle shows.
    void markPainted(const QRectF& rect);
    // The mask over the zones; with a `frame`, no pixel outside its corners of `radius` is
    // touched, as if clipped to the rounded frame.
    void paintMask(QPainter& painter, const QRectF& rect, const QRectF& frame = QRectF(), double radius = 0.0) const;
};

// One gain-reduction channel: the smoothed output/input ratio.
struct GainReductionChannel
{
    explicit GainReductionChannel(double width = 8.0)
        : barWidth(width)
    {
    }

    float ratio = 1.0f;
    float reductionDb = 0.0f;
    float position = 0.0f;
    float paintedPosition = 0.0f;
    float height = 0.0f;
    double barWidth;
    CurveStrategyPointer scale;

    // Smoothing over 100 ms; no square root of two, since a ratio is no level.
    void update(float newRatio, int milliseconds);
    void reset();
    bool needsRepaint() const;
    // The gradient lit from 0 dB down to the reduction.
    void paint(QPainter& painter, const QRectF& rect);
};

// The one bar of the birds-eye view: a smoothed RMS level whose colour follows the level.
struct CompactLevelChannel
{
    float level = 0.0f;
    float levelDb = -80.0f;
    float position = 0.0f;
    float paintedPosition = 0.0f;
    float height = 0.0f;
    CurveStrategyPointer scale;

    void update(float newLevel, int milliseconds);
    void reset();
    bool needsRepaint() const;
    void paint(QPainter& painter, const QRectF& rect);
};

// The colour of a level on the mixer's volume scale: the low, medium, high and clip colours
// blended between the style's thresholds.
QColor meterLevelColor(float levelDb);
// The number of cached standard backgrounds.
int standardMeterBackgroundCount();
// Whether a standard background of that pixel size is cached.
bool hasStandardMeterBackground(int width, int height);
// Draws the cached standard background of the rectangle's size, as a bar's paint does.
void drawStandardMeterBackground(QPainter& painter, const QRectF& rect, const CurveStrategyPointer& scale);
// Fills a rectangle with a colour, leaving out the pixels outside the corners of `radius` of
// `frame`: the rows between the corners in one fill, each corner row in one of its own.
void fillInsideRoundedFrame(QPainter& painter, const QRectF& rect, const QRectF& frame, double radius, const QColor& color);
