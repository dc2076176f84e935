#include "ScriptInput.h"

#include <QScriptEngine>
#include <QScriptSyntaxCheckResult>
#include <QString>
#include <QStringList>

namespace {

// What a scan of script text finds: the brackets left open at its end, outside strings, comments
// and regular expression literals (-1 when one closes a bracket that is not the last one open), and
// the first regular expression literal that a line ends in, which the checker takes for text that
// goes on (it cannot: a literal ends on its line).
struct ScriptScan
{
    int openBrackets = 0;
    int unterminatedLine = 0;
    int unterminatedColumn = 0;
};

bool isWordCharacter(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

// Whether a slash after this code starts a regular expression literal rather than dividing: after
// an operator, an opening bracket, a separator, the start or a word that ends no expression.
bool slashStartsLiteral(const QString& before)
{
    int end = before.size();
    while (end > 0 && before.at(end - 1).isSpace())
        --end;
    if (end == 0)
        return true;
    const QChar last = before.at(end - 1);
    // "a++ / 2" divides.
    if ((last == QLatin1Char('+') || last == QLatin1Char('-')) && end > 1 && before.at(end - 2) == last)
        return false;
    if (last == QLatin1Char(')') || last == QLatin1Char(']') || last == QLatin1Char('}') || last == QLatin1Char('"')
        || last == QLatin1Char('\'') || last == QLatin1Char('.'))
        return false;
    if (!isWordCharacter(last))
        return true;
    int start = end;
    while (start > 0 && isWordCharacter(before.at(start - 1)))
        --start;
    static const QStringList keywords = { QStringLiteral("return"), QStringLiteral("typeof"), QStringLiteral("in"),
        QStringLiteral("instanceof"), QStringLiteral("new"), QStringLiteral("delete"), QStringLiteral("void"),
        QStringLiteral("throw"), QStringLiteral("case"), QStringLiteral("do"), QStringLiteral("else") };
    return keywords.contains(before.mid(start, end - start));
}

ScriptScan scanScript(const QString& text)
{
    ScriptScan scan;
    QString open;
    QChar quote;
    bool lineComment = false;
    bool blockComment = false;
    bool mismatched = false;
    int line = 1;
    int lineStart = 0;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const QChar next = i + 1 < text.size() ? text.at(i + 1) : QChar();
        if (c == QLatin1Char('\n')) {
            ++line;
            lineStart = i + 1;
        }
        if (lineComment) {
            lineComment = c != QLatin1Char('\n');
        } else if (blockComment) {
            if (c == QLatin1Char('*') && next == QLatin1Char('/')) {
                blockComment = false;
                ++i;
            }
        } else if (!quote.isNull()) {
            if (c == QLatin1Char('\\'))
                ++i;
            else if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (c == QLatin1Char('/') && next == QLatin1Char('/')) {
            lineComment = true;
        } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            blockComment = true;
            ++i;
        } else if (c == QLatin1Char('/') && slashStartsLiteral(text.left(i))) {
            // The literal runs to the next slash outside a character class and not escaped.
            const int column = i - lineStart + 1;
            bool inClass = false;
            int j = i + 1;
            for (; j < text.size() && text.at(j) != QLatin1Char('\n'); ++j) {
                const QChar r = text.at(j);
                if (r == QLatin1Char('\\'))
                    ++j;
                else if (r == QLatin1Char('['))
                    inClass = true;
                else if (r == QLatin1Char(']'))
                    inClass = false;
                else if (r == QLatin1Char('/') && !inClass)
                    break;
            }
            if (j >= text.size() || text.at(j) != QLatin1Char('/')) {
                scan.unterminatedLine = line;
                scan.unterminatedColumn = column;
                break;
            }
            i = j;
        } else if (c == QLatin1Char('(')) {
            open += QLatin1Char(')');
        } else if (c == QLatin1Char('[')) {
            open += QLatin1Char(']');
        } else if (c == QLatin1Char('{')) {
            open += QLatin1Char('}');
        } else if (c == QLatin1Char(')') || c == QLatin1Char(']') || c == QLatin1Char('}')) {
            if (open.isEmpty() || open.at(open.size() - 1) != c)
                mismatched = true;
            else
                open.chop(1);
        }
    }
    scan.openBrackets = mismatched ? -1 : open.size();
    return scan;
}

// The engine's parser on the text as the body of a new Function, which is never called, in an engine
// of its own: null when it parses, else what it threw.
QString parserRefusal(const QString& text)
{
    QScriptEngine parser;
    parser.globalObject().setProperty(QStringLiteral("source"), text);
    parser.evaluate(QStringLiteral("new Function(source)"));
    return parser.hasUncaughtException() ? parser.uncaughtException().toString() : QString();
}

// The scan, with an open literal kept only when the parser refuses the text too: the scan guesses
// where a slash starts a literal, the parser knows.
ScriptScan checkedScan(const QString& text)
{
    ScriptScan scan = scanScript(text);
    if (scan.unterminatedLine > 0 && parserRefusal(text).isNull())
        scan.unterminatedLine = 0;
    return scan;
}

} // namespace

bool scriptAwaitsMoreInput(const QString& text)
{
    const ScriptScan scan = checkedScan(text);
    // A regular expression literal left open is a mistake, whatever the checker makes of it: waiting
    // for more would swallow every line that follows.
    if (scan.unterminatedLine > 0)
        return false;
    const QScriptSyntaxCheckResult check = QScriptEngine::checkSyntax(text);
    if (check.state() == QScriptSyntaxCheckResult::Intermediate)
        return true;
    if (check.state() != QScriptSyntaxCheckResult::Error)
        return false;
    // The checker asks for more only after an open block; an open argument list, array or object
    // literal it reports as an error where the text ends. Such an error, with a bracket still open,
    // is a script that goes on.
    QStringList lines = text.split(QLatin1Char('\n'));
    while (lines.size() > 1 && lines.last().trimmed().isEmpty())
        lines.removeLast();
    QString last = lines.last();
    while (!last.isEmpty() && last.at(last.size() - 1).isSpace())
        last.chop(1);
    const int lastLine = lines.size();
    const bool atTheEnd = check.errorLineNumber() > lastLine
        || (check.errorLineNumber() == lastLine && check.errorColumnNumber() >= last.size());
    return atTheEnd && scan.openBrackets > 0;
}

QString scriptSyntaxError(const QString& text)
{
    const ScriptScan scan = checkedScan(text);
    if (scan.unterminatedLine > 0)
        return QStringLiteral("SyntaxError: Unterminated regular expression literal at line %1, column %2.")
            .arg(scan.unterminatedLine)
            .arg(scan.unterminatedColumn);
    const QScriptSyntaxCheckResult check = QScriptEngine::checkSyntax(text);
    if (check.state() != QScriptSyntaxCheckResult::Error)
        return QString();
    QString cause = check.errorMessage();
    if (cause.isEmpty()) {
        // The checker names no cause for most mistakes; the engine's parser does.
        const QString thrown = parserRefusal(text);
        const QString prefix = QStringLiteral("SyntaxError: ");
        cause = thrown.startsWith(prefix) ? thrown.mid(prefix.size()) : QStringLiteral("Parse error");
    }
    return QStringLiteral("SyntaxError: %1 at line %2, column %3.")
        .arg(cause)
        .arg(check.errorLineNumber())
        .arg(check.errorColumnNumber());
}
