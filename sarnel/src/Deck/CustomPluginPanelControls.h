#pragma once

#include "Deck/CustomPluginPanelBinding.h"

#include <QMarginsF>
#include <QStringList>
#include <Qt>

class ButtonControl;
class ButtonGroupControl;
class DataDropControl;
class DeckDialControl;
class DeckPanel;
class DropdownControl;
class NumberBoxControl;
class QGraphicsLinearLayout;

// Builds the controls of a panel drawn for one plug-in, each bound to the "value" of the
// parameter a key of the panel's "ParameterId" names. The panel chose the plug-in through the
// binding's display test first, so every parameter exists.
class CustomPluginPanelControls
{
public:
    CustomPluginPanelControls(DeckPanel* panel, const CustomPluginPanelBinding& binding);

    PluginParameter* parameter(int id) const { return mBinding.parameter(id); }
    // A dial with the bezel of the style key: "Gain", "Time" or "Default" name the deck's three
    // parameter colours; size 0 small, 1 large.
    DeckDialControl* dial(int id, const char* bezel, int size) const;
    DeckDialControl* plainDial(int id, const char* bezel, int size) const;
    ButtonControl* button(int id) const;
    ButtonGroupControl* buttonGroup(int id) const;
    DropdownControl* dropdown(int id, double preferredWidth = 0, const QStringList& texts = {}) const;
    NumberBoxControl* numberBox(int id, const char* colorKey = "MixerDialBezel.DefaultNumberBoxColor") const;
    DataDropControl* dataDrop(int id) const;
    // Renames the caption every view of the parameter shows.
    void setDisplayName(int id, const QString& name) const;

private:
    DeckPanel* mPanel;
    CustomPluginPanelBinding mBinding;
};

// A linear layout with the margins (left, top, right, bottom) and the spacing; a negative
// spacing keeps the layout's default.
QGraphicsLinearLayout* customPanelLayout(Qt::Orientation orientation, const QMarginsF& margins, qreal spacing);
inline QMarginsF allMargins(qreal margin)
{
    return QMarginsF(margin, margin, margin, margin);
}
