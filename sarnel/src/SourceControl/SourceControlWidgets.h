#pragma once

#include <QTabWidget>
#include <QWidget>

class QTabBar;
class QTextEdit;

// The tool's tab widget; mode 0 is the plain look.
class TabWidget : public QTabWidget
{
public:
    explicit TabWidget(int mode = 0, QWidget* parent = nullptr);
    int mode() const { return mMode; }

protected:
    using QTabWidget::setTabBar;

private:
    int mMode;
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
