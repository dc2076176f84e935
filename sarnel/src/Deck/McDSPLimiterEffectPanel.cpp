/*
 * Builds a panel in which grid-placed controls and a gain-reduction meter share one horizontal
 * layout. The constructor wraps the effect's plug-in in a binding, makes the controls through it
 * and adds them to the grid one after another; paint() then draws the logo over the base painting.
 */
#include "Deck/McDSPLimiterEffectPanel.h"

#include "Deck/CustomPluginPanelControls.h"
#include "Deck/PluginLogoGraphicsWidget.h"
#include "Deck/DeckControls.h"
#include "Deck/DeckGridLayout.h"
#include "Deck/DialControl.h"
#include "Deck/EffectMeterGraphicsWidget.h"
#include "Model/PluginEffect.h"

#include <QGraphicsLinearLayout>
#include <QPainter>

CustomPluginPanelBinding McDSPLimiterEffectPanel::createBinding(Plugin* plugin)
{
    return CustomPluginPanelBinding(plugin, QStringLiteral("McDSP ML1 Limiter"), &staticMetaObject);
}

McDSPLimiterEffectPanel::McDSPLimiterEffectPanel(PluginEffect* effect, QGraphicsItem* parent)
    : EffectsUnitPanel(effect, parent)
    , mLogo(effectsDeckImage(QStringLiteral(":/Mixer/mcDSPLogo-Small.png")))
{
    // An effect of null still yields a binding, made with a null plug-in.
    const CustomPluginPanelControls make(this, createBinding(effect ? effect->plugin() : nullptr));
    auto* layout = customPanelLayout(Qt::Horizontal, QMarginsF(24, 6, 6, 6), 12);
    setLayout(layout);
    auto* grid = new DeckGridLayout(false);
    grid->setContentsMargins(0, 6, 0, 6);
    grid->setHorizontalSpacing(36);
    grid->setVerticalSpacing(6);
    auto append = [grid](QGraphicsLayoutItem* item) { grid->insertItem(grid->arrangedItems().size(), item); };
    // Each append inserts at the current item count, so the order of these calls decides the grid
    // positions. It differs from the enum: Knee comes before Threshold.
    append(make.dial(Ceiling, "Default", 1));
    append(make.dial(Knee, "Default", 0));
    append(make.dial(Threshold, "Default", 1));
    append(make.dial(Release, "Default", 0));
    auto* character = customPanelLayout(Qt::Horizontal, allMargins(0), 0);
    character->addStretch(1);
    character->addItem(make.dropdown(Character, 64));
    character->addStretch(30);
    append(character);
    layout->addItem(grid);
    layout->addItem(new GRMGraphicsWidget(effect, true));
}

void McDSPLimiterEffectPanel::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    EffectsUnitPanel::paint(painter, option, widget);
    // The position is fixed in the panel's own coordinates and does not follow the layout's
    // margins or spacing.
    painter->drawPixmap(QPointF(176, 61), mLogo);
}
