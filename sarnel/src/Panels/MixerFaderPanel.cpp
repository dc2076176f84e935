/*
 * Builds and paints the deck panel of a bus's fader. The constructor looks up the bus behind the
 * fader and centres one large volume dial between two stretches, in the colour kindColor() picks
 * for that bus. paint() lets the base panel draw first and then lays the two divider images over
 * it, tinted together with the bulk edit selection.
 */
#include "Panels/MixerFaderPanel.h"

#include "Command.h"
#include "Controls/StylePainting.h"
#include "Deck/DialControl.h"
#include "Deck/PluginLogoGraphicsWidget.h"
#include "Framework/SelectionTint.h"
#include "Model/MixerBusFader.h"
#include "Model/MixerGroup.h"
#include "Model/MixerInput.h"
#include "Model/MixerMaster.h"
#include "Model/MixerReturn.h"

#include <QGraphicsLinearLayout>
#include <QPainter>

namespace {

// Null for a null fader, for an object that is not a MixerEffect and for an effect without a bus.
MixerBus* busOf(QObject* fader)
{
    auto* effect = qobject_cast<MixerEffect*>(fader);
    return effect ? effect->mixerBus() : nullptr;
}

} // namespace

MixerFaderPanel::MixerFaderPanel(MixerBusFader* fader, QGraphicsItem* parent)
    : EffectsUnitPanel(fader, parent)
{
    auto* layout = new QGraphicsLinearLayout(Qt::Vertical);
    layout->setSpacing(0);
    layout->setContentsMargins(15, 0, 15, 0);
    setLayout(layout);
    layout->addStretch();
    // Without a bus no dial is made and mVolume stays null, so users of volumeDial() have to check
    // it.
    if (MixerBus* bus = busOf(fader)) {
        mVolume = addDialControl(bus, "volume", kindColor(), DeckDialControl::Large);
        layout->addItem(mVolume);
    }
    layout->addStretch();
}

QColor MixerFaderPanel::kindColor() const
{
    MixerBus* bus = busOf(targetObject());
    if (qobject_cast<MixerInput*>(bus))
        return styleColor(QStringLiteral("MixerInputColor"));
    if (qobject_cast<MixerMaster*>(bus))
        return styleColor(QStringLiteral("MixerMasterColor"));
    if (qobject_cast<MixerReturn*>(bus))
        return styleColor(QStringLiteral("MixerReturnColor"));
    if (qobject_cast<MixerGroup*>(bus))
        return styleColor(QStringLiteral("MixerGroupColor"));
    // A null bus ends here too: qobject_cast gives null for null, so each test above falls
    // through.
    return QColor();
}

void MixerFaderPanel::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    EffectsUnitPanel::paint(painter, option, widget);
    auto* fader = qobject_cast<ManagedObject*>(targetObject());
    const bool tinted
        = fader && !bulkEditEquivalentsIn(bulkEditModel(), fader, ManagedObject::staticMetaObject).isEmpty();
    // Loading an image file goes through the pixmap cache.
    const QPixmap pre = effectsDeckImage(QStringLiteral(":/Mixer/FaderDividerPre.png"));
    const QPixmap post = effectsDeckImage(QStringLiteral(":/Mixer/FaderDividerPost.png"));
    painter->drawPixmap(QPointF(0, 0), tintedPixmap(pre, tinted));
    const QPixmap shownPost = tintedPixmap(post, tinted);
    // Anchored by its far corner: on a panel 100 wide, an image 10 wide starts at x = 90.
    painter->drawPixmap(QPointF(size().width() - shownPost.width(), size().height() - shownPost.height()), shownPost);
}
