/*
 * Builds two effect panels for spatialiser plug-ins, as rows of columns whose controls come from a
 * CustomPluginPanelControls helper and are picked by ParameterId. Both constructors lay out the
 * columns, connect the roll-off and distance parameters to slots, then call those slots once by
 * hand. The graph is driven by the parameters' valueChanged signals, not by the buttons or the
 * fader. The two plug-ins number their roll-off modes differently, so the button values and the
 * graph's switch must agree within each panel.
 */
#include "Deck/SpatialiserPluginPanels.h"

#include "Controls/ButtonGroupGraphicsWidget.h"
#include "Controls/MinMaxFaderControl.h"
#include "Controls/SimpleLabelGraphicsItem.h"
#include "Controls/StylePainting.h"
#include "Deck/CustomPluginPanelControls.h"
#include "Deck/DeckControls.h"
#include "Deck/DeckGridLayout.h"
#include "Deck/DialControl.h"
#include "Deck/DirectivityPatternGraph.h"
#include "Deck/EffectMeterGraphicsWidget.h"
#include "Deck/PluginLogoGraphicsWidget.h"
#include "Deck/SpatialiserPluginAccessors.h"
#include "Model/PluginEffect.h"
#include "Model/PluginParameters.h"
#include "Panels/DistanceAttenuationGraph.h"
#include "RangePropertyAccessor.h"

#include <QGraphicsLinearLayout>

namespace {

SimpleLabelGraphicsItem* caption(const QString& text, const QFont& panelFont)
{
    auto* label = new SimpleLabelGraphicsItem(text);
    // A copy of the panel's font: only the pixel size changes, so captions keep its family and
    // style.
    QFont font = panelFont;
    font.setPixelSize(10);
    label->setFont(font);
    return label;
}

// The two-handle fader over the minimum and maximum distance parameters, as one range.
MinMaxFaderControl* makeDistanceFader(EffectsUnitPanel* panel, PluginParameter* minimum, PluginParameter* maximum)
{
    auto* effect = qobject_cast<AutomatableObject*>(panel->targetObject());
    // The range joins the "value" properties of two separate parameters, so one fader with two
    // handles can work on both.
    RangePropertyAccessor* range = RangePropertyAccessor::createAcross(effect, QStringLiteral("Min & Max Distance"),
        minimum, QByteArrayLiteral("value"), maximum, QByteArrayLiteral("value"), panel);
    auto* fader = new MinMaxFaderControl;
    panel->addChild(fader);
    fader->setPropertyAccessor(range);
    return fader;
}

QGraphicsLinearLayout* rangeColumn(MinMaxFaderControl* fader, const QFont& panelFont)
{
    auto* column = customPanelLayout(Qt::Vertical, QMarginsF(0, 6, 0, 0), 0);
    column->addItem(caption(QStringLiteral("Min & Max Distance"), panelFont));
    column->addItem(fader);
    return column;
}

// Linear, inverse and off, stacked; `values` are what the plug-in stores for each row.
ButtonGroupControl* rolloffButtons(const CustomPluginPanelControls& make, int id, const int (&values)[3])
{
    // The button images are named by ":/" resource paths, so the resources are initialised before
    // the first button is added.
    initControlsResources();
    ButtonGroupControl* group = make.buttonGroup(id);
    const char* images[] = { "Linear", "Inverse", "Off" };
    // The row fixes the picture and the position, while values[row] is the number stored, so both
    // plug-ins get the same stack of buttons. With { 1, 0, 2 } the Inverse picture stands in row 1
    // and stores 0.
    for (int row = 0; row < 3; ++row) {
        // The last row's name is itself "Off", so its two images end in "OffButtonOff.png" and
        // "OffButtonOn.png".
        const QString base = QStringLiteral(":/3DPanner/DistanceAttn%1Button").arg(QLatin1String(images[row]));
        group->buttonGroup()->addButton(base + QStringLiteral("Off.png"), base + QStringLiteral("On.png"), values[row], row, 0);
    }
    return group;
}

QVariant valueOf(PluginParameter* parameter)
{
    // A parameter the plug-in lacks gives a null QVariant. setRollOffType and
    // showPreviewRoomSection ignore a null, while the distance setters read it as 0.
    return parameter ? parameter->value() : QVariant();
}

const QStringList& pannerTexts()
{
    // Built once, on the first call, and then shared by both panner dropdowns, which take the
    // texts in this order.
    static const QStringList texts{ QStringLiteral("HRTF"), QStringLiteral("Approx."), QStringLiteral("Stereo") };
    return texts;
}

} // namespace

CustomPluginPanelBinding GoogleVRSourcePanel::createBinding(Plugin* plugin)
{
    // Q_ENUM places the ParameterId names in this meta-object, so renaming an enumerator changes
    // what can be read from it at run time.
    return CustomPluginPanelBinding(plugin, QStringLiteral("Google GVR Source"), &staticMetaObject);
}

GoogleVRSourcePanel::GoogleVRSourcePanel(PluginEffect* effect, QGraphicsItem* parent)
    : EffectsUnitPanel(effect, parent)
    , mGraph(new DistanceAttenuationGraph)
{
    // A null effect is allowed for here: the binding is then made with a null plug-in.
    const CustomPluginPanelControls make(this, createBinding(effect ? effect->plugin() : nullptr));
    mFader = makeDistanceFader(this, make.parameter(Min_Distance), make.parameter(Max_Distance));
    auto* layout = customPanelLayout(Qt::Horizontal, allMargins(6), 10);
    setLayout(layout);
    layout->addItem(new EffectInputMeterGraphicsWidget(effect));

    auto* attenuation = customPanelLayout(Qt::Vertical, allMargins(0), 6);
    attenuation->addItem(caption(QStringLiteral("Distance Attenuation"), font()));
    auto* graphRow = customPanelLayout(Qt::Horizontal, allMargins(0), 6);
    graphRow->addItem(mGraph);
    // Linear, Inverse and Off store 0, 1 and 2, the same numbering that setRollOffType decodes for
    // the graph.
    graphRow->addItem(rolloffButtons(make, Dist_Rolloff, { 0, 1, 2 }));
    attenuation->addItem(graphRow);
    attenuation->addItem(rangeColumn(mFader, font()));
    layout->addItem(attenuation);

    auto* source = customPanelLayout(Qt::Vertical, allMargins(0), 0);
    auto* logoRow = customPanelLayout(Qt::Horizontal, allMargins(0), 10);
    // Three equal stretches share the spare width, before the logo, between logo and room button,
    // and after the button.
    logoRow->addStretch(1);
    logoRow->addItem(new PluginLogoGraphicsWidget(QStringLiteral(":/Mixer/GVR_logo_white_small.png")));
    logoRow->addStretch(1);
    auto* room = customPanelLayout(Qt::Vertical, QMarginsF(0, 20, 0, 0), 0);
    room->addItem(make.button(Bypass_Room));
    logoRow->addItem(room);
    logoRow->addStretch(1);
    source->addItem(logoRow);
    auto* dials = customPanelLayout(Qt::Horizontal, QMarginsF(0, 0, 0, 6), 0);
    dials->addItem(make.dial(Gain, "Gain", 0));
    dials->addStretch(1);
    dials->addItem(make.dial(Spread, "MixerDialBezel.DefaultNumberBoxColor", 0));
    dials->addStretch(1);
    dials->addItem(make.dial(Occlusion, "MixerDialBezel.DefaultNumberBoxColor", 0));
    source->addItem(dials);
    layout->addItem(source);

    auto* directivity = customPanelLayout(Qt::Vertical, allMargins(0), 12);
    PluginParameter* alpha = make.parameter(Directivity);
    PluginParameter* sharpness = make.parameter(Dir_Sharpness);
    // The plot gets accessors of its own for the two parameters that the number boxes below it
    // edit. Where a parameter is absent, a null accessor is passed in its place.
    directivity->addItem(new DirectivityPatternGraph(alpha ? alpha->createPropertyAccessor("value", this) : nullptr,
        sharpness ? sharpness->createPropertyAccessor("value", this) : nullptr));
    auto* numbers = customPanelLayout(Qt::Horizontal, allMargins(0), 6);
    numbers->addItem(make.numberBox(Directivity, "MixerDialBezel.DefaultParameterColor"));
    numbers->addStretch(1);
    numbers->addItem(make.numberBox(Dir_Sharpness, "MixerDialBezel.DefaultParameterColor"));
    directivity->addItem(numbers);
    layout->addItem(directivity);

    PluginParameter* rolloff = make.parameter(Dist_Rolloff);
    PluginParameter* minimum = make.parameter(Min_Distance);
    PluginParameter* maximum = make.parameter(Max_Distance);
    // Parameters can be null, and connecting to a null sender would only give a warning from Qt,
    // so each one is tested first.
    if (rolloff)
        connect(rolloff, &PluginParameter::valueChanged, this, &GoogleVRSourcePanel::setRollOffType);
    if (minimum)
        connect(minimum, &PluginParameter::valueChanged, this, &GoogleVRSourcePanel::setRollOffMinimumDistance);
    if (maximum)
        connect(maximum, &PluginParameter::valueChanged, this, &GoogleVRSourcePanel::setRollOffMaximumDistance);
    // The connections report later changes only; these calls give the graph the values the
    // parameters hold now.
    setRollOffType(valueOf(rolloff));
    setRollOffMinimumDistance(valueOf(minimum));
    setRollOffMaximumDistance(valueOf(maximum));
}

void GoogleVRSourcePanel::setRollOffType(const QVariant& value)
{
    // A null value means there is no mode to show, so the graph keeps the type it has.
    if (value.isNull())
        return;
    switch (value.toInt()) {
    case 0: mGraph->setRolloffType(DistanceAttenuation::Linear); break;
    case 1: mGraph->setRolloffType(DistanceAttenuation::Inverse); break;
    // The Off button's 2 lands here, as does any number other than 0 and 1.
    default: mGraph->setRolloffType(DistanceAttenuation::Custom); break;
    }
}

void GoogleVRSourcePanel::setRollOffMinimumDistance(const QVariant& value)
{
    mGraph->setMinimumDistance(value.toFloat());
}

void GoogleVRSourcePanel::setRollOffMaximumDistance(const QVariant& value)
{
    mGraph->setMaximumDistance(value.toFloat());
}

CustomPluginPanelBinding TwoBigEars3DceptionPanel::createBinding(Plugin* plugin)
{
    return CustomPluginPanelBinding(plugin, QStringLiteral("3Dception Source"), &staticMetaObject);
}

TwoBigEars3DceptionPanel::TwoBigEars3DceptionPanel(PluginEffect* effect, QGraphicsItem* parent)
    : EffectsUnitPanel(effect, parent)
    , mGraph(new DistanceAttenuationGraph)
{
    // The helper must exist before any control below, since the fader, buttons, dials and
    // dropdowns all look up their parameters through it.
    const CustomPluginPanelControls make(this, createBinding(effect ? effect->plugin() : nullptr));
    MinMaxFaderControl* fader = makeDistanceFader(this, make.parameter(Min_Dist), make.parameter(Max_Dist));
    auto* layout = customPanelLayout(Qt::Horizontal, allMargins(6), 10);
    setLayout(layout);

    auto* attenuation = customPanelLayout(Qt::Vertical, QMarginsF(6, 0, 0, 0), 6);
    attenuation->addItem(caption(QStringLiteral("Distance Attenuation"), font()));
    attenuation->addItem(mGraph);
    attenuation->addItem(rangeColumn(fader, font()));
    layout->addItem(attenuation);

    auto* mode = customPanelLayout(Qt::Vertical, QMarginsF(0, 21, 9, 9), 0);
    auto* modeRow = customPanelLayout(Qt::Horizontal, allMargins(0), 18);
    // This plug-in stores 1 for Linear, 0 for Inverse and 2 for Off, so the first two are swapped
    // against the other panel. The 0 must also match the test in
    // AttenuationPropertyAccessor::allows().
    modeRow->addItem(rolloffButtons(make, Atten_dot__Mode, { 1, 0, 2 }));
    DeckDialControl* factor = make.dial(Atten_dot__Factor, "Gain", 0);
    // The dial is made like the others and then given a gated accessor. In mode 0 it shows the
    // stored factor; in mode 1 or 2 it shows the default and cannot be edited.
    factor->setPropertyAccessor(
        new AttenuationPropertyAccessor(make.parameter(Atten_dot__Factor), make.parameter(Atten_dot__Mode)));
    modeRow->addItem(factor);
    mode->addItem(modeRow);
    mode->addStretch(1);
    mode->addItem(new PluginLogoGraphicsWidget(QStringLiteral(":/Mixer/TwoBigEars_3Dception_Logo.png")));
    mode->addStretch(1);
    layout->addItem(mode);

    auto* switches = customPanelLayout(Qt::Horizontal, QMarginsF(6, 0, 0, 0), -1);
    auto* doppler = customPanelLayout(Qt::Vertical, QMarginsF(6, 22, 15, 20), -1);
    doppler->addItem(make.button(Doppler));
    doppler->addStretch(1);
    // Set before the dial is made, so that the full name is already in place when the dial looks
    // up its parameter.
    make.setDisplayName(Doppler_Intensi, QStringLiteral("Doppler Intensity"));
    DeckDialControl* intensity = make.dial(Doppler_Intensi, "Default", 0);
    // The same gating as for the factor, with the Doppler switch above the dial as the controlling
    // parameter.
    intensity->setPropertyAccessor(
        new DopplerPropertyAccessor(make.parameter(Doppler_Intensi), make.parameter(Doppler)));
    doppler->addItem(intensity);
    switches->addItem(doppler);
    // Each entry is one column, a panner dropdown over a switch: Source_Panner goes with
    // Room_Modelling, and Room_Panner with Preview_Room.
    const struct
    {
        int panner;
        int toggle;
    } columns[] = { { Source_Panner, Room_Modelling }, { Room_Panner, Preview_Room } };
    for (const auto& column : columns) {
        auto* panner = customPanelLayout(Qt::Vertical, QMarginsF(6, 22, 6, 20), -1);
        panner->addItem(make.dropdown(column.panner, 60, pannerTexts()));
        panner->addStretch(1);
        panner->addItem(make.button(column.toggle));
        panner->addStretch(1);
        switches->addItem(panner);
    }
    layout->addItem(switches);

    mRoomGrid = new DeckGridLayout(false);
    mRoomGrid->setContentsMargins(5, 10, 10, 0);
    mRoomGrid->setHorizontalSpacing(36);
    mRoomGrid->setVerticalSpacing(10);
    // The current item count serves as the insert index, so each dial is appended and the dials
    // keep the order of this list.
    for (int id : { Room_Amp, Room_HF, Room_Height, Room_Width, Room_Length })
        mRoomGrid->insertItem(mRoomGrid->arrangedItems().size(), make.plainDial(id, "Default", 0));
    // Measured once all five dials are in and before showPreviewRoomSection() can set the width to
    // 0. Taken after that, it would be 0 and the section could not be opened again.
    mRoomWidth = mRoomGrid->preferredWidth();
    layout->addItem(mRoomGrid);
    layout->addItem(new EffectOutputMeterGraphicsWidget(effect));

    PluginParameter* rolloff = make.parameter(Atten_dot__Mode);
    PluginParameter* minimum = make.parameter(Min_Dist);
    PluginParameter* maximum = make.parameter(Max_Dist);
    PluginParameter* preview = make.parameter(Preview_Room);
    if (rolloff)
        connect(rolloff, &PluginParameter::valueChanged, this, &TwoBigEars3DceptionPanel::setRollOffType);
    if (minimum)
        connect(minimum, &PluginParameter::valueChanged, this, &TwoBigEars3DceptionPanel::setRollOffMinimumDistance);
    if (maximum)
        connect(maximum, &PluginParameter::valueChanged, this, &TwoBigEars3DceptionPanel::setRollOffMaximumDistance);
    // Called after connecting, so the graph starts from the current mode and distances rather than
    // waiting for an edit.
    setRollOffType(valueOf(rolloff));
    setRollOffMinimumDistance(valueOf(minimum));
    setRollOffMaximumDistance(valueOf(maximum));
    if (preview)
        connect(preview, &PluginParameter::valueChanged, this, &TwoBigEars3DceptionPanel::showPreviewRoomSection);
    // Needs mRoomGrid and mRoomWidth, so it comes after the grid has been filled and measured.
    showPreviewRoomSection(valueOf(preview));
}

void TwoBigEars3DceptionPanel::setRollOffType(const QVariant& value)
{
    if (value.isNull())
        return;
    // Here 0 is Inverse and 1 is Linear, the reverse of GoogleVRSourcePanel. A number outside 0 to
    // 2 leaves the graph's type alone instead of falling back to Custom.
    switch (value.toInt()) {
    case 0: mGraph->setRolloffType(DistanceAttenuation::Inverse); break;
    case 1: mGraph->setRolloffType(DistanceAttenuation::Linear); break;
    case 2: mGraph->setRolloffType(DistanceAttenuation::Custom); break;
    default: break;
    }
}

void TwoBigEars3DceptionPanel::setRollOffMinimumDistance(const QVariant& value)
{
    mGraph->setMinimumDistance(value.toFloat());
}

void TwoBigEars3DceptionPanel::setRollOffMaximumDistance(const QVariant& value)
{
    mGraph->setMaximumDistance(value.toFloat());
}

void TwoBigEars3DceptionPanel::showPreviewRoomSection(const QVariant& value)
{
    // Without a preview value the section stays as built, with its dials shown at their natural
    // width.
    if (value.isNull())
        return;
    const bool shown = value.toBool();
    // Width and visibility change together: a preferred width of 0 gives up the column's room in
    // the row, and mRoomWidth restores it.
    mRoomGrid->setPreferredWidth(shown ? mRoomWidth : 0);
    for (QGraphicsLayoutItem* item : mRoomGrid->arrangedItems()) {
        // A layout item that is itself a layout has no graphics item, hence the test.
        if (QGraphicsItem* graphics = item->graphicsItem())
            graphics->setVisible(shown);
    }
}
