#pragma once

#include <QDir>
#include <QString>

// Writes the example's audio files below the assets folder, every sample computed from the
// values of ExampleValues.h and a fixed seed, so that every run writes the same bytes. False
// with `error` set when a folder or file cannot be written.
bool writeExampleAudio(const QDir& assets, QString* error);
