/*
 * Builds the deck panels of the built-in effects from dials, buttons, a dropdown and faders that
 * are bound to the effect's properties by name. Simple effects share layout helpers, while the
 * compressor and limiter share a dial grid with a gain reduction meter that follows their make-up
 * value. The channel mix panel creates all its faders once; later changes of grouping or format
 * only relabel, show or hide them.
 */
#include "Deck/BuiltInEffectPanels.h"

#include "Controls/FaderBase.h"
#include "Deck/DeckButtonIcons.h"
#include "Deck/DeckControls.h"
#include "Deck/DeckFaderControl.h"
#include "Deck/DeckItemHelpers.h"
#include "Panels/PanelLayouts.h"
#include "Deck/DialControl.h"
#include "Deck/EffectMeterGraphicsWidget.h"
#include "Framework/SelectionTint.h"
#include "Model/ChannelMixEffect.h"
#include "Model/LevelEffects.h"
#include "PropertyAccessor.h"
#include "SoundSystem.h"

#include <QGraphicsGridLayout>
#include <QGraphicsLinearLayout>

QColor defaultBezelColor()
{
    return styleColor(QStringLiteral("MixerDialBezel.DefaultParameterColor"));
}

QColor timeBezelColor()
{
    return styleColor(QStringLiteral("MixerDialBezel.TimeParameterColor"));
}

QColor gainBezelColor()
{
    return styleColor(QStringLiteral("MixerDialBezel.GainParameterColor"));
}

namespace {

constexpr int kSmall = DeckDialControl::Small;
constexpr int kLarge = DeckDialControl::Large;

// Two large dials over one small one, centred.
void buildTwoRows(DeckPanel* panel, QObject* effect, const char* first, const QColor& firstBezel, const char* second,
    const QColor& secondBezel, const char* small, double firstSpacing, double secondSpacing)
{
    // Giving the panel as parent installs this as the panel's layout, so a panel must call the
    // helper once and set no other layout.
    auto* layout = new QGraphicsLinearLayout(Qt::Vertical, panel);
    layout->setContentsMargins(15, 12, 15, 12);
    layout->setSpacing(0);
    QGraphicsLinearLayout* top = newLinearLayout(Qt::Horizontal, firstSpacing);
    top->addItem(panel->addDialControl(effect, first, firstBezel, kLarge));
    top->addItem(panel->addDialControl(effect, second, secondBezel, kLarge));
    layout->addItem(top);
    layout->addStretch();
    QGraphicsLinearLayout* bottom = newLinearLayout(Qt::Horizontal, secondSpacing);
    // Equal stretches on both sides hold the single dial in the middle.
    bottom->addStretch();
    bottom->addItem(panel->addDialControl(effect, small, defaultBezelColor(), kSmall));
    bottom->addStretch();
    layout->addItem(bottom);
}

// A large cutoff dial over a small resonance dial, in a narrow column.
void buildFilterColumn(DeckPanel* panel, QObject* effect)
{
    // One dial per row needs little room, so the panel asks for a fixed narrow width.
    panel->setPreferredWidth(80);
    auto* layout = new QGraphicsLinearLayout(Qt::Vertical, panel);
    layout->setContentsMargins(6, 12, 6, 12);
    layout->setSpacing(0);
    layout->addItem(panel->addDialControl(effect, "cutoff", timeBezelColor(), kLarge));
    layout->addStretch();
    layout->addItem(panel->addDialControl(effect, "resonance", defaultBezelColor(), kSmall));
}

// An invisible item of fixed width that may grow in height; it pushes a row's dials to one side.
QGraphicsWidget* newSpacer()
{
    auto* spacer = new QGraphicsWidget;
    spacer->setPreferredWidth(10);
    spacer->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    return spacer;
}

// Describes one dial for the grid. The property name is kept as a plain pointer, so it must
// outlive the call, as string literals do.
struct GridDial
{
    const char* property;
    int size;
    QColor bezel;
};

// The dials in one row of a grid, bottom-aligned so small and large dials end on one line;
// returns the column so the caller can add the buttons below the stretch.
QGraphicsLinearLayout* buildDialGridWithMeter(
    EffectsUnitPanel* panel, MixerEffect* effect, double columnLeft, const QList<GridDial>& dials, GRMGraphicsWidget** meter)
{
    // The dial column goes on the left and the meter on the right. The meter pointer must not be
    // null: it receives the new widget, which the caller still has to supply with its compensation
    // value.
    auto* layout = new QGraphicsLinearLayout(Qt::Horizontal, panel);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(12);
    QGraphicsLinearLayout* column = newLinearLayout(Qt::Vertical, 0);
    column->setContentsMargins(columnLeft, 25, 0, 9);
    auto* grid = new QGraphicsGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(12);
    int index = 0;
    // The position in the list is the grid column, so the dials appear from left to right in the
    // order given.
    for (const GridDial& dial : dials) {
        grid->addItem(panel->addDialControl(effect, dial.property, dial.bezel, dial.size), 0, index, Qt::AlignBottom);
        ++index;
    }
    column->addItem(grid);
    // Takes up the spare height, so whatever the caller adds to the returned column sits at its
    // bottom.
    column->addStretch();
    layout->addItem(column);
    *meter = new GRMGraphicsWidget(effect, true);
    layout->addItem(*meter);
    return column;
}

} // namespace

ChorusEffectPanel::ChorusEffectPanel(QObject* effect, QGraphicsItem* parent)
    : EffectsUnitPanel(effect, parent)
{
    buildTwoRows(this, effect, "rate", timeBezelColor(), "depth", defaultBezelColor(), "mix", 15, 24);
}

FlangerEffectPanel::FlangerEffectPanel(QObject* effect, QGraphicsItem* parent)
    : EffectsUnitPanel(effect, parent)
{
    buildTwoRows(this, effect, "rate", timeBezelColor(), "delay", timeBezelColor(), "mix", 18, 0);
}

ParamEqEffectPanel::ParamEqEffectPanel(QObject* effect, QGraphicsItem* parent)
    : EffectsUnitPanel(effect, parent)
{
    buildTwoRows(this, effect, "centreFrequency", timeBezelColor(), "gain", gainBezelColor(), "bandwidth", 18, 0);
}

HighpassEffectPanel::HighpassEffectPanel(QObject* effect, QGraphicsItem* parent)
    : EffectsUnitPanel(effect, parent)
{
    buildFilterColumn(this, effect);
}

LowpassEffectPanel::LowpassEffectPanel(QObject* effect, QGraphicsItem* parent)
    : EffectsUnitPanel(effect, parent)
{
    buildFilterColumn(this, effect);
}

// A spacer at the end of the upper row and another at the start of the lower one stagger the two
// pairs of dials.
DelayEffectPanel::DelayEffectPanel(QObject* effect, QGraphicsItem* parent)
    : EffectsUnitPanel(effect, parent)
{
    auto* layout = new QGraphicsLinearLayout(Qt::Vertical, this);
    layout->setContentsMargins(15, 9, 15, 9);
    layout->setSpacing(0);
    QGraphicsLinearLayout* top = newLinearLayout(Qt::Horizontal, 30);
    top->addItem(addDialControl(effect, "delay", timeBezelColor(), kLarge));
    top->addItem(addDialControl(effect, "level", gainBezelColor(), kLarge));
    top->addItem(newSpacer());
    layout->addItem(top);
    layout->addStretch();
    QGraphicsLinearLayout* bottom = newLinearLayout(Qt::Horizontal, 30);
    bottom->addItem(newSpacer());
    bottom->addItem(addDialControl(effect, "feedback", defaultBezelColor(), kLarge));
    bottom->addItem(addDialControl(effect, "dryLevel", gainBezelColor(), kLarge));
    layout->addItem(bottom);
}

CompressorEffectPanel::CompressorEffectPanel(CompressorEffect* effect, QGraphicsItem* parent)
    : EffectsUnitPanel(effect, parent)
{
    // Filled in by the grid builder before it returns, so it can be used without a check below.
    GRMGraphicsWidget* meter = nullptr;
    QGraphicsLinearLayout* column = buildDialGridWithMeter(this, effect, 12,
        {{"threshold", kLarge, defaultBezelColor()}, {"ratio", kSmall, defaultBezelColor()},
            {"attackTime", kSmall, timeBezelColor()}, {"releaseTime", kSmall, timeBezelColor()},
            {"gain", kLarge, gainBezelColor()}},
        &meter);
    QGraphicsLinearLayout* buttons = newLinearLayout(Qt::Horizontal, 24);
    buttons->addStretch();
    buttons->addItem(addButtonControl(effect, "linkChannels", createLinkIcon(), true));
    buttons->addItem(addButtonControl(effect, "sidechainEnabled", createToggleIcon(), true));
    buttons->addStretch();
    column->addItem(buttons);
    // The signal reports only later changes, so the current gain has to be passed once by hand.
    meter->setGainForCompensation(effect->gain());
    // This form of connect matches the names and argument types as text at run time. If either the
    // signal or the slot is renamed, the code still compiles but the meter no longer follows.
    connect(effect, SIGNAL(gainChanged(float)), meter, SLOT(setGainForCompensation(float)));
}

QObject* CompressorEffectPanel::targetObject() const
{
    // Narrows the base class's target to a compressor; the result is null if the base gives null
    // or another type.
    return qobject_cast<CompressorEffect*>(EffectsUnitPanel::targetObject());
}

LimiterEffectPanel::LimiterEffectPanel(LimiterEffect* effect, QGraphicsItem* parent)
    : EffectsUnitPanel(effect, parent)
    , mLimiter(effect)
{
    GRMGraphicsWidget* meter = nullptr;
    QGraphicsLinearLayout* column = buildDialGridWithMeter(this, effect, 6,
        {{"boost", kSmall, gainBezelColor()}, {"ceiling", kLarge, defaultBezelColor()},
            {"release", kSmall, timeBezelColor()}},
        &meter);
    column->addItem(addButtonControl(effect, "linkChannels", createLinkIcon(), true));
    // Here boost takes the part that gain has for the compressor: it is passed once now and then
    // by signal.
    meter->setGainForCompensation(mLimiter->boost());
    connect(effect, SIGNAL(boostChanged(float)), meter, SLOT(setGainForCompensation(float)));
}

ChannelMixEffectPanel::ChannelMixEffectPanel(ChannelMixEffect* effect, QGraphicsItem* parent)
    : EffectsUnitPanel(effect, parent)
{
    auto* layout = new QGraphicsLinearLayout(Qt::Horizontal, this);
    layout->setContentsMargins(15, 12, 15, 12);
    layout->setSpacing(3);
    mGrouping = addDropdownControl(effect, "outputGrouping", 60);
    layout->addItem(mGrouping);
    mFaderRow = newLinearLayout(Qt::Horizontal, 0);
    layout->addItem(mFaderRow);
    // Faders for all 32 channels exist from the start, in channel order. A format change then
    // needs no new controls, and their bindings remain.
    for (int channel = 0; channel < 32; ++channel) {
        DeckFaderControl* control = addFaderControl(effect, ChannelMixEffect::gainPropertyName(channel));
        control->fader()->setShowScaleLabels(false);
        control->fader()->setMargins(9, 6, 9, 6);
        control->setContentsMargins(3, 0, 0, 0);
        mFaderRow->addItem(control);
    }
    // The dropdown may have no accessor; the labels are then set just once, below. Passing the
    // panel as context ends the connection when the panel is destroyed.
    if (PropertyAccessor* grouping = mGrouping->propertyAccessor())
        connect(grouping, &PropertyAccessor::valueChanged, this, [this] { relabelFaders(); });
    relabelFaders();
    // The number of channels can depend on the effect's input format and on the system's speaker
    // format, so either change runs the same update.
    connect(effect, &MixerEffect::inputFormatChanged, this, [this] { updateFaderVisibility(); });
    // An effect outside a project has no sound system to listen to.
    if (SoundSystem* sound = soundSystemForObject(effect))
        connect(sound, &SoundSystem::speakerFormatChanged, this, [this] { updateFaderVisibility(); });
    updateFaderVisibility();
}

QList<DeckFaderControl*> ChannelMixEffectPanel::faders() const
{
    QList<DeckFaderControl*> result;
    // Reads the faders back from the row's layout, so their order is the channel order on which
    // labels and visibility rely. Items of another type are skipped.
    for (int index = 0; index < mFaderRow->count(); ++index) {
        if (auto* control = dynamic_cast<DeckFaderControl*>(mFaderRow->itemAt(index)))
            result << control;
    }
    return result;
}

QString ChannelMixEffectPanel::channelLabel(int grouping, int index)
{
    static const QStringList stereo{QStringLiteral("L"), QStringLiteral("R")};
    static const QStringList quad{QStringLiteral("FL"), QStringLiteral("FR"), QStringLiteral("SL"), QStringLiteral("SR")};
    static const QStringList fivePointOne{QStringLiteral("FL"), QStringLiteral("FR"), QStringLiteral("C"),
        QStringLiteral("LFE"), QStringLiteral("SL"), QStringLiteral("SR")};
    // Extends the 5.1 list, which must therefore be declared first.
    static const QStringList sevenPointOne = fivePointOne + QStringList{QStringLiteral("BL"), QStringLiteral("BR")};
    const QStringList* names = nullptr;
    switch (grouping) {
    case 2: names = &stereo; break;
    case 3: names = &quad; break;
    case 4: names = &fivePointOne; break;
    case 5: names = &sevenPointOne; break;
    default: break;
    }
    // Names repeat for each group of outputs: with grouping 2, index 5 gives 5 % 2 = 1, so "R";
    // with grouping 4, index 7 gives 7 % 6 = 1, so "FR". Other groupings show the zero-based
    // channel number.
    return names ? names->at(index % names->size()) : QString::number(index);
}

void ChannelMixEffectPanel::relabelFaders()
{
    PropertyAccessor* accessor = mGrouping->propertyAccessor();
    // Without an accessor the grouping counts as 0, which leads to plain numbers. Hidden faders
    // are labelled too, so they are right when they appear later.
    const int grouping = accessor ? accessor->value().toInt() : 0;
    int index = 0;
    for (DeckFaderControl* control : faders())
        control->setCaption(channelLabel(grouping, index++));
}

void ChannelMixEffectPanel::updateFaderVisibility()
{
    auto* effect = qobject_cast<MixerEffect*>(targetObject());
    SoundSystem* sound = soundSystemForObject(effect);
    // Without an effect the format is 0, which the table below counts as one channel.
    const int format = effect ? effect->inputFormat() : 0;
    // Outside a project "Surround" counts as stereo output.
    static const int kChannels[] = {1, 2, 2, 4, 5, 6, 8};
    // The sound system's answer comes first. The table is used only without one, and a format
    // outside 0 to 6 counts as one channel instead of reading past its end. Format 5, for example,
    // gives 6 channels, so faders 0 to 5 are shown.
    const int channels = sound ? sound->channelCountForChannelFormat(format)
                               : (format >= 0 && format <= 6 ? kChannels[format] : 1);
    int index = 0;
    for (DeckFaderControl* control : faders()) {
        const bool visible = index++ < channels;
        // A hidden fader stays in the row's layout, so its preferred width is set to 0 as well.
        // When it is shown again, -1 clears that value and the control's own size hint applies.
        control->setVisible(visible);
        if (visible)
            control->setPreferredSize(-1, -1);
        else
            control->setPreferredWidth(0);
    }
}
