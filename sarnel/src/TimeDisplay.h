#pragma once

class QString;

// A time position in the tool's time display format: "mm:ss.mmm" below one hour, "hh:mm:ss"
// from one hour on (no milliseconds then). Widths pad and never cut.
QString timeDisplayText(double seconds);

// The seconds that a time display text gives: "m:s.z" (z a count of milliseconds) or "h:m:s",
// any group may be empty. Any other text gives `seconds` back unchanged.
double parseTimeDisplayText(const QString& text, double seconds);
