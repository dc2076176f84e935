#pragma once

#include "Browser/FilteringTreeView.h"
#include "Browser/SearchBox.h"

#include <QWidget>

class QFrame;
class QHBoxLayout;
class QMenu;
class QVBoxLayout;
class SimpleButton;

// A browser pane: the search box above the tree view, and a footer row of small buttons below
// it (hidden without buttons); panes below the tree (encoding settings, audition strip) go
// just above the footer. Up from the tree's first row goes to the search box, Down from the
// search box to the tree.
class BrowserWidget : public QWidget
{
    Q_OBJECT
public:
    explicit BrowserWidget(QWidget* parent = nullptr);
    ~BrowserWidget() override;

    FilteringTreeView* treeView() const { return mTreeView; }
    SearchBox* searchBox() const { return mSearchBox; }
    QFrame* bottomBar() const { return mBottomBar; }
    void addHeaderWidget(QWidget* widget);
    // A small tinted button in the footer row: at the right end for Qt::AlignRight, else at
    // the left end before the earlier left buttons. The caller connects its released signal.
    SimpleButton* addFooterButton(const QString& iconName, Qt::Alignment alignment = Qt::AlignLeft);
    void setExpanded(const QModelIndex& index, bool expanded);
    bool isExpanded(const QModelIndex& index) const;
    QItemSelectionModel* selectionModel() const;
    // Replaces the search text, which filters the tree again.
    void setSearchText(const QString& text);
    // Asks the owner for the search-term menu's entries, as a click on the drop-down does.
    void fillSearchTermsMenu(QMenu* menu);

signals:
    void searchTermsRequested(QMenu* menu);

public slots:
    // Puts the term carried by the sending action into the search box.
    void selectSearchTermForSender();
    // Shows the row and starts renaming it.
    void expandAndEdit(const QModelIndex& index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QVBoxLayout* mLayout;
    SearchBox* mSearchBox;
    FilteringTreeView* mTreeView;
    QFrame* mBottomBar;
    QHBoxLayout* mFooterLayout = nullptr;
};
