#pragma once

class QString;

// "<operating system name>; <processor architecture>".
QString operatingSystemDescription();
