#pragma once

#include "SourceControl/NoteEntryWidget.h"

#include <QColor>
#include <QMap>
#include <QPainterPath>
#include <QTabWidget>
#include <QWidget>

class QTabBar;
class QTextEdit;

// The tool's tab widget: editor browsers, editor, parameter and mixer-view tabs. Subclasses
// switch on tabs that drag only within their run of movable tabs, renaming a tab in place by
// double-click, a "+" pseudo-tab after the last tab that opens the context menu, and a colour
// per tab.
class TabWidget : public QTabWidget
{
    Q_OBJECT
public:
    explicit TabWidget(bool invertedPlusLook = false, QWidget* parent = nullptr);

    virtual bool isTabMovable(int index) const;
    virtual bool isTabRenamable(int index) const;
    virtual bool hasAddTabButton() const;
    virtual void renameTab(int index, const QString& text);

    void setTabColor(int index, const QColor& color);
    QColor tabColor(int index) const;
    // The style sheet that colours a tab: the parameter-bar template filled with the text
    // colour, the colour and its 18% tint.
    static QString tabColorStyleSheet(const QColor& color);
    // The shape of the "+" pseudo-tab, right of the last tab, in the widget's coordinates.
    QPainterPath addTabButtonShape() const;
    bool isInvertedPlusLook() const { return mInvertedPlusLook; }
    // At least the pages' least size with the tab bar and the pane's frame around them.
    QSize minimumSizeHint() const override;

signals:
    void tabClicked(int index);

protected:
    // Replaces the tab bar and watches the new one as the first.
    void setTabBar(QTabBar* bar);
    bool eventFilter(QObject* watched, QEvent* event) override;
    void tabInserted(int index) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private slots:
    void renameTabAtIndex(int index);
    void renameTabFromPopup(const QString& text);

private:
    void watchTabBar();
    void applyTabColor(int index);
    bool handleTabBarPress(QMouseEvent* event);
    bool handleTabBarMove(QMouseEvent* event);

    bool mPressed = false;
    bool mSavedMovable = true;
    int mLeftDragLimit = 0;
    int mRightDragLimit = 0;
    int mRenameIndex = -1;
    bool mInvertedPlusLook;
    QMap<int, QColor> mTabColors;
};

