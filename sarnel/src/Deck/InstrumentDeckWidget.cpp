/*
 * Shows one instrument at a time. setObject removes the old unit, lets buildUnit assemble the
 * panels for the new module's kind, and then moves the title signal and the Paste command over to
 * it. The title functions read the module back through mModule, so they follow whatever was set
 * last.
 */
#include "Deck/InstrumentDeckWidget.h"

#include "Deck/PluginPanelSelection.h"

#include "Commands/PasteCommand.h"
#include "Commands/PasteDestination.h"
#include "Deck/DeckPanelsLayout.h"
#include "Deck/DeckUnitGraphicsWidget.h"
#include "Deck/InstrumentPanels.h"
#include "Deck/MultiSoundDeckPanel.h"
#include "Deck/SoundWaveformPanels.h"
#include "Controls/GraphicsLinearLayout.h"
#include "Model/EventSound.h"
#include "Model/MultiSound.h"
#include "Model/PluginSound.h"
#include "Model/SnapshotModule.h"
#include "Model/SoundScatterer.h"
#include "PropertyAccessor.h"
#include "WorkspaceWindowEvent.h"
#include "WorkspaceWindowEventMap.h"

namespace {

// The first matching kind decides the panels, so a derived kind has to be tested before its base.
// A null module fails every cast and, like an unlisted kind, yields no unit.
DeckUnitGraphicsWidget* buildUnit(Module* module)
{
    if (auto* single = qobject_cast<SingleSound*>(module)) {
        auto* unit = new DeckUnitGraphicsWidget(NoPanelSeparators);
        unit->panelsLayout()->addPanel(new SoundMasterDeckPanel(single));
        unit->panelsLayout()->addPanel(new WaveformDeckPanel(single, QObject::tr("Sound")));
        return unit;
    }
    if (auto* multi = qobject_cast<MultiSound*>(module)) {
        auto* unit = new DeckUnitGraphicsWidget(NoPanelSeparators);
        // The waveform panel is created early because the playlist panel takes it as an argument,
        // but it is added last so that it follows the playlist in the layout.
        auto* waveform = new MultiSoundWaveformDeckPanel;
        unit->panelsLayout()->addPanel(new SoundMasterDeckPanel(multi));
        unit->panelsLayout()->addPanel(new MultiSoundDeckPanel(multi, waveform));
        unit->panelsLayout()->addPanel(waveform);
        return unit;
    }
    if (auto* scatterer = qobject_cast<SoundScatterer*>(module)) {
        auto* unit = new DeckUnitGraphicsWidget(NoPanelSeparators);
        auto* waveform = new MultiSoundWaveformDeckPanel;
        unit->panelsLayout()->addPanel(new SoundMasterDeckPanel(scatterer));
        unit->panelsLayout()->addPanel(new SoundScattererDeckPanel(scatterer));
        // As with the plain playlist, this panel is handed the waveform panel, which joins the
        // layout after it.
        auto* playlist = new SoundScattererMultiSoundDeckPanel(scatterer, waveform);
        playlist->setContentsMargins(9, 0, 0, 0);
        unit->panelsLayout()->addPanel(playlist);
        unit->panelsLayout()->addPanel(waveform);
        return unit;
    }
    if (auto* programmer = qobject_cast<ProgrammerSound*>(module)) {
        auto* unit = new DeckUnitGraphicsWidget(NoPanelSeparators);
        unit->panelsLayout()->addPanel(new SoundMasterDeckPanel(programmer));
        unit->panelsLayout()->addPanel(new WaveformDeckPanel(programmer, QObject::tr("Placeholder")));
        return unit;
    }
    // SnapshotModule is itself an EventSound, as the parameters panel's argument shows, so this
    // test must stay ahead of the EventSound one. Otherwise a snapshot would get the volume and
    // pitch dials and a waveform.
    if (auto* snapshot = qobject_cast<SnapshotModule*>(module)) {
        auto* unit = new DeckUnitGraphicsWidget(NoPanelSeparators);
        unit->panelsLayout()->addPanel(new SnapshotMasterDeckPanel(snapshot));
        unit->panelsLayout()->addPanel(new EventSoundParametersDeckPanel(snapshot));
        return unit;
    }
    if (auto* nested = qobject_cast<EventSound*>(module)) {
        auto* unit = new DeckUnitGraphicsWidget(NoPanelSeparators);
        unit->panelsLayout()->addPanel(new SoundMasterDeckPanel(nested));
        unit->panelsLayout()->addPanel(new EventSoundParametersDeckPanel(nested));
        unit->panelsLayout()->addPanel(new WaveformDeckPanel(nested, QObject::tr("Sound")));
        return unit;
    }
    // The factory supplies the panel, and the unit is built directly around it instead of being
    // filled step by step.
    if (auto* plugin = qobject_cast<PluginSound*>(module))
        return new DeckUnitGraphicsWidget(createPanelForPluginSound(plugin), 0);
    return nullptr;
}

} // namespace

InstrumentDeckWidget::~InstrumentDeckWidget()
{
    // The units go first: their panels hold the instrument.
    removeAllUnits();
}

Module* InstrumentDeckWidget::module() const
{
    return qobject_cast<Module*>(mModule.data());
}

QString InstrumentDeckWidget::title() const
{
    Module* shown = module();
    return shown ? shown->displayName() : QString();
}

PropertyAccessor* InstrumentDeckWidget::createTitleAccessor(QObject* parent)
{
    Module* shown = module();
    // Renaming writes uiLabel while the title shows displayName; the uiLabelChanged connection
    // made in setObject is what announces the new title.
    return shown ? shown->createPropertyAccessor("uiLabel", parent) : nullptr;
}

bool InstrumentDeckWidget::canShowObject(QObject* object) const
{
    return qobject_cast<Module*>(object);
}

void InstrumentDeckWidget::setObject(QObject* object)
{
    removeAllUnits();
    // This has to run while mModule still names the old module. Without it, renaming an instrument
    // no longer shown would still report a title change, and setting the same one twice would
    // connect it twice.
    if (Module* previous = module())
        disconnect(previous, &AutomatableObject::uiLabelChanged, this, &DeckWidget::titleChanged);
    auto* shown = qobject_cast<Module*>(object);
    // A module of an unlisted kind leaves the deck without a unit, but it is still stored below
    // and still supplies the title.
    if (DeckUnitGraphicsWidget* unit = buildUnit(shown)) {
        addChild(unit);
        unitsLayout()->addItem(unit);
    }
    mModule = shown;
    if (shown)
        connect(shown, &AutomatableObject::uiLabelChanged, this, &DeckWidget::titleChanged);

    // A MultiSound is its own paste target and a scatterer offers the playlist inside it. For any
    // other kind, such as a single sound, the target stays null.
    ManagedObject* target = qobject_cast<MultiSound*>(shown);
    if (auto* scatterer = qobject_cast<SoundScatterer*>(shown))
        target = scatterer->sound();
    // The reference is taken before the command receives the raw pointer.
    mPasteTarget = target;
    WorkspaceWindowEventMap::addMapping(this, WorkspaceWindowEventRequest(WorkspaceWindowEventRequest::Paste), 9,
        new PasteFromClipboardCommand(new MultiSoundPasteDestination(target)));
}
