/*
 * Builds the control panels of two voice effects from parameter ids. Each constructor pairs the
 * effect's plugin with the panel's own meta-object in a binding, and the factory made from it
 * turns ids into dials, buttons and dropdowns that are then placed in nested layouts. The simple
 * panel is a fixed grid. The advanced one also fills mSelector and mSections in step, and the
 * selector's index decides which section is visible.
 */
#include "Deck/DehumaniserPanels.h"

#include "Controls/ButtonGroupGraphicsWidget.h"
#include "Controls/DropdownGraphicsWidget.h"
#include "Deck/CustomPluginPanelControls.h"
#include "Deck/DeckButtonIcons.h"
#include "Deck/DeckControls.h"
#include "Deck/DeckGridLayout.h"
#include "Deck/DeckPanelGroupWidget.h"
#include "Deck/DialControl.h"
#include "Deck/EffectMeterGraphicsWidget.h"
#include "Deck/PluginLogoGraphicsWidget.h"
#include "Model/PluginEffect.h"

#include <QGraphicsGridLayout>
#include <QGraphicsLinearLayout>

namespace {

const char* const sLogo = ":/Mixer/Dehumaniser_Logo.png";

} // namespace

// Q_ENUM puts the ParameterId names into the meta-object passed here, so renaming an enumerator
// changes what the binding can read from it.
CustomPluginPanelBinding DehumaniserPanel::createBinding(Plugin* plugin)
{
    return CustomPluginPanelBinding(plugin, QStringLiteral("KROTOS Dehumaniser Live Simple"), &staticMetaObject);
}

DehumaniserPanel::DehumaniserPanel(PluginEffect* effect, QGraphicsItem* parent)
    : EffectsUnitPanel(effect, parent)
{
    // A null effect gives a binding with a null plugin, so the effect is not dereferenced here.
    const CustomPluginPanelControls make(this, createBinding(effect ? effect->plugin() : nullptr));
    auto* layout = new QGraphicsGridLayout;
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(10);
    setLayout(layout);

    auto* top = customPanelLayout(Qt::Horizontal, allMargins(0), 10);
    auto* voice = customPanelLayout(Qt::Vertical, allMargins(0), 10);
    voice->addItem(new PluginLogoGraphicsWidget(QLatin1String(sLogo)));
    ButtonGroupControl* type = make.buttonGroup(Type);
    // The row number becomes the button's value: Grunt 0, Henchman 1, Boss 2. Reordering the rows
    // would change the number each button carries. Each width is chosen for its own text, while
    // the height is 16 for all three.
    const struct
    {
        const char* text;
        int width;
    } types[] = { { "Grunt", 35 }, { "Henchman", 57 }, { "Boss", 30 } };
    for (int value = 0; value < 3; ++value) {
        type->buttonGroup()->addIconButton(
            createTextButtonIcon(QLatin1String(types[value].text), types[value].width, 16), value, 0, value);
    }
    voice->addItem(type);
    top->addItem(voice);
    auto* mix = customPanelLayout(Qt::Horizontal, allMargins(0), 10);
    mix->addItem(make.dial(Wet, "Gain", 1));
    mix->addItem(make.dial(Dry, "Default", 1));
    top->addItem(mix);
    layout->addItem(top, 0, 0);

    auto* character = customPanelLayout(Qt::Horizontal, allMargins(0), 10);
    // The list sets the order on screen, which is independent of the enumeration: Size comes first
    // here although its id is 5.
    for (int id : { Size, Age, Aggression, Character, Wildness })
        character->addItem(make.dial(id, "Time", 0));
    layout->addItem(character, 1, 0);
    // The meter spans both rows, so it stands beside the voice controls and the character dials
    // alike.
    layout->addItem(new EffectOutputMeterGraphicsWidget(effect), 0, 2, 2, 1);
}

// Ids must not be carried from one panel to the other. Wet and Dry have the same numbers in both
// enumerations, but 2 is Age in the simple panel and DPS_Delay here.
CustomPluginPanelBinding DehumaniserAdvancedPanel::createBinding(Plugin* plugin)
{
    return CustomPluginPanelBinding(plugin, QStringLiteral("KROTOS Dehumaniser Live Adv"), &staticMetaObject);
}

DehumaniserAdvancedPanel::DehumaniserAdvancedPanel(PluginEffect* effect, QGraphicsItem* parent)
    : EffectsUnitPanel(effect, parent)
{
    const CustomPluginPanelControls make(this, createBinding(effect ? effect->plugin() : nullptr));
    auto* layout = customPanelLayout(Qt::Horizontal, allMargins(4), 10);
    setLayout(layout);

    auto* logo = customPanelLayout(Qt::Vertical, allMargins(0), 0);
    // The equal stretches keep the logo in the middle of the space left above the mix row.
    logo->addStretch(1);
    logo->addItem(new PluginLogoGraphicsWidget(QLatin1String(sLogo)));
    logo->addStretch(1);
    auto* mix = customPanelLayout(Qt::Horizontal, QMarginsF(4, 2, 4, 2), 8);
    mix->addItem(make.dial(Wet, "Gain", 0));
    mix->addItem(make.dial(Dry, "Default", 0));
    ButtonControl* interpolation = make.button(Interpolation);
    mix->addItem(interpolation);
    mix->setAlignment(interpolation, Qt::AlignVCenter);
    mix->addStretch(1);
    logo->addItem(mix);
    layout->addItem(logo);

    auto* modes = customPanelLayout(Qt::Vertical, allMargins(2), 4);
    mSelector = new DropdownGraphicsWidget;
    modes->addItem(mSelector);
    // A row's position is at once its selector index and its index in mSections, and the order of
    // its dial ids is the order in which the dials are inserted.
    const struct
    {
        const char* text;
        QList<int> switches;
        QList<int> dials;
    } sections[] = {
        { "Delay Pitch Shift 1", { DPS }, { DPS_Delay, DPS_Level, DPS_pitch, DPS_Feedback } },
        { "Delay Pitch Shift 2", { DPS2 }, { DPS_Delay2, DPS_Level2, DPS_pitch2, DPS_Feedback2 } },
        { "Ring Modulator", { RM }, { RM_Level, RM_Depth, RM_Rate } },
        { "Flanger / Chorus", { FC, FC_WaveShape }, { FC_Mix, FC_Depth, FC_delay, FC_Level, FC_Rate, FC_Feedback, FC_Voices } },
        { "Granular", { Granular },
            { G_Max_Voices, G_Level, G_Density, G_Density_Var, G_Pitch_Var, G_Grain_Size, G_Pitch } },
    };
    // The 5 is the number of rows in the table and has to change together with it.
    for (int item = 0; item < 5; ++item) {
        mSelector->addItem(QLatin1String(sections[item].text));
        // A layout cannot be hidden, so each mode gets a widget of its own whose visibility and
        // size can be switched as a whole.
        auto* section = new QGraphicsWidget;
        auto* row = customPanelLayout(Qt::Horizontal, allMargins(0), 4);
        row->addStretch(1);
        auto* switches = customPanelLayout(Qt::Vertical, allMargins(0), 0);
        switches->addStretch(1);
        for (int id : sections[item].switches) {
            // The waveform of the flanger is a choice, its on switch a toggle.
            if (id == FC_WaveShape)
                switches->addItem(make.dropdown(id));
            else
                switches->addItem(make.button(id));
            switches->addStretch(1);
        }
        row->addItem(switches);
        auto* dials = new DeckGridLayout(false);
        dials->setContentsMargins(0, 0, 0, 0);
        dials->setVerticalSpacing(2);
        dials->setHorizontalSpacing(15);
        // The current item count is the insertion index, so each dial goes behind the ones before
        // it.
        for (int id : sections[item].dials)
            dials->insertItem(dials->arrangedItems().size(), make.dial(id, "Time", 0));
        row->addItem(dials);
        row->setAlignment(dials, Qt::AlignVCenter);
        row->addStretch(1);
        section->setLayout(row);
        modes->addItem(section);
        mSections.append(section);
        // Every section listens for itself and compares the new index with its own number. A size
        // of -1 removes the explicit preference, so the section's layout decides again; 0 keeps a
        // hidden section from asking for space. With the section as context object, the connection
        // ends when the section is destroyed.
        connect(mSelector, &DropdownGraphicsWidget::currentIndexChanged, section, [section, item](int index) {
            section->setVisible(index == item);
            section->setPreferredSize(index == item ? QSizeF(-1, -1) : QSizeF(0, 0));
        });
    }
    layout->addItem(DeckPanelGroupWidget::createForLayout(modes));
    mSelector->setCurrentIndex(0);
    // The starting state is set directly, so it holds even if choosing index 0 sends no change
    // signal. Section 0 is left alone because a new widget is visible and has no explicit size.
    for (int item = 1; item < mSections.size(); ++item) {
        mSections.at(item)->setVisible(false);
        mSections.at(item)->setPreferredSize(0, 0);
    }

    // The peak filter's gain and frequency share the top row, with the high and low frequency
    // dials below them.
    auto* filters = new QGraphicsGridLayout;
    filters->setContentsMargins(8, 8, 8, 8);
    filters->setHorizontalSpacing(12);
    filters->setVerticalSpacing(14);
    filters->addItem(make.dial(Peak_Gain, "Time", 0), 0, 0);
    filters->addItem(make.dial(Peak_Freq, "Time", 0), 0, 1);
    filters->addItem(make.dial(HP_Freq, "Time", 0), 1, 0);
    filters->addItem(make.dial(LP_Freq, "Time", 0), 1, 1);
    layout->addItem(DeckPanelGroupWidget::createForLayout(filters));
    layout->addItem(new EffectOutputMeterGraphicsWidget(effect));
}
