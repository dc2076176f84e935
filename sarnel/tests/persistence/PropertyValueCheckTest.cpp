// The check of stored values against the model, derived from what a project of every entity holds: each
// property whose descriptor gives a range gets values that are no finite number, huge and below the
// minimum, so that a property or descriptor kind added later is covered by itself; a numeric descriptor
// kind that gives no range fails the test.
#include "ProjectGraph.h"

#include "Model/NumericPropertyDescriptor.h"
#include "Model/PropertyDescriptor.h"
#include "Model/PropertyValueCheck.h"
#include "PropertyAccessorInterface.h"

#include <QSet>

#include <cmath>
#include <limits>

using namespace persistence_test;

namespace {

bool isNumeric(DataType::Type type)
{
    return type == DataType::Float || type == DataType::Double || type == DataType::Int || type == DataType::UInt;
}

bool holdsNonFinite(DataType::Type type)
{
    return type == DataType::Float || type == DataType::Double;
}

// One property of one object whose descriptor bounds it.
struct Ranged
{
    ManagedObject* object;
    QByteArray name;
    DataType::Type type;
    QString kind;
    PropertyValueRange range;
};

QString where(const Ranged& r)
{
    return r.object->entity()->name() + QLatin1Char('.') + QString::fromLatin1(r.name) + QStringLiteral(" (")
        + r.kind + QLatin1Char(')');
}

// Every property of the project's objects whose descriptor is numeric; a kind that gives no range is
// named in `uncovered`.
QList<Ranged> rangedProperties(const Project& project, QStringList* uncovered)
{
    QList<Ranged> result;
    for (Entity* entity : project.model->entities()) {
        for (ManagedObject* object : entity->instances(false)) {
            if (object->entity() != entity)
                continue;
            auto* accessors = qobject_cast<PropertyAccessorInterface*>(object);
            for (const ManagedProperty* property : object->properties()) {
                const PropertyDescription* description = property->description();
                if (!isNumeric(description->dataType))
                    continue;
                const auto* descriptor = accessors
                    ? qobject_cast<const NumericPropertyDescriptor*>(accessors->descriptor(description->name))
                    : nullptr;
                // A time or a position, which no descriptor bounds, has the range its class gives it.
                if (!descriptor) {
                    const PropertyValueRange stored = storedValueRange(*object, description->name);
                    if (stored.bounded)
                        result.append({ object, description->name, description->dataType, QStringLiteral("stored range"),
                            stored });
                    continue;
                }
                Ranged ranged { object, description->name, description->dataType,
                    QString::fromLatin1(descriptor->metaObject()->className()), descriptorRange(descriptor) };
                if (!ranged.range.bounded) {
                    if (!uncovered->contains(where(ranged)))
                        uncovered->append(where(ranged));
                    continue;
                }
                result.append(ranged);
            }
        }
    }
    return result;
}

// The cases every ranged property gets: what the check finds, and the value used instead of one outside.
struct Case
{
    const char* what;
    double value;
    PropertyValueFinding::Kind kind;
    double used;
};

QList<Case> casesFor(const Ranged& r)
{
    QList<Case> cases;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    if (holdsNonFinite(r.type)) {
        cases.append({ "NaN", nan, PropertyValueFinding::NotFinite, 0.0 });
        cases.append({ "+inf", inf, PropertyValueFinding::NotFinite, 0.0 });
        cases.append({ "-inf", -inf, PropertyValueFinding::NotFinite, 0.0 });
    }
    if (std::isfinite(r.range.maximum)) {
        // Huge, yet a value each numeric type holds.
        const double huge = r.type == DataType::Int || r.type == DataType::UInt ? 2.0e9 : 1.0e30;
        if (huge > r.range.maximum)
            cases.append({ "huge", huge, PropertyValueFinding::OutOfRange, r.range.maximum });
    }
    const double below = r.range.minimum - std::max(1.0, std::fabs(r.range.minimum));
    if (!(r.type == DataType::UInt && below < 0.0))
        cases.append({ "below the minimum", below, PropertyValueFinding::OutOfRange, r.range.minimum });
    return cases;
}

QList<PropertyValueFinding> findingsOf(const Ranged& r)
{
    QList<PropertyValueFinding> found;
    for (const PropertyValueFinding& finding : checkPropertyValues(*r.object)) {
        if (finding.property == r.name)
            found.append(finding);
    }
    return found;
}

} // namespace

class PropertyValueCheckTest : public PersistenceTest
{
};

TEST_F(PropertyValueCheckTest, EveryRangedPropertyFindsAndRefusesValuesItDoesNotTake)
{
    Project project(projectFolder());
    // The entities that share one slot with another (source-control providers) hold no numbers.
    buildFullProject(project);
    QStringList uncovered;
    const QList<Ranged> ranged = rangedProperties(project, &uncovered);
    EXPECT_EQ(uncovered.join(QLatin1Char('\n')).toStdString(), "") << "numeric descriptor kinds the check gives no range";
    QSet<QString> kinds;
    for (const Ranged& r : ranged)
        kinds.insert(r.kind);
    // Levels, pitch, times, percentages and whole numbers at least: the walk reached the model's objects.
    EXPECT_GE(kinds.size(), 5) << QStringList(kinds.values()).join(QStringLiteral(", ")).toStdString();
    // The times and positions of instruments, markers, regions and automation points among them.
    QSet<QString> timed;
    for (const Ranged& r : ranged) {
        if (r.kind == QLatin1String("stored range"))
            timed.insert(r.object->entity()->name() + QLatin1Char('.') + QString::fromLatin1(r.name));
    }
    EXPECT_GE(timed.size(), 8) << QStringList(timed.values()).join(QStringLiteral(", ")).toStdString();

    for (const Ranged& r : ranged) {
        ManagedProperty* property = r.object->property(r.name);
        const QVariant kept = property->storedValue();
        // A value inside the range draws no finding and no refusal.
        double inside = std::isfinite(r.range.maximum) ? (r.range.minimum + r.range.maximum) / 2 : r.range.minimum;
        // A whole number for an integer property, which takes no other.
        if (r.type != DataType::Float && r.type != DataType::Double)
            inside = std::floor(inside);
        EXPECT_TRUE(propertyValueRefusal(*r.object, r.name, inside).isEmpty()) << where(r).toStdString();
        for (const Case& c : casesFor(r)) {
            SCOPED_TRACE(where(r).toStdString() + " " + c.what);
            const QVariant value = r.type == DataType::Float ? QVariant(float(c.value))
                : r.type == DataType::Int                    ? QVariant(int(c.value))
                : r.type == DataType::UInt                   ? QVariant(uint(c.value))
                                                             : QVariant(c.value);
            const QString refusal = propertyValueRefusal(*r.object, r.name, value);
            EXPECT_TRUE(refusal.contains(QStringLiteral("The property %1 of ").arg(QString::fromLatin1(r.name))))
                << refusal.toStdString();
            property->applyValue(value);
            const QList<PropertyValueFinding> found = findingsOf(r);
            ASSERT_EQ(found.size(), 1);
            EXPECT_EQ(found.first().kind, c.kind);
            if (c.kind == PropertyValueFinding::OutOfRange) {
                EXPECT_EQ(found.first().usedValue(), c.used);
            }
            EXPECT_TRUE(found.first().text().contains(QStringLiteral("gives the property %1 of %2")
                                                          .arg(QString::fromLatin1(r.name), r.object->entity()->name())))
                << found.first().text().toStdString();
            property->applyValue(kept);
        }
        EXPECT_TRUE(findingsOf(r).isEmpty()) << where(r).toStdString();
    }
}

// What a file gives outside a range opens as the range's end and is noted once; a value that is no
// number opens as it is, for the validation and the build to refuse.
TEST_F(PropertyValueCheckTest, AFileValueOutsideItsRangeOpensAsTheRangesEndAndIsNoted)
{
    struct Expected
    {
        QUuid id;
        QByteArray name;
        QString entity;
        double value;
        bool finite;
        // Whether the object's descriptor is one its class shares: one of the object's own may be made
        // again from its other values after the file is read (a plug-in parameter's bounds), and the
        // open took the value against the range it had then.
        bool shared;
    };
    QList<Expected> expected;
    {
        Project project(projectFolder());
        // The entities that share one slot with another (source-control providers) hold no numbers.
        buildFullProject(project);
        QStringList uncovered;
        int n = 0;
        QSet<QPair<QUuid, QByteArray>> seen;
        const QList<Ranged> ranged = rangedProperties(project, &uncovered);
        // The descriptor of a ranged property; none for a range its class gives, which no object makes again.
        const auto descriptorOf = [](const Ranged& r) -> const PropertyDescriptor* {
            auto* accessors = qobject_cast<PropertyAccessorInterface*>(r.object);
            return accessors ? accessors->descriptor(r.name) : nullptr;
        };
        QHash<const PropertyDescriptor*, int> holders;
        for (const Ranged& r : ranged)
            ++holders[descriptorOf(r)];
        for (const Ranged& r : ranged) {
            // Only what a file of the project holds is read as it opens; a property is given one odd value.
            if (r.object->entity()->isGlobal() || !r.object->fileMapper()
                || r.object->property(r.name)->description()->storageType != StorageType::Persistent
                || seen.contains({ r.object->id(), r.name }))
                continue;
            seen.insert({ r.object->id(), r.name });
            const QList<Case> cases = casesFor(r);
            const Case& c = cases.at(n++ % cases.size());
            const QVariant value = r.type == DataType::Float ? QVariant(float(c.value))
                : r.type == DataType::Int                    ? QVariant(int(c.value))
                : r.type == DataType::UInt                   ? QVariant(uint(c.value))
                                                             : QVariant(c.value);
            r.object->property(r.name)->applyValue(value);
            expected.append({ r.object->id(), r.name, r.object->entity()->name(),
                c.kind == PropertyValueFinding::OutOfRange ? c.used : c.value, c.kind == PropertyValueFinding::OutOfRange,
                !descriptorOf(r) || holders.value(descriptorOf(r)) > 1 });
        }
        ASSERT_FALSE(expected.isEmpty());
        ASSERT_TRUE(project.unit->save()) << mBoxes.texts.join(QStringLiteral("\n")).toStdString();
    }
    Project reopened(projectFolder());
    ASSERT_NO_THROW(reopened.registry()->load());
    int finite = 0;
    int followed = 0;
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.entity.toStdString() + "." + e.name.toStdString());
        ManagedObject* object = reopened.registry()->loadObjectWithId(e.id);
        ASSERT_NE(object, nullptr);
        object->ensureLoaded();
        const double value = object->property(e.name)->value().toDouble();
        if (e.finite) {
            ++finite;
            if (!e.shared) {
                ++followed;
                continue;
            }
            EXPECT_EQ(value, e.value);
        } else if (std::isnan(e.value)) {
            EXPECT_TRUE(std::isnan(value)) << value;
        } else {
            EXPECT_EQ(value, e.value);
        }
    }
    const QStringList noted = reopened.registry()->valueFindings();
    EXPECT_GE(noted.size(), finite - followed) << noted.join(QLatin1Char('\n')).toStdString();
    EXPECT_LE(noted.size(), finite) << noted.join(QLatin1Char('\n')).toStdString();
    // Levels and pitches of every strip, sound and effect at least hold descriptors their class shares.
    EXPECT_GE(finite - followed, 20) << followed << " of " << finite;
    for (const QString& line : noted)
        EXPECT_TRUE(line.contains(QStringLiteral(", outside its range "))) << line.toStdString();
    EXPECT_EQ(nonFiniteValueLines(reopened.registry()).size(), expected.size() - finite);
}
