#include "Deck/DeckButtonIcons.h"

#include "Framework/PaintedIcon.h"

static void registerDeckIcons()
{
    Q_INIT_RESOURCE(DeckIcons);
}

static void initDeckIcons()
{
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

QIcon createToggleIcon()
{
    initDeckIcons();
    QIcon icon;
    icon.addFile(QStringLiteral(":/Mixer/SidechainOnButtonOff.png"), QSize(), QIcon::Normal, QIcon::Off);
    icon.addFile(QStringLiteral(":/Mixer/SidechainOnButtonOn.png"), QSize(), QIcon::Normal, QIcon::On);
    return icon;
}
