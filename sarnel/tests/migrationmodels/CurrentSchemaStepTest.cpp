// The last version step against the current schema it writes: the older schemas are not
// embedded yet, so of every step only this destination end can be checked.

#include "ResourceXml.h"
#include "SchemaDocument.h"
#include "SchemaResources.h"

#include <gtest/gtest.h>

TEST(CurrentSchemaStep, MappingsNameWhatTheCurrentSchemaHolds)
{
    ensureMigrationResources();
    initSchemaResources();
    const SchemaDocument& current = schemaDocument("main.model");
    ASSERT_TRUE(current.problems.isEmpty()) << current.problems.join("; ").toStdString();

    XmlElement step;
    QString error;
    ASSERT_TRUE(readXmlFile(
        QString::fromLatin1(kModelFolder) + "/Sarnel.01.08.00ToSarnel.01.09.00.mmodel", step, error))
        << error.toStdString();
    EXPECT_EQ(step.attribute("destination"), current.name);

    int number = 0;
    for (const XmlElement* mapping : step.childrenNamed("mapping")) {
        ++number;
        const QString source = mapping->attribute("source");
        SCOPED_TRACE(QStringLiteral("mapping %1 (%2)").arg(number).arg(source).toStdString());
        // Without a destination the object keeps its entity name.
        const QString destination
            = mapping->attribute("destination").isEmpty() ? source : mapping->attribute("destination");
        ASSERT_NE(current.entity(destination), nullptr) << destination.toStdString();
        const QStringList candidates = mapping->attribute("includeDerivedTypes") == "true"
            ? current.withDerived(destination)
            : QStringList { destination };

        std::vector<const XmlElement*> propertyMappings;
        mapping->collect("propertyMapping", propertyMappings);
        for (const XmlElement* propertyMapping : propertyMappings) {
            const QString to = propertyMapping->attribute("to");
            bool found = false;
            for (const QString& candidate : candidates)
                found = found || current.hasProperty(candidate, to);
            EXPECT_TRUE(found) << "no destination property " << to.toStdString();
        }
    }
}
