#pragma once

#include "Deck/CustomPluginPanelBinding.h"
#include "Deck/DeckPanel.h"

#include <QPixmap>

class Plugin;
class PluginSound;

// The base of the two sound-module panels of one maker: the sound, kept alive while shown,
// and the maker's logo that the panel paints over its bottom.
class AudioGamingPanel : public DeckPanel
{
    Q_OBJECT
public:
    AudioGamingPanel(PluginSound* sound, QGraphicsItem* parent);
    ~AudioGamingPanel() override;

    QObject* targetObject() const override;
    PluginSound* sound() const { return mSound; }

protected:
    const QPixmap& logo() const { return mLogo; }

private:
    PluginSound* mSound;
    QPixmap mLogo;
};

// The engine-sound generator: format and car data beside a grid of six dials.
class AudioGamingAudioMotorsPanel : public AudioGamingPanel
{
    Q_OBJECT
public:
    enum ParameterId { Format, Car_Data, Volume, RPM, Drive, Transpose, Randomize, Adapt };
    Q_ENUM(ParameterId)

    explicit AudioGamingAudioMotorsPanel(PluginSound* sound, QGraphicsItem* parent = nullptr);
    static CustomPluginPanelBinding createBinding(Plugin* plugin);

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
};

// The weather generator: weather type with wind and rain, format with volume.
class AudioGamingAudioWeatherPanel : public AudioGamingPanel
{
    Q_OBJECT
public:
    enum ParameterId { Volume, Wind, Rain, Weather_Type, Format };
    Q_ENUM(ParameterId)

    explicit AudioGamingAudioWeatherPanel(PluginSound* sound, QGraphicsItem* parent = nullptr);
    static CustomPluginPanelBinding createBinding(Plugin* plugin);

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
};
