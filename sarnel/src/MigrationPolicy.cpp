/*
 * Gives the optional hooks of a policy their defaults: configure() skips the element, prepare()
 * and finalize() do nothing.
 */
#include "MigrationPolicy.h"

#include <QXmlStreamReader>

MigrationPolicy::MigrationPolicy() = default;

MigrationPolicy::~MigrationPolicy() = default;

void MigrationPolicy::configure(QXmlStreamReader& xml)
{
    xml.skipCurrentElement();
}

void MigrationPolicy::prepare(MigrationContext&, const MigrationMapping&) { }

void MigrationPolicy::finalize(MigrationContext&) { }
