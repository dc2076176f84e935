#pragma once

#include "Deck/DeckUnitGraphicsWidget.h"

class EffectsUnitPanel;
class FadingGraphicsItem;
class MixerEffect;
class SelectionGraphicsItem;

// The unit of one effect in the effects deck: selectable, outlined while selected, and dimmed
// by a fading black overlay while its effect is bypassed.
class EffectsUnitGraphicsWidget : public DeckUnitGraphicsWidget
{
    Q_OBJECT
public:
    explicit EffectsUnitGraphicsWidget(DeckPanel* panel, QGraphicsItem* parent = nullptr);

    EffectsUnitPanel* effectPanel() const;
    // The effect its panel shows.
    MixerEffect* effect() const;
    FadingGraphicsItem* fadeOverlay() const { return mFade; }
    SelectionGraphicsItem* selectionOutline() const { return mOutline; }

public slots:
    void resizeSelectionAndFadingItems();
    void startFadeForBypassChange();

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;

private:
    FadingGraphicsItem* mFade;
    SelectionGraphicsItem* mOutline;
};
