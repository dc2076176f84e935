/*
 * Keeps two overlay items on an effect's unit: a fade that follows the effect's bypass state and
 * an outline that follows the unit's selection. The effect is not stored here but looked up
 * through the unit's first panel at each use, so a unit without such a panel simply has no effect.
 * Geometry changes of the unit or its panel lead back to one resize slot.
 */
#include "Deck/EffectsUnitGraphicsWidget.h"

#include "Controls/FadingGraphicsItem.h"
#include "Deck/DeckPanelsLayout.h"
#include "Deck/EffectsUnitPanel.h"
#include "Editor/SelectionGraphicsItem.h"
#include "Model/MixerEffect.h"
#include "Workspace/WorkspaceWindowArea.h"

#include <QPainterPath>

EffectsUnitGraphicsWidget::EffectsUnitGraphicsWidget(DeckPanel* panel, QGraphicsItem* parent)
    : DeckUnitGraphicsWidget(panel, 0, parent)
    , mFade(new FadingGraphicsItem(this))
    , mOutline(new SelectionGraphicsItem(WorkspaceWindowArea::DeckArea, this))
{
    // The outline stacks above the fade, 100 over 50, so a bypassed effect's dimming does not
    // cover its selection outline.
    mFade->setZValue(50);
    mOutline->setZValue(100);
    mOutline->setVisible(isSelected());
    if (panel)
        connect(panel, &QGraphicsWidget::geometryChanged, this, &EffectsUnitGraphicsWidget::resizeSelectionAndFadingItems);
    connect(this, &QGraphicsWidget::geometryChanged, this, &EffectsUnitGraphicsWidget::resizeSelectionAndFadingItems);
    if (MixerEffect* shown = effect()) {
        connect(shown, &MixerEffect::bypassChanged, this, &EffectsUnitGraphicsWidget::startFadeForBypassChange);
        // The signal reports later changes only, so the current bypass state is applied once here.
        mFade->setFadedOut(shown->bypass());
    }
    resizeSelectionAndFadingItems();
}

EffectsUnitPanel* EffectsUnitGraphicsWidget::effectPanel() const
{
    // value(0) gives null for an empty panel list, and the cast passes that null on.
    return panelsLayout() ? qobject_cast<EffectsUnitPanel*>(panelsLayout()->panels().value(0)) : nullptr;
}

MixerEffect* EffectsUnitGraphicsWidget::effect() const
{
    EffectsUnitPanel* panel = effectPanel();
    return panel ? qobject_cast<MixerEffect*>(panel->targetObject()) : nullptr;
}

void EffectsUnitGraphicsWidget::resizeSelectionAndFadingItems()
{
    mFade->setRect(boundingRect());
    QRectF outline = boundingRect().united(panelsRect());
    // The union may reach below the panels: with a unit ending at 120 and panels at 100, the
    // outline is cut back to 100.
    outline.setBottom(panelsRect().bottom());
    mOutline->setPath(SelectionGraphicsItem::selectionOutlinePath(outline));
}

void EffectsUnitGraphicsWidget::startFadeForBypassChange()
{
    if (MixerEffect* shown = effect())
        mFade->setFadedOut(shown->bypass());
}

QVariant EffectsUnitGraphicsWidget::itemChange(GraphicsItemChange change, const QVariant& value)
{
    if (change == ItemSelectedHasChanged)
        mOutline->setVisible(value.toBool());
    return DeckUnitGraphicsWidget::itemChange(change, value);
}
