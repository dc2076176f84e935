#pragma once

#include "Deck/CustomPluginPanelBinding.h"
#include "Deck/EffectsUnitPanel.h"

#include <QPixmap>

class Plugin;
class PluginEffect;

// The limiter plug-in: ceiling, threshold, knee and release zig-zagging in two rows, the
// character choice and a gain-reduction meter, with the maker's logo painted over them.
class McDSPLimiterEffectPanel : public EffectsUnitPanel
{
    Q_OBJECT
public:
    enum ParameterId { Ceiling, Threshold, Knee, Release, Character };
    Q_ENUM(ParameterId)

    explicit McDSPLimiterEffectPanel(PluginEffect* effect, QGraphicsItem* parent = nullptr);
    static CustomPluginPanelBinding createBinding(Plugin* plugin);

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    QPixmap mLogo;
};
