/*
 * Binds a fader, its handle and a switch to one retained model object, either a bus panner or a
 * spatialiser. Both public setters go through bind, which drops the old object's connections,
 * swaps the reference, creates property accessors for the new object and connects its change
 * signals. Those signals all lead to updateLFEEnabled, which derives the state of the three
 * widgets from the model. A press on the switch takes the opposite path: it writes to the model
 * through an accessor, then runs the same refresh.
 */
#include "Panels/LFEControl.h"

#include "Controls/FaderBase.h"
#include "Model/MixerBusPanner.h"
#include "Model/SpatialEffects.h"
#include "Panels/SurroundPanControl.h"
#include "SoundSystem.h"
#include "UndoMacroScope.h"

#include <QGraphicsLinearLayout>
#include <QMenu>
#include <QPainter>

#include <utility>

void LFEHandle::addContextMenuActions(QMenu* menu, PropertyAccessor* accessor)
{
    addParameterCommands(menu, accessor);
    addFlipToFadersAction(menu, accessor);
}

LFEToggleButton::LFEToggleButton(QGraphicsItem* parent)
    : SimpleButtonGraphicsWidget(QIcon(QStringLiteral(":/Mixer/LFEIcon")), parent)
{
}

void LFEToggleButton::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    // The opacity has to be set before the base class paints, because it affects only what is
    // drawn after it.
    painter->setOpacity(isChecked() ? 1.0 : 0.22);
    SimpleButtonGraphicsWidget::paint(painter, option, widget);
}

LFEControl::LFEControl(QGraphicsItem* parent)
    : MultiplePropertyControlGraphicsWidget(parent)
    , mFader(new FaderBase(FaderBase::Vertical, 0))
    , mHandle(new LFEHandle(this))
    , mButton(new LFEToggleButton)
{
    auto* layout = new QGraphicsLinearLayout(Qt::Vertical);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    addChild(mHandle);
    mFader->addHandle(mHandle);
    mFader->setMargins(6.5, 6, 6.5, 6);
    mFader->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    mFader->setPreferredSize(21, 122);
    mFader->setShowScale(false);
    layout->addItem(mFader);
    layout->addItem(mButton);
    layout->setAlignment(mButton, Qt::AlignTop | Qt::AlignHCenter);
    setLayout(layout);
    connect(mButton, &SimpleButtonGraphicsWidget::pressed, this, &LFEControl::toggleLFEEnabled);
    // No object is bound yet, so this first refresh disables the fader and handle and hides the
    // button until a setter is called.
    updateLFEEnabled();
}

LFEControl::~LFEControl()
{
    if (ManagedObject* object = std::exchange(mObject, nullptr)) {
        disconnectSources();
        object->release();
    }
}

void LFEControl::setPanner(MixerBusPanner* panner)
{
    bind(panner, "surroundLFELevel");
}

void LFEControl::setSpatialiser(SpatialiserEffect* spatialiser)
{
    bind(spatialiser, "userLFELevel");
}

void LFEControl::bind(ManagedObject* object, const char* levelProperty)
{
    // This runs while mObject still names the old object, because disconnectSources finds the old
    // sound system through it and still needs the old accessors. The accessor pointers are cleared
    // afterwards so that nothing below can reach the previous object's properties.
    if (mObject) {
        disconnectSources();
        mFader->setDescriptor(nullptr);
        mHandle->setPropertyAccessor(nullptr);
        clearPropertyAccessors();
        mUpmixAccessor = nullptr;
        mSpeakersAccessor = nullptr;
    }
    // The new object is retained before the old one is released, which matters when both are the
    // same. With a single reference the count goes from 1 to 2 and back to 1, where the opposite
    // order would pass through 0.
    if (object)
        object->retain();
    if (ManagedObject* old = std::exchange(mObject, object))
        old->release();
    if (auto* automatable = qobject_cast<AutomatableObject*>(mObject)) {
        mUpmixAccessor = automatable->createPropertyAccessor("LFEUpmixEnabled", this);
        addPropertyAccessor(mUpmixAccessor);
        // Only a panner gets the speakers accessor. For a spatialiser it stays null, and
        // updateLFEEnabled and toggleLFEEnabled use that null to tell the two cases apart.
        if (qobject_cast<MixerBusPanner*>(mObject)) {
            mSpeakersAccessor = automatable->createPropertyAccessor("enabledSurroundSpeakers", this);
            addPropertyAccessor(mSpeakersAccessor);
        }
        // The level accessor belongs to the handle and is not one of the refresh sources, so
        // moving the level does not rerun updateLFEEnabled.
        PropertyAccessor* level = automatable->createPropertyAccessor(levelProperty, mHandle);
        mHandle->setPropertyAccessor(level);
        mFader->setDescriptor(level ? level->descriptor() : nullptr);
        connectSources();
    }
    updateLFEEnabled();
}

// Connects everything updateLFEEnabled reads: the two switch properties, the effect's formats and
// the speaker format of the sound system. A new input to that decision needs its signal connected
// here and dropped in disconnectSources.
void LFEControl::connectSources()
{
    for (PropertyAccessor* accessor : { mUpmixAccessor, mSpeakersAccessor }) {
        if (accessor)
            connect(accessor, &PropertyAccessor::valueChanged, this, &LFEControl::updateLFEEnabled);
    }
    if (auto* effect = qobject_cast<MixerEffect*>(mObject)) {
        connect(effect, &MixerEffect::inputFormatChanged, this, &LFEControl::updateLFEEnabled);
        connect(effect, &MixerEffect::outputFormatChanged, this, &LFEControl::updateLFEEnabled);
    }
    if (SoundSystem* sound = soundSystemForObject(mObject))
        connect(sound, &SoundSystem::speakerFormatChanged, this, &LFEControl::updateLFEEnabled);
}

void LFEControl::disconnectSources()
{
    for (PropertyAccessor* accessor : { mUpmixAccessor, mSpeakersAccessor }) {
        if (accessor)
            disconnect(accessor, nullptr, this, nullptr);
    }
    if (mObject)
        disconnect(mObject, nullptr, this, nullptr);
    if (SoundSystem* sound = soundSystemForObject(mObject))
        disconnect(sound, nullptr, this, nullptr);
}

void LFEControl::setFaderColor(const QColor& color)
{
    mFader->setTrackColor(color);
}

void LFEControl::setHandleColor(const QColor& color)
{
    mHandle->setColor(color);
}

void LFEControl::setTrackInsets(double left, double top, double right, double bottom)
{
    mFader->setMargins(left, top, right, bottom);
}

bool LFEControl::isOutputSurround() const
{
    SoundSystem* sound = soundSystemForObject(mObject);
    return mObject && sound && SoundSystem::isSurroundSpeakerMode(sound->speakerMode());
}

// With nothing bound the cast yields null and the answer is false, so callers need no check of
// their own.
bool LFEControl::isInputSurround() const
{
    auto* effect = qobject_cast<MixerEffect*>(mObject);
    SoundSystem* sound = soundSystemForObject(mObject);
    return effect && sound
        && SoundSystem::isSurroundSpeakerMode(sound->speakerModeForChannelFormat(effect->inputFormat()));
}

// Without surround output the result is off and the button is hidden. With it, a surround input
// follows the LFE bit of the enabled speakers, or counts as on when there is no speakers accessor,
// and any other input follows the upmix property. A stereo input with upmix enabled therefore
// gives an enabled fader and a checked button.
void LFEControl::updateLFEEnabled()
{
    bool on = false;
    const bool surroundOut = isOutputSurround();
    if (surroundOut) {
        if (isInputSurround())
            on = mSpeakersAccessor ? (variantToInt(mSpeakersAccessor->value()) & MixerBusPanner::LFE) != 0 : true;
        else
            on = mUpmixAccessor && mUpmixAccessor->value().toBool();
    }
    mFader->setEnabled(on);
    mHandle->setEnabled(on);
    mButton->setChecked(on);
    mButton->setVisible(surroundOut);
}

void LFEControl::toggleLFEEnabled(bool checked)
{
    if (!mObject)
        return;
    {
        UndoMacroScope scope(tr("Set LFE Enabled"));
        if (isInputSurround()) {
            // A spatialiser has no speaker switches: its surround input keeps the LFE on.
            if (mSpeakersAccessor) {
                // Only the LFE bit changes, so the other speakers keep their switches.
                const int flags = speakerBitsOf(mSpeakersAccessor->value());
                const int updated = checked ? (flags | MixerBusPanner::LFE) : (flags & ~int(MixerBusPanner::LFE));
                mSpeakersAccessor->beginEdit();
                mSpeakersAccessor->setValue(updated);
            }
        } else if (mUpmixAccessor) {
            mUpmixAccessor->beginEdit();
            mUpmixAccessor->setValue(checked);
        }
    }
    // The button is set again from the model, since a press may have changed nothing. Switching
    // off a spatialiser with surround input writes no property, and this call puts the button back
    // to checked if the output is surround.
    updateLFEEnabled();
}

void LFEControl::addContextMenuExtras(QMenu* menu)
{
    // The handle has no accessor while nothing is bound, and the menu then gets no level entries.
    PropertyAccessor* level = mHandle->propertyAccessor();
    if (!level)
        return;
    mHandle->addContextMenuActions(menu, level);
    menu->addSeparator();
    addScopeInObjectAction(menu, level);
}
