/*
 * Makes the icons of deck buttons, either painted from a text or loaded as a pair of pictures for
 * the off and on states. The pictures' resource is registered once, before the first pair is
 * loaded.
 */
#include "Deck/DeckButtonIcons.h"

#include "Framework/PaintedIcon.h"

// A global function, because Q_INIT_RESOURCE cannot be used inside a namespace.
static void registerDeckIcons()
{
    Q_INIT_RESOURCE(DeckIcons);
}

static void initDeckIcons()
{
    // The comma operator gives the void call a value, and the static initialiser runs it once.
    static const bool registered = (registerDeckIcons(), true);
    Q_UNUSED(registered);
}

QIcon createTextButtonIcon(const QString& text, int width, int height)
{
    IconPainter description;
    description.text = text;
    description.width = width;
    description.height = height;
    description.fontPixelSize = 10;
    description.cached = true;
    return paintedGradientIcon(description);
}

QIcon createTwoStateIcon(const QString& offImage, const QString& onImage)
{
    initDeckIcons();
    QIcon icon;
    icon.addFile(offImage, QSize(), QIcon::Normal, QIcon::Off);
    icon.addFile(onImage, QSize(), QIcon::Normal, QIcon::On);
    return icon;
}

QIcon createLinkIcon()
{
    return createTwoStateIcon(
        QStringLiteral(":/Mixer/ChannelsLinkButtonOff.png"), QStringLiteral(":/Mixer/ChannelsLinkButtonOn.png"));
}

QIcon createToggleIcon()
{
    return createTwoStateIcon(
        QStringLiteral(":/Mixer/SidechainOnButtonOff.png"), QStringLiteral(":/Mixer/SidechainOnButtonOn.png"));
}
