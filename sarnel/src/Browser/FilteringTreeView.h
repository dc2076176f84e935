#pragma once

#include "ApplicationStyle.h"

#include <QPointer>
#include <QPersistentModelIndex>
#include <QTreeView>

class FilterDelegate;
class ManagedObject;
class QContextMenuEvent;
class QItemSelectionModel;

// The tree view of a browser. It hides the rows its filter delegate rejects unless a row below
// them is shown (without a delegate every row shows), and keeps an effective selection that the
// rest of the tool sees and that is painted: it does not follow the mouse while a button is
// held, so editors follow a clicked row on release. Drags start only from selected rows; the
// selection, the current row and the drop indicator are painted in the style table's colours.
class FilteringTreeView : public QTreeView, public OwnDropIndicator
{
    Q_OBJECT
public:
    enum RowStyle
    {
        StandardRows = 0,
        // Group rows with their members joined below them in one column.
        GroupedRows = 1,
    };

    explicit FilteringTreeView(QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model) override;
    // Not owned; filters at once with the current text.
    void setFilterDelegate(FilterDelegate* delegate);
    FilterDelegate* filterDelegate() const { return mFilterDelegate; }
    // What the view says over its rows when the search passes none: the search's refusal, else
    // "No matches"; null while rows pass or nothing is searched.
    QString noMatchesNotice() const;
    QString filterText() const { return mFilterText; }
    // Whether a search text leaves no row: the view then says so where the rows would be.
    bool showsNoMatches() const { return mNoMatches; }
    int rowStyle() const { return mRowStyle; }
    void setRowStyle(int style);
    QItemSelectionModel* effectiveSelectionModel() const { return mEffectiveSelection; }
    // Paints the drop indicator of a drag over the view.
    void drawDropIndicator(const QStyleOption& option, QPainter* painter) const override;

public slots:
    void setFilterText(const QString& text);
    void applyFilter();
    // Filters again once the event loop runs: model changes come in bursts (a check of many
    // files changes one row at a time).
    void scheduleFilter();
    // Opens the row's in-place editor whatever the edit triggers.
    void edit(const QModelIndex& index);
    void unsetDraggedItemDelegateFlag();
    void updateEffectiveSelection();
    void updateItemCachedExpandedState(const QModelIndex& index);

signals:
    void contextMenuRequested(QContextMenuEvent* event);
    // The view's selection changed for the rest of the tool; sent before the effective
    // selection takes it over, so listeners read the view's selection model.
    void effectiveSelectionUpdated();

protected:
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void paintEvent(QPaintEvent* event) override;
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    bool applyBelow(const QModelIndex& parent, bool filtering);
    bool canStartDrag() const;
    void copySelection(QItemSelectionModel* from, QItemSelectionModel* to);
    void publishSelection();
    // Brings back the effective selection, and selects the rows of the objects (those still shown) and
    // makes the row of `current` current where their rows left it.
    void restoreSelection(const QList<QPointer<ManagedObject>>& objects, ManagedObject* current);
    bool effectiveIsReal() const;
    void drawStandardRow(QPainter* painter, const QRect& rect, const QModelIndex& index,
                         const QColor& current, const QColor& selection) const;
    void drawGroupedRow(QPainter* painter, const QRect& rect, const QModelIndex& index,
                        const QColor& current, const QColor& selection) const;

    FilterDelegate* mFilterDelegate = nullptr;
    QString mFilterText;
    bool mScheduled = false;
    // Rows are hidden now; without a text and hidden rows there is nothing to redo.
    bool mFiltered = false;
    bool mNoMatches = false;
    // What the empty pane was last asked to paint: a change repaints it.
    QString mShownNotice;
    // A new search text reveals its matches: the folders it unfolds for them fold again when the
    // search ends, and their unfolding is not remembered as the user's.
    bool mRevealMatches = false;
    bool mUnfoldingForSearch = false;
    QList<QPersistentModelIndex> mUnfoldedForSearch;
    int mRowStyle = StandardRows;
    bool mDragOver = false;
    bool mMousePressed = false;
    // Set by a drop on this view during the drag it started.
    bool mDroppedHere = false;
    // While painting, the effective selection stands in for the real one.
    bool mSwapping = false;
    QItemSelectionModel* mEffectiveSelection = nullptr;
    QPointer<ManagedObject> mPressedObject;
};
