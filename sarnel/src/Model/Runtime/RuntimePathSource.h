#pragma once

#include <QString>

class QObject;

// The path the runtime knows a model object by: "bank:/" with a bank's name, "event:/" or
// "snapshot:/" with the folders and the name, "bus:/" with the routing path ("bus:/" alone for
// the project's master bus), "vca:/" with a VCA's name. Empty for anything else.
QString runtimePathOf(const QObject* modelObject);
