#pragma once

#include <QColor>
#include <QStringList>
#include <QTextEdit>

// The style of the console's pages: a monospaced font on a background dark enough for the grey
// of output, details and file lines to read.
inline const char* const ConsolePageStyleSheet
    = "* { font: 400 normal 12px \"Droid Sans Mono\"; } QTextEdit, QTextBrowser { background-color: #121212; }";

// The coloured, append-only text view of the script terminal and the log view. Text is
// appended in the current colour and inserted as a new last line when flushed; a view that
// the user scrolled back stays where it is while lines arrive.
class ConsoleTextEdit : public QTextEdit
{
    Q_OBJECT
public:
    explicit ConsoleTextEdit(QWidget* parent = nullptr);

    QColor color() const { return mColor; }
    void setColor(const QColor& color) { mColor = color; }
    // Adds the text, escaped and with its blanks and line breaks kept, in the current colour.
    void appendText(const QString& text);
    // Inserts what was appended as the new last line; nothing when nothing was appended.
    void flush();
    void removeLastBlock();
    // Replaces the whole text by one line per entry, each an HTML fragment, at once.
    void setLines(const QStringList& lines);

    // The HTML of the text in the colour, as `appendText` adds it.
    static QString coloredHtml(const QColor& color, const QString& text);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // Runs the change, then restores the text cursor and the scroll position (the new bottom
    // when the view was at the bottom).
    template <typename Change> void keepingPosition(Change&& change);

    QColor mColor;
    QString mPendingHtml;
};
