#pragma once

class QString;

// Whether script text typed or sent so far is the start of a longer script rather than a whole one
// or a mistake: a block, an argument list, an array or an object literal still open where the text
// ends. The script terminal and the script server judge input alike with it, so that what one waits
// for the other does too.
bool scriptAwaitsMoreInput(const QString& text);

// What is wrong with script text that does not parse, as "SyntaxError: <cause> at line <n>, column
// <m>."; null for text that parses or awaits more. Nothing of the text runs.
QString scriptSyntaxError(const QString& text);
