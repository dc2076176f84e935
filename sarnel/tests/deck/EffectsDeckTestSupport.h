#pragma once

#include "DeckTestSupport.h"

#include "Controls/ControlContext.h"
#include "Controls/ExpandingSceneGraphicsViews.h"
#include "Controls/SinglePropertyControlGraphicsWidget.h"
#include "Deck/DeckItemHelpers.h"
#include "Deck/DeckPanel.h"
#include "Deck/DialControl.h"
#include "Model/PropertyDescriptor.h"
#include "Framework/LoggingHistory.h"
#include "Model/Plugin.h"
#include "Model/PluginEffect.h"
#include "Model/PluginInfo.h"
#include "Model/PluginParameters.h"
#include "Model/PluginSound.h"

#include "zevo_dsp_description.h"

#include <QSignalSpy>

#include <cstring>
#include <deque>
#include <vector>

namespace effects_deck_test {

inline ZEVO_RESULT processNothing(ZEVO_DSP_STATE*, unsigned int, const ZEVO_DSP_BUFFER_ARRAY*, ZEVO_DSP_BUFFER_ARRAY*,
    int, ZEVO_DSP_PROCESS_OPERATION)
{
    return ZEVO_OK;
}

// DSP descriptions a test writes out, alive as long as the object. A parameter list is a text
// of "name:kind" items separated by commas, kinds f (float 0 to 10), i<n> (int 0 to n), b
// (bool) and d<type> (data of the DSP data type, d0 a file, d-3 the side-chain).
class Descriptions
{
public:
    const ZEVO_DSP_DESCRIPTION* dsp(const char* name, int inputs, const QString& parameters, bool processes = false)
    {
        std::vector<ZEVO_DSP_PARAMETER_DESC*>& table = mTables.emplace_back();
        for (const QString& item : parameters.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const QString parameterName = item.section(QLatin1Char(':'), 0, 0).trimmed();
            const QString kind = item.section(QLatin1Char(':'), 1, 1).trimmed();
            ZEVO_DSP_PARAMETER_DESC& p = mParameters.emplace_back();
            std::memset(&p, 0, sizeof(p));
            std::strncpy(p.name, parameterName.toLatin1().constData(), sizeof(p.name) - 1);
            if (kind.startsWith(QLatin1Char('i'))) {
                p.type = ZEVO_DSP_PARAMETER_TYPE_INT;
                p.intdesc.max = kind.mid(1).toInt();
            } else if (kind == QLatin1String("b")) {
                p.type = ZEVO_DSP_PARAMETER_TYPE_BOOL;
            } else if (kind.startsWith(QLatin1Char('d'))) {
                p.type = ZEVO_DSP_PARAMETER_TYPE_DATA;
                p.datadesc.datatype = kind.mid(1).toInt();
            } else {
                p.type = ZEVO_DSP_PARAMETER_TYPE_FLOAT;
                p.floatdesc.max = 10.0f;
                p.floatdesc.defaultval = 1.0f;
            }
            table.push_back(&p);
        }
        ZEVO_DSP_DESCRIPTION& d = mDsps.emplace_back();
        std::memset(&d, 0, sizeof(d));
        std::strncpy(d.name, name, sizeof(d.name) - 1);
        d.numinputbuffers = inputs;
        d.numoutputbuffers = 1;
        d.numparameters = int(table.size());
        d.paramdesc = table.data();
        if (processes)
            d.process = processNothing;
        return &d;
    }

private:
    std::deque<ZEVO_DSP_PARAMETER_DESC> mParameters;
    std::deque<std::vector<ZEVO_DSP_PARAMETER_DESC*>> mTables;
    std::deque<ZEVO_DSP_DESCRIPTION> mDsps;
};

// The parameters of the plug-ins of other firms whose panels the deck draws and that the tool
// does not link, as their makers name them.
struct KnownPlugin
{
    const char* identifier;
    const char* parameters;
};

inline const std::vector<KnownPlugin>& unlinkedKnownPlugins()
{
    static const std::vector<KnownPlugin> plugins = {
        { "Google GVR Source", "Gain:f, Spread:f, Min Distance:f, Max Distance:f, Dist Rolloff:i2, Occlusion:f, "
                               "Directivity:f, Dir Sharpness:f, Bypass Room:b" },
        { "Google GVR Listener", "Gain:f" },
        { "Google GVR Soundfield", "Gain:f" },
        { "RealSpace eXHQ 3D Audio", "3D Min Distance:f, 3D Max Distance:f, Room Scale:i5, Reverb Amount:i7, "
                                     "Attenuation:i7, Environment:b, Oversampling:b, Squash Source:b" },
        { "KROTOS Dehumaniser Live Simple", "Wet:f, Dry:f, Age:f, Aggression:f, Character:f, Size:f, Wildness:f, Type:i2" },
        { "KROTOS Dehumaniser Live Adv",
            "Wet:f, Dry:f, DPS Delay:f, DPS pitch:f, DPS Level:f, DPS Feedback:f, DPS:b, DPS Delay2:f, DPS pitch2:f, "
            "DPS Level2:f, DPS Feedback2:f, DPS2:b, RM Depth:f, RM Rate:f, RM Level:f, RM:b, FC Depth:f, FC Rate:f, "
            "FC Mix:f, FC Feedback:f, FC delay:f, FC Voices:f, FC WaveShape:i2, FC Level:f, FC:b, G Pitch:f, "
            "G Pitch Var:f, G Density:f, G Density Var:f, G Grain Size:f, G Max Voices:f, G Level:f, Granular:b, "
            "Peak Gain:f, Peak Freq:f, HP Freq:f, LP Freq:f, Interpolation:b" },
        { "dear reality dearVR Reverb", "Gain:f, Reverb Level:f, Reverb:b, Reverb LP:f, Room Size:f, Bass Boost:b, "
                                        "Reverb ID:i3, Room Selection:i3" },
        { "dear reality dearVR Source",
            "Gain:f, Direct Level:f, Reflections Lev:f, Reverb Level:f, Angle:f, Distance:f, Auralization:b, "
            "Occlusion:f, Reverb:b, Input CH:f, Reflections:b, Reflections LP:f, Reverb LP:f, Room Size:f, "
            "Bass Boost:b, Reverb ID:i3, Send:f, Up:f, Down:f, Front:f, Back:f, Left:f, Right:f, Room Selection:i3" },
    };
    return plugins;
}

// The log lines written with the text since the spy started, repeats included.
inline int countLogged(const QSignalSpy& added, const QSignalSpy& repeated, const QString& text)
{
    int count = 0;
    for (const QSignalSpy* spy : { &added, &repeated }) {
        for (const QList<QVariant>& call : *spy) {
            if (call.value(0).value<LoggingHistory::Message>().text == text)
                ++count;
        }
    }
    return count;
}

} // namespace effects_deck_test

// The deck fixture with plug-in owners made from descriptions: the records keep the description
// they were made with while they stay outside a chain, as a loaded plug-in's records do.
class PluginPanelTest : public DeckTest
{
protected:
    void TearDown() override
    {
        held.clear();
        DeckTest::TearDown();
    }

    // One undo step.
    template <typename Edit> void edit(Edit&& change)
    {
        UndoMacroScope scope(QStringLiteral("Edit"));
        change();
    }

    // Binds the record to the description as a loaded plug-in's record is bound: the description
    // and each parameter's descriptor from it. Outside a project's graph nothing looks the
    // plug-in up again.
    static void bind(Plugin* record, const PluginInfo& info)
    {
        if (!record)
            return;
        record->setDescription(info);
        const ZEVO_DSP_DESCRIPTION* dsp = info.dspDescription();
        const QList<PluginParameter*> parameters = record->pluginParameters();
        for (int i = 0; dsp && i < dsp->numparameters && i < parameters.size(); ++i)
            parameters.at(i)->updateDescriptor(dsp->paramdesc[i]);
    }
    PluginEffect* pluginEffect(const ZEVO_DSP_DESCRIPTION* description)
    {
        const PluginInfo info = PluginInfo::fromDescription(description);
        const ManagedObjectPtr made = info.createPluginEffect(mixer);
        held.append(made);
        auto* effect = qobject_cast<PluginEffect*>(made.data());
        bind(effect ? effect->plugin() : nullptr, info);
        return effect;
    }
    PluginSound* pluginSound(const ZEVO_DSP_DESCRIPTION* description)
    {
        const PluginInfo info = PluginInfo::fromDescription(description);
        const ManagedObjectPtr made = info.createPluginSound(mixer);
        held.append(made);
        auto* sound = qobject_cast<PluginSound*>(made.data());
        bind(sound ? sound->plugin() : nullptr, info);
        return sound;
    }
    PluginEffect* knownEffect(const char* identifier, const char* parameters = nullptr)
    {
        for (const effects_deck_test::KnownPlugin& known : effects_deck_test::unlinkedKnownPlugins()) {
            if (QLatin1String(known.identifier) == QLatin1String(identifier))
                return pluginEffect(descriptions.dsp(identifier, 1, QLatin1String(parameters ? parameters : known.parameters)));
        }
        return nullptr;
    }
    static PluginParameter* parameterNamed(ManagedObject* owner, const QString& name)
    {
        Plugin* plugin = pluginOfOwner(owner);
        return plugin ? plugin->parameterByName(name) : nullptr;
    }

    // Room for the widest panels.
    void widenView()
    {
        scene->setSceneRect(0, 0, 1400, 320);
        view->resize(1400, 320);
    }

    // Shows the panel in the scene at its preferred size, following the editor.
    void show(QGraphicsWidget* panel)
    {
        scene->addItem(panel);
        if (auto* context = dynamic_cast<ControlContext*>(panel))
            context->setContext(editorContext, ControlContext::SnapshotInDeck);
        panel->resize(panel->effectiveSizeHint(Qt::PreferredSize).width(), 178);
        QCoreApplication::processEvents();
    }

    effects_deck_test::Descriptions descriptions;
    QList<ManagedObjectPtr> held;
};

#include "Controls/FadingGraphicsItem.h"
#include "Controls/GraphicsLinearLayout.h"
#include "Deck/EffectsDeckWidget.h"
#include "Deck/EffectsDummyPlaceHolder.h"
#include "Deck/EffectsUnitGraphicsWidget.h"
#include "Model/Mixer.h"
#include "Model/MixerGroup.h"
#include "Model/MixerReturn.h"

// An effects deck shown offscreen, following the editor, with helpers that edit chains as one
// undo step each and read back what the deck shows.
class EffectsDeckTest : public PluginPanelTest
{
protected:
    void SetUp() override
    {
        PluginPanelTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        deck = std::make_unique<EffectsDeckWidget>();
        deck->setContext(editorContext, ControlContext::SnapshotInDeck);
        deck->resize(1500, EffectsDeckWidget::kDeckExtent);
        deck->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(deck.get()));
    }

    void TearDown() override
    {
        deck.reset();
        PluginPanelTest::TearDown();
    }

    MixerGroup* projectGroup(const QString& name, MixerGroup* parent = nullptr)
    {
        MixerGroup* made = nullptr;
        edit([&] { made = mixer->createGroupBus(name, parent); });
        return made;
    }
    MixerReturn* projectReturn(const QString& name, MixerGroup* parent = nullptr)
    {
        MixerReturn* made = nullptr;
        edit([&] { made = mixer->createReturnBus(name, parent); });
        return made;
    }
    // A new effect of the entity at the index of the bus's chain, as one undo step.
    template <typename Effect = MixerEffect> Effect* insert(const char* entity, MixerBus* into, int index)
    {
        Effect* made = nullptr;
        edit([&] {
            made = project->make<Effect>(entity);
            if (made)
                into->effectChain()->insertEffect(index, made);
        });
        return made;
    }
    QList<MixerEffect*> rackEffects() const
    {
        QList<MixerEffect*> effects;
        for (EffectsUnitGraphicsWidget* unit : deck->units())
            effects << unit->effect();
        return effects;
    }
    // What the deck's row holds: "pre" and "post" placeholders around "rack".
    QStringList row() const
    {
        QStringList items;
        GraphicsLinearLayout* layout = deck->unitsLayout();
        for (int i = 0; i < layout->count(); ++i) {
            QGraphicsLayoutItem* item = layout->itemAt(i);
            if (item == deck->rackLayout()) {
                items << QStringLiteral("rack");
                continue;
            }
            QGraphicsItem* graphics = item->graphicsItem();
            auto* placeholder = graphics ? qobject_cast<EffectsDummyPlaceHolder*>(graphics->toGraphicsObject()) : nullptr;
            items << (placeholder ? (placeholder->position() == 0 ? QStringLiteral("pre") : QStringLiteral("post"))
                                  : QStringLiteral("?"));
        }
        return items;
    }
    // Lays the deck out and gives the viewport point at the centre of the item.
    QPoint pointOf(QGraphicsItem* item)
    {
        settle();
        return deck->view()->mapFromScene(item->mapToScene(item->boundingRect().center()));
    }
    void settle()
    {
        for (int turn = 0; turn < 3; ++turn)
            QCoreApplication::processEvents();
    }
    QWidget* viewport() const { return deck->view()->viewport(); }
    EffectsUnitGraphicsWidget* unitOf(const MixerEffect* effect) const
    {
        for (EffectsUnitGraphicsWidget* unit : deck->units()) {
            if (unit->effect() == effect)
                return unit;
        }
        return nullptr;
    }

    std::unique_ptr<EffectsDeckWidget> deck;
};
