#pragma once

#include <QObject>

class QPainter;
class QRectF;

// The scale of one parameter axis: the range shown, the zoom in axis units per pixel and
// the grid the axis snaps to (steps of 1, 2, 5 or 10 times a power of ten).
class Ruler : public QObject
{
    Q_OBJECT
public:
    Ruler(double minimum, double maximum, QObject* parent = nullptr);

    double minimum() const { return mMinimum; }
    double maximum() const { return mMaximum; }
    double scaleRatio() const { return mScaleRatio; }
    double offset() const { return mOffset; }

    // Emits rangeChanged only on a real change; a NaN end always counts as one.
    void setRange(double minimum, double maximum);

    Q_INVOKABLE virtual double step(double position) const;
    virtual double minorStep(double position) const;
    // The grid point reached from the position: direction 0 the nearest, +1 the next above,
    // -1 the next below; clamped into the range unless the range is inverted.
    virtual double stepFrom(double position, int direction, bool minor) const;
    // The nearest minor grid point, after clamping into the range when asked.
    virtual double snap(double position, bool clampToRange) const;
    // The smallest meaningful distance on the axis.
    virtual double resolution() const;
    double minimumScaleRatio() const;

    // The smallest of 1, 2, 5, 10 times a power of ten that is at least x / divisor; the
    // decimal exponent of the result in `exponent`. Needs x / divisor > 0.
    static double niceStep(double x, int divisor, int* exponent = nullptr);
    // Axis values of ticks over the pixel span [left, right], `spacing` pixels apart at
    // least, starting one spacing before the left edge.
    QList<double> tickPositions(double left, double right, double spacing, int* exponent = nullptr) const;
    QList<double> tickPositions(const QRectF& rect, double spacing, int* exponent = nullptr) const;
    // The x of an axis value in the ruler's pixels.
    double pixelOf(double value) const { return (value - mMinimum) / mScaleRatio; }

    // Lines of a musical quantisation; only a timeline's ruler has them.
    virtual void drawQuantizationGrid(QPainter* painter, const QRectF& rect, int unit) const;
    // Vertical lines at least `spacing` pixels apart over the rectangle.
    virtual void drawGrid(QPainter* painter, const QRectF& rect, int spacing) const;
    // The axis labels; a plain axis has none.
    virtual void drawLabels(QPainter* painter, const QRectF& rect) const;

    // Halves go up: floor(q + 0.5).
    static double roundHalfUp(double q);

public slots:
    void setScaleRatio(double ratio);

signals:
    void scaleChanged(double ratio);
    void rangeChanged(double minimum, double maximum);
    void gridChanged();

private:
    double mMinimum;
    double mMaximum;
    double mScaleRatio = 1.0;
    double mOffset = 0.0;
};
