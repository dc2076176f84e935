#include "Mixer/MixerViewsTabWidget.h"

#include "AppStyleProperties.h"
#include "AssetBrowser/AssetCommands.h"
#include "Command.h"
#include "Commands/MixerViewCommands.h"
#include "Editor/EditorContext.h"
#include "Editor/MixerStripFilter.h"
#include "Editor/MixerView.h"
#include "ManagedObjectSelectionModel.h"
#include "Mixer/MixerBreadcrumbsWidget.h"
#include "Model/Mixer.h"
#include "Model/NewObject.h"
#include "Model/UiMixerView.h"
#include "UndoMacroScope.h"
#include "Workspace/WorkspaceWindow.h"
#include "WorkspaceWindowEvent.h"

#include <QContextMenuEvent>
#include <QInputDialog>
#include <QMenu>
#include <QScopedValueRollback>
#include <QTabBar>

MixerViewEditorWidget::MixerViewEditorWidget(
    ManagedObjectSelectionModel* snapshotSelectionModel, EditorView* owner, QWidget* parent)
    : EditorWidget(owner, parent)
    , mSnapshotSelectionModel(snapshotSelectionModel)
{
    if (!snapshotSelectionModel)
        return;
    connect(snapshotSelectionModel, &ManagedObjectSelectionModel::currentChanged, this,
        &MixerViewEditorWidget::pushBreadcrumbFromCurrent);
    connect(breadcrumbs(), &MixerBreadcrumbsWidget::objectPopped, this, &MixerViewEditorWidget::deselectPoppedObject);
}

UiMixerView* MixerViewEditorWidget::uiMixerView() const
{
    return qobject_cast<UiMixerView*>(mView.data());
}

void MixerViewEditorWidget::setUiMixerView(UiMixerView* view)
{
    mView = ManagedObjectPtr(view);
}

ManagedObjectSelectionModel* MixerViewEditorWidget::stripsSelectionFilter() const
{
    return mStripsSelectionFilter;
}

void MixerViewEditorWidget::setStripsSelectionFilter(ManagedObjectSelectionModel* filter)
{
    mStripsSelectionFilter = filter;
}

void MixerViewEditorWidget::pushBreadcrumbFromCurrent(ManagedObject* current, ManagedObject* previous)
{
    if (previous) {
        const QScopedValueRollback<bool> following(mFollowingCurrent, true);
        breadcrumbs()->popObject(previous);
    }
    if (current)
        pushObject(current);
}

// Going back from a snapshot in the bar deselects it in the list. A crumb that leaves because
// another snapshot became current leaves the selection alone: a Ctrl- or Shift-click keeps the
// snapshots selected before it, as the list still highlights them.
void MixerViewEditorWidget::deselectPoppedObject(ManagedObject* object)
{
    if (!mFollowingCurrent && mSnapshotSelectionModel)
        mSnapshotSelectionModel->clearFromCurrentAndSelection(object);
}

void MixerViewEditorWidget::initializeContext(EditorContext* context)
{
    EditorWidget::initializeContext(context);
    context->setUiMixerView(uiMixerView());
    context->mixerStripFilter()->setSelectionModel(mStripsSelectionFilter);
}

MixerViewsTabWidget::MixerViewsTabWidget(MixerView* owner, QWidget* parent)
    : TabWidget(true, parent)
    , mOwner(owner)
{
    setMovable(true);
    setStyleSheet(appStyleString(QStringLiteral("Editor.StyleSheet")));
    connect(this, &QTabWidget::currentChanged, this, &MixerViewsTabWidget::emitEditorContextChanged);
    connect(tabBar(), &QTabBar::tabMoved, this, &MixerViewsTabWidget::moveMixerView);
}

MixerViewsTabWidget::~MixerViewsTabWidget()
{
    disconnect(this, &QTabWidget::currentChanged, this, &MixerViewsTabWidget::emitEditorContextChanged);
}

Mixer* MixerViewsTabWidget::mixer() const
{
    return qobject_cast<Mixer*>(mMixer.data());
}

void MixerViewsTabWidget::setSnapshotSelectionModel(ManagedObjectSelectionModel* model)
{
    mSnapshotSelectionModel = model;
}

void MixerViewsTabWidget::setStripsSelectionFilter(ManagedObjectSelectionModel* model)
{
    mStripsSelectionFilter = model;
}

MixerViewEditorWidget* MixerViewsTabWidget::page(int index) const
{
    return qobject_cast<MixerViewEditorWidget*>(widget(index));
}

int MixerViewsTabWidget::indexOfView(const UiMixerView* view) const
{
    for (int i = 0; i < count(); ++i) {
        if (page(i) && page(i)->uiMixerView() == view)
            return i;
    }
    return -1;
}

int MixerViewsTabWidget::standardTabCount() const
{
    return mFilter.isEmpty() ? 2 : mFilter.standardTabs.size();
}

MixerViewEditorWidget* MixerViewsTabWidget::createPage(UiMixerView* view, ManagedObjectSelectionModel* stripsFilter)
{
    auto* page = new MixerViewEditorWidget(mSnapshotSelectionModel, mOwner);
    page->setUiMixerView(view);
    page->setStripsSelectionFilter(stripsFilter);
    page->setRootObject(view ? view->mixer() : mixer());
    connect(page, &EditorWidget::editorContextChanged, this, &MixerViewsTabWidget::emitEditorContextChanged);
    return page;
}

void MixerViewsTabWidget::setMixer(Mixer* mixer)
{
    if (ManagedObject* old = mMixer.data()) {
        disconnect(old, nullptr, this, nullptr);
        while (count() > 0) {
            QWidget* shown = widget(0);
            removeTab(0);
            delete shown;
        }
    }
    mMixer = ManagedObjectPtr(mixer);
    if (!mixer)
        return;
    connect(mixer, &Mixer::uiMixerViewAdded, this, &MixerViewsTabWidget::addEditorForView);
    connect(mixer, &Mixer::uiMixerViewRemoved, this, &MixerViewsTabWidget::removeEditorForView);
    if (mFilter.acceptsStandardTab(0))
        setCurrentIndex(addTab(createPage(nullptr, nullptr), tr("Mixing Desk")));
    if (mFilter.acceptsStandardTab(1))
        setCurrentIndex(addTab(createPage(nullptr, mStripsSelectionFilter), tr("Selected Buses")));
    for (UiMixerView* view : mixer->uiMixerViews())
        addEditorForView(view);
    setCurrentIndex(0);
}

void MixerViewsTabWidget::setFilter(const MixerViewsFilter& filter)
{
    mFilter = filter;
    setMixer(mixer());
}

void MixerViewsTabWidget::emitEditorContextChanged()
{
    auto* shown = qobject_cast<EditorWidget*>(currentWidget());
    emit editorContextChanged(shown && !shown->contexts().isEmpty() ? shown->contexts().last() : nullptr);
}

void MixerViewsTabWidget::addEditorForView(UiMixerView* view)
{
    if (!view || !mixer() || !mFilter.acceptsMixerView(view) || indexOfView(view) >= 0)
        return;
    MixerViewEditorWidget* shown = createPage(view, nullptr);
    const int index = qMin(count(), mixer()->indexOfUiMixerView(view) + standardTabCount());
    setCurrentIndex(insertTab(index, shown, view->displayName()));
    connect(view, &UiMixerView::displayNameChanged, this, &MixerViewsTabWidget::updateNameForView);
}

void MixerViewsTabWidget::removeEditorForView(UiMixerView* view)
{
    const int index = indexOfView(view);
    if (index < 0)
        return;
    disconnect(view, &UiMixerView::displayNameChanged, this, &MixerViewsTabWidget::updateNameForView);
    QWidget* shown = widget(index);
    removeTab(index);
    delete shown;
    if (count() == 0)
        window()->close();
}

void MixerViewsTabWidget::updateNameForView(const QString& text)
{
    const int index = indexOfView(qobject_cast<UiMixerView*>(sender()));
    if (index >= 0)
        setTabText(index, text);
}

void MixerViewsTabWidget::moveMixerView(int, int to)
{
    MixerViewEditorWidget* moved = page(to);
    UiMixerView* view = moved ? moved->uiMixerView() : nullptr;
    if (!view || !mixer())
        return;
    const int target = qMax(0, to - standardTabCount());
    const int from = mixer()->indexOfUiMixerView(view);
    if (from == target)
        return;
    UndoMacroScope scope(tr("Move Mixer View"));
    mixer()->moveUiMixerView(from, target);
}

bool MixerViewsTabWidget::isTabMovable(int index) const
{
    return page(index) && page(index)->uiMixerView();
}

bool MixerViewsTabWidget::isTabRenamable(int index) const
{
    return isTabMovable(index);
}

bool MixerViewsTabWidget::hasAddTabButton() const
{
    return mFilter.isEmpty();
}

void MixerViewsTabWidget::renameTab(int index, const QString& text)
{
    UiMixerView* view = page(index) ? page(index)->uiMixerView() : nullptr;
    if (!view)
        return;
    UndoMacroScope scope(tr("Rename Mixer View"));
    view->setName(text);
}

int MixerViewsTabWidget::tabAtContextMenuPos() const
{
    return tabBar()->tabAt(tabBar()->mapFrom(this, mContextMenuPos));
}

QMenu* MixerViewsTabWidget::createContextMenu(const QPoint& position)
{
    if (!mixer())
        return nullptr;
    mContextMenuPos = position;
    auto* menu = new QMenu(this);
    if (mFilter.isEmpty())
        menu->addAction(tr("Add Mixer View..."), this, &MixerViewsTabWidget::insertMixerViewAtContextMenuPos);
    const int index = tabAtContextMenuPos();
    if (index >= 0) {
        menu->addSeparator();
        if (mFilter.isEmpty())
            menu->addAction(tr("Open in new window"), this, &MixerViewsTabWidget::openWindowForMixerViewAtContextMenuPos);
        UiMixerView* view = page(index) ? page(index)->uiMixerView() : nullptr;
        const QList<ManagedObject*> objects = view ? QList<ManagedObject*> { view } : QList<ManagedObject*>();
        addCommandAction(menu, new ClearUiMixerViewCommand(objects, menu), true);
        menu->addSeparator();
        addCommandAction(menu, new DeleteCommand(objects, menu), true);
    }
    return menu;
}

void MixerViewsTabWidget::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = createContextMenu(event->pos());
    if (!menu)
        return;
    menu->exec(event->globalPos());
    delete menu;
}

void MixerViewsTabWidget::insertMixerViewAtContextMenuPos()
{
    if (!mixer())
        return;
    bool accepted = false;
    const QString name = QInputDialog::getText(
        nullptr, tr("Add Mixer View"), tr("Name:"), QLineEdit::Normal, mixer()->uniqueMixerViewName(), &accepted);
    if (accepted)
        insertMixerViewNamed(name);
}

void MixerViewsTabWidget::insertMixerViewNamed(const QString& name)
{
    Mixer* owner = mixer();
    if (!owner)
        return;
    int index = owner->uiMixerViews().size();
    const int tab = tabAtContextMenuPos();
    if (tab >= 0) {
        UiMixerView* before = page(tab) ? page(tab)->uiMixerView() : nullptr;
        index = before ? owner->indexOfUiMixerView(before) : 0;
    }
    UndoMacroScope scope(tr("Add Mixer View"));
    const ManagedObjectPtr made = createNewObject(owner, QStringLiteral("UiMixerView"));
    auto* view = qobject_cast<UiMixerView*>(made.data());
    if (!view)
        return;
    view->setName(name);
    owner->insertUiMixerView(index, view);
}

void MixerViewsTabWidget::openWindowForMixerViewAtContextMenuPos()
{
    const int index = tabAtContextMenuPos();
    if (index < 0 || !mixer())
        return;
    MixerViewsFilter filter;
    if (UiMixerView* view = page(index)->uiMixerView())
        filter.mixerViews.insert(view);
    else
        filter.standardTabs.insert(index);
    QVariantMap arguments;
    arguments.insert(QStringLiteral("mixerViewsFilter"), QVariant::fromValue(filter));
    arguments.insert(QStringLiteral("stripsSelectionFilter"), QVariant::fromValue(static_cast<QObject*>(mStripsSelectionFilter.data())));
    sendWorkspaceWindowEvent(WorkspaceWindowEventScope(qobject_cast<WorkspaceWindow*>(window()), mixer()), WorkspaceWindowEventRequest::OpenWindow,
        WorkspaceWindow::Mixer, arguments);
}

void MixerViewsTabWidget::showEvent(QShowEvent* event)
{
    if (auto* shownWindow = qobject_cast<WorkspaceWindow*>(window()); shownWindow && !mFilter.isEmpty() && count() == 1)
        shownWindow->setWindowName(tabText(0));
    TabWidget::showEvent(event);
}
