/*
 * Creates the property controls of a deck panel and binds them to a target object. Most add
 * methods follow one path: create the control, add it to the panel's context, then give it the
 * accessor the object hands out for the property. Dial controls are instead bound by
 * createDeckDialControl before they join the context. Controls are returned without being placed,
 * so the caller must put them into a layout.
 */
#include "Deck/DeckPanel.h"

#include "Controls/MinMaxFaderControl.h"
#include "Controls/NumberBoxGraphicsWidget.h"
#include "Deck/DataDropControl.h"
#include "Deck/DeckControls.h"
#include "Deck/DeckFaderControl.h"
#include "Deck/DialControl.h"
#include "PropertyAccessor.h"
#include "PropertyAccessorInterface.h"

#include <QIcon>

namespace {

// The accessor the object hands out for the property; none for objects without the interface.
PropertyAccessor* accessorFor(QObject* object, const QByteArray& property)
{
    // A null object also ends up here as a null accessor, which the callers pass on to the control
    // unchecked.
    auto* interface = qobject_cast<PropertyAccessorInterface*>(object);
    return interface ? interface->createPropertyAccessor(property, nullptr) : nullptr;
}

} // namespace

void registerDeckPanelType()
{
    // The static local makes the registration run once, however many panels and layouts call this.
    static const int sPanelType = qRegisterMetaType<DeckPanel*>("DeckPanel*");
    Q_UNUSED(sPanelType);
}

DeckPanel::DeckPanel(const QString& title, QGraphicsItem* parent)
    : QGraphicsWidget(parent)
    , mTitle(title)
{
    registerDeckPanelType();
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Expanding);
}

void DeckPanel::setTitle(const QString& title)
{
    // An unchanged title sends no signal. PanelContainer relies on the signal to keep its label in
    // step after reading the title once at creation.
    if (title == mTitle)
        return;
    mTitle = title;
    emit titleChanged(title);
}

DeckDialControl* DeckPanel::addDialControl(QObject* object, const QByteArray& property, const QColor& bezel, int size)
{
    // The cast selects the overload that works through the object's own accessors; it yields null
    // for an object without the interface.
    DeckDialControl* control
        = createDeckDialControl(qobject_cast<PropertyAccessorInterface*>(object), property, bezel, size);
    addChild(control);
    return control;
}

DeckDialControl* DeckPanel::addPlainDialControl(
    QObject* object, const QByteArray& property, const QColor& bezel, int size)
{
    // Passes the object itself, uncast, so this works for objects that do not implement
    // PropertyAccessorInterface.
    DeckDialControl* control = createDeckDialControl(object, property, bezel, size);
    addChild(control);
    return control;
}

ButtonControl* DeckPanel::addButtonControl(
    QObject* object, const QByteArray& property, const QIcon& icon, bool withCaption)
{
    auto* control = new ButtonControl(icon, withCaption);
    addChild(control);
    control->setPropertyAccessor(accessorFor(object, property));
    return control;
}

SidechainButtonControl* DeckPanel::addSidechainButtonControl(
    QObject* object, const QByteArray& property, const QIcon& icon, bool withCaption)
{
    auto* control = new SidechainButtonControl(icon, withCaption);
    addChild(control);
    control->setPropertyAccessor(accessorFor(object, property));
    return control;
}

ButtonGroupControl* DeckPanel::addButtonGroupControl(QObject* object, const QByteArray& property)
{
    auto* control = new ButtonGroupControl;
    addChild(control);
    control->setPropertyAccessor(accessorFor(object, property));
    return control;
}

DropdownControl* DeckPanel::addDropdownControl(QObject* object, const QByteArray& property, double preferredWidth)
{
    auto* control = new DropdownControl(true);
    // Zero, the default, or a negative width leaves the control's own preferred width in force.
    if (preferredWidth > 0)
        control->setPreferredWidth(preferredWidth);
    addChild(control);
    control->setPropertyAccessor(accessorFor(object, property));
    return control;
}

NumberBoxControl* DeckPanel::addNumberBoxControl(
    QObject* object, const QByteArray& property, const QColor& textColor, bool withCaption)
{
    auto* control = new NumberBoxControl(withCaption);
    // The colour is applied as the number box's bar colour, before the control is bound.
    control->numberBox()->setBarColor(textColor);
    addChild(control);
    control->setPropertyAccessor(accessorFor(object, property));
    return control;
}

DeckFaderControl* DeckPanel::addFaderControl(QObject* object, const QByteArray& property)
{
    auto* control = new DeckFaderControl;
    addChild(control);
    control->setPropertyAccessor(accessorFor(object, property));
    return control;
}

MinMaxFaderControl* DeckPanel::addRangeFaderControl(QObject* object, const QByteArray& property)
{
    auto* control = new MinMaxFaderControl;
    addChild(control);
    control->setPropertyAccessor(accessorFor(object, property));
    return control;
}

// Binds two properties of the same object: one for the path, one for the data.
DataDropControl* DeckPanel::addDataDropControl(
    QObject* object, const QByteArray& pathProperty, const QByteArray& dataProperty)
{
    auto* control = new DataDropControl;
    addChild(control);
    control->dropZone()->setPathAccessor(accessorFor(object, pathProperty));
    control->dropZone()->setDataAccessor(accessorFor(object, dataProperty));
    // Uses the accessor the drop zone already holds instead of asking the object for a second one,
    // so the data accessor must be set on the zone first.
    control->setPropertyAccessor(control->dropZone()->dataAccessor());
    return control;
}
