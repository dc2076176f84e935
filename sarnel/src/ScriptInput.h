#pragma once

#include <QString>

// How script text typed or sent so far stands: a whole script to run, the start of a longer one (a
// block, an argument list, an array, an object literal or a comment still open where the text
// ends), or a mistake that nothing typed after it can mend. The script terminal, the script server
// and the script files judge input alike with it, so that what one waits for the other does too.
// The engine's own parser decides; the engine's syntax checker, which takes several mistakes for
// text that goes on, only names causes and places.
struct ScriptInputCheck
{
    enum State { Complete, AwaitsMore, Mistaken };
    State state = Complete;
    // For a mistake: "SyntaxError: <cause> at line <n>, column <m>."; null otherwise.
    QString error;
};

// With `ended` set the text is all there will be: what still awaits more is a mistake, named by
// the construct left open.
ScriptInputCheck checkScriptInput(const QString& text, bool ended = false);

// Whether the text is the start of a longer script rather than a whole one or a mistake.
bool scriptAwaitsMoreInput(const QString& text);

// What is wrong with script text that does not parse, as "SyntaxError: <cause> at line <n>, column
// <m>."; null for text that parses or awaits more. Nothing of the text runs.
QString scriptSyntaxError(const QString& text);
