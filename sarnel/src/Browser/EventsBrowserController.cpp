/*
 * Runs the events browser: it wires up the pane's footer buttons, search terms, context menu and
 * drag and drop, and turns each user action into commands or model changes on the selected events.
 * Menu entries carry their target, such as a bank or tag, as action data, and the slot reads it
 * back through sender(), so those slots work only when an action triggers them. Slots that edit
 * events fetch the selection again when they run and group their changes in an undo macro. Drops
 * split into web assets, audio files, events nested into an event, and whatever the base class
 * handles.
 */
#include "EventsBrowserController.h"

#include "AppStyleProperties.h"
#include "AssetBrowser/AssetCommands.h"
#include "AudioFile.h"
#include "AudioBin/AssetTreeModel.h"
#include "Browser/BrowserItemAdapter.h"
#include "Browser/BrowserWidget.h"
#include "Browser/ManagedObjectFilterDelegate.h"
#include "Browser/SourceControlItemDelegate.h"
#include "Command.h"
#include "Commands/CopyCommands.h"
#include "Commands/CreateCommands.h"
#include "Commands/CreatePrivateEventCommand.h"
#include "Commands/DuplicateCommand.h"
#include "Commands/OpenCommands.h"
#include "Commands/PasteCommand.h"
#include "Commands/PasteDestination.h"
#include "ExtendedMessageBox.h"
#include "Framework/RegExpInputDialog.h"
#include "Framework/SimpleButton.h"
#include "ManagedObjectDragDropMimeData.h"
#include "ManagedObjectSelectionModel.h"
#include "Menu.h"
#include "Model/Bank.h"
#include "Model/Event.h"
#include "Model/Folder.h"
#include "Model/MasterBankFolder.h"
#include "Model/NewObject.h"
#include "AudioBin/MasterAssetFolder.h"
#include "Model/Tag.h"
#include "Scripting/WebAssetChannel.h"
#include "ManagedObjectDataSet.h"
#include "SourceControl/SourceControlDataSet.h"
#include "TallixDownloader.h"
#include "UndoMacroScope.h"
#include "Workspace.h"
#include "Workspace/WorkspaceWindow.h"
#include "Workspace/WorkspaceWindowArea.h"
#include "WorkspaceWindowEvent.h"
#include "WorkspaceWindowEventMap.h"

#include <QContextMenuEvent>
#include <QInputDialog>
#include <QMenu>
#include <QMimeData>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>

#include <algorithm>

namespace {

// The constructor, mimeTypes() and mimeData() all take the format from here, so the format a drag
// is written with and the formats the view accepts stay the same. A missing style entry gives an
// empty string.
QString eventsDragFormat()
{
    return appStyleStringOr(QStringLiteral("MimeType.EventsBrowser"), QString());
}

// Adds an entry whose visible text and search term are separate: the text may be translated, while
// the term travels unchanged as the action's data. The browser's slot is connected directly to the
// action, so the action is the sender there.
QAction* termAction(QMenu* menu, const QString& text, const QString& term, BrowserWidget* browser)
{
    QAction* action = menu->addAction(text);
    action->setData(term);
    QObject::connect(action, &QAction::triggered, browser, &BrowserWidget::selectSearchTermForSender);
    return action;
}

// Shows a modal message with only an OK button. exec() blocks until it is closed, so callers can
// return straight afterwards, having changed nothing.
void refuse(const QString& title, const QString& text, const QString& informative)
{
    ExtendedMessageBox box;
    box.setWindowTitle(title);
    box.setText(text);
    box.setInformativeText(informative);
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
}

// Collects the banks of a folder and of the folders nested in it, depth first. Leaf items are not
// entered even when they are folders. The folder must not be null; the caller checks it before the
// call.
QList<Bank*> banksBelow(const Folder* folder)
{
    QList<Bank*> banks;
    for (WorkspaceItem* item : folder->items()) {
        if (auto* bank = qobject_cast<Bank*>(item))
            banks.append(bank);
        else if (auto* sub = qobject_cast<Folder*>(item); sub && !sub->isLeafItem())
            banks += banksBelow(sub);
    }
    return banks;
}

} // namespace

EventsBrowserController::EventsBrowserController(BrowserWidget* browser, ManagedObjectDataSet* dataSet,
                                                 QObject* parent)
    : WorkspaceBrowserController(browser, dataSet, parent)
{
    auto* delegate = new SourceControlItemDelegate(dataSet, view(), this);
    view()->setItemDelegate(delegate);
    connect(delegate, &SourceControlItemDelegate::duplicateEntries, this,
            &WorkspaceBrowserController::mergeOrReplaceWorkspaceItems);
    setDragFormat(eventsDragFormat());
    // Without a workspace no root folder is set here, and showContextMenu() does nothing as long
    // as rootFolder() is null.
    if (Workspace* project = workspace())
        setRootFolder(qobject_cast<Folder*>(project->masterEventFolder()));
    connect(browser, &BrowserWidget::searchTermsRequested, this, &EventsBrowserController::populateSearchTerms);
    connect(browser->addFooterButton(QStringLiteral("New Folder")), &QAbstractButton::released, this,
            &EventsBrowserController::newFolderFromFooter);
    connect(browser->addFooterButton(QStringLiteral("New Event")), &QAbstractButton::released, this,
            &EventsBrowserController::popupNewEventMenu);
    auto* filter = new ManagedObjectFilterDelegate(dataSet, this);
    // The three flags match the #referenced, #unassigned and #default terms that
    // populateSearchTerms() offers; a new keyword entry there needs its flag here too.
    filter->setSupportedKeywords(BrowserItemAdapter::ReferencedFlag | BrowserItemAdapter::UnassignedFlag
                                 | BrowserItemAdapter::DefaultFlag);
    view()->setFilterDelegate(filter);
    WorkspaceWindowEventMap::addMapping(browser, WorkspaceWindowEventRequest(WorkspaceWindowEventRequest::NewFolder),
                                        WorkspaceWindowArea::AnyArea, new NewFolderCommand(this));
    WorkspaceWindowEventMap::addMapping(browser, WorkspaceWindowEventRequest(WorkspaceWindowEventRequest::NewEvent),
                                        WorkspaceWindowArea::AnyArea, new NewEventCommand(this, false));
}

QList<Event*> EventsBrowserController::selectedEvents() const
{
    // The leading :: selects the free function template; without it, the member selectedObjects()
    // used elsewhere in this class would hide it.
    return ::selectedObjects<Event>(this);
}

// Fills the menu each time the browser asks for it, so the tag section reflects the tags the
// workspace has at that moment.
void EventsBrowserController::populateSearchTerms(QMenu* menu)
{
    BrowserWidget* pane = browser();
    termAction(menu, tr("Filter by Default Events"), QStringLiteral("#default"), pane);
    termAction(menu, tr("Filter by Referenced Events"), QStringLiteral("#referenced"), pane);
    termAction(menu, tr("Filter by Unassigned Events"), QStringLiteral("#unassigned"), pane);
    menu->addSeparator();
    termAction(menu, tr("Filter by Parameter Name"), QStringLiteral("#query:(GameParameter.name == \"Parameter 1\")"),
               pane);
    QMenu* builtIn = menu->addMenu(tr("Filter by Built-In Parameter"));
    const std::pair<const char*, const char*> parameters[] = {
        { "Distance", "DistanceParameter" },         { "Direction", "DirectionParameter" },
        { "Elevation", "ElevationParameter" },       { "Event Cone Angle", "AngleParameter" },
        { "Event Orientation", "EventOrientationParameter" },
    };
    // Each pair is a label and a query word. Only the label goes through tr(), as the word is part
    // of the query: "Distance" is shown, and "#query:(DistanceParameter)" is searched for.
    for (const auto& parameter : parameters)
        termAction(builtIn, tr(parameter.first), QStringLiteral("#query:(%1)").arg(QLatin1String(parameter.second)),
                   pane);
    QMenu* effects = menu->addMenu(tr("Filter by Effect"));
    const std::pair<const char*, const char*> builtInEffects[] = {
        { "Zevo 3-EQ", "ThreeEQEffect" },
        { "Zevo Channel Mix", "ChannelMixEffect" },
        { "Zevo Chorus", "ChorusEffect" },
        { "Zevo Compressor", "CompressorEffect" },
        { "Zevo Convolution Reverb", "ConvolutionReverbEffect" },
        { "Zevo Distortion", "DistortionEffect" },
        { "Zevo Delay", "DelayEffect" },
        { "Zevo Flanger", "FlangerEffect" },
        { "Zevo Limiter", "LimiterEffect" },
        { "Zevo Multiband EQ", "MultibandEqEffect" },
        { "Zevo Pitch Shifter", "PitchShifterEffect" },
        { "Zevo Reverb", "SFXReverbEffect" },
        { "Zevo Transceiver", "TransceiverEffect" },
        { "Zevo Tremolo", "TremoloEffect" },
    };
    for (const auto& effect : builtInEffects)
        termAction(effects, QLatin1String(effect.first), QStringLiteral("#query:(%1)").arg(QLatin1String(effect.second)),
                   pane);
    QMenu* deprecated = effects->addMenu(QStringLiteral("Zevo Deprecated"));
    const std::pair<const char*, const char*> deprecatedEffects[] = {
        { "Zevo Highpass", "HighpassEffect" },   { "Zevo Highpass Simple", "HighpassSimpleEffect" },
        { "Zevo Lowpass", "LowpassEffect" },     { "Zevo Lowpass Simple", "LowpassSimpleEffect" },
        { "Zevo Parametric EQ", "ParamEqEffect" },
    };
    for (const auto& effect : deprecatedEffects)
        termAction(deprecated, QLatin1String(effect.first),
                   QStringLiteral("#query:(%1)").arg(QLatin1String(effect.second)), pane);
    effects->addSeparator();
    termAction(effects, QStringLiteral("Zevo 3D Panner"), QStringLiteral("#query:(SpatialiserEffect)"), pane);
    termAction(effects, QStringLiteral("Zevo 3D Object Panner"), QStringLiteral("#query:(ObjectSpatialiserEffect)"),
               pane);
    effects->addSeparator();
    termAction(effects, QStringLiteral("Zevo Loudness Meter"), QStringLiteral("#query:(LoudnessMeter)"), pane);
    menu->addSeparator();
    // Without a workspace the list is empty, and the submenu is then left out rather than shown
    // with no entries.
    const QList<ManagedObject*> tags = workspace() ? workspace()->tags() : QList<ManagedObject*>();
    if (!tags.isEmpty()) {
        QMenu* byTag = menu->addMenu(tr("Filter by Tag"));
        for (ManagedObject* object : tags) {
            // The cast is unchecked, so the workspace's tag list must hold nothing but Tag
            // objects. A tag named "ambient" gets the term "#ambient".
            const QString name = static_cast<Tag*>(object)->name();
            termAction(byTag, name, QStringLiteral("#%1").arg(name), pane);
        }
    }
}

void EventsBrowserController::popupNewEventMenu()
{
    // Command and menu can live on the stack because menu.exec() blocks until the user has chosen
    // or cancelled.
    NewEventCommand command(this, true);
    QMenu menu(browser());
    command.addMenuItems(&menu);
    // The footer button is the sender when its released signal brings us here. If there is no
    // widget as sender, the browser's own top left corner serves as the anchor.
    auto* button = qobject_cast<QWidget*>(sender());
    const QPoint topLeft = button ? button->mapToGlobal(QPoint(0, 0)) : browser()->mapToGlobal(QPoint(0, 0));
    // Opens the menu upwards so that it ends at the button's top edge: with the button at y = 900
    // and a menu 60 px high, it starts at y = 840. The height is known only once the entries have
    // been added, so they must be added first.
    menu.exec(topLeft - QPoint(0, menu.sizeHint().height()));
}

void EventsBrowserController::newFolderFromFooter()
{
    // The selection is cleared before the command is built, so a folder made from the footer does
    // not depend on what was selected. The view's own selection model is the fallback when there
    // is no object selection model.
    if (ManagedObjectSelectionModel* selection = selectionModel())
        selection->clearCurrentAndSelection();
    else
        viewSelectionModel()->clear();
    NewFolderCommand command(this);
    if (command.canExecute())
        command.execute();
}

void EventsBrowserController::showContextMenu(QContextMenuEvent* event)
{
    // The menu needs a root folder: it is the target for moving to the top level, and for pasting
    // and sorting when nothing is selected.
    if (!rootFolder())
        return;
    // The menu is owned here and deleted on return. exec() blocks, so the triggered slots can
    // still read their action's data while the menu exists.
    std::unique_ptr<QMenu> menu(createContextMenu(browser()));
    showWindowKeys(menu.get(), browser());
    menu->exec(event->globalPos());
    event->accept();
}

// Builds the menu for the current selection and hands it to the caller, who may delete it before
// the parent does. Sections appear only when the selection suits them, while the copy, paste,
// duplicate and delete entries are added every time.
QMenu* EventsBrowserController::createContextMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    const QList<ManagedObject*> selected = selectedObjects();
    const QList<Event*> events = selectedEvents();
    auto* window = qobject_cast<WorkspaceWindow*>(browser()->window());
    addCommandAction(menu, new OpenInWindowCommand(currentObject(), WorkspaceWindowEventScope(window, currentObject())),
                     true);
    menu->addSeparator();
    // New events and folders are offered when nothing is selected or when the single selected
    // object is not an event.
    if (selected.isEmpty() || (selected.size() == 1 && !qobject_cast<Event*>(selected.first()))) {
        auto* newEvent = new NewEventCommand(this, false, menu);
        QMenu* submenu = menu->addMenu(newEvent->text());
        newEvent->addMenuItems(submenu);
        addCommandAction(menu, new NewFolderCommand(this), true);
    }
    if (!selected.isEmpty()) {
        menu->addSeparator();
        auto* first = qobject_cast<WorkspaceItem*>(selected.first());
        Folder* firstFolder = first ? first->folder() : nullptr;
        // Grouping into a new folder needs a selection that shares one parent. Events nested in
        // another event are excluded, as their parent is then an event and not a plain folder.
        if (firstFolder && !qobject_cast<Event*>(firstFolder) && allInFolder(selected, firstFolder))
            menu->addAction(tr("Move into New Folder"), this, &WorkspaceBrowserController::moveIntoNewFolder);
        // Offered as soon as one selected object lies outside the root folder; if all are already
        // there, the move would change nothing.
        if (!allInFolder(selected, rootFolder())) {
            QAction* top = menu->addAction(tr("Move to Top Level"));
            top->setData(QVariant::fromValue(static_cast<QObject*>(rootFolder())));
            connect(top, &QAction::triggered, this, &WorkspaceBrowserController::moveIntoExistingFolder);
        }
        addMoveToMenu(menu);
        if (allTopLevelEvents(selected)) {
            menu->addSeparator();
            QMenu* banks = menu->addMenu(tr("Assign to Bank"));
            if (Workspace* project = workspace())
                addBankMenuEntries(banks, qobject_cast<Folder*>(project->masterBankFolder()), events);
            banks->addSeparator();
            banks->addAction(tr("New Bank..."), this, &EventsBrowserController::assignSelectedEventsToNewBank);
            QMenu* tags = menu->addMenu(tr("Assign to Tag"));
            for (ManagedObject* tag : workspace() ? workspace()->tags() : QList<ManagedObject*>()) {
                QAction* entry = tags->addAction(static_cast<Tag*>(tag)->name());
                entry->setCheckable(true);
                entry->setData(QVariant::fromValue(static_cast<QObject*>(tag)));
                // The tick means that every selected event has the tag. If two of three have it,
                // the entry is unticked, and a click sends checked = true, which tags the third.
                // If all three have it, a click sends false and removes the tag from them all.
                entry->setChecked(std::all_of(events.begin(), events.end(),
                                              [tag](const Event* event) { return event->tags().contains(tag); }));
                connect(entry, &QAction::triggered, this, &EventsBrowserController::toggleEventsWithTag);
            }
            tags->addSeparator();
            tags->addAction(tr("New Tag..."), this, &EventsBrowserController::tagEventsWithNewTag);
            QAction* defaults = menu->addAction(tr("Add to Defaults"));
            defaults->setCheckable(true);
            defaults->setChecked(
                std::all_of(events.begin(), events.end(), [](const Event* event) { return event->isDefault(); }));
            connect(defaults, &QAction::triggered, this, &EventsBrowserController::toggleEventsAsDefault);
            menu->addSeparator();
            menu->addAction(tr("Refresh Output Format"), this,
                            &EventsBrowserController::refreshOutputFormatForSelectedEvents);
        }
    }
    menu->addSeparator();
    addCommandAction(menu, new CopyPathCommand(selected), true);
    addCommandAction(menu, new CopyGuidCommand(selected), true);
    addCommandAction(menu, new FindReferencesCommand(selected), true);
    menu->addSeparator();
    addCommandAction(menu, new CopyCommand(selected), true);
    // With nothing selected the paste goes to the root folder, otherwise to the first selected
    // object, even if several are selected.
    ManagedObject* pasteTarget = selected.isEmpty() ? rootFolder() : selected.first();
    addCommandAction(menu, new PasteFromClipboardCommand(new WorkspaceItemPasteDestination(pasteTarget)), true);
    addCommandAction(menu, new DuplicateCommand(selected), true);
    addCommandAction(menu, new DeleteCommand(selected), true);
    if (isSourceControlEnabled(dataSet())) {
        // The menu comes from the data set itself, so besides being enabled, source control needs
        // a data set of this type; otherwise the section is left out.
        if (auto* sourceControl = dynamic_cast<SourceControlDataSet*>(dataSet())) {
            menu->addSeparator();
            menu->addMenu(sourceControl->createSourceControlMenu(selected, true, true, menu));
        }
    }
    // An empty selection stands for the root folder, so a click on empty space offers to sort the
    // top level.
    QList<ManagedObject*> sortable = selected;
    if (sortable.isEmpty())
        sortable.append(rootFolder());
    // allFolders() must come first: the lambda casts without a check and relies on it. One folder
    // with at least two items is enough to show the entry, as sorting fewer has no effect.
    if (allFolders(sortable) && std::any_of(sortable.begin(), sortable.end(), [](ManagedObject* object) {
            const auto* folder = static_cast<Folder*>(object);
            return !folder->isLeafItem() && folder->items().size() > 1;
        })) {
        menu->addSeparator();
        menu->addAction(tr("Sort by Name"), this, &WorkspaceBrowserController::sortItems);
    }
    menu->addSeparator();
    addCommandAction(menu, new RecoverCommand(selected), true);
    return menu;
}

// Mirrors the bank folder tree as nested menus, subfolders before banks at each level. A null
// folder adds nothing, so the caller can pass the result of a failed cast.
void EventsBrowserController::addBankMenuEntries(QMenu* menu, Folder* bankFolder, const QList<Event*>& events)
{
    if (!bankFolder)
        return;
    for (Folder* sub : bankFolder->subFolders()) {
        QMenu* submenu = menu->addMenu(sub->name());
        addBankMenuEntries(submenu, sub, events);
        // Must follow the recursive call. QMenu::isEmpty() counts only visible actions, so a
        // folder holding nothing but hidden, empty subfolders is hidden as well.
        submenu->menuAction()->setVisible(!submenu->isEmpty());
    }
    for (WorkspaceItem* item : bankFolder->items()) {
        auto* bank = qobject_cast<Bank*>(item);
        if (!bank)
            continue;
        QAction* entry = menu->addAction(bank->name());
        entry->setCheckable(true);
        entry->setData(QVariant::fromValue(static_cast<QObject*>(bank)));
        const QList<ManagedObject*> assigned = bank->events();
        // all_of() is true for an empty list, so the isEmpty() test keeps banks from being ticked
        // when there are no events.
        entry->setChecked(!events.isEmpty() && std::all_of(events.begin(), events.end(), [&](Event* event) {
            return assigned.contains(event);
        }));
        connect(entry, &QAction::triggered, this,
                &EventsBrowserController::toggleBankAssignmentForSelectedEventsWithActionSender);
    }
}

// checked is the state after the click, so true assigns the whole selection to the bank and false
// removes it. Events already in the bank are skipped when adding, which keeps a partly assigned
// selection from being added twice.
void EventsBrowserController::toggleBankAssignmentForSelectedEventsWithActionSender(bool checked)
{
    auto* action = qobject_cast<QAction*>(sender());
    auto* bank = action ? qobject_cast<Bank*>(action->data().value<QObject*>()) : nullptr;
    if (!bank)
        return;
    UndoMacroScope macro(tr("Change Bank Assignment"));
    for (Event* event : selectedEvents()) {
        if (checked && !bank->events().contains(event))
            bank->addEvent(event);
        else if (!checked)
            bank->removeEvent(event);
    }
}

// Asks for a name, checks it, then creates the bank and assigns the selected events to it. The
// undo macro starts only after the checks, so a cancelled or refused name opens none.
void EventsBrowserController::assignSelectedEventsToNewBank()
{
    Workspace* project = workspace();
    auto* banks = project ? qobject_cast<Folder*>(project->masterBankFolder()) : nullptr;
    if (!banks)
        return;
    const QString name = promptForFileName(browser(), tr("Create New Bank"), tr("Name:"), QString());
    // Empty counts as a cancel; ".", ".." and the like cannot name a bank file.
    if (name.isEmpty())
        return;
    QString error;
    if (!Bank::isPlainFileName(name, &error)) {
        refuse(tr("Name Bank"), error, tr("A bank shall not be created."));
        return;
    }
    // Names are compared across all bank folders and without regard to case, so "Music" is refused
    // if "music" exists in any subfolder.
    for (const Bank* bank : banksBelow(banks)) {
        if (bank->name().compare(name, Qt::CaseInsensitive) == 0) {
            refuse(tr("Name Bank"), tr("A bank called \"%1\" already exists.").arg(name),
                   tr("A bank shall not be created."));
            return;
        }
    }
    UndoMacroScope macro(tr("Change Bank Assignment to New Bank"));
    ManagedObjectPtr made = createNewObject(banks, QStringLiteral("Bank"));
    auto* bank = qobject_cast<Bank*>(made.data());
    if (!bank)
        return;
    // The bank gets its name before it joins the folder, and the events are added last.
    bank->setBankName(name);
    banks->addItem(bank);
    for (Event* event : selectedEvents())
        bank->addEvent(event);
}

// Works like the bank toggle: the tag comes from the sender's data and checked is the new state.
// Tags are added by name but removed by object.
void EventsBrowserController::toggleEventsWithTag(bool checked)
{
    auto* action = qobject_cast<QAction*>(sender());
    auto* tag = action ? qobject_cast<Tag*>(action->data().value<QObject*>()) : nullptr;
    if (!tag)
        return;
    UndoMacroScope macro(tr("Change Tag Assignment"));
    for (Event* event : selectedEvents()) {
        if (checked && !event->tags().contains(tag))
            event->addTag(tag->name());
        else if (!checked)
            event->removeTag(tag);
    }
}

void EventsBrowserController::tagEventsWithNewTag()
{
    bool accepted = false;
    const QString name = QInputDialog::getText(browser(), tr("Create New Tag"), tr("Name:"), QLineEdit::Normal,
                                               QString(), &accepted);
    // An empty name would make a tag nobody can find: refused like a cancel.
    if (!accepted || name.isEmpty())
        return;
    // split() keeps empty parts, so leading or trailing white space is refused too: " boss" gives
    // two parts, an empty one and "boss".
    if (name.split(QRegularExpression(QStringLiteral("\\s+"))).size() > 1) {
        refuse(tr("Name Tag"), tr("Tag names cannot have spaces."), tr("A tag shall not be created."));
        return;
    }
    if (workspace() && workspace()->findTag(name)) {
        refuse(tr("Name Tag"), tr("There is already a tag named \"%1\".").arg(name), tr("A tag shall not be created."));
        return;
    }
    // No tag object is made here; the new tag comes about only through addTag() with its name,
    // once for each selected event.
    UndoMacroScope macro(tr("Tag Events with New Tag"));
    for (Event* event : selectedEvents())
        event->addTag(name);
}

// Sets the same value on each selected event instead of flipping each one, so a mixed selection
// ends up uniform.
void EventsBrowserController::toggleEventsAsDefault(bool checked)
{
    UndoMacroScope macro(tr("Toggle in Defaults"));
    for (Event* event : selectedEvents())
        event->setIsDefault(checked);
}

void EventsBrowserController::refreshOutputFormatForSelectedEvents()
{
    UndoMacroScope macro(tr("Refresh Output Format"));
    for (Event* event : selectedEvents())
        event->updateOutputFormat();
}

QStringList EventsBrowserController::mimeTypes() const
{
    return { eventsDragFormat(), QStringLiteral("text/uri-list") };
}

// The indexes are ignored: a drag carries the selected objects, not the rows the view passes in.
QMimeData* EventsBrowserController::mimeData(const QModelIndexList&) const
{
    auto* data = new ManagedObjectDragDropMimeData;
    data->setObjects(eventsDragFormat(), selectedObjects());
    return data;
}

// For files, the model's own verdict is overridden: one unsupported file among the dropped paths
// refuses the whole drop. Without URLs, a web asset is accepted, and anything else is left to the
// model's result.
bool EventsBrowserController::canDropMimeData(const QMimeData* data, Qt::DropAction, int, int, const QModelIndex&,
                                              bool modelResult) const
{
    if (!data)
        return modelResult;
    if (!data->hasUrls())
        return qobject_cast<const TallixMimeData*>(data) ? true : modelResult;
    for (const QString& path : localFilePathsFromUrls(data->urls())) {
        if (!AudioFile::isSupportedAudioFile(path))
            return false;
    }
    return true;
}

bool EventsBrowserController::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                                           const QModelIndex& parent)
{
    // Returning true reports the drop as handled though nothing happens, so neither the branches
    // below nor the base class see it.
    if (!data || action == Qt::IgnoreAction || column > 0)
        return true;
    // Web assets are tested first, so they take their own path whatever formats their data also
    // offers.
    if (const auto* web = qobject_cast<const TallixMimeData*>(data)) {
        dropWebAsset(web->downloader(), row, parent);
        return true;
    }
    if (!data->hasFormat(QStringLiteral("text/uri-list"))) {
        // Events dropped onto an event become nested in it. If the target is not an event, the
        // data is no object drag or the command cannot run, control falls through to the base
        // class, which treats it as an ordinary drop.
        auto* target = qobject_cast<Event*>(objectForIndex(parent));
        auto* drag = target ? ManagedObjectDragDropMimeData::castForTarget(data, target, true) : nullptr;
        if (drag) {
            CreatePrivateEventCommand nest(target, drag->objects());
            if (nest.canExecute()) {
                nest.execute();
                return true;
            }
        }
        return WorkspaceBrowserController::dropMimeData(data, action, row, column, parent);
    }
    const QStringList paths = localFilePathsFromUrls(data->urls());
    // Everything the delayed call needs is copied now, because the mime data may be gone once the
    // drag ends. The QPointer becomes null if the folder is deleted in the meantime, and passing
    // this as context cancels the call if the controller is destroyed.
    QPointer<Folder> folder = folderAtIndex(parent);
    // The events are made once the drag has finished.
    QTimer::singleShot(0, this, [folder, paths, row] {
        if (!folder)
            return;
        CreateEventsFromAudioFileCommand create(folder, paths, row);
        if (create.canExecute())
            create.execute();
    });
    return true;
}

// The order matters: the import supplies the audio file whose path the event is made from, and the
// download starts last, when the asset and its event are in place.
void EventsBrowserController::dropWebAsset(TallixDownloader* downloader, int row, const QModelIndex& parent)
{
    UndoMacroScope macro(tr("New Event"));
    auto* assets = workspace() ? qobject_cast<MasterAssetFolder*>(workspace()->masterAssetFolder()) : nullptr;
    // The asset stays null if the downloader or the asset folder is missing, so past the check
    // below the downloader is known to be non-null.
    AudioFile* asset = downloader && assets ? downloader->importDownloadedAsset(assets, QString()) : nullptr;
    // Nothing imported: no event and no download.
    if (!asset)
        return;
    Folder* folder = folderAtIndex(parent);
    // A drop that hits no folder puts the event in the root folder.
    CreateEventsFromAudioFileCommand create(folder ? folder : qobject_cast<Folder*>(rootObject()),
                                            { asset->absoluteFilePath() }, row);
    if (create.canExecute())
        create.execute();
    // Reached even if the event could not be created, since the asset has been imported by then
    // and still needs its download.
    downloader->startDownload();
}
