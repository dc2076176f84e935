#pragma once

class QByteArray;
class QCollator;
class QFont;
class QString;
class QStringList;

// The order in which the tool lists names (browser folders, buses, tags, sorts by name): that of the
// user's language ("Ä" beside "A" in German, after "Z" in Swedish; LC_ALL, LC_COLLATE, LANG, the
// first set), letter case aside.
QCollator nameCollator();

// Whether the two are equal, taking as long for every wrong text of one length, so that the time a check of a
// token or secret takes tells nothing of it.
bool equalInConstantTime(const QByteArray& a, const QByteArray& b);

// "an" before a, e, i, o, u or h (either case), else "a".
QString indefiniteArticle(const QString& word, bool capitalised);
// The word, with "s" appended when the count is 2 or more.
QString pluralize(const QString& word, int count);
// The spreadsheet-column label: 0 "A", 25 "Z", 26 "AA".
QString alphabeticLabel(int index);
// Fixed-point text: single-precision half-unit rounding, then the fraction is cut.
QString formatFixedPoint(double value, bool explicitSign, int decimals);
// Six decimals with trailing zeros and a trailing point removed.
QString formatNumberTrimmed(double value);
// "0x" and the address in 16 lower-case hexadecimal digits.
QString formatPointer(const void* pointer);
// Blanks added up to the width: Qt::AlignLeft appends, Qt::AlignRight prepends,
// Qt::AlignJustify centres (the odd blank on the right).
QString padText(const QString& text, int alignment, int width);
QString reverseText(const QString& text);
// Shortened for small displays: blanks go first, then lower-case vowels and parentheses
// from the end, then the text is cut.
QString abbreviateToLength(const QString& text, int maximumLength);
QString abbreviateToWidth(const QString& text, const QFont& font, int maximumWidth);

// A box names at most this many lines of a list (a project of thousands of events may give a line for
// each); the log holds every one.
constexpr int BoxListLines = 5;
// The first BoxListLines of the lines, and a count of the rest, which the log names.
QStringList boxListLines(const QStringList& lines);
