#pragma once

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

// A one-field note entry that shows a hint while it is empty.
class NoteEntryWidget : public QWidget
{
public:
    NoteEntryWidget(const QString& textEditStyleSheet, int fontPixelSize, int value, QWidget* parent = nullptr);

    QTextEdit* textEdit() const { return mTextEdit; }
    QString hintText;
    // With true and an empty entry the hint shows in light italics; with false the entry is
    // cleared and the normal font restored.
    void setHintShown(bool shown);
    bool isHintShown() const { return mHintShown; }
    // Empty while the hint shows.
    QString text() const;
    // Shows the text as the entry's content; the hint goes.
    void setText(const QString& text);
    int value() const { return mValue; }
    QSize sizeHint() const override;

protected:
    // Focus on the entry clears the hint.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTextEdit* mTextEdit;
    int mPixelSize;
    int mValue;
    bool mHintShown = false;
};
