#pragma once

class QString;

// A time position in the tool's time display format: minutes, seconds and milliseconds
// ("m:ss.mmm"), with hours in front from one hour on.
QString timeDisplayText(double seconds);
