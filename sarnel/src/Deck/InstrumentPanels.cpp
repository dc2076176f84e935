/*
 * Builds the instrument panels by binding dials, range faders and buttons to named properties of
 * the shown object and arranging them in nested linear layouts. Most of the panels are fixed once
 * constructed; the parameters panel instead rebuilds its dials whenever a parameter is inserted or
 * removed. The panels that report a target object hold it through a ManagedObjectPtr.
 */
#include "Deck/InstrumentPanels.h"

#include "Controls/ButtonGroupGraphicsWidget.h"
#include "Controls/MinMaxFaderControl.h"
#include "Controls/SimpleLabelGraphicsItem.h"
#include "Deck/DeckButtonIcons.h"
#include "Deck/DeckControls.h"
#include "Deck/DialControl.h"
#include "Framework/SelectionTint.h"
#include "Model/EventSound.h"
#include "Model/ParameterProperty.h"
#include "Model/SoundScatterer.h"
#include "Panels/PanelLayouts.h"

#include <QGraphicsLinearLayout>

namespace {

QColor bezel(const char* key)
{
    return styleColor(QString::fromLatin1(key));
}

// The returned layout has no owner yet; setLayout or a parent layout's addItem takes it over.
QGraphicsLinearLayout* verticalLayout(qreal left, qreal top, qreal right, qreal bottom)
{
    auto* layout = new QGraphicsLinearLayout(Qt::Vertical);
    layout->setContentsMargins(left, top, right, bottom);
    return layout;
}

} // namespace

SoundMasterDeckPanel::SoundMasterDeckPanel(QObject* object, QGraphicsItem* parent)
    : DeckPanel(QObject::tr("Master"), parent)
{
    QGraphicsLinearLayout* layout = verticalLayout(12, 0, 9, 0);
    layout->addStretch(1);
    // The property is given as a string on a plain QObject, so the compiler does not notice when a
    // property is renamed.
    layout->addItem(addDialControl(object, "volume", bezel("MixerDialBezel.GainParameterColor"), DeckDialControl::Large));
    layout->addStretch(1);
    layout->addItem(addDialControl(object, "pitch", bezel("MixerDialBezel.TimeParameterColor"), DeckDialControl::Large));
    layout->addStretch(1);
    setLayout(layout);
}

SnapshotMasterDeckPanel::SnapshotMasterDeckPanel(Module* module, QGraphicsItem* parent)
    : DeckPanel(tr("Master"), parent)
    , mModule(module)
{
    QGraphicsLinearLayout* layout = verticalLayout(12, 0, 9, 0);
    // With no spacing between items, the two equal stretches alone place the dial, centring it
    // vertically.
    layout->setSpacing(0);
    layout->addStretch(1);
    layout->addItem(addDialControl(module, "intensity", bezel("MixerDialBezel.GainParameterColor"), DeckDialControl::Large));
    layout->addStretch(1);
    setLayout(layout);
}

QObject* SnapshotMasterDeckPanel::targetObject() const
{
    return mModule.data();
}

EventSoundParametersDeckPanel::EventSoundParametersDeckPanel(EventSound* sound, QGraphicsItem* parent)
    : DialGridDeckPanel(tr("Parameters"), parent)
    , mEventSound(sound)
{
    // Both signals run the same full rebuild, and the direct call below covers the parameters that
    // already exist.
    connect(sound, &EventSound::parameterInserted, this, &EventSoundParametersDeckPanel::updateParameterDials);
    connect(sound, &EventSound::parameterRemoved, this, &EventSoundParametersDeckPanel::updateParameterDials);
    updateParameterDials();
}

QObject* EventSoundParametersDeckPanel::targetObject() const
{
    return mEventSound.data();
}

void EventSoundParametersDeckPanel::updateParameterDials()
{
    // Every rebuild starts from an empty grid. Without this, going from two parameters to three
    // would leave five dials, the two old ones and three new.
    clearDials();
    auto* sound = qobject_cast<EventSound*>(mEventSound.data());
    // With no event sound left to read, the grid stays empty.
    if (!sound)
        return;
    for (ParameterProperty* property : sound->parameters()) {
        // The dial is bound to the parameter object's own position, not to a property of the event
        // sound, so each dial moves its own parameter.
        DeckDialControl* dial
            = addDialControl(property, "position", bezel("MixerDialBezel.DefaultParameterColor"), DeckDialControl::Large);
        dial->setWidenedCaption();
        addDial(dial);
    }
}

SoundScattererDeckPanel::SoundScattererDeckPanel(SoundScatterer* scatterer, QGraphicsItem* parent)
    : DeckPanel(QObject::tr("Scatterer"), parent)
    , mScatterer(scatterer)
{
    auto* layout = new QGraphicsLinearLayout(Qt::Horizontal);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);

    QGraphicsLinearLayout* first = verticalLayout(0, 0, 0, 0);
    first->addStretch(1);
    first->addItem(newSmallLabel(QObject::tr("Interval Between Sounds")));
    MinMaxFaderControl* interval = addRangeFaderControl(scatterer, "timeBetweenSoundsRange");
    // Both faders in this column get the same minimum width, which keeps either from shrinking
    // below 250.
    interval->setMinimumWidth(250);
    first->addItem(interval);
    // Two stretches in a row double the middle gap: 40 spare units split into 10 above the first
    // group, 20 between the groups and 10 below the second.
    first->addStretch(1);
    first->addStretch(1);
    first->addItem(newSmallLabel(QObject::tr("Min & Max Scatter Distance")));
    MinMaxFaderControl* distance = addRangeFaderControl(scatterer, "scatterDistanceRange");
    distance->setMinimumWidth(250);
    first->addItem(distance);
    first->addStretch(1);
    layout->addItem(first);

    // The bottom margin of 14 has no counterpart at the top, so the stretches centre the contents
    // 7 units higher than the middle of the column.
    QGraphicsLinearLayout* second = verticalLayout(4, 0, 4, 14);
    second->addStretch(1);
    auto* dials = new QGraphicsLinearLayout(Qt::Horizontal);
    dials->setContentsMargins(0, 0, 0, 0);
    dials->setSpacing(14);
    // The pitch dial in the third column reuses this colour, matching the master panel, where
    // pitch also takes the time colour and volume the gain colour.
    const QColor time = bezel("MixerDialBezel.TimeParameterColor");
    dials->addItem(addDialControl(scatterer, "polyphony", time, DeckDialControl::Small));
    dials->addItem(addDialControl(scatterer, "totalSounds", time, DeckDialControl::Small));
    second->addItem(dials);
    second->addStretch(1);
    second->addItem(newSmallLabel(QObject::tr("Sound Stealing")));
    // The control is also kept in mStealing so that stealingControl can return it after
    // construction.
    ButtonGroupControl* stealing = mStealing = addButtonGroupControl(scatterer, "soundStealing");
    stealing->buttonGroup()->addIconButton(createTextButtonIcon(QStringLiteral("Oldest"), 54, 16), 0, 0, 0);
    stealing->buttonGroup()->addIconButton(createTextButtonIcon(QStringLiteral("None"), 54, 16), 3, 1, 0);
    second->addItem(stealing);
    second->addStretch(1);
    layout->addItem(second);

    // The equal stretches spread the two randomisation dials evenly over the height, as in the
    // master panel.
    QGraphicsLinearLayout* third = verticalLayout(0, 0, 0, 0);
    third->addStretch(1);
    third->addItem(addDialControl(scatterer, "volumeRandomization", bezel("MixerDialBezel.GainParameterColor"), DeckDialControl::Small));
    third->addStretch(1);
    third->addItem(addDialControl(scatterer, "pitchRandomization", time, DeckDialControl::Small));
    third->addStretch(1);
    layout->addItem(third);
    // The columns already belong to the outer layout, so installing it here brings in the whole
    // arrangement at once.
    setLayout(layout);
}

QObject* SoundScattererDeckPanel::targetObject() const
{
    return mScatterer.data();
}
