# Built-in effect units (sources of zevo_lowlevel and their tests).
