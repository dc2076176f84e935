#pragma once

#include "Console/ConsoleTextEdit.h"

#include <QColor>
#include <QList>
#include <QPair>
#include <QTextBlock>
#include <QTextDocument>

// The lines of a console view with the colour of each line's text.
inline QList<QPair<QString, QString>> coloredLines(const ConsoleTextEdit* view)
{
    QList<QPair<QString, QString>> lines;
    for (QTextBlock block = view->document()->firstBlock(); block.isValid(); block = block.next()) {
        QString color;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            color = it.fragment().charFormat().foreground().color().name();
            break;
        }
        QString text = block.text();
        text.replace(QChar::Nbsp, QLatin1Char(' '));
        lines.append({ text, color });
    }
    // A view ends with an empty block while it waits for the next line.
    while (!lines.isEmpty() && lines.last().first.isEmpty())
        lines.removeLast();
    return lines;
}

inline QString colorName(const char* name)
{
    return QColor(QLatin1String(name)).name();
}
