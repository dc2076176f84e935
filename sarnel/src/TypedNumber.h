#pragma once

#include <QString>

#include <optional>

class QLocale;

// Numbers as a designer types them: with the decimal separator of the locale the user runs the tool
// in (its own texts show points, which are read in every locale), with full-width or other Unicode
// digits and signs from an input method. The tool formats in the C locale, so the user's notation
// comes from the environment (LC_ALL, LC_NUMERIC, LANG, the first one set).
QLocale userNotationLocale();

// The text with every digit, sign, blank and the user's decimal separator in the C locale's form;
// letters (units) are folded to their plain forms and otherwise kept. A number that the user's
// notation and the tool's read differently is left so that nothing reads it (see below).
QString typedNumberNotation(const QString& text);

// Why the text cannot be read where a number in it means one thing in the user's notation and another
// in the tool's: where the point groups thousands (de_DE), "1.000" is one thousand, in the tool's
// texts it is one. Empty for every other text.
QString typedNumberAmbiguity(const QString& text);

// A text the tool wrote (its numbers with points), as the user would type it: each point between
// digits the user's decimal separator, so that it reads back as the number it shows.
QString userNotationOfToolText(const QString& text);

// The finite number the whole text names; none for anything else (NaN and infinities included).
std::optional<double> readTypedNumber(const QString& text);

// The whole number from `lowest` to `highest` the text names in the user's notation; none for
// anything else (a fraction, text, a number out of that range).
std::optional<long long> readTypedWholeNumber(const QString& text, long long lowest, long long highest);
