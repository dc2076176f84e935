# Per-frame update services: DSP voices, metering, CPU meters, FFT objects, sound groups (sources of zevo_lowlevel and their tests).
