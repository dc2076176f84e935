/*
 * Lays out the transceiver's controls, bound to the effect by property name, with an output meter
 * at the right. The constructor then ties the visibility of the speaker mode dropdown to the
 * effect's transmitMode, through a slot that runs once at the start and again on property changes.
 * With a null effect no control is made and the control pointers stay null.
 */
#include "Panels/TransceiverPanel.h"

#include "Controls/ButtonGroupGraphicsWidget.h"
#include "Controls/SimpleLabelGraphicsItem.h"
#include "Deck/DeckButtonIcons.h"
#include "Deck/DeckControls.h"
#include "Deck/DialControl.h"
#include "Deck/EffectMeterGraphicsWidget.h"
#include "Framework/SelectionTint.h"
#include "Model/ThreeEQEffect.h"
#include "Panels/PanelLayouts.h"

#include <QGraphicsLinearLayout>

TransceiverPanel::TransceiverPanel(TransceiverEffect* effect, QGraphicsItem* parent)
    : EffectsUnitPanel(effect, parent)
{
    auto* layout = newLinearLayout(Qt::Horizontal, 6, QMarginsF(6, 6, 6, 6));
    setLayout(layout);
    if (!effect)
        return;
    auto* column = newLinearLayout(Qt::Vertical, 0);
    auto* modeBlock = newLinearLayout(Qt::Vertical, 6);
    SimpleLabelGraphicsItem* label = newSmallLabel(tr("Mode"));
    modeBlock->addItem(label);
    modeBlock->setAlignment(label, Qt::AlignHCenter);
    mMode = addButtonGroupControl(effect, "transmitMode");
    // Id 0 is receive and id 1 transmit, in line with the false and true of the boolean that
    // showSpeakerMode() reads; the two sit side by side in one row.
    mMode->buttonGroup()->addIconButton(createTextButtonIcon(tr("Receive"), 60, 16), 0, 0, 0);
    mMode->buttonGroup()->addIconButton(createTextButtonIcon(tr("Transmit"), 60, 16), 1, 0, 1);
    modeBlock->addItem(mMode);
    modeBlock->setAlignment(mMode, Qt::AlignHCenter);
    column->addItem(modeBlock);
    column->setAlignment(modeBlock, Qt::AlignHCenter);
    column->addStretch();
    auto* row = newLinearLayout(Qt::Horizontal, 12);
    row->addStretch();
    mChannel = addDialControl(effect, "channel", styleColor(QStringLiteral("MixerDialBezel.DefaultParameterColor")), 0);
    row->addItem(mChannel);
    mLevel = addDialControl(effect, "level", styleColor(QStringLiteral("MixerDialBezel.GainParameterColor")), 1);
    row->addItem(mLevel);
    mSpeakerMode = addDropdownControl(effect, "speakerMode");
    row->addItem(mSpeakerMode);
    row->addStretch();
    column->addItem(row);
    column->addStretch();
    layout->addItem(column);
    layout->addItem(new EffectOutputMeterGraphicsWidget(effect));
    // The signal's arguments are dropped: the slot rereads transmitMode whichever property
    // changed. The direct call after it sets the first state, before any change has been
    // signalled.
    connect(effect, &ManagedObject::propertyChangedAtIndex, this, &TransceiverPanel::showSpeakerMode);
    showSpeakerMode();
}

void TransceiverPanel::showSpeakerMode()
{
    auto* effect = qobject_cast<ManagedObject*>(targetObject());
    // The slot is public and may run on a panel built without an effect, where there is no
    // dropdown.
    if (mSpeakerMode && effect)
        mSpeakerMode->setVisible(effect->boolPropertyValue("transmitMode"));
}
