#pragma once

#include "CurveStrategy.h"

#include <QColor>
#include <QGraphicsWidget>
#include <QLineF>
#include <QPixmap>
#include <QPointer>
#include <QSet>

class DragableFaderHandle;
#include "Controls/MeterDelegate.h"
#include "Model/PropertyDescriptor.h"

// The linear fader track that range controls are built on: handles along a track line, a value
// scale beside it, an optional level meter and an optional bracket marking a range. Values map
// to points on the track through the property's curve. Scales are drawn once into pictures
// kept in a process-wide cache, so that a repaint with every meter update draws pictures and
// two lines.
class FaderBase : public QGraphicsWidget
{
    Q_OBJECT
public:
    enum Orientation { Horizontal = 1, Vertical = 2 };

    FaderBase(int orientation, int sizeClass, QGraphicsItem* parent = nullptr);

    void setDescriptor(PropertyDescriptor* descriptor);
    PropertyDescriptor* descriptor() const { return mDescriptor; }
    const CurveStrategyPointer& curve() const { return mCurve; }
    int orientation() const { return mOrientation; }
    // Left, top, right, bottom as leading, start, trailing and end margins of the track.
    void setMargins(double left, double top, double right, double bottom);
    void setMeter(MeterDelegate* meter);
    MeterDelegate* meter() const { return mMeter; }
    void addHandle(DragableFaderHandle* handle);
    QSet<DragableFaderHandle*> handles() const { return mHandles; }
    double handleExtent() const { return mHandleExtent; }

    void setShowTrackLine(bool show);
    void setShowScale(bool show);
    void setShowScaleLabels(bool show);
    void setRangeBracket(bool show, double start, double end);
    void setScaleColor(const QColor& color);
    QColor scaleColor() const { return mScaleColor; }
    void setTrackColor(const QColor& color);
    QColor trackColor() const { return mTrackColor; }
    void setScaleFontSize(int pixelSize);

    QLineF trackLine() const;
    // The track length in whole pixels.
    int trackLength() const;
    QPointF positionOfValue(float value) const;
    float valueAtPoint(const QPointF& point) const;
    QPointF clampToTrack(const QPointF& point) const;
    QRectF scaleRect() const;
    QRectF meterRect() const;
    // Where the scale's labels (and the units above them) are drawn, in the fader's coordinates;
    // they stand beyond the track's ends by up to their height.
    QList<QRectF> scaleLabelRects() const;

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    // The scale's cached picture and where it goes; null without a scale to show.
    QPixmap scalePicture(QPointF* topLeft = nullptr) const;
    // The antialiased track line and where it goes, drawn once per length, colour and place
    // within a pixel.
    QPixmap trackPicture(QPointF* topLeft = nullptr) const;
    static int cachedScaleCount();

public slots:
    void updateHandles();
    void updateMeter();

protected:
    void resizeEvent(QGraphicsSceneResizeEvent* event) override;

private:
    // Every input of a scale's picture: two scales share a picture only when all are equal.
    struct ScaleKey
    {
        QRgb color = 0;
        QString name;
        float start = 0.0f;
        float end = 0.0f;
        QSizeF size;
        int fontSize = 0;
        int orientation = 0;
        bool labels = false;
        bool operator==(const ScaleKey& other) const
        {
            return color == other.color && name == other.name && start == other.start && end == other.end
                && size == other.size && fontSize == other.fontSize && orientation == other.orientation
                && labels == other.labels;
        }
    };

    // A label of the scale in its picture's coordinates: a text with the unit above it, or an icon.
    struct ScaleLabel
    {
        QRectF textRect;
        QRectF taken;
        QString text;
        QString unit;
        QPixmap icon;
    };

    QFont scaleFont() const;
    QList<ScaleLabel> layOutScaleLabels(const QRectF& area, const QFontMetrics& metrics) const;
    QPixmap drawScale(const QRectF& area) const;

    QPointer<PropertyDescriptor> mDescriptor;
    CurveStrategyPointer mCurve;
    QSet<DragableFaderHandle*> mHandles;
    QPointer<MeterDelegate> mMeter;
    int mOrientation;
    double mHandleExtent = 0.0;
    double mLineWidth;
    double mEndInset;
    double mLeadingMargin = 0.0;
    double mTrailingMargin = 0.0;
    double mStartMargin = 0.0;
    double mEndMargin = 0.0;
    QColor mScaleColor = Qt::lightGray;
    QColor mTrackColor = Qt::black;
    int mScaleFontSize = 11;
    bool mShowTrackLine = true;
    bool mShowScale = true;
    bool mShowScaleLabels = true;
    bool mShowRangeBracket = false;
    double mRangeBracketStart = 0.0;
    double mRangeBracketEnd = 0.0;
    // The picture this fader showed last, so that a repaint with the same scale looks nothing up.
    mutable ScaleKey mShownScaleKey;
    mutable QPixmap mShownScale;
    mutable QPixmap mTrackPicture;
    mutable QLineF mTrackPictureLine;
    mutable QRgb mTrackPictureColor = 0;
};
