#pragma once

#include "Controls/MeterDelegate.h"

#include <QPixmap>

#include <vector>

// A 1-pixel black outline with rounded corners, stroked once per size, radius and place within a
// pixel, then drawn from that picture: stroking it on every repaint was most of a meter's cost.
// A painter that scales or rotates gets it stroked.
class RoundedOutline
{
public:
    void paint(QPainter& painter, const QRectF& frame, double radius);

private:
    QPixmap mPicture;
    QSizeF mSize;
    QPointF mPhase;
    double mRadius = -1.0;
    bool mAntialiased = false;
};

// One standard channel for all the bus's channels together.
class CompactMeter : public BusMeterDelegate
{
    Q_OBJECT
public:
    CompactMeter(int side, double width, QObject* parent = nullptr);

    void setScale(const CurveStrategyPointer& scale) override;
    void paint(QPainter& painter, const QRectF& rect) override;
    double meterWidth() const override { return mWidth; }
    void setWidth(double width) { mWidth = width; }
    void resetLevels() override;
    bool needsRepaint() const override;
    const MeterChannel& channel() const { return mChannel; }

protected:
    void updateLevels(int milliseconds) override;
    // For meters that feed the channel levels of their own.
    MeterChannel& meterChannel() { return mChannel; }

private:
    double mWidth;
    MeterChannel mChannel;
    RoundedOutline mOutline;
};

// One standard channel per speaker channel, framed with rounded corners.
class MultichannelMeter : public BusMeterDelegate
{
    Q_OBJECT
public:
    MultichannelMeter(int speakerMode, int side, bool narrow, QObject* parent = nullptr);

    void setScale(const CurveStrategyPointer& scale) override;
    void paint(QPainter& painter, const QRectF& rect) override;
    double meterWidth() const override { return mLayout.totalWidth; }
    void resetLevels() override;
    bool needsRepaint() const override;
    const MeterChannelLayout& layout() const { return mLayout; }
    const std::vector<MeterChannel>& channels() const { return mChannels; }

protected:
    void updateLevels(int milliseconds) override;

private:
    MeterChannelLayout mLayout;
    std::vector<MeterChannel> mChannels;
    // The black frame with every channel's zones, clipped to its rounded corners once per size.
    QPixmap mFramePicture;
    RoundedOutline mOutline;
};

// The birds-eye view's bar: one smoothed level of the bus's output, coloured by its height.
class BirdsEyeMeterDelegate : public BusMeterDelegate
{
    Q_OBJECT
public:
    explicit BirdsEyeMeterDelegate(QObject* parent = nullptr);

    void setScale(const CurveStrategyPointer& scale) override;
    void paint(QPainter& painter, const QRectF& rect) override;
    void resetLevels() override;
    bool needsRepaint() const override;
    const CompactLevelChannel& channel() const { return mChannel; }

protected:
    void updateLevels(int milliseconds) override;

private:
    CompactLevelChannel mChannel;
};
