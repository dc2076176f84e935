/*
 * Builds three groups of radio buttons from the current editor settings and writes a choice back
 * as soon as it is clicked. The button ids are the stored values, so no translation lies between
 * the page and the settings.
 */
#include "InterfaceSettingsWidget.h"

#include "EditorSettings.h"

#include <QButtonGroup>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

InterfaceSettingsWidget::InterfaceSettingsWidget(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(24);
    EditorSettings* settings = EditorSettings::instance();
    // The setting is a flag, so id 1 stands for true and id 0 for false; the click handler turns
    // the id back with id != 0.
    QButtonGroup* mouse = addChoiceGroup(layout, tr("Mouse Input Mode:"),
        { { 0, tr("Relative input (for mice, touch pads)") }, { 1, tr("Absolute input (for tablets, touch screens)") } },
        settings && settings->absoluteMouseModeEnabled() ? 1 : 0);
    QButtonGroup* openMethod = addChoiceGroup(layout, tr("Double-click opens asset in:"),
        { { 0, tr("Current window") }, { 1, tr("New window") }, { 2, tr("External sample editor") } },
        settings ? settings->intPropertyValue("preferredOpenItemMethod") : 0);
    QButtonGroup* scopeIn = addChoiceGroup(layout, tr("Automatically add event tracks to profiler sessions:"),
        { { 0, tr("While recording") }, { 1, tr("After recording") }, { 2, tr("Never") } },
        settings ? settings->intPropertyValue("profilerAutomaticScopeInMode") : 0);
    // Without settings the page still shows, with id 0 checked in each group, but clicks store
    // nothing.
    if (settings) {
        // idClicked follows clicks and not setChecked, so showing the stored choice does not write
        // it again.
        connect(mouse, &QButtonGroup::idClicked, this, [settings](int id) { settings->setAbsoluteMouseModeEnabled(id != 0); });
        connect(openMethod, &QButtonGroup::idClicked, this,
            [settings](int id) { settings->setPropertyValue("preferredOpenItemMethod", id); });
        connect(scopeIn, &QButtonGroup::idClicked, this,
            [settings](int id) { settings->setPropertyValue("profilerAutomaticScopeInMode", id); });
    }
    layout->addStretch();
}

QButtonGroup* InterfaceSettingsWidget::addChoiceGroup(
    QVBoxLayout* layout, const QString& label, const QMap<int, QString>& choices, int selected)
{
    auto* group = new QVBoxLayout;
    group->setContentsMargins(0, 0, 0, 0);
    group->setSpacing(6);
    // Added to the outer layout before it is filled, so that the label and buttons, made without a
    // parent, get the page as theirs.
    layout->addLayout(group);
    group->addWidget(new QLabel(label));
    group->addSpacing(4);
    auto* buttons = new QButtonGroup(group);
    for (auto it = choices.cbegin(); it != choices.cend(); ++it) {
        auto* button = new QRadioButton(it.value());
        buttons->addButton(button, it.key());
        // A stored value that matches no id, such as 3 among 0 to 2, leaves the whole group
        // unchecked.
        button->setChecked(it.key() == selected);
        group->addWidget(button);
    }
    return buttons;
}
