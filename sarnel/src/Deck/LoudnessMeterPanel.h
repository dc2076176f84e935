#pragma once

#include "CurveStrategy.h"
#include "Deck/EffectsUnitPanel.h"

#include <QMap>

class LoudnessMeter;
class SimpleButtonGraphicsWidget;

// A number display of the loudness meter: a title, a unit and a value in decibels, shown as
// minus infinity at -80 and below.
class DecibelDisplay : public QGraphicsWidget
{
    Q_OBJECT
public:
    DecibelDisplay(const QString& title, const QString& unit, QGraphicsItem* parent = nullptr);

    QString title() const { return mTitle; }
    QString unit() const { return mUnit; }
    void setUnit(const QString& unit) { mUnit = unit; }
    float offset() const { return mOffset; }
    void setOffset(float offset) { mOffset = offset; }
    float value() const { return mValue; }
    void setValue(float value) { mValue = value; }
    bool isPaused() const { return mPaused; }
    void setPaused(bool paused) { mPaused = paused; }
    QColor valueColor() const { return mValueColor; }
    void setValueColor(const QColor& color) { mValueColor = color; }
    // The value as shown: one decimal, or empty for minus infinity.
    QString valueText() const;

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

signals:
    void doubleClicked();

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;

private:
    QString mTitle;
    QString mUnit;
    float mOffset = 0;
    float mValue = -80;
    bool mPaused = false;
    QColor mValueColor;
};

// The integrated loudness, absolute in LUFS or relative to the target in LU.
class IntegratedLoudnessDisplay : public DecibelDisplay
{
    Q_OBJECT
public:
    explicit IntegratedLoudnessDisplay(LoudnessMeter* effect, QGraphicsItem* parent = nullptr);
    ~IntegratedLoudnessDisplay() override;

    // The context menu's entries, checked by the effect's scale.
    QMenu* createContextMenu();

public slots:
    void setScale(int scale);
    void setTarget(int target);
    void setScaleToAbsolute();
    void setScaleToRelative();

protected:
    void contextMenuEvent(QGraphicsSceneContextMenuEvent* event) override;

private:
    LoudnessMeter* mEffect;
};

// The bar of momentary or short-term loudness against the target, with the integrated mark,
// the loudness range, the scale and the histogram.
class LoudnessMeterDisplay : public QGraphicsWidget
{
    Q_OBJECT
public:
    explicit LoudnessMeterDisplay(LoudnessMeter* effect, QGraphicsItem* parent = nullptr);
    ~LoudnessMeterDisplay() override;

    float level = -80;
    float peakHold = -80;
    float rangeLow = -80;
    float rangeHigh = -80;
    float integrated = -80;
    QMap<float, float> histogram;

    const CurveStrategyPointer& barScale() const { return mScale; }
    // The column's y for a loudness relative to the target, clamped to the scale.
    double yOfRelative(double relative) const;
    QMenu* createContextMenu();

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

public slots:
    void setRangeToEBUPlus9();
    void setRangeToEBUPlus18();
    void setModeToMomentary();
    void setModeToShortTerm();
    void setBarRange(int range);
    void setLoudnessTarget();
    void setAnalysisPaused();

protected:
    void contextMenuEvent(QGraphicsSceneContextMenuEvent* event) override;

private:
    LoudnessMeter* mEffect;
    CurveStrategyPointer mScale;
};

// The loudness meter effect's panel: the bar, pause and reset, the target dial and the three
// number displays.
class LoudnessMeterPanel : public EffectsUnitPanel
{
    Q_OBJECT
public:
    explicit LoudnessMeterPanel(LoudnessMeter* effect, QGraphicsItem* parent = nullptr);

    IntegratedLoudnessDisplay* integratedDisplay() const { return mIntegrated; }
    DecibelDisplay* rangeDisplay() const { return mRange; }
    DecibelDisplay* maxPeakDisplay() const { return mMaxPeak; }
    LoudnessMeterDisplay* meterDisplay() const { return mMeter; }
    SimpleButtonGraphicsWidget* pauseButton() const { return mPause; }
    SimpleButtonGraphicsWidget* resetButton() const { return mReset; }

public slots:
    void updateLevels(float momentary, float shortTerm, float integrated, float range10thPercentile,
        float range95thPercentile, const QMap<float, float>& histogram, float maxPeak, float maxMomentary);
    void updateAnalysisPaused(bool paused);
    void updateIntegratedLoudnessColour();
    void applyAnalysisPausedChange(bool checked);
    void applyAnalysisReset();
    void applyPeakReset();

private:
    LoudnessMeter* effect() const;

    IntegratedLoudnessDisplay* mIntegrated;
    DecibelDisplay* mRange;
    DecibelDisplay* mMaxPeak;
    LoudnessMeterDisplay* mMeter;
    SimpleButtonGraphicsWidget* mPause;
    SimpleButtonGraphicsWidget* mReset;
};

// The neutral colour of the loudness readouts.
QColor loudnessNeutralColor();
// The zone colour of an integrated loudness `value` against the target.
QColor integratedLoudnessColor(float value, int target);
