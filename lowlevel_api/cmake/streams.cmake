# Stream channels and the stream service (sources of zevo_lowlevel and their tests).
