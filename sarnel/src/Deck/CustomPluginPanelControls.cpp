/*
 * Turns the parameter ids of a plug-in panel into deck controls: a method looks up its id through
 * the binding, then has the panel build a control on the "value" property of that parameter.
 * Colours are read from the style by key. The returned controls are left for the caller to put
 * into a layout, for which customPanelLayout supplies the usual linear one.
 */
#include "Deck/CustomPluginPanelControls.h"

#include "Deck/DataDropControl.h"
#include "Deck/DeckButtonIcons.h"
#include "Deck/DeckControls.h"
#include "Deck/DeckPanel.h"
#include "Deck/DialControl.h"
#include "Framework/SelectionTint.h"
#include "Model/PluginParameters.h"
#include "Model/PropertyDescriptor.h"

#include <QGraphicsLinearLayout>

namespace {

// The three short names select the deck's parameter colours; another string is taken as the style
// key itself. So "Time" reads MixerDialBezel.TimeParameterColor, while a full key is looked up
// unchanged.
QColor bezelColor(const char* bezel)
{
    const QLatin1String name(bezel);
    if (name == QLatin1String("Gain"))
        return styleColor(QStringLiteral("MixerDialBezel.GainParameterColor"));
    if (name == QLatin1String("Time"))
        return styleColor(QStringLiteral("MixerDialBezel.TimeParameterColor"));
    if (name == QLatin1String("Default"))
        return styleColor(QStringLiteral("MixerDialBezel.DefaultParameterColor"));
    return styleColor(QString(name));
}

const QByteArray sValue = QByteArrayLiteral("value");

} // namespace

CustomPluginPanelControls::CustomPluginPanelControls(DeckPanel* panel, const CustomPluginPanelBinding& binding)
    : mPanel(panel)
    , mBinding(binding)
{
}

DeckDialControl* CustomPluginPanelControls::dial(int id, const char* bezel, int size) const
{
    return mPanel->addDialControl(parameter(id), sValue, bezelColor(bezel), size);
}

DeckDialControl* CustomPluginPanelControls::plainDial(int id, const char* bezel, int size) const
{
    return mPanel->addPlainDialControl(parameter(id), sValue, bezelColor(bezel), size);
}

ButtonControl* CustomPluginPanelControls::button(int id) const
{
    return mPanel->addButtonControl(parameter(id), sValue, createToggleIcon(), true);
}

ButtonGroupControl* CustomPluginPanelControls::buttonGroup(int id) const
{
    return mPanel->addButtonGroupControl(parameter(id), sValue);
}

DropdownControl* CustomPluginPanelControls::dropdown(int id, double preferredWidth, const QStringList& texts) const
{
    DropdownControl* control = mPanel->addDropdownControl(parameter(id), sValue, preferredWidth);
    // The texts go in after the panel has bound the control, because setItems reads the bound
    // value to select the current item. An empty list leaves the control's items as they are.
    if (!texts.isEmpty())
        control->setItems(texts);
    return control;
}

NumberBoxControl* CustomPluginPanelControls::numberBox(int id, const char* colorKey) const
{
    return mPanel->addNumberBoxControl(parameter(id), sValue, styleColor(QLatin1String(colorKey)), true);
}

DataDropControl* CustomPluginPanelControls::dataDrop(int id) const
{
    return mPanel->addDataDropControl(parameter(id), "sourceFileName", sValue);
}

void CustomPluginPanelControls::setDisplayName(int id, const QString& name) const
{
    PluginParameter* target = parameter(id);
    // A missing parameter or a missing "value" descriptor skips the rename.
    if (PropertyDescriptor* descriptor = target ? target->descriptor(sValue) : nullptr)
        descriptor->setDisplayName(name);
}

// The layout comes back without a parent, so the caller must install it on a widget or add it to
// another layout, which then owns it.
QGraphicsLinearLayout* customPanelLayout(Qt::Orientation orientation, const QMarginsF& margins, qreal spacing)
{
    auto* layout = new QGraphicsLinearLayout(orientation);
    layout->setContentsMargins(margins.left(), margins.top(), margins.right(), margins.bottom());
    if (spacing >= 0)
        layout->setSpacing(spacing);
    return layout;
}
