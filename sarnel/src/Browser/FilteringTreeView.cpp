/*
 * A tree view that hides the rows its filter rejects, paints its own row backgrounds and keeps two
 * selections. Qt's selection model changes at once with mouse and keys; the effective one is a
 * copy that listeners and painting use, and it is held back while a mouse button is down. Release,
 * context menu and drop publish the real selection into the copy, while a drag that ends elsewhere
 * puts the copy back into the real one. Filter text, delegate and model changes all end in one
 * walk over the rows, which hides, shows and unfolds them.
 */
#include "FilteringTreeView.h"

#include "AppStyleProperties.h"
#include "AudioBin/ModelHelpers.h"
#include "Browser/FilterDelegate.h"
#include "Browser/ManagedObjectItemDelegate.h"
#include "Browser/TreeModel.h"
#include "Framework/SelectionTint.h"
#include "ManagedObject.h"
#include "Workspace/WorkspaceWindow.h"
#include "Workspace/WorkspaceWindowArea.h"
#include "WorkspaceWindowEvent.h"
#include "WorkspaceWindowEventMap.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QDrag>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

namespace {

// The event that opens an editor on request, whatever the edit triggers.
QEvent::Type editRequestType()
{
    // Static, so that one type number is registered for the whole run and not a new one at each
    // call.
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}

void fillRounded(QPainter* painter, const QRectF& rect, qreal radius, const QColor& color)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    painter->fillPath(path, color);
}

QRect upperHalf(const QRect& rect)
{
    return QRect(rect.left(), rect.top(), rect.width(), rect.height() / 2);
}

// Starts where upperHalf ends and takes the odd pixel: a row 21 high from y 0 gives an upper half
// of 0 to 9 and a lower half of 10 to 20, with no gap between them.
QRect lowerHalf(const QRect& rect)
{
    const int top = rect.top() + rect.height() / 2;
    return QRect(rect.left(), top, rect.width(), rect.bottom() - top + 1);
}

// The style of the tree: no focus rectangles, and the view's own drop indicator.
class TreeStyle : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override
    {
        if (element == PE_FrameFocusRect)
            return;
        // Qt's own indicator is swallowed in every case; the view draws its replacement through
        // this call, while its paint event runs.
        if (element == PE_IndicatorItemViewItemDrop) {
            if (const auto* view = qobject_cast<const FilteringTreeView*>(widget))
                view->drawDropIndicator(*option, painter);
            return;
        }
        // On the light band of a selected row the expander is drawn in the row's dark text
        // colour: in the light one of the others it vanished into the band.
        if (element == PE_IndicatorBranch && option && (option->state & State_Selected)
            && (option->state & State_Children)) {
            // The option is const and shared with the caller, so the colours are changed in a
            // copy.
            QStyleOption selected(*option);
            // The selected items' text colour of "BrowserWidget.TreeView.StyleSheet".
            const QColor dark(0x1a, 0x1a, 0x1a);
            for (QPalette::ColorRole role : { QPalette::WindowText, QPalette::ButtonText, QPalette::Text,
                     QPalette::HighlightedText })
                selected.palette.setColor(role, dark);
            QProxyStyle::drawPrimitive(element, &selected, painter, widget);
            return;
        }
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
};

} // namespace

FilteringTreeView::FilteringTreeView(QWidget* parent)
    : QTreeView(parent)
{
    setHeaderHidden(true);
    setTextElideMode(Qt::ElideMiddle);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setAllColumnsShowFocus(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    // Qt never removes dragged rows itself: the controllers move objects through the model.
    setDefaultDropAction(Qt::CopyAction);
    // A fresh instance of the application's style: QProxyStyle takes ownership of the style it
    // wraps, so wrapping QApplication::style() itself would tie the shared style to this view.
    auto* style = new TreeStyle(QStyleFactory::create(QApplication::style()->objectName()));
    // setStyle does not take ownership, so the parent is what frees the style.
    style->setParent(this);
    setStyle(style);
    setStyleSheet(appStyleStringOr(QStringLiteral("BrowserWidget.TreeView.StyleSheet"), QString()));
    // The view paints the selection itself (drawRow); the style adds nothing over it.
    QPalette colours = palette();
    colours.setColor(QPalette::Highlight, Qt::transparent);
    colours.setColor(QPalette::Inactive, QPalette::Highlight, Qt::transparent);
    setPalette(colours);
    connect(this, &QTreeView::expanded, this, &FilteringTreeView::updateItemCachedExpandedState);
    connect(this, &QTreeView::collapsed, this, &FilteringTreeView::updateItemCachedExpandedState);
    // The row colours depend on whether the browser area is the active one, so a change of area
    // has to repaint the rows.
    connect(WorkspaceWindowContext::instance(), &WorkspaceWindowContext::activeAreaChanged, viewport(),
            QOverload<>::of(&QWidget::update));
}

// Moves the view to another model and rebuilds everything tied to the old one: signal connections,
// filter flags and the effective selection. A null model leaves no effective selection, which the
// other methods check for.
void FilteringTreeView::setModel(QAbstractItemModel* newModel)
{
    // Has to come first, while model() still returns the old model; otherwise its later changes
    // would go on scheduling filter runs here.
    if (model())
        disconnect(model(), nullptr, this, nullptr);
    QItemSelectionModel* old = selectionModel();
    QTreeView::setModel(newModel);
    // The base class forgets its hidden rows with the old model, so no row of the new one counts
    // as filtered yet.
    mFiltered = false;
    mNoMatches = false;
    if (selectionModel() && selectionModel() != old) {
        connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
                &FilteringTreeView::updateEffectiveSelection);
        // A current row moved by keys alone is published too.
        connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
                &FilteringTreeView::updateEffectiveSelection);
        // Qt replaces the selection model on a model change but does not delete the old one. It is
        // freed here only if this view owns it, since one set from outside may have other users.
        if (old && old->parent() == this)
            old->deleteLater();
    }
    // A selection model works on the indexes of one model only, so the copy is made anew, and
    // empty, for the new model.
    delete mEffectiveSelection;
    mEffectiveSelection = newModel ? new QItemSelectionModel(newModel, this) : nullptr;
    if (!newModel)
        return;
    // Rows that come later are filtered too.
    connect(newModel, &QAbstractItemModel::rowsInserted, this, &FilteringTreeView::scheduleFilter);
    connect(newModel, &QAbstractItemModel::modelReset, this, &FilteringTreeView::scheduleFilter);
    connect(newModel, &QAbstractItemModel::dataChanged, this, &FilteringTreeView::scheduleFilter);
    scheduleFilter();
}

void FilteringTreeView::setRowStyle(int style)
{
    mRowStyle = style;
    viewport()->update();
}

// A delegate that arrives after the text was set still receives that text. Passing null ends the
// filtering, and the pass below shows the hidden rows again.
void FilteringTreeView::setFilterDelegate(FilterDelegate* delegate)
{
    mFilterDelegate = delegate;
    if (delegate)
        delegate->setFilterText(mFilterText);
    applyFilter();
}

void FilteringTreeView::setFilterText(const QString& text)
{
    mFilterText = text;
    if (mFilterDelegate)
        mFilterDelegate->setFilterText(text);
    // Folders are unfolded only in the pass that a new text starts. Passes scheduled by model
    // changes leave folding alone, so a folder the user closes during a search stays closed.
    mRevealMatches = true;
    applyFilter();
    mRevealMatches = false;
}

QString FilteringTreeView::noMatchesNotice() const
{
    if (!mNoMatches)
        return QString();
    const QString refusal = mFilterDelegate ? mFilterDelegate->refusal() : QString();
    return refusal.isEmpty() ? tr("No matches") : refusal;
}

// Brings row visibility in line with the current text and delegate. mFiltered remembers that the
// last pass was a filtering one, so clearing the text gets exactly one more pass to show all rows,
// and later calls return early.
void FilteringTreeView::applyFilter()
{
    // Cleared before the walk, so that a change signalled from now on can schedule another pass.
    mScheduled = false;
    const bool filtering = mFilterDelegate && !mFilterText.isEmpty();
    if (!model() || (!filtering && !mFiltered))
        return;
    const bool any = applyBelow(QModelIndex(), filtering);
    mFiltered = filtering;
    // The search is over: the folders it unfolded are folded again. The flag keeps these folds
    // from being stored in the objects as the user's choice, and rows removed meanwhile have
    // invalid indexes and are skipped.
    if (!filtering && !mUnfoldedForSearch.isEmpty()) {
        mUnfoldingForSearch = true;
        for (const QPersistentModelIndex& index : qAsConst(mUnfoldedForSearch)) {
            if (index.isValid())
                collapse(index);
        }
        mUnfoldingForSearch = false;
        mUnfoldedForSearch.clear();
    }
    mNoMatches = filtering && !any;
    // Whenever what the empty pane says changes, also from one reason to another while it stays empty.
    const QString notice = noMatchesNotice();
    if (notice != mShownNotice) {
        mShownNotice = notice;
        viewport()->update();
    }
}

// Gathers bursts of model signals: a hundred insertions in one turn of the event loop set one
// timer and cause one walk, which runs after the model has finished its change. Without a filter,
// past or present, nothing is scheduled.
void FilteringTreeView::scheduleFilter()
{
    if (mScheduled || (!mFiltered && (!mFilterDelegate || mFilterText.isEmpty())))
        return;
    mScheduled = true;
    QTimer::singleShot(0, this, &FilteringTreeView::applyFilter);
}

// Applies the filter to all rows under the parent and returns whether one of them stays visible.
// With the text "kick", a folder "Drums" that does not match but holds "Kick" gets true from the
// call for its children, so it is shown and unfolded, while a folder without a match below is
// hidden.
bool FilteringTreeView::applyBelow(const QModelIndex& parent, bool filtering)
{
    QAbstractItemModel* rows = model();
    bool any = false;
    const int count = rows->rowCount(parent);
    for (int row = 0; row < count; ++row) {
        const QModelIndex index = rows->index(row, 0, parent);
        // Children first: a row with a visible child shows whatever the delegate says of it.
        const bool below = applyBelow(index, filtering);
        // Without filtering the first term settles it and the delegate is not touched, which
        // matters because it may be null then.
        const bool visible = !filtering || below || mFilterDelegate->acceptsIndex(index);
        // A match inside a folded folder would stay out of sight.
        if (filtering && below && mRevealMatches && !isExpanded(index)) {
            mUnfoldingForSearch = true;
            expand(index);
            mUnfoldingForSearch = false;
            // Kept as a persistent index because rows can move or vanish before the search ends.
            mUnfoldedForSearch.append(QPersistentModelIndex(index));
        }
        // Only changes: the view re-lays its rows out on every call.
        if (isRowHidden(row, parent) == visible)
            setRowHidden(row, parent, !visible);
        any = any || visible;
    }
    return any;
}

// Opens the editor past the view's edit triggers, though the item itself must still be editable.
// The event of its own type is what the delegate gets to see, in place of a mouse or key event.
void FilteringTreeView::edit(const QModelIndex& index)
{
    QEvent request(editRequestType());
    QAbstractItemView::edit(index, QAbstractItemView::AllEditTriggers, &request);
}

bool FilteringTreeView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    return QTreeView::edit(index, trigger, event);
}

void FilteringTreeView::unsetDraggedItemDelegateFlag()
{
    if (auto* delegate = qobject_cast<ManagedObjectItemDelegate*>(itemDelegate()))
        delegate->setDraggedItem(false);
}

// Makes the second selection equal to the first, current row included. The current row is moved
// with NoUpdate so that it selects nothing itself; the select call then replaces the old rows, or
// clears them when the source is empty. Does nothing if either model is missing or both are the
// same.
void FilteringTreeView::copySelection(QItemSelectionModel* from, QItemSelectionModel* to)
{
    if (!from || !to || from == to)
        return;
    to->setCurrentIndex(from->currentIndex(), QItemSelectionModel::NoUpdate);
    to->select(from->selection(), QItemSelectionModel::ClearAndSelect);
}

void FilteringTreeView::publishSelection()
{
    // Shown at once: taking the selection may load every selected object first, and the rows are
    // painted selected meanwhile.
    copySelection(selectionModel(), mEffectiveSelection);
    emit effectiveSelectionUpdated();
    // Handlers of the signal may have changed the real selection, so it is copied a second time.
    copySelection(selectionModel(), mEffectiveSelection);
    viewport()->update();
}

// Holds changes back while the button is down in the focused view. If rows 1 to 3 are selected and
// row 5 is pressed, the real selection becomes row 5 but listeners keep 1 to 3 until the release,
// so a drag from row 5 does not disturb them.
void FilteringTreeView::updateEffectiveSelection()
{
    if (mMousePressed && hasFocus())
        return;
    publishSelection();
}

void FilteringTreeView::updateItemCachedExpandedState(const QModelIndex& index)
{
    // Folding done by the search is temporary and must not overwrite the state stored in the
    // object.
    if (mUnfoldingForSearch)
        return;
    auto* tree = qobject_cast<TreeModel*>(model());
    TreeModel::Node* node = tree ? tree->nodeForIndex(index) : nullptr;
    if (node && node != tree->rootNode() && node->item)
        node->item->setExpanded(isExpanded(index));
}

void FilteringTreeView::mousePressEvent(QMouseEvent* event)
{
    // Set before the base call, which changes the selection and signals it while it runs.
    mMousePressed = true;
    QTreeView::mousePressEvent(event);
    mPressedObject = objectFromIndex<ManagedObject>(indexAt(event->pos()));
}

void FilteringTreeView::mouseReleaseEvent(QMouseEvent* event)
{
    // The base class may still change the selection on release, as when a plain click on one of
    // several selected rows reduces them to that row. The flag therefore falls only afterwards,
    // and the result is published once.
    QTreeView::mouseReleaseEvent(event);
    mMousePressed = false;
    publishSelection();
}

void FilteringTreeView::mouseMoveEvent(QMouseEvent* event)
{
    // Swallows the move when the pressed row is not selected, so the base class neither starts a
    // drag nor extends the selection.
    if (event->buttons() != Qt::NoButton && !canStartDrag())
        return;
    QTreeView::mouseMoveEvent(event);
}

void FilteringTreeView::contextMenuEvent(QContextMenuEvent* event)
{
    // The menu can take the release that would normally reset this flag, and a flag left set would
    // hold back later selection changes.
    mMousePressed = false;
    if (!indexAt(event->pos()).isValid() && selectionModel())
        selectionModel()->clearSelection();
    // Published before the signal, so that the menu is built for the rows now selected.
    publishSelection();
    emit contextMenuRequested(event);
}

// A drag has to include the row it started on. After a Ctrl-press that deselects a row, the
// remaining selection would otherwise be dragged from a row outside it. A press on no object
// passes, leaving the decision to the base class.
bool FilteringTreeView::canStartDrag() const
{
    if (!mPressedObject)
        return true;
    const QModelIndexList rows = selectionModel() ? selectionModel()->selectedRows() : QModelIndexList();
    for (const QModelIndex& row : rows) {
        if (objectFromIndex<ManagedObject>(row) == mPressedObject)
            return true;
    }
    return false;
}

void FilteringTreeView::startDrag(Qt::DropActions supportedActions)
{
    if (!canStartDrag())
        return;
    if (auto* delegate = qobject_cast<ManagedObjectItemDelegate*>(itemDelegate())) {
        delegate->setDraggedItem(true);
        // The base class renders the drag picture before the event loop turns again, so the
        // delegate has the flag for that picture, and the timer takes it away for ordinary
        // painting.
        QTimer::singleShot(0, this, &FilteringTreeView::unsetDraggedItemDelegateFlag);
    }
    // The selection from before the press, by object: the drop may take rows out and put them back (a moved
    // event, an event that becomes referenced), which drops them from both selection models.
    QList<QPointer<ManagedObject>> before;
    QPointer<ManagedObject> beforeCurrent;
    // The effective selection still shows the state before the press, because nothing is published
    // while the button is down. Guarded pointers are kept, since the drop may delete objects.
    if (mEffectiveSelection) {
        for (const QModelIndex& row : mEffectiveSelection->selectedRows())
            before << objectFromIndex<ManagedObject>(row);
        beforeCurrent = objectFromIndex<ManagedObject>(mEffectiveSelection->currentIndex());
    }
    // Reset before the base call, which blocks until the drag ends; a drop on this same view runs
    // dropEvent inside it and sets the flag.
    mDroppedHere = false;
    QTreeView::startDrag(supportedActions);
    // The drag consumes the mouse release, so mouseReleaseEvent does not do this.
    mMousePressed = false;
    if (mDroppedHere) {
        // The drop here left its objects selected where they stand now.
        publishSelection();
        return;
    }
    // A drag that ends elsewhere, or is cancelled, leaves the selection from before the press.
    restoreSelection(before, beforeCurrent);
}

// Puts the selection from before the drag back into the real model, then publishes it. If A, B and
// C were selected and the row of B was taken out and put back, the copy brings back A and C, and
// the walk finds the new row of B by its object.
void FilteringTreeView::restoreSelection(const QList<QPointer<ManagedObject>>& objects, ManagedObject* current)
{
    QItemSelectionModel* real = selectionModel();
    if (!real || !model())
        return;
    copySelection(mEffectiveSelection, real);
    // Objects whose rows went and came back meanwhile are no longer in the copy: one walk over the rows
    // the model holds finds them again.
    QSet<const ManagedObject*> missing;
    for (const QPointer<ManagedObject>& object : objects) {
        // Objects deleted during the drag have become null and are passed over.
        if (object)
            missing.insert(object.data());
    }
    for (const QModelIndex& row : real->selectedRows())
        missing.remove(objectFromIndex<ManagedObject>(row));
    // The current row is checked apart from the selection, as it can be lost while all selected
    // rows survive, or be a row that was not selected.
    const bool currentMissing = current && objectFromIndex<ManagedObject>(real->currentIndex()) != current;
    if (!missing.isEmpty() || currentMissing) {
        QItemSelection selection;
        QModelIndex currentIndex;
        // Depth-first walk with its own stack; the invalid index stands for the root. If an object
        // has several rows, all of them are selected, but only the first one met becomes current.
        std::vector<QModelIndex> pending { QModelIndex() };
        while (!pending.empty()) {
            const QModelIndex parent = pending.back();
            pending.pop_back();
            for (int row = 0, rows = model()->rowCount(parent); row < rows; ++row) {
                const QModelIndex index = model()->index(row, 0, parent);
                const ManagedObject* object = objectFromIndex<ManagedObject>(index);
                if (object && missing.contains(object))
                    selection.select(index, index);
                if (currentMissing && object == current && !currentIndex.isValid())
                    currentIndex = index;
                pending.push_back(index);
            }
        }
        // NoUpdate here and Select below add to what the copy restored; a clearing flag would lose
        // it.
        if (currentIndex.isValid())
            real->setCurrentIndex(currentIndex, QItemSelectionModel::NoUpdate);
        real->select(selection, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    publishSelection();
}

void FilteringTreeView::dragEnterEvent(QDragEnterEvent* event)
{
    mDragOver = true;
    QTreeView::dragEnterEvent(event);
}

void FilteringTreeView::dragMoveEvent(QDragMoveEvent* event)
{
    QTreeView::dragMoveEvent(event);
    // The indicator is a line across the view, wider than what the base class repaints by itself,
    // so the whole viewport is refreshed.
    viewport()->update();
}

void FilteringTreeView::dragLeaveEvent(QDragLeaveEvent* event)
{
    mDragOver = false;
    QTreeView::dragLeaveEvent(event);
    viewport()->update();
}

void FilteringTreeView::dropEvent(QDropEvent* event)
{
    mDragOver = false;
    mDroppedHere = true;
    // The dragged rows are published before the base class hands the drop to the model, so
    // listeners already know them. Selection changes made by the drop itself follow when startDrag
    // returns.
    publishSelection();
    QTreeView::dropEvent(event);
}

// Tells paintEvent whether it can skip the swap; with one of the two models missing there is
// nothing to swap. Ranges are compared as stored, so equal rows split differently count as
// different, which costs only a needless swap.
bool FilteringTreeView::effectiveIsReal() const
{
    QItemSelectionModel* real = selectionModel();
    return !mEffectiveSelection || !real
        || (real->currentIndex() == mEffectiveSelection->currentIndex()
            && real->selection() == mEffectiveSelection->selection());
}

// Setting a selection model makes Qt call this and currentChanged as if the user had selected
// something. During the swap in paintEvent both are muted, since they could close an open editor,
// scroll, or ask for another repaint from within painting.
void FilteringTreeView::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    if (!mSwapping)
        QTreeView::selectionChanged(selected, deselected);
}

void FilteringTreeView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    if (!mSwapping)
        QTreeView::currentChanged(current, previous);
}

// Paints with the effective selection by lending it to the view for the base call; drawRow and the
// helpers below then read it through selectionModel(). The real model must be back before
// returning, as input handling works on it.
void FilteringTreeView::paintEvent(QPaintEvent* event)
{
    QItemSelectionModel* real = selectionModel();
    const bool swap = !effectiveIsReal();
    if (swap) {
        // Stays set across both calls of setSelectionModel, as each of them reports a change.
        mSwapping = true;
        QTreeView::setSelectionModel(mEffectiveSelection);
    }
    QTreeView::paintEvent(event);
    if (swap) {
        QTreeView::setSelectionModel(real);
        mSwapping = false;
    }
    if (mNoMatches) {
        // A blank pane would look like a project without objects.
        QPainter painter(viewport());
        painter.setPen(palette().color(QPalette::Text));
        // A query that cannot match says why rather than seeming to have looked.
        painter.drawText(viewport()->rect().adjusted(8, 12, -8, -8), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
            noMatchesNotice());
    }
}

void FilteringTreeView::drawDropIndicator(const QStyleOption& option, QPainter* painter) const
{
    if (!mDragOver)
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(Qt::white, 2));
    painter->setBrush(QColor(255, 255, 255, 50));
    const DropIndicatorPosition position = dropIndicatorPosition();
    if (position == QAbstractItemView::OnItem) {
        painter->drawRoundedRect(QRectF(option.rect.adjusted(1, 1, -1, -1)), 4, 4);
        painter->restore();
        return;
    }
    // The row is found from the indicator's rectangle; where that gives none, or the pointer is
    // below all rows, the first top-level row supplies the left and right ends of the line.
    QModelIndex row = indexAt(option.rect.topLeft());
    if (position == QAbstractItemView::OnViewport || !row.isValid())
        row = model() ? model()->index(0, 0) : QModelIndex();
    QRect bounds = rect();
    // Four pixels leave room for the end circle: radius 3 plus half of the pen width of 2.
    bounds.setLeft(bounds.left() + 4);
    const QRect line = visualRect(row).intersected(bounds);
    int y = line.top();
    if (position == QAbstractItemView::BelowItem) {
        // QRect::bottom() is the last pixel inside: a row from y 40 with height 20 ends at 59, so
        // the line goes to 60.
        y = line.bottom() + 1;
    } else if (position == QAbstractItemView::OnViewport && model()) {
        // Under the last row shown: the last child at every level.
        QModelIndex last;
        QModelIndex parent;
        // Goes down through last children as long as they are unfolded and ends at a folded or
        // childless row.
        while (model()->rowCount(parent) > 0 && (!parent.isValid() || isExpanded(parent))) {
            last = model()->index(model()->rowCount(parent) - 1, 0, parent);
            parent = last;
        }
        y = visualRect(last).bottom() + 1;
    }
    const int x1 = line.left();
    painter->drawEllipse(QPointF(x1, y), 3, 3);
    painter->drawLine(QPointF(x1 + 3, y), QPointF(line.right(), y));
    painter->restore();
}

// Paints the background first and lets the base class draw icon, text and expander over it. The
// painter is restored in between, so that the missing pen does not carry over to the base class.
void FilteringTreeView::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const bool active = isWidgetInActiveWindowArea(this, WorkspaceWindowArea::BrowserArea);
    const QColor current = styleColor(active ? QStringLiteral("BrowserTree.Current")
                                             : QStringLiteral("BrowserTree.InactiveCurrent"));
    const QColor selection = styleColor(active ? QStringLiteral("BrowserTree.Selection")
                                               : QStringLiteral("BrowserTree.InactiveSelection"));
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    if (mRowStyle == GroupedRows)
        drawGroupedRow(painter, option.rect, index, current, selection);
    else
        drawStandardRow(painter, option.rect, index, current, selection);
    painter->restore();
    QTreeView::drawRow(painter, option, index);
}

void FilteringTreeView::drawStandardRow(QPainter* painter, const QRect& rect, const QModelIndex& index,
                                        const QColor& current, const QColor& selection) const
{
    QItemSelectionModel* rows = selectionModel();
    if (!rows || !rows->isSelected(index))
        return;
    // A single row keeps four rounded corners. If the row above is selected too, the fill that
    // leaves out the bottom 3 pixels squares the upper corners, and the other one does the same
    // for the lower ones. Above the first row the index is invalid and counts as not selected.
    fillRounded(painter, rect, 3, selection);
    // Neighbouring selected rows merge into one band with rounded ends.
    if (rows->isSelected(indexAbove(index)))
        painter->fillRect(rect.adjusted(0, 0, 0, -3), selection);
    if (rows->isSelected(indexBelow(index)))
        painter->fillRect(rect.adjusted(0, 3, 0, 0), selection);
    // Reached by selected rows only, so a current row that is not selected gets no background.
    if (index == rows->currentIndex())
        fillRounded(painter, rect, 3, current);
}

// Draws a group and its members as one card. Each row has a rounded body, 2 pixels short at top
// and bottom, and square half-row fills close the gaps towards its neighbours. With three members,
// row 0 joins the header above and row 1 below, row 1 joins both sides, and row 2 has no lower
// fill, so the card ends in round corners.
void FilteringTreeView::drawGroupedRow(QPainter* painter, const QRect& rect, const QModelIndex& index,
                                       const QColor& current, const QColor& selection) const
{
    QItemSelectionModel* rows = selectionModel();
    auto colourOf = [&](const QModelIndex& row, bool group) {
        if (rows && rows->isSelected(row))
            return row == rows->currentIndex() ? current : selection;
        return group ? QColor(128, 128, 128) : QColor(173, 173, 173);
    };
    // Rows that accept drops are drawn as groups, even when they have no children.
    const bool group = index.flags() & Qt::ItemIsDropEnabled;
    const QColor colour = colourOf(index, group);
    const QRect work = rect.adjusted(3, 0, -3, 0);
    const QRectF rounded = QRectF(work.adjusted(0, 2, 0, -2));
    if (group) {
        if (isExpanded(index) && model()->rowCount(index) > 0)
            painter->fillRect(lowerHalf(work), colour);
        fillRounded(painter, rounded, 4, colour);
        return;
    }
    const QModelIndex parent = index.parent();
    if (!parent.isValid()) {
        fillRounded(painter, rounded, 4, colour);
        return;
    }
    const int last = model()->rowCount(parent) - 1;
    // The first member continues the header's colour, including its selection colour, up to its
    // own middle.
    if (index.row() == 0)
        painter->fillRect(upperHalf(work), colourOf(parent, true));
    // The joins between members keep the plain colour even on a selected row, so that the
    // selection shows as the rounded body alone.
    const QColor member(173, 173, 173);
    if (index.row() != 0)
        painter->fillRect(upperHalf(work), member);
    if (index.row() != last)
        painter->fillRect(lowerHalf(work), member);
    fillRounded(painter, rounded, 4, colour);
    // A thin divider separates a member from the one above; the first needs none below the header.
    // Antialiasing is off so that the line stays one sharp pixel high.
    if (index.row() != 0) {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, false);
        painter->setPen(QPen(QColor(128, 128, 128), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter->drawLine(work.left() + 4, work.top(), work.right() - 4, work.top());
        painter->restore();
    }
}
