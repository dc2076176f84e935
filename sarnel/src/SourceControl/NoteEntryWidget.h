#pragma once

#include <QSize>
#include <QString>
#include <QWidget>

class QTextEdit;

// A small multi-line text field on a rounded background that grows with its text: as wide as
// its longest line allows, up to `maxWidth`, and as high as the wrapped text. Empty and not
// focused, it shows the hint text in light italic serif type, or without one an edit cursor.
class NoteEntryWidget : public QWidget
{
    Q_OBJECT
public:
    // The style sheet goes to the text edit; a negative corner radius rounds the ends fully.
    NoteEntryWidget(const QString& textEditStyleSheet, int fontPixelSize, int cornerRadius, QWidget* parent = nullptr);

    QTextEdit* textEdit() const { return mTextEdit; }
    // Callers set these directly; a caller that sets the hint of an empty field then calls
    // `setHintShown(true)` itself.
    QString hintText;
    // 0: no maximum, the field keeps its current width.
    int maxWidth = 0;

    // Shows the hint on an empty field, or takes it away; real text is never replaced.
    void setHintShown(bool show);
    bool isHintShown() const { return mHintShown; }
    // Empty while the hint is shown.
    QString text() const;
    void setText(const QString& text);
    int cornerRadius() const { return mCornerRadius; }
    int fontPixelSize() const { return mFontPixelSize; }

    QSize sizeHint() const override { return mStoredSizeHint; }
    QSize minimumSizeHint() const override;

public slots:
    void updateSizeHint();
    void clearText();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // One line of the text in the text edit's font, with the field's padding.
    QSize textSize(const QString& text) const;

    QSize mStoredSizeHint;
    QTextEdit* mTextEdit;
    bool mHintShown = false;
    int mCornerRadius;
    int mFontPixelSize;
};
