/*
 * Writes and reads a list of file paths as sibling XML elements; the caller supplies the enclosing
 * element.
 */
#include "ReportAttachments.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

void writeAttachmentElements(QXmlStreamWriter& xml, const QStringList& paths)
{
    for (const QString& path : paths) {
        xml.writeStartElement(QStringLiteral("Attachment"));
        xml.writeAttribute(QStringLiteral("Path"), path);
        xml.writeEndElement();
    }
}

QStringList readAttachmentElements(QXmlStreamReader& xml)
{
    QStringList paths;
    while (xml.readNextStartElement()) {
        if (xml.name() == QLatin1String("Attachment"))
            paths.append(xml.attributes().value(QStringLiteral("Path")).toString());
        // Moves to the element's end, so that the loop continues with the next sibling and not
        // with a child.
        xml.skipCurrentElement();
    }
    return paths;
}
