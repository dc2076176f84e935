#include "ScriptInput.h"

#include <QScriptEngine>
#include <QScriptSyntaxCheckResult>
#include <QSet>
#include <QStringList>
#include <QVector>

#include <algorithm>
#include <utility>

namespace {

bool isWordCharacter(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') || c == QLatin1Char('\\');
}

// A bracket open at some point of the text, with what its closing one tells of the slash after it.
struct Opener
{
    QChar closer;
    int at = 0;
    // After the closing bracket a slash starts a regular expression literal (the bracket closed a
    // condition, a block or the body of a function declaration) rather than dividing.
    bool literalAfter = false;
    // The bracket holds a function's parameters; the brace after it is the function's body.
    bool parameters = false;
    bool declaration = false;
};

struct RegexLiteral
{
    int at = 0;
    int bodyEnd = 0; // the closing slash
    int end = 0;     // after the flags
};

// What a scan of script text finds outside strings, comments and regular expression literals: the
// brackets left open at its end, the first bracket that closes one not open, a string, literal or
// comment left open (where it starts), and every literal.
struct ScriptScan
{
    QVector<Opener> open;
    int mismatchedAt = -1;
    int openStringAt = -1;
    int openLiteralAt = -1;
    int openCommentAt = -1;
    QVector<RegexLiteral> literals;
    // The blanks between tokens (none in a string, comment or literal).
    QVector<int> blanks;

    bool broken() const { return mismatchedAt >= 0 || openStringAt >= 0 || openLiteralAt >= 0; }
    bool leftOpen() const { return !broken() && (openCommentAt >= 0 || !open.isEmpty()); }
};

// Words after which a slash starts a literal: they end no expression.
const QSet<QString>& operatorWords()
{
    static const QSet<QString> words = { QStringLiteral("return"), QStringLiteral("typeof"), QStringLiteral("in"),
        QStringLiteral("instanceof"), QStringLiteral("new"), QStringLiteral("delete"), QStringLiteral("void"),
        QStringLiteral("throw"), QStringLiteral("case"), QStringLiteral("do"), QStringLiteral("else") };
    return words;
}

// Words whose parenthesis holds a condition or a head: a statement follows it.
const QSet<QString>& conditionWords()
{
    static const QSet<QString> words = { QStringLiteral("if"), QStringLiteral("while"), QStringLiteral("for"),
        QStringLiteral("with"), QStringLiteral("switch"), QStringLiteral("catch") };
    return words;
}

// Words after which a statement starts.
const QSet<QString>& statementWords()
{
    static const QSet<QString> words = { QStringLiteral("do"), QStringLiteral("else"), QStringLiteral("try"),
        QStringLiteral("finally") };
    return words;
}

// One pass over the text. Whether a slash starts a literal or divides is told by what precedes
// it, as the engine's grammar tells it: after an operand it divides; after an operator, a
// condition's parenthesis, a block or a function declaration it starts a literal.
ScriptScan scanScript(const QString& text)
{
    ScriptScan scan;
    const int size = text.size();
    bool literalAllowed = true;
    bool statementStart = true;
    QString lastWord;
    // A function keyword seen and its parameters not yet open; whether it stands as a statement.
    bool functionPending = false;
    bool functionDeclaration = false;
    // The parameters of a function just closed: its body brace comes next.
    bool bodyNext = false;
    bool bodyDeclaration = false;
    const auto at = [&](int i) { return i < size ? text.at(i) : QChar(); };
    for (int i = 0; i < size;) {
        const QChar c = text.at(i);
        const QChar next = at(i + 1);
        if (c.isSpace()) {
            if (c != QLatin1Char('\n'))
                scan.blanks.append(i);
            ++i;
            continue;
        }
        const bool wasBodyNext = bodyNext;
        bodyNext = false;
        if (c == QLatin1Char('/') && next == QLatin1Char('/')) {
            while (i < size && text.at(i) != QLatin1Char('\n'))
                ++i;
            bodyNext = wasBodyNext;
            continue;
        }
        if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            const int end = text.indexOf(QLatin1String("*/"), i + 2);
            if (end < 0) {
                scan.openCommentAt = i;
                break;
            }
            i = end + 2;
            bodyNext = wasBodyNext;
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            int j = i + 1;
            while (j < size && text.at(j) != c && text.at(j) != QLatin1Char('\n'))
                j += text.at(j) == QLatin1Char('\\') ? 2 : 1;
            if (j >= size || text.at(j) != c) {
                scan.openStringAt = i;
                break;
            }
            i = j + 1;
            literalAllowed = false;
            statementStart = false;
            lastWord.clear();
            continue;
        }
        if (c == QLatin1Char('/') && literalAllowed) {
            // The literal runs to the next slash on its line outside a character class and not
            // escaped, then its flags.
            bool inClass = false;
            int j = i + 1;
            for (; j < size && text.at(j) != QLatin1Char('\n'); ++j) {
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
            if (j >= size || text.at(j) != QLatin1Char('/')) {
                scan.openLiteralAt = i;
                break;
            }
            RegexLiteral literal;
            literal.at = i;
            literal.bodyEnd = j;
            int end = j + 1;
            while (end < size && isWordCharacter(text.at(end)))
                ++end;
            literal.end = end;
            scan.literals.append(literal);
            i = end;
            literalAllowed = false;
            statementStart = false;
            lastWord.clear();
            continue;
        }
        if (isWordCharacter(c) || (c == QLatin1Char('.') && next.isDigit())) {
            const bool number = c.isDigit() || c == QLatin1Char('.');
            int j = i;
            while (j < size) {
                const QChar w = text.at(j);
                const bool exponentSign = number && (w == QLatin1Char('+') || w == QLatin1Char('-')) && j > i
                    && (text.at(j - 1) == QLatin1Char('e') || text.at(j - 1) == QLatin1Char('E'))
                    && !text.mid(i, 2).startsWith(QLatin1String("0x"), Qt::CaseInsensitive);
                if (!(isWordCharacter(w) || (number && w == QLatin1Char('.')) || exponentSign))
                    break;
                ++j;
            }
            const QString word = number ? QString() : text.mid(i, j - i);
            if (word == QLatin1String("function")) {
                functionPending = true;
                functionDeclaration = statementStart;
            }
            literalAllowed = operatorWords().contains(word);
            statementStart = statementWords().contains(word);
            lastWord = word;
            i = j;
            continue;
        }
        const QString word = std::exchange(lastWord, QString());
        if (c == QLatin1Char('(') || c == QLatin1Char('[') || c == QLatin1Char('{')) {
            Opener opener;
            opener.at = i;
            if (c == QLatin1Char('(')) {
                opener.closer = QLatin1Char(')');
                opener.literalAfter = conditionWords().contains(word);
                opener.parameters = functionPending;
                opener.declaration = functionDeclaration;
                functionPending = false;
            } else if (c == QLatin1Char('[')) {
                opener.closer = QLatin1Char(']');
            } else {
                opener.closer = QLatin1Char('}');
                // A block, or a function's body, or else an object literal.
                opener.literalAfter = wasBodyNext ? bodyDeclaration : statementStart;
            }
            scan.open.append(opener);
            literalAllowed = true;
            statementStart = c == QLatin1Char('{') && (wasBodyNext || opener.literalAfter);
            ++i;
            continue;
        }
        if (c == QLatin1Char(')') || c == QLatin1Char(']') || c == QLatin1Char('}')) {
            if (scan.open.isEmpty() || scan.open.last().closer != c) {
                scan.mismatchedAt = i;
                break;
            }
            const Opener opener = scan.open.takeLast();
            literalAllowed = opener.literalAfter;
            statementStart = opener.literalAfter;
            if (opener.parameters) {
                bodyNext = true;
                bodyDeclaration = opener.declaration;
            }
            ++i;
            continue;
        }
        // An operator or separator; "a++ / 2" divides.
        if ((c == QLatin1Char('+') || c == QLatin1Char('-')) && next == c) {
            literalAllowed = false;
            statementStart = false;
            i += 2;
            continue;
        }
        literalAllowed = true;
        statementStart = c == QLatin1Char(';');
        ++i;
    }
    return scan;
}

// The engine's parser in an engine of its own, on text as the body of a new Function, which is
// never called: nothing of the text runs.
class Parser
{
public:
    struct Refusal
    {
        QString cause;
        int line = 0;
    };

    // Null cause when the text parses.
    Refusal refusal(const QString& text)
    {
        mEngine.globalObject().setProperty(QStringLiteral("source"), text);
        mEngine.evaluate(QStringLiteral("new Function(source)"));
        Refusal refused;
        if (!mEngine.hasUncaughtException())
            return refused;
        const QScriptValue exception = mEngine.uncaughtException();
        mEngine.clearExceptions();
        refused.cause = exception.toString();
        const QString prefix = QStringLiteral("SyntaxError: ");
        if (refused.cause.startsWith(prefix))
            refused.cause = refused.cause.mid(prefix.size());
        if (refused.cause.isEmpty())
            refused.cause = QStringLiteral("Parse error");
        refused.line = exception.property(QStringLiteral("lineNumber")).toInt32();
        return refused;
    }

    bool parses(const QString& text) { return refusal(text).cause.isNull(); }

    // What the engine's regular expression compiler says of the pattern and flags; null when it
    // takes them.
    QString regexRefusal(const QString& pattern, const QString& flags)
    {
        mEngine.globalObject().setProperty(QStringLiteral("pattern"), pattern);
        mEngine.globalObject().setProperty(QStringLiteral("flags"), flags);
        mEngine.evaluate(QStringLiteral("new RegExp(pattern, flags)"));
        if (!mEngine.hasUncaughtException())
            return QString();
        QString cause = mEngine.uncaughtException().toString();
        mEngine.clearExceptions();
        const QString prefix = QStringLiteral("SyntaxError: ");
        return cause.startsWith(prefix) ? cause.mid(prefix.size()) : cause;
    }

private:
    QScriptEngine mEngine;
};

// Line and column (from 1) of each position of a text.
class Positions
{
public:
    explicit Positions(const QString& text)
        : mText(text)
    {
        mLineStarts.append(0);
        for (int i = 0; i < text.size(); ++i) {
            if (text.at(i) == QLatin1Char('\n'))
                mLineStarts.append(i + 1);
        }
    }
    int lineOf(int at) const { return int(std::upper_bound(mLineStarts.begin(), mLineStarts.end(), at) - mLineStarts.begin()); }
    int columnOf(int at) const { return at - mLineStarts.at(lineOf(at) - 1) + 1; }
    int lines() const { return mLineStarts.size(); }
    // The first position of the line that is no blank, else its end.
    int firstOfLine(int line) const
    {
        int at = mLineStarts.at(qBound(1, line, lines()) - 1);
        while (at < mText.size() && mText.at(at) != QLatin1Char('\n') && mText.at(at).isSpace())
            ++at;
        return at;
    }

private:
    const QString& mText;
    QVector<int> mLineStarts;
};

QString syntaxError(const QString& cause, const Positions& positions, int at)
{
    return QStringLiteral("SyntaxError: %1 at line %2, column %3.")
        .arg(cause)
        .arg(positions.lineOf(at))
        .arg(positions.columnOf(at));
}

QString syntaxError(const QString& cause, int line, int column)
{
    return QStringLiteral("SyntaxError: %1 at line %2, column %3.").arg(cause).arg(line).arg(column);
}

// The first literal of text that parses whose flags or pattern the engine would refuse only when
// it runs into it (its compiler takes unknown flags for the parser's business and the parser for
// the compiler's, and makes one of a flag given twice).
QString literalError(const QString& text, const ScriptScan& scan, Parser& parser, const Positions& positions)
{
    for (const RegexLiteral& literal : scan.literals) {
        const QString flags = text.mid(literal.bodyEnd + 1, literal.end - literal.bodyEnd - 1);
        QString error;
        QSet<QChar> seen;
        for (int f = 0; f < flags.size() && error.isNull(); ++f) {
            const QChar flag = flags.at(f);
            const int at = literal.bodyEnd + 1 + f;
            if (seen.contains(flag))
                error = syntaxError(QStringLiteral("Regular expression flag \"%1\" given twice").arg(flag), positions, at);
            else if (!parser.regexRefusal(QString(), QString(flag)).isNull())
                error = syntaxError(QStringLiteral("Invalid regular expression flag \"%1\"").arg(flag), positions, at);
            seen.insert(flag);
        }
        if (error.isNull()) {
            const QString refused = parser.regexRefusal(text.mid(literal.at + 1, literal.bodyEnd - literal.at - 1), QString());
            if (!refused.isNull())
                error = syntaxError(refused, positions, literal.at);
        }
        // Only where the parser takes an operand there too: the slash was no division.
        if (!error.isNull() && parser.parses(text.left(literal.at) + QLatin1Char('0') + text.mid(literal.end)))
            return error;
    }
    return QString();
}

// Whether some ending closes what the text leaves open into a script that parses.
bool completes(const QString& text, const ScriptScan& scan, Parser& parser)
{
    QString closers;
    for (int i = scan.open.size() - 1; i >= 0; --i)
        closers += scan.open.at(i).closer;
    const QString start = QStringLiteral("\n") + (scan.openCommentAt >= 0 ? QStringLiteral("*/") : QString());
    static const QStringList operands
        = { QString(), QStringLiteral("0"), QStringLiteral(":0"), QStringLiteral("0:0") };
    static const QStringList statements
        = { QString(), QStringLiteral(";"), QStringLiteral(" while (0);"), QStringLiteral(" finally {}") };
    for (const QString& operand : operands) {
        for (const QString& statement : statements) {
            if (parser.parses(text + start + operand + closers + statement))
                return true;
        }
    }
    return false;
}

// What is wrong with text that does not parse, where.
QString describeRefusal(const QString& text, const ScriptScan& scan, const Parser::Refusal& refusal,
    const Positions& positions, Parser& parser)
{
    if (scan.openLiteralAt >= 0)
        return syntaxError(QStringLiteral("Unterminated regular expression literal"), positions, scan.openLiteralAt);
    const QScriptSyntaxCheckResult check = QScriptEngine::checkSyntax(text);
    if (check.state() == QScriptSyntaxCheckResult::Error && check.errorLineNumber() >= 1) {
        const QString cause = check.errorMessage().isEmpty() ? refusal.cause : check.errorMessage();
        return syntaxError(cause, check.errorLineNumber(), check.errorColumnNumber());
    }
    if (scan.openStringAt >= 0)
        return syntaxError(QStringLiteral("Unclosed string"), positions, scan.openStringAt);
    if (scan.mismatchedAt >= 0)
        return syntaxError(refusal.cause, positions, scan.mismatchedAt);
    // The parser names the line alone (past the last one for text that ends too early).
    if (refusal.line > positions.lines()) {
        int end = text.size();
        while (end > 0 && text.at(end - 1).isSpace())
            --end;
        return syntaxError(refusal.cause, positions, end);
    }
    // The place in the line: each blank between its tokens made a line break, the parser names the
    // token.
    const int lineStart = positions.firstOfLine(refusal.line);
    QVector<int> breaks;
    for (const int blank : scan.blanks) {
        if (blank > lineStart && !text.at(blank - 1).isSpace() && positions.lineOf(blank) == refusal.line)
            breaks.append(blank);
    }
    int at = lineStart;
    if (!breaks.isEmpty()) {
        QString broken = text;
        for (const int blank : breaks)
            broken[blank] = QLatin1Char('\n');
        const int token = parser.refusal(broken).line - refusal.line;
        if (token > 0 && token <= breaks.size())
            at = breaks.at(token - 1) + 1;
    }
    return syntaxError(refusal.cause, positions, at);
}

} // namespace

ScriptInputCheck checkScriptInput(const QString& text, bool ended)
{
    ScriptInputCheck check;
    if (text.trimmed().isEmpty())
        return check;
    const ScriptScan scan = scanScript(text);
    const Positions positions(text);
    Parser parser;
    const Parser::Refusal refusal = parser.refusal(text);
    if (refusal.cause.isNull()) {
        check.error = literalError(text, scan, parser, positions);
        check.state = check.error.isNull() ? ScriptInputCheck::Complete : ScriptInputCheck::Mistaken;
        return check;
    }
    if (scan.leftOpen() && completes(text, scan, parser)) {
        if (!ended) {
            check.state = ScriptInputCheck::AwaitsMore;
            return check;
        }
        check.state = ScriptInputCheck::Mistaken;
        check.error = scan.openCommentAt >= 0
            ? syntaxError(QStringLiteral("Unclosed comment"), positions, scan.openCommentAt)
            : syntaxError(QStringLiteral("Unclosed \"%1\"").arg(text.at(scan.open.last().at)), positions,
                scan.open.last().at);
        return check;
    }
    check.state = ScriptInputCheck::Mistaken;
    check.error = describeRefusal(text, scan, refusal, positions, parser);
    return check;
}

bool scriptAwaitsMoreInput(const QString& text)
{
    return checkScriptInput(text).state == ScriptInputCheck::AwaitsMore;
}

QString scriptSyntaxError(const QString& text)
{
    return checkScriptInput(text).error;
}
