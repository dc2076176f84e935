/*
 * Shows the reverb's properties as dials on a two-row grid and lets a preset write twelve of them
 * in one go. Static tables hold the data: one places the dials, the others give the preset values
 * and the property each value belongs to. The constructor fills a hash from property name to dial.
 * The context menu lists the presets by name, and the text of the chosen action finds its preset
 * again. The values then go through the accessors of the hashed dials, so the dials must exist
 * before a preset can have an effect.
 */
#include "Panels/SFXReverbEffectPanel.h"

#include "Deck/DialControl.h"
#include "Framework/SelectionTint.h"
#include "Model/SFXReverbEffect.h"
#include "UndoMacroScope.h"

#include <QAction>
#include <QGraphicsGridLayout>
#include <QGraphicsLinearLayout>
#include <QMenu>

// The order ties this list to the number columns of `reverbPresets`: values[i] belongs to
// names[i]. In the "Room" row 400 is therefore "decayTime" and the last number, -9.4, is
// "wetLevel". Moving a name without moving its column in every row would send values to the wrong
// properties.
const std::array<const char*, 12>& reverbPresetProperties()
{
    static const std::array<const char*, 12> names { "decayTime", "earlyDelay", "lateDelay", "HFReference",
        "HFDecayRatio", "diffusion", "density", "lowShelfFrequency", "lowShelfGain", "highCut", "earlyLateMix",
        "wetLevel" };
    return names;
}

const QVector<ReverbPreset>& reverbPresets()
{
    // The values as the effect's descriptors take them; decimals are the nearest floats.
    static const QVector<ReverbPreset> presets {
        { "Generic", { 1500, 7, 11, 5000, 83, 100, 100, 250, 0, 14500, 96, -8 } },
        { "Padded Cell", { 170, 1, 2, 5000, 10, 100, 100, 250, 0, 160, 84, -7.8f } },
        { "Room", { 400, 2, 3, 5000, 83, 100, 100, 250, 0, 6050, 88, -9.4f } },
        { "Bathroom", { 1500, 7, 11, 5000, 54, 100, 60, 250, 0, 2900, 83, 0.5f } },
        { "Living Room", { 500, 3, 4, 5000, 10, 100, 100, 250, 0, 160, 58, -19 } },
        { "Stone Room", { 2300, 12, 17, 5000, 64, 100, 100, 250, 0, 7800, 71, -8.5f } },
        { "Auditorium", { 4300, 20, 30, 5000, 59, 100, 100, 250, 0, 5850, 64, -11.7f } },
        { "Concert Hall", { 3900, 20, 29, 5000, 70, 100, 100, 250, 0, 5650, 80, -9.8f } },
        { "Cave", { 2900, 15, 22, 5000, 100, 100, 100, 250, 0, 20000, 59, -11.3f } },
        { "Arena", { 7200, 20, 30, 5000, 33, 100, 100, 250, 0, 4500, 80, -9.6f } },
        { "Hangar", { 10000, 20, 30, 5000, 23, 100, 100, 250, 0, 3400, 72, -7.4f } },
        { "Carpetted Hallway", { 300, 2, 30, 5000, 10, 100, 100, 250, 0, 500, 56, -24 } },
        { "Hallway", { 1500, 7, 11, 5000, 59, 100, 100, 250, 0, 7800, 87, -5.5f } },
        { "Stone Corridor", { 270, 13, 20, 5000, 79, 100, 100, 250, 0, 9000, 86, -6 } },
        { "Alley", { 1500, 7, 11, 5000, 86, 100, 100, 250, 0, 8300, 80, -9.8f } },
        { "Forest", { 1500, 162, 88, 5000, 54, 79, 100, 250, 0, 760, 94, -12.3f } },
        { "City", { 1500, 7, 11, 5000, 67, 50, 100, 250, 0, 4050, 66, -26 } },
        { "Mountains", { 1500, 300, 100, 5000, 21, 27, 100, 250, 0, 1220, 82, -24 } },
        { "Quarry", { 1500, 61, 25, 5000, 83, 100, 100, 250, 0, 3400, 100, -5 } },
        { "Plain", { 1500, 179, 100, 5000, 50, 21, 100, 250, 0, 1670, 65, -28 } },
        { "Parking Lot", { 1700, 8, 12, 5000, 100, 100, 100, 250, 0, 20000, 56, -19.5f } },
        { "Sewer Pipe", { 2800, 14, 21, 5000, 14, 80, 60, 250, 0, 3400, 66, 1.2f } },
        { "Underwater", { 1500, 7, 11, 5000, 10, 100, 100, 250, 0, 500, 92, 7 } },
    };
    return presets;
}

namespace {

// A dial's cell in the grid. A span of two centres a dial over or under two neighbours:
// "decayTime" covers columns 0 and 1 above "earlyDelay" and "lateDelay", and "earlyLateMix" covers
// columns 6 and 7 below "wetLevel" and "dryLevel".
struct DialPlace
{
    const char* property;
    int row;
    int column;
    int columnSpan;
    bool large;
    const char* colour;
};

constexpr const char* Time = "MixerDialBezel.TimeParameterColor";
constexpr const char* Default = "MixerDialBezel.DefaultParameterColor";
constexpr const char* Gain = "MixerDialBezel.GainParameterColor";

// The large dials stand in the upper row, pressed down onto the small ones below.
constexpr DialPlace Places[] = {
    { "decayTime", 0, 0, 2, true, Time },
    { "earlyDelay", 1, 0, 1, false, Time },
    { "lateDelay", 1, 1, 1, false, Time },
    { "HFReference", 1, 2, 1, false, Time },
    { "HFDecayRatio", 0, 2, 1, true, Default },
    { "diffusion", 0, 3, 1, false, Default },
    { "density", 1, 3, 1, false, Default },
    { "lowShelfFrequency", 1, 4, 2, false, Time },
    { "lowShelfGain", 0, 4, 1, true, Gain },
    { "highCut", 0, 5, 1, true, Time },
    { "earlyLateMix", 1, 6, 2, false, Default },
    { "wetLevel", 0, 6, 1, true, Gain },
    { "dryLevel", 0, 7, 1, true, Gain },
};

} // namespace

SFXReverbEffectPanel::SFXReverbEffectPanel(SFXReverbEffect* effect, QGraphicsItem* parent)
    : EffectsUnitPanel(effect, parent)
{
    auto* layout = new QGraphicsLinearLayout(Qt::Horizontal);
    layout->setContentsMargins(24, 12, 24, 12);
    layout->setSpacing(0);
    auto* grid = new QGraphicsGridLayout;
    grid->setSpacing(9);
    grid->setContentsMargins(0, 0, 0, 0);
    // Without an effect the grid and the hash stay empty, and `dial` gives null for every name.
    if (effect) {
        for (const DialPlace& place : Places) {
            DeckDialControl* dial
                = addDialControl(effect, place.property, styleColor(QString::fromLatin1(place.colour)), place.large ? 1 : 0);
            mDials.insert(QByteArray(place.property), dial);
            grid->addItem(dial, place.row, place.column, 1, place.columnSpan,
                place.row == 0 ? Qt::AlignBottom | Qt::AlignHCenter : Qt::AlignTop | Qt::AlignHCenter);
        }
        for (int column : { 1, 2, 3, 5, 7 })
            grid->setColumnSpacing(column, 24);
    }
    layout->addItem(grid);
    setLayout(layout);
}

void SFXReverbEffectPanel::addContextMenuActions(QMenu* menu)
{
    menu->addSeparator();
    QMenu* presets = menu->addMenu(tr("Presets"));
    for (const ReverbPreset& preset : reverbPresets()) {
        // The name is not translated, because the action's text is also the key that `setPreset`
        // hands back to `applyPreset`.
        QAction* action = presets->addAction(QString::fromUtf8(preset.name));
        connect(action, &QAction::triggered, this, &SFXReverbEffectPanel::setPreset);
    }
}

void SFXReverbEffectPanel::setPreset()
{
    // sender() is null outside signal delivery, so a plain call from elsewhere does nothing.
    if (auto* action = qobject_cast<QAction*>(sender()))
        applyPreset(action->text().toUtf8());
}

bool SFXReverbEffectPanel::applyPreset(const QByteArray& name)
{
    const QVector<ReverbPreset>& presets = reverbPresets();
    const auto found = std::find_if(
        presets.cbegin(), presets.cend(), [&](const ReverbPreset& preset) { return preset.name == name; });
    if (found == presets.cend())
        return false;
    // Opened only once the preset is found, so an unknown name starts no undo macro. The scope
    // lasts until the return and so spans all the edits of the loop.
    UndoMacroScope scope(tr("Set Reverb Effect Preset"));
    for (size_t i = 0; i < found->values.size(); ++i) {
        // A name without a dial gives null here and is passed over; on a panel without an effect
        // that holds for all twelve, and the result is still true.
        DeckDialControl* dial = mDials.value(QByteArray(reverbPresetProperties()[i]));
        PropertyAccessor* accessor = dial ? dial->propertyAccessor() : nullptr;
        if (!accessor)
            continue;
        // As a user's edit: into the shown snapshot first where it can hold the property.
        if (accessor->isScopable() && !accessor->isScopedIn())
            accessor->scopeIn();
        accessor->beginEdit();
        accessor->setValue(found->values[i]);
    }
    return true;
}
