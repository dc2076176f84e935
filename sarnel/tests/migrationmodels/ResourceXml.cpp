/*
 * Loads XML files into XmlElement trees that callers search by element name. readXmlFile opens the
 * file and positions the stream on the root, then readElement fills that element and recurses into
 * its children.
 */
#include "ResourceXml.h"

#include "MigrationResources.h"

#include <QFile>
#include <QXmlStreamReader>

const char* const kModelFolder = ":/ManagedObjectModel";

// The pointers lead into `children`, so they hold only while that vector is unchanged.
std::vector<const XmlElement*> XmlElement::childrenNamed(const QString& childName) const
{
    std::vector<const XmlElement*> out;
    for (const XmlElement& child : children)
        if (child.name == childName)
            out.push_back(&child);
    return out;
}

// Appends to `out` without clearing it, a parent before its descendants; this element itself is
// not tested.
void XmlElement::collect(const QString& elementName, std::vector<const XmlElement*>& out) const
{
    for (const XmlElement& child : children) {
        if (child.name == elementName)
            out.push_back(&child);
        child.collect(elementName, out);
    }
}

namespace {

// Expects the reader on a start element and leaves it on the matching end element, so the caller's
// loop goes on to the next sibling.
void readElement(QXmlStreamReader& xml, XmlElement& element)
{
    element.name = xml.name().toString();
    for (const QXmlStreamAttribute& attribute : xml.attributes())
        element.attributes.insert(attribute.name().toString(), attribute.value().toString());
    while (xml.readNextStartElement()) {
        element.children.emplace_back();
        readElement(xml, element.children.back());
    }
}

} // namespace

bool readXmlFile(const QString& path, XmlElement& root, QString& error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("cannot open %1").arg(path);
        return false;
    }
    QXmlStreamReader xml(&file);
    root = XmlElement();
    if (!xml.readNextStartElement()) {
        error = QStringLiteral("%1: no root element (%2)").arg(path, xml.errorString());
        return false;
    }
    readElement(xml, root);
    // Anything after the root element must be well-formed too.
    while (!xml.atEnd())
        xml.readNext();
    // A syntax error inside readElement merely ends its loops, so it surfaces here, with `root`
    // partly filled.
    if (xml.hasError()) {
        error = QStringLiteral("%1:%2:%3: %4")
                    .arg(path)
                    .arg(xml.lineNumber())
                    .arg(xml.columnNumber())
                    .arg(xml.errorString());
        return false;
    }
    return true;
}

void ensureMigrationResources()
{
    // The static's initialiser runs on the first call only.
    static const bool once = [] {
        initMigrationResources();
        return true;
    }();
    (void)once;
}
