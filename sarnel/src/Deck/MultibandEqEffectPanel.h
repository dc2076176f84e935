#pragma once

#include "Controls/MultiplePropertyControlGraphicsWidget.h"
#include "Deck/EffectsUnitPanel.h"

#include <QPainterPath>

class DeckDialControl;
class DeckPanelGroupWidget;
class NumberBoxControl;
class PropertyAccessor;

// One band of the graph: its four accessors and where its handle sits.
struct SpectrumBand
{
    PropertyAccessor* filterTypeAccessor = nullptr;
    PropertyAccessor* frequencyAccessor = nullptr;
    PropertyAccessor* qualityAccessor = nullptr;
    PropertyAccessor* gainAccessor = nullptr;
    QString label;
    bool enabled = false;
    bool selected = false;
    PropertyAccessor* verticalAccessor = nullptr;
    QPointF centre;
    QRectF handleRect;
};

// The summed magnitude and phase response of the enabled bands of a multiband equaliser, from
// 20 Hz to 22 kHz over -30 to +30 dB, with a handle per enabled band that a drag moves.
class MultibandEqSpectrumGraph : public MultiplePropertyControlGraphicsWidget
{
    Q_OBJECT
public:
    enum Scale { GainScale = 0, PhaseScale = 1 };

    explicit MultibandEqSpectrumGraph(QObject* effect, QGraphicsItem* parent = nullptr);

    const QList<SpectrumBand>& bands() const { return mBands; }
    const QPainterPath& magnitudePath() const { return mMagnitudePath; }
    const QPainterPath& phasePath() const { return mPhasePath; }
    int pressedBand() const { return mPressedBand; }
    QRectF plotRect() const;
    QPointF plotPoint(float frequency, float value, int scale) const;
    // The frequencies the curves are evaluated at: the grid with the band frequencies inside it.
    QList<float> curveFrequencies() const;
    void setSelectedBand(int index);

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

signals:
    void filterPressed(int index);

public slots:
    void updateForValueChange();

protected:
    bool displayAutomationMenuForMousePosition(const QPointF& position) override
    {
        Q_UNUSED(position);
        return false;
    }
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void resizeEvent(QGraphicsSceneResizeEvent* event) override;

private:
    PropertyAccessor* addBandAccessor(QObject* effect, const char* name, int band);
    void rebuildCurves();

    QList<SpectrumBand> mBands;
    QPainterPath mMagnitudePath;
    QPainterPath mPhasePath;
    int mPressedBand = -1;
    bool mWriting = false;
};

// The multiband equaliser's panel: the graph, a filter-type drop-down per band and the value
// controls of the selected band.
class MultibandEqEffectPanel : public EffectsUnitPanel
{
public:
    explicit MultibandEqEffectPanel(QObject* effect, QGraphicsItem* parent = nullptr);

    MultibandEqSpectrumGraph* graph() const { return mGraph; }
    QList<DeckPanelGroupWidget*> bandGroups() const { return mBandGroups; }
    NumberBoxControl* frequencyBox() const { return mFrequencyBox; }
    NumberBoxControl* qualityBox() const { return mQualityBox; }
    DeckDialControl* gainDial() const { return mGainDial; }
    void selectBand(int index);

private:
    void addBandGroup(int band, class QGraphicsGridLayout* grid);
    void bandFromSender(QObject* sender);

    MultibandEqSpectrumGraph* mGraph;
    QList<DeckPanelGroupWidget*> mBandGroups;
    NumberBoxControl* mFrequencyBox;
    NumberBoxControl* mQualityBox;
    DeckDialControl* mGainDial;
};

// The coefficient and response computation of the graph alone, for its five bands.
void computeMultibandEqResponse(const int types[5], const float frequencies[5], const float qualities[5],
    const float gains[5], const QList<float>& at, std::vector<float>& magnitude, std::vector<float>& phase);
