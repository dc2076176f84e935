#pragma once

#include "Command.h"

#include <QGridLayout>
#include <QPointer>
#include <QSplitter>
#include <QWidget>



// A thin strip that collapses its target pane when dragged towards the pane's side by more than
// 2 px and restores it when dragged back. A show-only strip only restores.
class PaneCollapseHandle : public QWidget
{
    Q_OBJECT
public:
    PaneCollapseHandle(Qt::Alignment side, bool showOnly, QWidget* parent = nullptr);
    void setTarget(QWidget* target);
    QWidget* target() const { return mTarget; }

    bool eventFilter(QObject* watched, QEvent* event) override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void updateCursor();
    bool horizontal() const { return mSide & (Qt::AlignLeft | Qt::AlignRight); }
    void setTargetVisible(bool visible);

    QPointer<QWidget> mTarget;
    Qt::Alignment mSide;
    bool mShowOnly;
    bool mGuard = false;
    bool mDragging = false;
    int mPressCoordinate = 0;
};

// Collapses one pane of a splitter to 0 and restores it to its last visible size.
class ToggleSplitterIndexCommand : public Command
{
    Q_OBJECT
public:
    ToggleSplitterIndexCommand(const QString& text, QSplitter* splitter, int index, QObject* parent = nullptr);
    QString text() const override { return mText; }
    bool canExecute() const override { return mSplitter; }
    QAction* createAction(QObject* parent) override;

public slots:
    void updateLastVisibleSize();

protected:
    void doExecute() override;

private:
    QString mText;
    QPointer<QSplitter> mSplitter;
    int mIndex;
    // The browser pane's width before it ever had one.
    int mLastVisibleSize = 300;
};

// Shows a hidden widget and hides a visible one.
class ToggleVisibleCommand : public Command
{
    Q_OBJECT
public:
    ToggleVisibleCommand(const QString& text, QWidget* widget, QObject* parent = nullptr);
    QString text() const override { return mText; }
    bool canExecute() const override { return mWidget; }
    QAction* createAction(QObject* parent) override;

protected:
    void doExecute() override;

private:
    QString mText;
    QPointer<QWidget> mWidget;
};

// The panes of an editor window: the browser left of a splitter, the editor with its Properties
// column, the birds-eye row with the deck's tabs and the deck below. Browser, Properties and
// Deck collapse through the window's View requests; Properties and Deck also by their handles.
class EditorPaneLayout : public QGridLayout
{
public:
    explicit EditorPaneLayout(QWidget* content);

    void setBrowserWidget(QWidget* widget);
    void setEditorWidget(QWidget* widget);
    void setOverviewWidget(QWidget* widget);
    void setBirdsEyeWidget(QWidget* widget);
    void setDeckTabWidget(QWidget* widget);
    void setDeckWidget(QWidget* widget);
    // Whether the Properties column grows over the deck's tab row while the deck is hidden.
    void setPropertiesSpanWhenDeckHidden(bool span) { mPropertiesSpan = span; }
    void collapseBrowser();

    QSplitter* splitter() const { return mSplitter; }
    QWidget* browserPane() const { return mBrowserPane; }
    QWidget* editorArea() const { return mEditorArea; }
    QWidget* propertiesColumn() const { return mProperties; }
    QWidget* deckTabCell() const { return mDeckTabCell; }
    QWidget* deckContainer() const { return mDeck; }
    QWidget* bottomStrip() const { return mBottomStrip; }
    PaneCollapseHandle* handle(int number) const { return mHandles[number]; }
    // The widgets the view placed, in the order of the setters that placed them.
    QList<QWidget*> placedWidgets() const;

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void propertiesShown(bool shown);
    void deckShown(bool shown);

    QSplitter* mSplitter;
    QWidget* mBrowserPane;
    QWidget* mEditorArea;
    QWidget* mProperties;
    QWidget* mBirdsEye;
    QWidget* mDeckTabCell;
    QWidget* mDeck;
    QWidget* mBottomStrip;
    PaneCollapseHandle* mHandles[4];
    QPointer<QWidget> mEditor;
    QList<QPointer<QWidget>> mPlaced;
    bool mPropertiesSpan = true;
};
