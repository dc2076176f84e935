#include "Deck/ADSRModulatorPanel.h"

#include "Controls/NumberBoxGraphicsWidget.h"
#include "Controls/SimpleLabelGraphicsItem.h"
#include "CurveShape.h"
#include "Deck/DeckControls.h"
#include "Framework/SelectionTint.h"
#include "Model/ADSRModulator.h"
#include "Model/FloatPropertyDescriptor.h"
#include "PropertyAccessor.h"

#include <QGraphicsGridLayout>
#include <QGraphicsLinearLayout>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

const char* const kProperties[] = {"attackTime", "holdTime", "decayTime", "releaseTime", "attackShape",
    "decayShape", "releaseShape", "initialValue", "peakValue", "sustainValue"};

constexpr double kMargin = 6;
constexpr double kBand = 90;

QString modulatedName(ADSRModulator* modulator)
{
    if (FloatPropertyDescriptor* descriptor = modulator->modulatedFloatDescriptor())
        return descriptor->displayName();
    return modulator->nameOfPropertyBeingModulated();
}

} // namespace

ADSRWidget::ADSRWidget(ADSRModulator* modulator, QGraphicsItem* parent)
    : MultiplePropertyControlGraphicsWidget(parent)
    , mModulator(modulator)
{
    mModulator->retain();
    setPreferredHeight(102);
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
    for (const char* property : kProperties) {
        PropertyAccessor* made = modulator->createPropertyAccessor(property, nullptr);
        addPropertyAccessor(made);
        connect(made, &PropertyAccessor::valueChanged, this, &ADSRWidget::updatePointPositionsAndCurves);
    }
    connect(this, &QGraphicsWidget::widthChanged, this, &ADSRWidget::updatePointPositionsAndCurves);
    connect(this, &QGraphicsWidget::heightChanged, this, &ADSRWidget::updatePointPositionsAndCurves);
    updatePointPositionsAndCurves();
}

ADSRWidget::~ADSRWidget()
{
    mModulator->release();
}

PropertyAccessor* ADSRWidget::accessor(const QByteArray& property) const
{
    for (PropertyAccessor* candidate : propertyAccessors()) {
        if (candidate->propertyName() == property)
            return candidate;
    }
    return nullptr;
}

double ADSRWidget::value(const QByteArray& property) const
{
    PropertyAccessor* found = accessor(property);
    return found ? found->value().toDouble() : 0.0;
}

double ADSRWidget::segmentWidth() const
{
    return (size().width() - 2 * kMargin) / 4.2;
}

double ADSRWidget::distanceOfTime(double milliseconds) const
{
    const CurveStrategyPointer curve = ADSRModulator::curveStrategy();
    return segmentWidth() * curve->positionAt(float(milliseconds)) / 2.5;
}

double ADSRWidget::timeOfDistance(double distance) const
{
    const double width = segmentWidth();
    if (width <= 0)
        return 0;
    return curveScaledValue(ADSRModulator::curveStrategy(), float(distance), float(width), 0);
}

double ADSRWidget::yOfLevel(double level) const
{
    const CurveStrategyPointer curve = mModulator->valueCurve();
    const double first = curve->positionAt(curveStrategyMinimum(curve));
    const double last = curve->positionAt(curveStrategyMaximum(curve));
    const double position = last > first ? (curve->positionAt(float(level)) - first) / (last - first) * kBand : 0;
    return kMargin + kBand - position;
}

double ADSRWidget::levelOfY(double y) const
{
    return curveScaledValue(mModulator->valueCurve(), float(kBand - (y - kMargin)), float(kBand), 0);
}

QList<QPointF> ADSRWidget::pointCentres() const
{
    const double width = segmentWidth();
    const QPointF p0(kMargin, yOfLevel(value("initialValue")));
    const QPointF p1(kMargin + distanceOfTime(value("attackTime")), yOfLevel(value("peakValue")));
    const QPointF p2(p1.x() + distanceOfTime(value("holdTime")), p1.y());
    const QPointF p3(p2.x() + distanceOfTime(value("decayTime")), yOfLevel(value("sustainValue")));
    const QPointF p4(size().width() - width - kMargin, p3.y());
    const QPointF p5(p4.x() + distanceOfTime(value("releaseTime")), yOfLevel(mModulator->restingValue()));
    return {p0, p1, p2, p3, p4, p5};
}

void ADSRWidget::updatePointPositionsAndCurves()
{
    update();
}

void ADSRWidget::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(styleColor(QStringLiteral("Mixer.EffectsDeck.GainReductionMeter.Background")));
    painter->drawRoundedRect(rect(), 4, 4);
    QColor zero(236, 236, 236);
    zero.setAlphaF(0.1);
    painter->setPen(QPen(zero, 2));
    painter->drawLine(QPointF(0, yOfLevel(0)), QPointF(size().width(), yOfLevel(0)));
    painter->setPen(QPen(styleColor(QStringLiteral("EventEditor.MultiTrack.AutomationTrack.CurveColor")), 2));
    painter->setBrush(Qt::NoBrush);
    const QList<QPointF> points = pointCentres();
    const float shapes[] = {float(value("attackShape")), 0.0f, float(value("decayShape")), 0.0f,
        float(value("releaseShape"))};
    QPainterPath envelope(points.first());
    for (int index = 0; index + 1 < points.size(); ++index)
        CurveShape(shapes[index], false).appendToPath(envelope, points.at(index), points.at(index + 1));
    painter->drawPath(envelope);
}

ADSRModulatorPanel::ADSRModulatorPanel(ADSRModulator* modulator, QGraphicsItem* parent)
    : ModulationDeckWidget(QStringLiteral("AHDSR: ") + modulatedName(modulator), parent)
{
    auto* layout = new QGraphicsLinearLayout(Qt::Vertical, this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 6, 6, 6);
    mWidget = new ADSRWidget(modulator);
    addChild(mWidget);
    layout->addItem(mWidget);
    layout->addStretch();
    auto* grid = new QGraphicsGridLayout;
    grid->setContentsMargins(0, 6, 0, 0);
    grid->setVerticalSpacing(0);
    grid->setHorizontalSpacing(2);
    const QColor text = styleColor(QStringLiteral("MixerDialBezel.DefaultNumberBoxColor"));
    const auto box = [&](const char* property) {
        NumberBoxControl* control = addNumberBoxControl(modulator, property, text, true);
        if (control->captionLabel())
            control->captionLabel()->setColor(QColor(175, 175, 175));
        if (auto* own = dynamic_cast<QGraphicsLinearLayout*>(control->layout()))
            own->setSpacing(0);
        return control;
    };
    grid->addItem(box("attackTime"), 0, 0);
    grid->addItem(box("holdTime"), 0, 1);
    grid->addItem(box("decayTime"), 0, 2);
    grid->addItem(box("releaseTime"), 0, 3);
    auto* spacer = new QGraphicsWidget;
    spacer->setPreferredSize(1, 2);
    grid->addItem(spacer, 1, 0, 1, 4);
    grid->addItem(box("initialValue"), 2, 0);
    grid->addItem(box("peakValue"), 2, 1);
    grid->addItem(box("sustainValue"), 2, 2, 1, 2);
    layout->addItem(grid);
    layout->addStretch();
}

ManagedObject* ADSRModulatorPanel::modulator() const
{
    return mWidget->modulator();
}
