/*
 * Builds the equaliser's controls once, in the constructor, and binds the dials and the button
 * group to the effect by property name. The dials are collected in mDials as they are created, and
 * dial() later searches that list by the property each accessor names. With a null effect the
 * panel has just its empty layout: the dial list stays empty and the slope group null.
 */
#include "Panels/ThreeEQEffectPanel.h"

#include "Controls/ButtonGroupGraphicsWidget.h"
#include "Controls/SimpleLabelGraphicsItem.h"
#include "Deck/DeckControls.h"
#include "Deck/DialControl.h"
#include "Framework/SelectionTint.h"
#include "Model/ThreeEQEffect.h"
#include "Panels/PanelLayouts.h"

#include <QGraphicsLinearLayout>

ThreeEQEffectPanel::ThreeEQEffectPanel(ThreeEQEffect* effect, QGraphicsItem* parent)
    : EffectsUnitPanel(effect, parent)
{
    auto* layout = newLinearLayout(Qt::Horizontal, 9, QMarginsF(18, 12, 18, 12));
    setLayout(layout);
    if (!effect)
        return;
    const QColor gain = styleColor(QStringLiteral("MixerDialBezel.GainParameterColor"));
    const QColor time = styleColor(QStringLiteral("MixerDialBezel.TimeParameterColor"));
    auto* dials = newLinearLayout(Qt::Vertical, 0);
    auto* gains = newLinearLayout(Qt::Horizontal, 15);
    for (const char* name : { "lowGain", "midGain", "highGain" }) {
        mDials << addDialControl(effect, name, gain, 1);
        gains->addItem(mDials.last());
    }
    dials->addItem(gains);
    dials->addStretch();
    auto* crossovers = newLinearLayout(Qt::Horizontal, 15);
    // A stretch on either side keeps the two crossover dials centred under the row of three.
    crossovers->addStretch();
    for (const char* name : { "lowCrossover", "highCrossover" }) {
        mDials << addDialControl(effect, name, time, 0);
        crossovers->addItem(mDials.last());
    }
    crossovers->addStretch();
    dials->addItem(crossovers);
    layout->addItem(dials);

    auto* slopeColumn = newLinearLayout(Qt::Vertical, 6);
    slopeColumn->addStretch();
    slopeColumn->addItem(newSmallLabel(tr("X-Slope")));
    mSlope = addButtonGroupControl(effect, "crossoverSlope");
    const char* slopes[] = { "12", "24", "48" };
    // The id is also the button's row and picks its image pair: id 1 gives
    // :/3EQ/Slope24ButtonOff.png and :/3EQ/Slope24ButtonOn.png. Reordering slopes would change
    // which id each slope stands for.
    for (int id = 0; id < 3; ++id) {
        const QString base = QStringLiteral(":/3EQ/Slope%1Button").arg(QLatin1String(slopes[id]));
        mSlope->buttonGroup()->addButton(base + QStringLiteral("Off.png"), base + QStringLiteral("On.png"), id, id, 0);
    }
    slopeColumn->addItem(mSlope);
    slopeColumn->addStretch();
    layout->addItem(slopeColumn);
}

DeckDialControl* ThreeEQEffectPanel::dial(const QByteArray& property) const
{
    for (DeckDialControl* dial : mDials) {
        // A dial without an accessor is skipped, so the name is read only where there is one.
        if (dial->propertyAccessor() && dial->propertyAccessor()->propertyName() == property)
            return dial;
    }
    return nullptr;
}
