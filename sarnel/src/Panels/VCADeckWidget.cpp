/*
 * Shows one VCA in the deck, whether it was selected itself or reached through an audio track's
 * bus. setObject() rebuilds the single unit on each call and holds the VCA in mVca, from which the
 * title and its accessor are read. Its name signal is passed on as a title change.
 */
#include "Panels/VCADeckWidget.h"

#include "Controls/GraphicsLinearLayout.h"
#include "Deck/DeckPanelsLayout.h"
#include "Deck/DeckUnitGraphicsWidget.h"
#include "Deck/DialControl.h"
#include "Framework/SelectionTint.h"
#include "Model/AudioTrack.h"
#include "Model/MixerVCA.h"

#include <QGraphicsLinearLayout>

VCADeckPanel::VCADeckPanel(MixerVCA* vca, QGraphicsItem* parent)
    : DeckPanel(tr("VCA"), parent)
{
    auto* layout = new QGraphicsLinearLayout(Qt::Vertical);
    layout->setContentsMargins(15, 0, 15, 0);
    layout->setSpacing(0);
    // The stretches above and below centre the dial; a null VCA leaves the panel blank.
    layout->addStretch();
    if (vca) {
        layout->addItem(addDialControl(vca, QByteArrayLiteral("volume"),
            styleColor(QStringLiteral("MixerDialBezel.GainParameterColor")), DeckDialControl::Large));
    }
    layout->addStretch();
    setLayout(layout);
}

VCADeckWidget::VCADeckWidget(QWidget* parent)
    : DeckWidget(Qt::Horizontal, parent)
{
}

MixerVCA* VCADeckWidget::vcaOf(QObject* object)
{
    if (auto* vca = qobject_cast<MixerVCA*>(object))
        return vca;
    if (auto* track = qobject_cast<AudioTrack*>(object))
        return qobject_cast<MixerVCA*>(track->bus());
    // A track whose bus is of another kind ends up null as well, so canShowObject() turns it down.
    return nullptr;
}

QString VCADeckWidget::title() const
{
    return mVca ? mVca->name() : QString();
}

PropertyAccessor* VCADeckWidget::createTitleAccessor(QObject* parent)
{
    return mVca ? mVca->createPropertyAccessor(QByteArrayLiteral("name"), parent) : nullptr;
}

bool VCADeckWidget::canShowObject(QObject* object) const
{
    return vcaOf(object) != nullptr;
}

void VCADeckWidget::setObject(QObject* object)
{
    // The old unit goes before its VCA can be released, because its dial is bound to that VCA.
    removeAllUnits();
    // Disconnecting even when the same VCA stays held keeps the connect below from piling up
    // duplicates, which would announce one rename several times.
    if (mVca)
        disconnect(mVca.get(), nullptr, this, nullptr);
    // None (the stack clearing the deck) and a track without a VCA let the VCA go; any other
    // object keeps it held.
    if (!object || qobject_cast<MixerVCA*>(object) || qobject_cast<AudioTrack*>(object))
        mVca.reset(vcaOf(object));
    if (!mVca)
        return;
    DeckUnitGraphicsWidget* unit = makeUnit(mVca.get());
    addChild(unit);
    unitsLayout()->addItem(unit);
    connect(mVca.get(), &MixerStrip::nameChanged, this, &DeckWidget::titleChanged);
}

DeckUnitGraphicsWidget* VCADeckWidget::makeUnit(MixerVCA* vca)
{
    auto* unit = new DeckUnitGraphicsWidget(0);
    unit->panelsLayout()->addPanel(new VCADeckPanel(vca));
    return unit;
}
