#pragma once

#include <QTreeView>
#include <QWidget>

class FilterDelegate;
class QContextMenuEvent;
class QFrame;
class QLineEdit;
class QMenu;
class QToolButton;
class QHBoxLayout;
class QVBoxLayout;
class SimpleButton;

// The tree view of a browser: hands its context-menu events to whoever builds the menu, and
// hides the rows its filter delegate rejects unless a row below them is shown. Without a
// delegate every row shows.
class FilteringTreeView : public QTreeView
{
    Q_OBJECT
public:
    explicit FilteringTreeView(QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model) override;
    // Not owned; filters at once with the current text.
    void setFilterDelegate(FilterDelegate* delegate);
    FilterDelegate* filterDelegate() const { return mFilterDelegate; }
    QString filterText() const { return mFilterText; }

public slots:
    void setFilterText(const QString& text);
    void applyFilter();
    // Filters again once the event loop runs: model changes come in bursts (a check of many
    // files changes one row at a time).
    void scheduleFilter();

signals:
    void contextMenuRequested(QContextMenuEvent* event);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    bool applyBelow(const QModelIndex& parent, bool filtering);

    FilterDelegate* mFilterDelegate = nullptr;
    QString mFilterText;
    bool mScheduled = false;
    // Rows are hidden now; without a text and hidden rows there is nothing to redo.
    bool mFiltered = false;
};

// A browser pane: a search row, the tree view and a bottom bar; panes below the tree (encoding
// settings, audition strip) go just above the bottom bar.
class BrowserWidget : public QWidget
{
    Q_OBJECT
public:
    explicit BrowserWidget(QWidget* parent = nullptr);
    ~BrowserWidget() override;

    FilteringTreeView* treeView() const { return mTreeView; }
    QLineEdit* searchBox() const { return mSearchBox; }
    QFrame* bottomBar() const { return mBottomBar; }
    void addHeaderWidget(QWidget* widget);
    // A small tinted button in the footer row: at the right end for Qt::AlignRight, else at
    // the left end before the earlier left buttons. The caller connects its released signal.
    SimpleButton* addFooterButton(const QString& iconName, Qt::Alignment alignment = Qt::AlignLeft);
    // Asks the owner for the search-term menu's entries; the search button shows the result.
    void fillSearchTermsMenu(QMenu* menu);

signals:
    void searchTermsRequested(QMenu* menu);

public slots:
    // Puts the term carried by the sending action into the search box.
    void selectSearchTermForSender();
    // Shows the row and starts renaming it.
    void expandAndEdit(const QModelIndex& index);

private:
    void showSearchTermsMenu();

    QVBoxLayout* mLayout;
    QLineEdit* mSearchBox;
    QToolButton* mSearchButton;
    FilteringTreeView* mTreeView;
    QFrame* mBottomBar;
    QHBoxLayout* mFooterLayout = nullptr;
};
