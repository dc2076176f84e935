#pragma once

class QApplication;

// Reads the embedded style property table into the process-wide table.
void loadAppStyleTable();

// What every window of the tool depends on, made once before the first window opens: instant
// propagation of graphics-layout invalidation, the style table, the widget style, the fonts, the
// dark palette, the style sheet and the mouse-press counter that merges one gesture's edits. The
// windowed tool makes these at start, and the main of every test of its windows calls this too,
// so that the windows are tested as they run.
void initializeWindowing(QApplication& application);
