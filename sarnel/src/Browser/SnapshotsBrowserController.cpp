/*
 * Runs the snapshots pane: it sets up the tree's delegates and footer buttons, builds the context
 * menu and filters drops before the base controller carries them out. Commands are built on this
 * controller or on its selected objects at the moment they are needed, except for two that the
 * constructor registers for window events. Dragging relies on one format string, which the
 * constructor, the offered types and the drag data take from the same function.
 */
#include "Browser/SnapshotsBrowserController.h"

#include "Menu.h"
#include "AppStyleProperties.h"
#include "AssetBrowser/AssetCommands.h"
#include "AudioBin/ModelHelpers.h"
#include "Browser/BrowserWidget.h"
#include "Browser/ManagedObjectFilterDelegate.h"
#include "Commands/CopyCommands.h"
#include "Commands/CreateCommands.h"
#include "Commands/OpenCommands.h"
#include "Commands/PasteCommand.h"
#include "Commands/PasteDestination.h"
#include "Commands/SnapshotCommands.h"
#include "Framework/SimpleButton.h"
#include "ManagedObjectDragDropMimeData.h"
#include "Model/Folder.h"
#include "Model/Snapshot.h"
#include "Workspace/WorkspaceWindow.h"
#include "Workspace/WorkspaceWindowArea.h"
#include "WorkspaceWindowEvent.h"
#include "WorkspaceWindowEventMap.h"

#include <QAbstractButton>
#include <QContextMenuEvent>
#include <QItemSelectionModel>
#include <QMenu>

#include <algorithm>
#include <memory>

// The style may replace the format. Callers should ask here and not repeat the literal, or drags
// would no longer match the accepted types.
QString snapshotsBrowserDragFormat()
{
    return appStyleStringOr(QStringLiteral("MimeType.SnapshotsBrowser"),
                            QStringLiteral("application/x-sarnel-snapshotsbrowser-internal-dragndrop"));
}

void SnapshotsBrowserItemDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    // The base fills in the option first; the changes below would be overwritten if they came
    // before it.
    SourceControlItemDelegate::initStyleOption(option, index);
    ManagedObject* object = objectFromIndex<ManagedObject>(index);
    if (qobject_cast<Snapshot*>(object)) {
        // Moving the left edge keeps the right one, so the row grows: a rectangle at 40 with width
        // 260 becomes one at 0 with width 300.
        option->rect.setLeft(0);
    } else if (qobject_cast<Folder*>(object)) {
        option->font.setPixelSize(12);
        option->font.setWeight(25);
        option->decorationSize = QSize();
    }
}

// A null root folder is allowed; the base and the delegates then get a null data set.
SnapshotsBrowserController::SnapshotsBrowserController(BrowserWidget* browser, Folder* rootFolder, QObject* parent)
    : WorkspaceBrowserController(browser, rootFolder ? rootFolder->dataSet() : nullptr, parent)
{
    ManagedObjectDataSet* data = rootFolder ? rootFolder->dataSet() : nullptr;
    view()->setItemDelegate(new SnapshotsBrowserItemDelegate(data, view(), this));
    view()->setFilterDelegate(new ManagedObjectFilterDelegate(data, this));
    connect(browser->addFooterButton(tr("New Group")), &QAbstractButton::released, this, [this] {
        // Clearing comes first, so the command is built and tested with nothing selected.
        clearSelection();
        NewFolderCommand command(this);
        if (command.canExecute())
            command.execute();
    });
    connect(browser->addFooterButton(tr("New Snapshot")), &QAbstractButton::released, this,
            &SnapshotsBrowserController::newSnapshot);
    view()->setStyleSheet(appStyleString(QStringLiteral("SnapshotsBrowser.TreeView.StyleSheet")));
    setDragFormat(snapshotsBrowserDragFormat());
    setRootFolder(rootFolder);
    // A selection change repaints the whole viewport, including what lies outside the changed
    // items' own rectangles, such as the left strip that snapshot rows extend into.
    connect(view()->selectionModel(), &QItemSelectionModel::selectionChanged, view()->viewport(),
            qOverload<>(&QWidget::update));
    // Requests for a new folder or event reach the pane from any window area through these
    // mappings, each with its own command object.
    WorkspaceWindowEventMap::addMapping(browser, WorkspaceWindowEventRequest(WorkspaceWindowEventRequest::NewFolder),
                                        WorkspaceWindowArea::AnyArea, new NewFolderCommand(this));
    WorkspaceWindowEventMap::addMapping(browser, WorkspaceWindowEventRequest(WorkspaceWindowEventRequest::NewEvent),
                                        WorkspaceWindowArea::AnyArea, new NewSnapshotCommand(this, false));
}

void SnapshotsBrowserController::newSnapshot()
{
    auto* command = new NewSnapshotCommand(this, false);
    QMenu menu(browser());
    // The menu becomes the command's parent, so the command lives while the menu runs and goes
    // with it on return.
    command->setParent(&menu);
    command->fillMenu(&menu);
    // There is no sender when the slot is called directly as a function.
    auto* widget = qobject_cast<QWidget*>(sender());
    if (!widget)
        widget = browser();
    // The height is known only once the menu is filled. With the button's top at 800 and a hint of
    // 60, the menu opens at 740 and ends where the button begins.
    menu.exec(widget->mapToGlobal(QPoint(0, 0)) - QPoint(0, menu.sizeHint().height()));
}

QStringList SnapshotsBrowserController::mimeTypes() const
{
    return { snapshotsBrowserDragFormat() };
}

QMimeData* SnapshotsBrowserController::mimeData(const QModelIndexList& indexes) const
{
    // The drag carries the controller's top-level selection, whatever indexes the view passes.
    Q_UNUSED(indexes);
    auto* data = new ManagedObjectDragDropMimeData;
    data->setObjects(snapshotsBrowserDragFormat(), selectedTopLevelObjects());
    return data;
}

bool SnapshotsBrowserController::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                                              const QModelIndex& parent)
{
    auto* drag = rootFolder() ? ManagedObjectDragDropMimeData::castForTarget(data, rootFolder(), true) : nullptr;
    // A valid parent means the drop lands on or inside a row. There a single group among several
    // snapshots refuses the whole drop, while at the top level groups may be moved too. Data that
    // is no matching drag skips this test and is left to the base.
    if (drag && parent.isValid()) {
        const QList<ManagedObject*> objects = drag->objects();
        const bool onlySnapshots = !objects.isEmpty() && std::all_of(objects.begin(), objects.end(), [](ManagedObject* o) {
            return qobject_cast<Snapshot*>(o);
        });
        if (!onlySnapshots)
            return false;
    }
    return WorkspaceBrowserController::dropMimeData(data, action, row, column, parent);
}

QMenu* SnapshotsBrowserController::createContextMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    const QList<ManagedObject*> selected = selectedObjects();
    const QList<ManagedObject*> topLevel = selectedTopLevelObjects();
    auto* window = qobject_cast<WorkspaceWindow*>(browser()->window());
    addCommandAction(menu, new OpenInWindowCommand(currentObject(), WorkspaceWindowEventScope(window, currentObject())),
                     true);
    menu->addSeparator();
    // Two selected groups do not get this entry: it needs an empty selection or exactly one object
    // that is no snapshot.
    if (selected.isEmpty() || (selected.size() == 1 && !qobject_cast<Snapshot*>(selected.first())))
        addCommandAction(menu, new NewSnapshotCommand(this, false), true);
    // QMenu merges neighbouring separators by default, so an entry left out does not leave a
    // double line.
    menu->addSeparator();
    // The leading :: is required, since the member function of the same name would hide the free
    // template.
    if (::selectedTopLevelObjects<WorkspaceItem>(this).isEmpty())
        addCommandAction(menu, new NewFolderCommand(this), true);
    // Pasting has a single target: the first of several selected objects, or the root when nothing
    // is selected.
    ManagedObject* pasteTarget = topLevel.isEmpty() ? rootObject() : topLevel.first();
    menu->addSeparator();
    addCommandAction(menu, new SetSnapshotBehaviorCommand(topLevel), true);
    menu->addSeparator();
    addCommandAction(menu, new CopyPathCommand(topLevel), true);
    addCommandAction(menu, new CopyGuidCommand(topLevel), true);
    addCommandAction(menu, new FindReferencesCommand(topLevel), true);
    menu->addSeparator();
    addCommandAction(menu, new CopyCommand(topLevel), true);
    addCommandAction(menu, new PasteFromClipboardCommand(new WorkspaceItemPasteDestination(pasteTarget)), true);
    addCommandAction(menu, new DeleteCommand(topLevel), true);
    menu->addSeparator();
    // Unlike the commands above, this one gets the full selection and not its top-level part.
    addCommandAction(menu, new RecoverCommand(selected), true);
    return menu;
}

void SnapshotsBrowserController::showContextMenu(QContextMenuEvent* event)
{
    if (!rootObject())
        return;
    // exec() blocks until the menu closes, so the menu can be destroyed when this function ends.
    std::unique_ptr<QMenu> menu(createContextMenu(browser()));
    showWindowKeys(menu.get(), browser());
    menu->exec(event->globalPos());
    event->accept();
}
