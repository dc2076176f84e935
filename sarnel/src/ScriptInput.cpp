#include "ScriptInput.h"

#include <QScriptEngine>
#include <QScriptSyntaxCheckResult>
#include <QString>
#include <QStringList>

namespace {

// The brackets left open at the end of the text, outside strings and comments; -1 when one closes
// a bracket that is not the last one open. A regular expression literal counts as code: the result
// only decides whether to wait for more input, and the checker has the last word on what is sent.
int openBrackets(const QString& text)
{
    QString open;
    QChar quote;
    bool lineComment = false;
    bool blockComment = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const QChar next = i + 1 < text.size() ? text.at(i + 1) : QChar();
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
        } else if (c == QLatin1Char('(')) {
            open += QLatin1Char(')');
        } else if (c == QLatin1Char('[')) {
            open += QLatin1Char(']');
        } else if (c == QLatin1Char('{')) {
            open += QLatin1Char('}');
        } else if (c == QLatin1Char(')') || c == QLatin1Char(']') || c == QLatin1Char('}')) {
            if (open.isEmpty() || open.at(open.size() - 1) != c)
                return -1;
            open.chop(1);
        }
    }
    return open.size();
}

} // namespace

bool scriptAwaitsMoreInput(const QString& text)
{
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
    return atTheEnd && openBrackets(text) > 0;
}

QString scriptSyntaxError(const QString& text)
{
    const QScriptSyntaxCheckResult check = QScriptEngine::checkSyntax(text);
    if (check.state() != QScriptSyntaxCheckResult::Error)
        return QString();
    QString cause = check.errorMessage();
    if (cause.isEmpty()) {
        // The checker names no cause for most mistakes; the engine's parser does. The text becomes
        // the body of a new Function, which is parsed and never called, in an engine of its own.
        QScriptEngine parser;
        parser.globalObject().setProperty(QStringLiteral("source"), text);
        parser.evaluate(QStringLiteral("new Function(source)"));
        const QString thrown = parser.hasUncaughtException() ? parser.uncaughtException().toString() : QString();
        const QString prefix = QStringLiteral("SyntaxError: ");
        cause = thrown.startsWith(prefix) ? thrown.mid(prefix.size()) : QStringLiteral("Parse error");
    }
    return QStringLiteral("SyntaxError: %1 at line %2, column %3.")
        .arg(cause)
        .arg(check.errorLineNumber())
        .arg(check.errorColumnNumber());
}
