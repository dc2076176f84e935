/*
 * Covers a deck unit while its plug-in record has no description and lets a click resolve that.
 * createFor() ties the cover's size to the unit, and the constructor ties its visibility to the
 * record's description. A click looks the identifier up among the workspace's plug-ins, which
 * decides between repairing and removing, then asks whether to treat this record or all that share
 * the identifier. The change runs inside one undo macro and may delete the overlay itself.
 */
#include "Deck/PluginIssueOverlay.h"

#include "Deck/DeckUnitGraphicsWidget.h"
#include "Entity.h"
#include "ExtendedMessageBox.h"
#include "Framework/SelectionTint.h"
#include "LoadObjectsOperation.h"
#include "Model.h"
#include "Model/AutomatableObject.h"
#include "Model/Plugin.h"
#include "Model/PluginInfo.h"
#include "Model/WorkspacePlugins.h"
#include "UndoMacroScope.h"

#include <QAbstractButton>
#include <QCursor>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QPointer>

namespace {

QFont overlayFont()
{
    QFont font(QStringLiteral("Droid Serif"));
    font.setPixelSize(10);
    font.setWeight(25);
    font.setItalic(true);
    return font;
}

// Every object of the project not read from its file yet.
QList<ManagedObject*> unloadedObjects(Model* model)
{
    QList<ManagedObject*> unloaded;
    // Without a model there is nothing to walk, so the list is empty.
    if (!model)
        return unloaded;
    for (Entity* entity : model->entities()) {
        for (ManagedObject* object : entity->instances(false)) {
            if (object->state() == ManagedObject::NotLoaded)
                unloaded << object;
        }
    }
    return unloaded;
}

} // namespace

PluginIssueOverlay* PluginIssueOverlay::createFor(QObject* target, DeckUnitGraphicsWidget* unit)
{
    auto* object = qobject_cast<ManagedObject*>(target);
    Plugin* plugin = object ? pluginOfOwner(object) : nullptr;
    if (!plugin || !unit)
        return nullptr;
    // The unit is the graphics parent, so it owns the overlay and deletes it along with itself.
    auto* overlay = new PluginIssueOverlay(plugin, unit);
    QObject::connect(unit, &DeckUnitGraphicsWidget::unitGeometryChanged, overlay,
        [overlay](const QRectF& rect) { overlay->resize(rect.size()); });
    // Gives the first size, before any unitGeometryChanged arrives. The union spans the unit and
    // its panels, but the bottom edge is that of the panels when they have an area.
    QRectF area = unit->rect().united(unit->panelsRect());
    if (!unit->panelsRect().isNull())
        area.setBottom(unit->panelsRect().bottom());
    overlay->resize(area.size());
    return overlay;
}

PluginIssueOverlay::PluginIssueOverlay(Plugin* plugin, QGraphicsItem* parent)
    : QGraphicsWidget(parent)
    , mPlugin(plugin)
{
    // A new plug-in effect is built before its plug-in is looked up: the cover follows the lookups.
    setVisible(plugin->description().isNull());
    // Shows or hides the cover as the description goes or comes. A hidden item gets no mouse
    // events, so the controls beneath work again.
    QObject::connect(plugin, &Plugin::descriptionChanged, this, [this] {
        if (mPlugin)
            setVisible(mPlugin->description().isNull());
    });
    // Stacks the cover above the unit's other children with a lower z value, so that it is painted
    // over them and gets the click first.
    setZValue(75);
    setToolTip(QObject::tr("Click to resolve issues"));
    setCursor(Qt::PointingHandCursor);
}

void PluginIssueOverlay::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    static const QString sText = QObject::tr("Plug-in Issue Detected");
    const QFont font = overlayFont();
    const QRectF bounds = boundingRect();
    const QRectF textRect = QFontMetricsF(font).boundingRect(
        bounds.adjusted(3, 3, -3, -3), Qt::AlignCenter | Qt::TextWordWrap, sText);
    // The 2 pixel outline is centred on this rectangle's edge, so an inset of 1 keeps it inside
    // the bounds: for 100 by 60 the frame is 98 by 58.
    const QRectF frame = bounds.adjusted(1, 1, -1, -1);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(styleColor(QStringLiteral("Mixer.MixerStrip.FadeAnimation.FillColor")));
    painter->drawRoundedRect(frame, 4, 4);
    painter->setFont(font);
    painter->setPen(QPen(styleColor(QStringLiteral("Validation.ErrorColor")), 2, Qt::DashLine, Qt::SquareCap,
        Qt::BevelJoin));
    painter->setBrush(Qt::NoBrush);
    painter->drawText(textRect, Qt::AlignCenter | Qt::TextWordWrap, sText);
    painter->drawRoundedRect(frame, 4, 4);
}

void PluginIssueOverlay::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    // Other buttons keep the default handling.
    if (event->button() != Qt::LeftButton) {
        QGraphicsWidget::mousePressEvent(event);
        return;
    }
    event->accept();
    const QString identifier = mPlugin->identifier();
    WorkspacePlugins* plugins = WorkspacePlugins::instance(mPlugin);
    const PluginInfo found = plugins ? plugins->pluginInfoByIdentifier(identifier) : PluginInfo();
    // A match means a loaded library knows the identifier, so the record can be updated from it;
    // without one, removal is all that is offered.
    const bool repair = !found.isNull();
    const QString action = repair ? QStringLiteral("Repair") : QStringLiteral("Remove");

    ExtendedMessageBox box;
    box.setWindowTitle(QObject::tr("Repair Plug-in"));
    box.setStandardButtons(QMessageBox::Cancel | QMessageBox::No | QMessageBox::Yes);
    // The standard buttons carry other meanings here: No acts on all instances, Yes on the
    // selected one. The code below tests for those roles, not for the captions.
    box.button(QMessageBox::Cancel)->setText(QObject::tr("Cancel"));
    box.button(QMessageBox::No)->setText(QObject::tr("%1 All").arg(action));
    box.button(QMessageBox::Yes)->setText(QObject::tr("%1 Selected").arg(action));
    box.setText(repair ? QObject::tr("The selected plug-in could not be loaded as it is incompatible with the loaded "
                                     "plug-in runtime library. Would you like to repair instances of this plug-in?")
                       : QObject::tr("The selected plug-in could not be loaded as no loaded plug-in runtime library "
                                     "matches the identifier \"%1\". Would you like to remove instances of this "
                                     "plug-in?")
                             .arg(identifier));
    box.setInformativeText(
        QObject::tr("'%1 All' will %2 all instances of the plug-in in this project.").arg(action, action.toLower()));
    const int answer = box.exec();
    if (answer != QMessageBox::Yes && answer != QMessageBox::No)
        return;

    // Guarded pointers, because changing or deleting one object may destroy a record further down
    // the list; such an entry turns null and is skipped.
    QList<QPointer<Plugin>> records;
    if (answer == QMessageBox::No) {
        // Objects still unread could hold further instances, so they are loaded before the records
        // are gathered.
        const QList<ManagedObject*> unloaded = unloadedObjects(mPlugin->model());
        if (!unloaded.isEmpty()) {
            LoadObjectsOperation load(unloaded);
            load.execute();
        }
        for (ManagedObject* object : WorkspacePlugins::plugins(mPlugin->model(), true)) {
            auto* record = qobject_cast<Plugin*>(object);
            // Instances that do have a description are left alone, even with the same identifier.
            if (record && record->description().isNull() && record->identifier() == identifier)
                records << record;
        }
    } else {
        records << mPlugin;
    }
    // The deck rebuilds its units from what follows, deleting this overlay.
    if (repair) {
        UndoMacroScope scope(QStringLiteral("Repair Plug-ins"));
        // From here on only locals are used, as the overlay may be gone after the first update.
        for (const QPointer<Plugin>& record : records) {
            if (record)
                found.updatePlugin(record);
        }
    } else {
        UndoMacroScope scope(QStringLiteral("Remove Plug-ins"));
        for (const QPointer<Plugin>& record : records) {
            // Deletes the effect or sound that owns the record, not the record alone.
            if (record && record->owner())
                record->owner()->deleteObject();
        }
    }
}
