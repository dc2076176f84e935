/*
 * Lays out the panels of two plug-ins from shared helpers. Each constructor makes a binding from
 * the effect's plug-in, wraps it in a control factory and fills one horizontal layout from left to
 * right: the groups first, then the logo above a large gain dial. The factory is a local of the
 * constructor, while the controls it makes stay in the panel's layouts.
 */
#include "Deck/DearVRPanels.h"

#include "Deck/CustomPluginPanelControls.h"
#include "Deck/DeckControls.h"
#include "Deck/DeckPanelGroupWidget.h"
#include "Deck/DialControl.h"
#include "Deck/PluginLogoGraphicsWidget.h"
#include "Model/PluginEffect.h"

#include <QGraphicsGridLayout>
#include <QGraphicsLinearLayout>

namespace {

// Gives the groups one preferred height whatever they hold, so that neighbours in a panel line up.
DeckPanelGroupWidget* panelGroup(QGraphicsLayout* layout)
{
    DeckPanelGroupWidget* made = DeckPanelGroupWidget::createForLayout(layout);
    made->setPreferredHeight(200);
    return made;
}

QGraphicsGridLayout* grid(const QMarginsF& margins, qreal spacing)
{
    auto* made = new QGraphicsGridLayout;
    made->setContentsMargins(margins.left(), margins.top(), margins.right(), margins.bottom());
    made->setSpacing(spacing);
    return made;
}

// A cell holding the item centred both ways.
void addCentred(QGraphicsGridLayout* layout, QGraphicsLayoutItem* item, int row, int column)
{
    // The item must be in the layout before its alignment is set; for an item the layout does not
    // hold, setAlignment has no effect.
    layout->addItem(item, row, column);
    layout->setAlignment(item, Qt::AlignCenter);
}

// The logo and the large gain dial that close both panels.
QGraphicsLinearLayout* dearVRLogoAndGain(QGraphicsLayoutItem* gainDial)
{
    auto* column = customPanelLayout(Qt::Vertical, QMarginsF(0, 6, 0, 0), 10);
    column->addItem(new PluginLogoGraphicsWidget(QStringLiteral(":/Mixer/DearVR_Logo.png")));
    column->addItem(gainDial);
    // The stretch takes the spare height below the dial, which keeps the logo and the dial
    // together at the top.
    column->addStretch(1);
    return column;
}

} // namespace

CustomPluginPanelBinding DearVRReverbPanel::createBinding(Plugin* plugin)
{
    // Passes this panel's own meta-object, in which Q_ENUM exposes the keys of ParameterId. The
    // keys name the parameters, so renaming an enumerator changes which parameter its control is
    // bound to. Being static, the method can be called before a panel exists.
    return CustomPluginPanelBinding(plugin, QStringLiteral("dear reality dearVR Reverb"), &staticMetaObject);
}

DearVRReverbPanel::DearVRReverbPanel(PluginEffect* effect, QGraphicsItem* parent)
    : EffectsUnitPanel(effect, parent)
{
    // A null effect is tolerated here by passing a null plug-in to the binding. The base class is
    // already constructed at this point, so the factory can add controls to this panel.
    const CustomPluginPanelControls make(this, createBinding(effect ? effect->plugin() : nullptr));
    auto* layout = customPanelLayout(Qt::Horizontal, allMargins(6), 10);
    // The outer layout is installed while still empty; the items added to it later are then
    // parented to the panel as they arrive.
    setLayout(layout);
    auto* reverb = customPanelLayout(Qt::Vertical, QMarginsF(10, 6, 10, 6), 6);
    auto* dials = customPanelLayout(Qt::Horizontal, allMargins(0), 12);
    dials->addItem(make.dial(Reverb_Level, "Gain", 0));
    dials->addItem(make.dial(Reverb_LP, "Time", 0));
    dials->addItem(make.dial(Room_Size, "Default", 0));
    reverb->addItem(dials);
    auto* rooms = customPanelLayout(Qt::Horizontal, allMargins(0), 10);
    // The first drop-down asks for a preferred width of 135, while the second keeps the factory's
    // default of 0.
    rooms->addItem(make.dropdown(Room_Selection, 135));
    rooms->addItem(make.dropdown(Reverb_ID));
    reverb->addItem(rooms);
    auto* switches = customPanelLayout(Qt::Horizontal, allMargins(0), 10);
    // Three equal stretches spread the two buttons evenly: 90 pixels of spare width become 30
    // before, 30 between and 30 after them.
    switches->addStretch(1);
    switches->addItem(make.button(Reverb));
    switches->addStretch(1);
    switches->addItem(make.button(Bass_Boost));
    switches->addStretch(1);
    reverb->addItem(switches);
    layout->addItem(panelGroup(reverb));
    layout->addItem(dearVRLogoAndGain(make.dial(Gain, "Gain", 1)));
}

CustomPluginPanelBinding DearVRSpatializerPanel::createBinding(Plugin* plugin)
{
    return CustomPluginPanelBinding(plugin, QStringLiteral("dear reality dearVR Source"), &staticMetaObject);
}

DearVRSpatializerPanel::DearVRSpatializerPanel(PluginEffect* effect, QGraphicsItem* parent)
    : EffectsUnitPanel(effect, parent)
{
    const CustomPluginPanelControls make(this, createBinding(effect ? effect->plugin() : nullptr));
    auto* layout = customPanelLayout(Qt::Horizontal, allMargins(6), 10);
    setLayout(layout);

    QGraphicsGridLayout* direct = grid(QMarginsF(10, 6, 10, 6), 10);
    direct->addItem(make.dial(Direct_Level, "Gain", 0), 0, 0);
    direct->addItem(make.dial(Input_CH, "Default", 0), 0, 1);
    direct->addItem(make.dial(Distance, "Default", 0), 0, 2);
    direct->addItem(make.dial(Occlusion, "Time", 0), 1, 0);
    direct->addItem(make.dial(Angle, "Default", 0), 1, 1);
    // The last of the six cells holds a button instead of a dial, so it is centred in the space
    // that the dials give the row and column.
    addCentred(direct, make.button(Bass_Boost), 1, 2);
    layout->addItem(panelGroup(direct));

    QGraphicsGridLayout* reflections = grid(QMarginsF(16, 6, 10, 6), 10);
    reflections->addItem(make.dial(Reflections_Lev, "Gain", 0), 0, 0);
    reflections->addItem(make.dial(Reflections_LP, "Time", 0), 1, 0);
    QGraphicsGridLayout* walls = grid(QMarginsF(6, 8, 0, 0), 6);
    // grid() has set both spacings to 6, so this must follow it; only the gap between rows becomes
    // 10.
    walls->setVerticalSpacing(10);
    // Opposite directions share a row: Left with Right, Front with Back, Up with Down.
    walls->addItem(make.numberBox(Left), 0, 0);
    walls->addItem(make.numberBox(Front), 1, 0);
    walls->addItem(make.numberBox(Up), 2, 0);
    walls->addItem(make.numberBox(Right), 0, 1);
    walls->addItem(make.numberBox(Back), 1, 1);
    walls->addItem(make.numberBox(Down), 2, 1);
    // Starts at row 0, column 1 and spans two rows and one column. The nested grid lets three rows
    // of number boxes share the height of two rows of dials without adding a row to the outer
    // grid.
    reflections->addItem(walls, 0, 1, 2, 1);
    addCentred(reflections, make.button(Reflections), 0, 2);
    addCentred(reflections, make.button(Auralization), 1, 2);
    layout->addItem(panelGroup(reflections));

    auto* reverb = customPanelLayout(Qt::Horizontal, QMarginsF(10, 6, 10, 6), 10);
    auto* reverbDials = customPanelLayout(Qt::Vertical, allMargins(0), 10);
    reverbDials->addItem(make.dial(Reverb_Level, "Gain", 0));
    reverbDials->addItem(make.dial(Reverb_LP, "Time", 0));
    reverb->addItem(reverbDials);
    auto* room = customPanelLayout(Qt::Vertical, allMargins(0), 26);
    auto* roomDials = customPanelLayout(Qt::Horizontal, QMarginsF(6, 0, 0, 0), 10);
    roomDials->addItem(make.dial(Room_Size, "Default", 0));
    roomDials->addItem(make.dial(Send, "Default", 0));
    // Kept in a variable because setAlignment needs the same pointer once the button has been
    // added.
    ButtonControl* reverbSwitch = make.button(Reverb);
    roomDials->addItem(reverbSwitch);
    roomDials->setAlignment(reverbSwitch, Qt::AlignCenter);
    room->addItem(roomDials);
    auto* rooms = customPanelLayout(Qt::Horizontal, allMargins(0), 10);
    rooms->addItem(make.dropdown(Room_Selection, 135));
    rooms->addItem(make.dropdown(Reverb_ID));
    room->addItem(rooms);
    reverb->addItem(room);
    layout->addItem(panelGroup(reverb));

    layout->addItem(dearVRLogoAndGain(make.dial(Gain, "Gain", 1)));
}
