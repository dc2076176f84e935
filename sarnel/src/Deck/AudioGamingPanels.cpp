/*
 * Builds the panels of two sound plugins on a common base that holds the sound and the logo. Each
 * panel's createBinding ties its ParameterId enumeration to the plugin, and a
 * CustomPluginPanelControls made from that binding supplies the dropdowns, dials and drop zone for
 * the layout. Painting runs the base panel first and then puts the logo into the space left free
 * at the bottom.
 */
#include "Deck/AudioGamingPanels.h"

#include "Deck/CustomPluginPanelControls.h"
#include "Deck/PluginLogoGraphicsWidget.h"
#include "Deck/DataDropControl.h"
#include "Deck/DeckControls.h"
#include "Deck/DialControl.h"
#include "Model/Plugin.h"
#include "Model/PluginSound.h"

#include <QGraphicsGridLayout>
#include <QGraphicsLinearLayout>
#include <QPainter>

namespace {

QString titleOf(PluginSound* sound)
{
    // Called while the base class is being constructed, so it has to cope with a null sound or
    // plugin; either gives an empty title.
    Plugin* plugin = sound ? sound->plugin() : nullptr;
    return plugin ? plugin->displayName() : QString();
}

} // namespace

AudioGamingPanel::AudioGamingPanel(PluginSound* sound, QGraphicsItem* parent)
    : DeckPanel(titleOf(sound), parent)
    , mSound(sound)
    , mLogo(effectsDeckImage(QStringLiteral(":/Mixer/AudioGamingLogo-Small.png")))
{
    // Kept alive like every panel's object, so a sound deleted while shown stays valid.
    if (mSound)
        mSound->retain();
}

AudioGamingPanel::~AudioGamingPanel()
{
    if (PluginSound* sound = mSound) {
        // The member is cleared before the release, so targetObject() already answers null if the
        // release causes it to be asked.
        mSound = nullptr;
        sound->release();
    }
}

QObject* AudioGamingPanel::targetObject() const
{
    return mSound;
}

CustomPluginPanelBinding AudioGamingAudioMotorsPanel::createBinding(Plugin* plugin)
{
    // staticMetaObject is this class's own. Q_ENUM records ParameterId there, so the enumerators'
    // names can be read at run time and are more than local labels.
    return CustomPluginPanelBinding(plugin, QStringLiteral("AudioGaming AudioMotors"), &staticMetaObject);
}

AudioGamingAudioMotorsPanel::AudioGamingAudioMotorsPanel(PluginSound* sound, QGraphicsItem* parent)
    : AudioGamingPanel(sound, parent)
{
    // A panel without a sound is still built, with a null plugin in its binding.
    const CustomPluginPanelControls make(this, createBinding(sound ? sound->plugin() : nullptr));
    // The bottom margin of 42 keeps the controls clear of the logo that paint() draws there.
    auto* layout = customPanelLayout(Qt::Horizontal, QMarginsF(24, 12, 24, 42), 12);
    setLayout(layout);
    auto* left = customPanelLayout(Qt::Vertical, QMarginsF(0, 0, 12, 0), 0);
    left->addItem(make.dropdown(Format));
    left->addStretch(1);
    DataDropControl* carData = make.dataDrop(Car_Data);
    // The drop zone's pattern names *.agp files.
    carData->dropZone()->setFilePatterns({ QStringLiteral("*.agp") });
    left->addItem(carData);
    left->addStretch(2);
    layout->addItem(left);
    auto* grid = new QGraphicsGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(12);
    grid->addItem(make.dial(Volume, "Gain", 0), 0, 0);
    grid->addItem(make.dial(RPM, "Time", 0), 1, 0);
    grid->addItem(make.dial(Drive, "Default", 0), 0, 1);
    grid->addItem(make.dial(Transpose, "Default", 0), 1, 1);
    grid->addItem(make.dial(Randomize, "Default", 0), 0, 2);
    grid->addItem(make.dial(Adapt, "Default", 0), 1, 2);
    layout->addItem(grid);
}

void AudioGamingAudioMotorsPanel::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    DeckPanel::paint(painter, option, widget);
    // Drawn after the base panel, which would otherwise paint over it. The logo's lower edge stays
    // 12 above the panel's.
    painter->drawPixmap(QPointF(36, size().height() - logo().height() - 12), logo());
}

CustomPluginPanelBinding AudioGamingAudioWeatherPanel::createBinding(Plugin* plugin)
{
    return CustomPluginPanelBinding(plugin, QStringLiteral("AudioGaming AudioWeather"), &staticMetaObject);
}

AudioGamingAudioWeatherPanel::AudioGamingAudioWeatherPanel(PluginSound* sound, QGraphicsItem* parent)
    : AudioGamingPanel(sound, parent)
{
    // The binding is made from this class's own enumeration, whose order differs from that of the
    // motors panel.
    const CustomPluginPanelControls make(this, createBinding(sound ? sound->plugin() : nullptr));
    auto* layout = customPanelLayout(Qt::Horizontal, QMarginsF(24, 12, 24, 42), 24);
    setLayout(layout);
    auto* weather = customPanelLayout(Qt::Vertical, allMargins(0), 0);
    weather->addItem(make.dropdown(Weather_Type));
    weather->addStretch(1);
    auto* dials = customPanelLayout(Qt::Horizontal, allMargins(0), 18);
    dials->addItem(make.dial(Wind, "Default", 1));
    dials->addItem(make.dial(Rain, "Default", 1));
    weather->addItem(dials);
    layout->addItem(weather);
    auto* output = customPanelLayout(Qt::Vertical, allMargins(0), 0);
    output->addItem(make.dropdown(Format));
    output->addStretch(1);
    output->addItem(make.dial(Volume, "Gain", 1));
    layout->addItem(output);
}

void AudioGamingAudioWeatherPanel::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    DeckPanel::paint(painter, option, widget);
    // Centred horizontally: a panel 300 wide with a logo 100 wide puts it at x = 100.
    painter->drawPixmap(
        QPointF((size().width() - logo().width()) * 0.5, size().height() - logo().height() - 12), logo());
}
