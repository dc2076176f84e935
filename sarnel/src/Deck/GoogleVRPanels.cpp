/*
 * Builds the panels of three plug-in effects from shared control and layout helpers. Each
 * createBinding ties a plug-in to a fixed name and to the panel's own meta-object, and the
 * constructor hands that binding to a local helper that makes controls from ParameterId values.
 * The layouts then only arrange what the helper returns.
 */
#include "Deck/GoogleVRPanels.h"

#include "Deck/CustomPluginPanelControls.h"
#include "Deck/DeckControls.h"
#include "Deck/DialControl.h"
#include "Deck/EffectMeterGraphicsWidget.h"
#include "Deck/PluginLogoGraphicsWidget.h"
#include "Model/PluginEffect.h"

#include <QGraphicsLinearLayout>

namespace {

PluginLogoGraphicsWidget* googleLogo()
{
    return new PluginLogoGraphicsWidget(QStringLiteral(":/Mixer/GVR_logo_white_small.png"));
}

} // namespace

CustomPluginPanelBinding GoogleVRListenerPanel::createBinding(Plugin* plugin)
{
    // Q_ENUM records the ParameterId names in this meta-object, so renaming an enumerator changes
    // what can be read through it.
    return CustomPluginPanelBinding(plugin, QStringLiteral("Google GVR Listener"), &staticMetaObject);
}

GoogleVRListenerPanel::GoogleVRListenerPanel(PluginEffect* effect, QGraphicsItem* parent)
    : EffectsUnitPanel(effect, parent)
{
    // A null effect gives a binding with a null plug-in instead of being dereferenced here.
    const CustomPluginPanelControls make(this, createBinding(effect ? effect->plugin() : nullptr));
    auto* layout = customPanelLayout(Qt::Horizontal, allMargins(6), 10);
    setLayout(layout);
    auto* column = customPanelLayout(Qt::Vertical, allMargins(0), 0);
    // Three equal stretches share the spare height: 60 spare units put 20 above the logo, 20
    // between logo and dial, and 20 below.
    column->addStretch(1);
    column->addItem(googleLogo());
    column->addStretch(1);
    column->addItem(make.dial(Gain, "Gain", 1));
    column->addStretch(1);
    layout->addItem(column);
    layout->addItem(new EffectOutputMeterGraphicsWidget(effect));
}

CustomPluginPanelBinding GoogleVRSoundfieldPanel::createBinding(Plugin* plugin)
{
    return CustomPluginPanelBinding(plugin, QStringLiteral("Google GVR Soundfield"), &staticMetaObject);
}

GoogleVRSoundfieldPanel::GoogleVRSoundfieldPanel(PluginEffect* effect, QGraphicsItem* parent)
    : EffectsUnitPanel(effect, parent)
{
    const CustomPluginPanelControls make(this, createBinding(effect ? effect->plugin() : nullptr));
    // The margins run left, top, right, bottom, so the top keeps 18 and the bottom 13; no
    // stretches are used in this column.
    auto* layout = customPanelLayout(Qt::Vertical, QMarginsF(6, 18, 6, 13), 12);
    setLayout(layout);
    layout->addItem(googleLogo());
    layout->addItem(make.dial(Gain, "Gain", 1));
}

CustomPluginPanelBinding VisiSonicsSpatialiserPanel::createBinding(Plugin* plugin)
{
    return CustomPluginPanelBinding(plugin, QStringLiteral("RealSpace eXHQ 3D Audio"), &staticMetaObject);
}

VisiSonicsSpatialiserPanel::VisiSonicsSpatialiserPanel(PluginEffect* effect, QGraphicsItem* parent)
    : EffectsUnitPanel(effect, parent)
{
    const CustomPluginPanelControls make(this, createBinding(effect ? effect->plugin() : nullptr));
    // Only the displayed name changes; the enumerator, and so the name in the meta-object, stays
    // Reverb_Amount.
    make.setDisplayName(Reverb_Amount, QStringLiteral("Reverb"));
    auto* layout = customPanelLayout(Qt::Horizontal, allMargins(12), 18);
    setLayout(layout);

    auto* room = customPanelLayout(Qt::Vertical, allMargins(0), 14);
    // The labels are passed without values, so their order is all that tells the choices apart;
    // moving or inserting one shifts those after it.
    room->addItem(make.dropdown(Room_Scale, 94,
        { QStringLiteral("XS"), QStringLiteral("S"), QStringLiteral("M"), QStringLiteral("L"), QStringLiteral("XL"),
            QStringLiteral("XXL") }));
    room->addItem(make.dropdown(Reverb_Amount, 94,
        { QStringLiteral("Extra Dry"), QStringLiteral("Dry"), QStringLiteral("Little Bit"), QStringLiteral("Some"),
            QStringLiteral("Medium"), QStringLiteral("Wet"), QStringLiteral("A Lot"), QStringLiteral("Extreme") }));
    room->addItem(new PluginLogoGraphicsWidget(QStringLiteral(":/Mixer/VisiSonics_Logo.png")));
    layout->addItem(room);

    auto* distance = customPanelLayout(Qt::Vertical, allMargins(0), 0);
    // Eight labels again depend on their position, from Native at index 0 to Off at index 7.
    distance->addItem(make.dropdown(Attenuation, 94,
        { QStringLiteral("Native"), QStringLiteral("Native Tapered"), QStringLiteral("Exponential"),
            QStringLiteral("Gaussian"), QStringLiteral("Linear Squared"), QStringLiteral("Linear"),
            QStringLiteral("Logarithmic"), QStringLiteral("Off") }));
    distance->addStretch(1);
    distance->addItem(make.numberBox(_3D_Min_Distance));
    distance->addStretch(1);
    distance->addItem(make.numberBox(_3D_Max_Distance));
    distance->addStretch(1);
    layout->addItem(distance);

    auto* switches = customPanelLayout(Qt::Vertical, allMargins(0), 0);
    // Each button is followed by a stretch, the last one too, so the first stays at the top: 30
    // spare units become 10 below each of the three.
    for (int id : { Environment, Oversampling, Squash_Source }) {
        switches->addItem(make.button(id));
        switches->addStretch(1);
    }
    layout->addItem(switches);
}
