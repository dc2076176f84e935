/*
 * Builds coloured HTML from plain text, collects it in a pending string and inserts it at the end
 * of the document on flush. The document edits go through one helper that puts the cursor and
 * scroll position back. Nothing appended is visible until flush runs.
 */
#include "ConsoleTextEdit.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QScrollBar>
#include <QTextBlock>

ConsoleTextEdit::ConsoleTextEdit(QWidget* parent)
    : QTextEdit(parent)
{
    setReadOnly(true);
    setFocusPolicy(Qt::ClickFocus);
}

QString ConsoleTextEdit::coloredHtml(const QColor& color, const QString& text)
{
    // Escaping comes first, or it would escape the inserted markup too: "a <b" becomes
    // "a&nbsp;&lt;b".
    QString escaped = text.toHtmlEscaped();
    escaped.replace(QLatin1Char(' '), QStringLiteral("&nbsp;"));
    escaped.replace(QLatin1Char('\n'), QStringLiteral("<br />"));
    return QStringLiteral("<span style=\"color:%1\">%2</span>").arg(color.name(), escaped);
}

void ConsoleTextEdit::appendText(const QString& text)
{
    mPendingHtml += coloredHtml(mColor, text);
}

template <typename Change> void ConsoleTextEdit::keepingPosition(Change&& change)
{
    QScrollBar* bar = verticalScrollBar();
    const int position = bar->value();
    const bool atBottom = position == bar->maximum();
    const QTextCursor cursor = textCursor();
    change();
    // Setting the cursor can scroll the view to it, so the scroll value is restored afterwards.
    setTextCursor(cursor);
    bar->setValue(atBottom ? bar->maximum() : position);
}

void ConsoleTextEdit::flush()
{
    if (mPendingHtml.isEmpty())
        return;
    keepingPosition([this] {
        QTextCursor end(document());
        end.movePosition(QTextCursor::End);
        // An empty last block is filled rather than followed by a new one, so text flushed after
        // removeLastBlock takes the removed line's place.
        if (!end.block().text().isEmpty())
            end.insertBlock();
        end.insertHtml(mPendingHtml);
    });
    mPendingHtml.clear();
}

void ConsoleTextEdit::removeLastBlock()
{
    keepingPosition([this] {
        QTextCursor last(document()->lastBlock());
        last.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        last.removeSelectedText();
    });
}

void ConsoleTextEdit::setLines(const QStringList& lines)
{
    mPendingHtml.clear();
    QString html;
    html.reserve(lines.size() * 96);
    for (const QString& line : lines)
        html += QStringLiteral("<div>") + line + QStringLiteral("</div>");
    keepingPosition([&] { setHtml(html); });
}

void ConsoleTextEdit::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = createStandardContextMenu();
    menu->addAction(tr("Clear"), this, &QTextEdit::clear);
    menu->exec(event->globalPos());
    delete menu;
}
