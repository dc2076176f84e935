// A script's edits on an open copy of the example, one for each relationship the schema declares of each class
// the example holds, and of each class a script makes: the first destination removed, another object of its
// class added, the to-one set to another. Each edit is refused with its reason and leaves the model as it was,
// or is taken without taking any object out of the project; and what the script then saves opens again as the
// same model, object by object, and passes the validation.
#include "ScriptTestSupport.h"

#include "Entity.h"
#include "ManagedObjectChangeBatch.h"
#include "ExampleProjectWriter.h"
#include "ManagedObject.h"
#include "ManagedObjectDataSetRegistry.h"
#include "ManagedObjectFileMapper.h"
#include "ManagedProperty.h"
#include "ManagedRelationship.h"
#include "Model/Event.h"
#include "Model/EventSound.h"
#include "Model/Plugin.h"
#include "Model/PluginParameters.h"
#include "Model.h"
#include "Model/PropertyValueCheck.h"
#include "ModelCheck.h"
#include "ProjectValidator.h"
#include "QueuedSignalLog.h"
#include "PropertyAccessorInterface.h"
#include "PropertyDescription.h"
#include "RelationshipDescription.h"
#include "Scripting/ManagedRelationshipScriptPrototype.h"
#include "Scripting/ScriptConversions.h"
#include "Workspace.h"
#include "copy_folder.h"

#include <QDirIterator>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace zevo_test_paths {
extern const char EXAMPLE_PROJECT_PATH[];
extern const char PLUGIN_LIBRARIES[];
}

namespace {

using ModelDump = QMap<QUuid, QString>;

// Every object of the project's graph with its stored values and links (each file read in full first).
ModelDump dumpModel(ManagedObjectDataSet& dataSet)
{
    for (ManagedObjectFileMapper* mapper : dataSet.registry()->fileMappers()) {
        if (ManagedObject* root = mapper->topLevelObject())
            root->ensureLoaded();
    }
    ModelDump dump;
    for (ManagedObject* object : dataSet.model()->entity(QStringLiteral("ManagedObject"))->instances(true)) {
        if (!object->entity() || !object->isInGraph())
            continue;
        QStringList lines { object->entity()->name() };
        for (ManagedProperty* property : object->properties()) {
            if (property->description()->storageType == StorageType::Persistent)
                lines.append(QStringLiteral("%1 = %2").arg(
                    QString::fromLatin1(property->description()->name), property->value().toString()));
        }
        for (ManagedRelationship* relationship : object->relationships()) {
            if (relationship->description()->storageType != StorageType::Persistent)
                continue;
            QStringList ids;
            for (ManagedObject* destination : relationship->destinations(true)) {
                if (destination && destination->entity() && destination->isInGraph())
                    ids.append(destination->id().toString());
            }
            if (relationship->kind() != ManagedRelationship::OrderedToMany)
                ids.sort();
            lines.append(QStringLiteral("%1 -> %2")
                             .arg(QString::fromLatin1(relationship->name()), ids.join(QLatin1Char(' '))));
        }
        dump.insert(object->id(), lines.join(QLatin1Char('\n')));
    }
    return dump;
}

// The objects whose entries differ, each with both entries (the first few).
QString dumpDifferences(const ModelDump& expected, const ModelDump& actual)
{
    QStringList lines;
    QSet<QUuid> ids;
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        ids.insert(it.key());
    for (auto it = actual.cbegin(); it != actual.cend(); ++it)
        ids.insert(it.key());
    for (const QUuid& id : ids) {
        const QString wanted = expected.value(id, QStringLiteral("(none)"));
        const QString got = actual.value(id, QStringLiteral("(none)"));
        if (wanted != got && lines.size() < 8)
            lines.append(
                QStringLiteral("%1:\n  was: %2\n  now: %3")
                    .arg(id.toString(), QString(wanted).replace(QLatin1Char('\n'), QStringLiteral("; ")),
                        QString(got).replace(QLatin1Char('\n'), QStringLiteral("; "))));
    }
    return lines.join(QLatin1Char('\n'));
}

// What a run of edits was answered: the counts, and the edits taken since the last save.
struct Tally
{
    int refused = 0;
    int taken = 0;
    QStringList pending;
};

QString scriptOf(const QUuid& owner, const QByteArray& relationship, const char* operation,
    const ManagedObject* destination)
{
    const QString target = destination
        ? QStringLiteral("sarnel.project.lookup('%1')").arg(destination->id().toString())
        : QStringLiteral("null");
    const QString name = QString::fromLatin1(relationship);
    const QString object = QStringLiteral("sarnel.project.lookup('%1')").arg(owner.toString());
    if (qstrcmp(operation, "set") == 0)
        return QStringLiteral("%1['%2'] = %3;").arg(object, name, target);
    return QStringLiteral("%1.relationships['%2'].%3(%4);")
        .arg(object, name, QString::fromLatin1(operation), target);
}

// The objects that hold the object, directly or through others (each side a holder cascades to).
QSet<ManagedObject*> holdersOf(ManagedObject* object)
{
    QSet<ManagedObject*> holders;
    QList<ManagedObject*> work { object };
    while (!work.isEmpty()) {
        ManagedObject* each = work.takeLast();
        for (ManagedRelationship* relationship : each->relationships()) {
            for (ManagedObject* destination : relationship->destinations(true)) {
                const ManagedRelationship* inverse = destination ? relationship->inverseRelationship(destination) : nullptr;
                if (inverse && inverse->description()->nullifyBehavior == NullifyBehavior::Cascade
                    && !holders.contains(destination)) {
                    holders.insert(destination);
                    work.append(destination);
                }
            }
        }
    }
    return holders;
}

// Whether linking the two would make an event play itself: an event sound given as its nested event one that
// holds it or plays one that does (no build takes such an event; the tool's own commands never make one).
bool nestsItsEvent(ManagedObject* object, ManagedObject* other)
{
    if (qobject_cast<Event*>(object))
        std::swap(object, other);
    const auto* nested = qobject_cast<Event*>(other);
    if (!nested || !qobject_cast<EventSound*>(object))
        return false;
    for (ManagedObject* holder : holdersOf(object)) {
        const auto* event = qobject_cast<Event*>(holder);
        if (event && nested->refersTo(event))
            return true;
    }
    return false;
}

// Every file of the folder with its bytes.
QMap<QString, QByteArray> folderBytes(const QString& folder)
{
    QMap<QString, QByteArray> bytes;
    QDirIterator files(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        bytes.insert(file.fileName(), file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)"));
    }
    return bytes;
}

// Whether the object has a number property of the name that it describes (what a snapshot can set).
bool setsNumber(ManagedObject* object, const QString& name)
{
    const ManagedProperty* property = object->property(name.toLatin1());
    const DataType::Type type = property ? property->description()->dataType : DataType::Invalid;
    auto* accessors = qobject_cast<PropertyAccessorInterface*>(object);
    return (type == DataType::Float || type == DataType::Double) && accessors
        && accessors->descriptor(name.toLatin1());
}

class ScriptEditRoundTripTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(userData.isValid());
        ASSERT_TRUE(folder.isValid());
        qputenv("LOCALAPPDATA", userData.path().toUtf8());
        loadProjectModel();
        ASSERT_TRUE(
            ZevoTest::copyFolder(QString::fromUtf8(zevo_test_paths::EXAMPLE_PROJECT_PATH), folder.path()));
        QString error;
        ASSERT_TRUE(
            placeExamplePlugins(folder.path(), QString::fromUtf8(zevo_test_paths::PLUGIN_LIBRARIES), &error))
            << error.toStdString();
        dataSet = std::make_unique<WorkspaceDataSet>(exampleProjectFile(folder.path()), nullptr);
        ASSERT_NE(dataSet->workspace(), nullptr);
        ASSERT_NE(dataSet->scriptSystem()->engine(), nullptr);
    }

    void TearDown() override { dataSet.reset(); }

    // Makes an object of the class by script, kept in the script's `made`: its expression there ("made['<id>']"), or
    // empty when the script refuses to make one (its reason in `refusal`, when given).
    QString makeByScript(const QString& className, QString* refusal = nullptr) const
    {
        QScriptEngine* engine = dataSet->scriptSystem()->engine();
        const QString id = engine->evaluate(QStringLiteral(
            "(function() { var o = sarnel.project.create('%1'); made[o.id] = o; return o.id; })()").arg(className))
                               .toString();
        if (engine->hasUncaughtException()) {
            if (refusal)
                *refusal = engine->uncaughtException().toString();
            engine->clearExceptions();
            return QString();
        }
        return QStringLiteral("made['%1']").arg(id);
    }
    // The uncaught exception's text, or empty when the script ran through.
    QString run(const QString& script) const
    {
        QScriptEngine* engine = dataSet->scriptSystem()->engine();
        engine->evaluate(script);
        if (!engine->hasUncaughtException())
            return QString();
        const QString text = engine->uncaughtException().toString();
        engine->clearExceptions();
        return text.isEmpty() ? QStringLiteral("(an exception without a text)") : text;
    }

    // Saves through the script, opens a copy of what was saved and compares it with the model; validates the
    // copy.
    void expectSavedAsIs(const QStringList& edits)
    {
        const std::string done = edits.join(QLatin1Char('\n')).toStdString();
        ASSERT_EQ(
            run(QStringLiteral("if (!sarnel.project.save()) throw new Error('the save failed');")), QString())
            << done;
        const ModelDump live = dumpModel(*dataSet);
        QTemporaryDir copy;
        ASSERT_TRUE(ZevoTest::copyFolder(folder.path(), copy.path()));
        WorkspaceDataSet reopened(exampleProjectFile(copy.path()), nullptr);
        ASSERT_NE(reopened.workspace(), nullptr) << done;
        const ModelDump read = dumpModel(reopened);
        EXPECT_EQ(read.size(), live.size()) << done;
        const QString differences = dumpDifferences(live, read);
        EXPECT_TRUE(differences.isEmpty()) << "after the edits\n"
                                           << done << "\nthe open reads:\n"
                                           << differences.toStdString();
        ProjectValidator validator(reopened.workspace());
        // The validator speaks from its own thread: its calls are taken on this one, so that a run that
        // ends before the wait is still seen ending.
        QueuedSignalLog errors(&validator, &ProjectValidator::error);
        QueuedSignalLog warnings(&validator, &ProjectValidator::warning);
        QueuedSignalLog finished(&validator, &ProjectValidator::finished);
        validator.start();
        ASSERT_TRUE(finished.wait(120000));
        QStringList texts;
        for (const QVariantList& each : errors.calls())
            texts.append(each.value(0).toString());
        // A value the open found outside its range was read back as the range's end, not as saved.
        for (const QVariantList& each : warnings.calls()) {
            if (each.value(0).toString().contains(QLatin1String("outside their ranges")))
                texts.append(each.value(0).toString());
        }
        EXPECT_TRUE(validator.result() && texts.isEmpty()) << "after the edits\n"
                                                           << done << "\nthe validation finds:\n"
                                                           << texts.join(QLatin1Char('\n')).toStdString();
        ++saves;
    }

    // Each relationship of the owner's class given its edits: the first destination removed, another object of
    // its class (from `all`, in their order) added, the to-one set to another. An edit is refused with its
    // reason and changes nothing, or is taken without taking any object out of the project; every 40 taken
    // are saved and read back.
    void editEachRelationship(const Entity& entity, const QUuid& ownerId, const QList<ManagedObject*>& all,
        ModelDump& state, Tally& tally)
    {
        for (const RelationshipDescription* description : entity.relationships()) {
            const QByteArray name = description->name;
            // The edits of this relationship, each chosen on the model as it is when its turn comes.
            for (const char* operation : { "remove", "add", "set" }) {
                ManagedObject* object = dataSet->registry()->loadObjectWithId(ownerId);
                ManagedRelationship* relationship
                    = object && object->isInGraph() ? object->relationship(name) : nullptr;
                if (!relationship)
                    continue;
                const bool toOne = relationship->isToOne();
                const QList<ManagedObject*> current
                    = ManagedRelationshipScriptPrototype::scriptDestinations(relationship);
                ManagedObject* destination = nullptr;
                if (qstrcmp(operation, "remove") == 0) {
                    destination = current.value(0);
                } else if (toOne == (qstrcmp(operation, "set") == 0)) {
                    for (ManagedObject* candidate : qAsConst(all)) {
                        if (candidate != object && candidate->isInGraph() && !current.contains(candidate)
                            && model_check::isA(candidate->entity(), description->destinationEntity)
                            && !nestsItsEvent(object, candidate)) {
                            destination = candidate;
                            break;
                        }
                    }
                }
                if (!destination)
                    continue;
                const QString edit
                    = QStringLiteral("%1.%2 %3 %4")
                          .arg(entity.name(), QString::fromLatin1(name), QString::fromLatin1(operation),
                              model_check::objectText(destination));
                SCOPED_TRACE(edit.toStdString());
                const ModelDump before = state;
                const QString refusal = run(scriptOf(ownerId, name, operation, destination));
                const ModelDump after = dumpModel(*dataSet);
                state = after;
                if (!refusal.isEmpty()) {
                    ++tally.refused;
                    EXPECT_TRUE(dumpDifferences(before, after).isEmpty())
                        << "refused (" << refusal.toStdString() << ") yet changed:\n"
                        << dumpDifferences(before, after).toStdString();
                    continue;
                }
                ++tally.taken;
                tally.pending.append(edit);
                QStringList left;
                for (auto it = before.cbegin(); it != before.cend(); ++it) {
                    if (!after.contains(it.key()))
                        left.append(it.value().section(QLatin1Char('\n'), 0, 0) + QLatin1Char(' ')
                            + it.key().toString());
                }
                EXPECT_TRUE(left.isEmpty()) << "taken, and these objects left the project:\n"
                                            << left.join(QLatin1Char('\n')).toStdString();
                if (tally.pending.size() == 40) {
                    expectSavedAsIs(tally.pending);
                    tally.pending.clear();
                }
            }
        }
    }

    // Each stored number of the object given the ends of its range, numbers around them and past what its type
    // holds (its properties in their order, or from the last back): refused with its reason and left as it
    // was, or taken as given; every 200 taken are saved and read back.
    void editEachNumber(const QUuid& id, bool reverse, Tally& tally, int& properties, int& floats)
    {
        const double floatMaximum = double(std::numeric_limits<float>::max());
        ManagedObject* object = dataSet->registry()->loadObjectWithId(id);
        ASSERT_NE(object, nullptr);
        QVector<ManagedProperty*> inOrder = object->properties();
        if (reverse)
            std::reverse(inOrder.begin(), inOrder.end());
        for (const ManagedProperty* property : qAsConst(inOrder)) {
            const PropertyDescription* description = property->description();
            const DataType::Type type = description->dataType;
            if (description->storageType != StorageType::Persistent
                || !(type == DataType::Float || type == DataType::Double || type == DataType::Int
                    || type == DataType::UInt))
                continue;
            properties += reverse ? 0 : 1;
            const bool isFloat = type == DataType::Float || type == DataType::Double;
            floats += isFloat && !reverse ? 1 : 0;
            const PropertyValueRange range = propertyRange(*object, description->name);
            QList<double> values;
            if (range.bounded)
                values << range.minimum << range.maximum;
            // Zero last: the next round meets the values as a designer leaves them, not at their
            // extremes.
            values << 100 << 200 << -100 << 1e6 << floatMaximum
                   << std::nextafter(floatMaximum, 2 * floatMaximum) << 1e300 << -1e300
                   << std::numeric_limits<double>::quiet_NaN() << std::numeric_limits<double>::infinity()
                   << 0;
            const QString name = QString::fromLatin1(description->name);
            for (double value : qAsConst(values)) {
                const QString edit
                    = QStringLiteral("%1.%2 = %3").arg(object->entity()->name(), name, valueText(value));
                SCOPED_TRACE(edit.toStdString());
                ManagedObject* live = dataSet->registry()->loadObjectWithId(id);
                ASSERT_NE(live, nullptr);
                const QVariant before = live->property(description->name)->value();
                const QString literal = std::isnan(value) ? QStringLiteral("NaN")
                    : std::isinf(value)                   ? QStringLiteral("Infinity")
                                                          : QString::number(value, 'g', 17);
                const QString refusal = run(QStringLiteral("sarnel.project.lookup('%1')['%2'] = %3;")
                                                .arg(id.toString(), name, literal));
                const QVariant after = live->property(description->name)->value();
                if (!refusal.isEmpty()) {
                    ++tally.refused;
                    EXPECT_EQ(after, before) << "refused (" << refusal.toStdString() << ") yet changed";
                    continue;
                }
                ++tally.taken;
                tally.pending.append(edit);
                // What is taken is a finite number the property's type holds, kept as given.
                EXPECT_TRUE(std::isfinite(after.toDouble())) << after.toString().toStdString();
                if (isFloat) {
                    EXPECT_LE(std::fabs(after.toDouble()), floatMaximum);
                }
                // A float keeps the 24 bits of its fraction.
                EXPECT_NEAR(
                    after.toDouble(), value, std::fabs(value) * (type == DataType::Float ? 1e-7 : 1e-15))
                    << "taken as " << after.toString().toStdString();
                if (tally.pending.size() == 200) {
                    expectSavedAsIs(tally.pending);
                    tally.pending.clear();
                }
            }
        }
    }

    // Each stored value that is no number given another of its kind (a switch turned, a text, the next choice,
    // a colour, a list of texts): refused with its reason and left as it was, or taken and read back as given.
    void editEachOtherValue(const QUuid& id, Tally& tally)
    {
        ManagedObject* object = dataSet->registry()->loadObjectWithId(id);
        ASSERT_NE(object, nullptr);
        for (const ManagedProperty* property : object->properties()) {
            const PropertyDescription* description = property->description();
            if (description->storageType != StorageType::Persistent)
                continue;
            const QVariant before = property->value();
            QString literal;
            switch (description->dataType) {
            case DataType::Bool:
                literal = before.toBool() ? QStringLiteral("false") : QStringLiteral("true");
                break;
            case DataType::String:
                // An audio file's path names a file the designer put in the assets folder, as a copy of
                // one of the example's: a path no file holds is what the validation names as missing.
                if (description->name == "assetPath" && model_check::isA(object->entity(), object->model()->entity(QStringLiteral("Asset")))) {
                    const QString path = QStringLiteral("Made by a script %1.wav").arg(++texts);
                    const QDir assets(QDir(folder.path()).filePath(QStringLiteral("Assets")));
                    if (!QFile::copy(assets.filePath(QStringLiteral("SFX/Beep.wav")), assets.filePath(path)))
                        ADD_FAILURE() << "cannot copy an audio file to " << path.toStdString();
                    literal = QStringLiteral("'%1'").arg(path);
                } else {
                    literal = QStringLiteral("'Made by a script %1'").arg(++texts);
                }
                break;
            case DataType::Enum:
            case DataType::Flags:
                literal = QString::number(before.toInt() == 1 ? 0 : 1);
                break;
            case DataType::Color:
                literal = QStringLiteral("'#336699'");
                break;
            case DataType::StringList:
                literal = QStringLiteral("['one', 'two']");
                break;
            default:
                continue;
            }
            const QString name = QString::fromLatin1(description->name);
            const QString edit = QStringLiteral("%1.%2 = %3").arg(object->entity()->name(), name, literal);
            SCOPED_TRACE(edit.toStdString());
            const QString refusal
                = run(QStringLiteral("sarnel.project.lookup('%1')['%2'] = %3;").arg(id.toString(), name, literal));
            const QVariant after = object->property(description->name)->value();
            if (!refusal.isEmpty()) {
                ++tally.refused;
                EXPECT_EQ(after, before) << "refused (" << refusal.toStdString() << ") yet changed";
                continue;
            }
            ++tally.taken;
            tally.pending.append(edit);
        }
    }

    QTemporaryDir userData;
    QTemporaryDir folder;
    std::unique_ptr<WorkspaceDataSet> dataSet;
    BoxRecorder boxes;
    int saves = 0;
    int texts = 0;
};

} // namespace

TEST_F(ScriptEditRoundTripTest, EveryRelationshipEditIsRefusedWithItsReasonOrSavedAndReadBackWhole)
{
    Model* model = dataSet->model();
    const ModelDump opened = dumpModel(*dataSet);
    // The objects of the graph by class, each class's in the order of their ids.
    QMap<QString, QList<ManagedObject*>> byEntity;
    QList<ManagedObject*> all;
    for (ManagedObject* object : model->entity(QStringLiteral("ManagedObject"))->instances(true)) {
        if (object->entity() && object->isInGraph())
            all.append(object);
    }
    std::sort(all.begin(), all.end(),
        [](ManagedObject* a, ManagedObject* b) { return a->id().toString() < b->id().toString(); });
    for (ManagedObject* object : qAsConst(all))
        byEntity[object->entity()->name()].append(object);

    QList<Entity*> entities = model->entities().values();
    std::sort(entities.begin(), entities.end(), [](Entity* a, Entity* b) { return a->name() < b->name(); });
    int relationships = 0;
    Tally tally;
    QStringList absent;
    ModelDump state = opened;
    for (Entity* entity : qAsConst(entities)) {
        if (entity->isAbstract() || entity->relationships().isEmpty())
            continue;
        ManagedObject* owner = byEntity.value(entity->name()).value(0);
        if (!owner) {
            absent.append(entity->name());
            continue;
        }
        relationships += entity->relationships().size();
        editEachRelationship(*entity, owner->id(), all, state, tally);
    }
    expectSavedAsIs(tally.pending);
    // The table reached every class the example holds, and its edits went both ways.
    EXPECT_GT(relationships, 100);
    EXPECT_GT(tally.refused, 20);
    EXPECT_GT(tally.taken, 20);
    EXPECT_FALSE(opened.isEmpty());
    std::cout << "relationships " << relationships << ", edits refused " << tally.refused << ", taken " << tally.taken
              << ", saves " << saves << "; classes the example does not hold: " << absent.size() << std::endl;
}

// Each number property of each class the example holds given by a script the ends of its range, numbers
// around them and past what its type holds: each value is refused with its reason and leaves the property as
// it was, or is taken as given; and what the script then saves opens again as the same model and passes the
// validation (a range that moved past another value of the object would read that one back as its end).
TEST_F(ScriptEditRoundTripTest, EveryNumberValueIsRefusedWithItsReasonOrSavedAndReadBackAsGiven)
{
    Model* model = dataSet->model();
    const ModelDump opened = dumpModel(*dataSet);
    QMap<QString, ManagedObject*> firstOfEntity;
    QList<ManagedObject*> all;
    for (ManagedObject* object : model->entity(QStringLiteral("ManagedObject"))->instances(true)) {
        if (object->entity() && object->isInGraph())
            all.append(object);
    }
    std::sort(all.begin(), all.end(),
        [](ManagedObject* a, ManagedObject* b) { return a->id().toString() < b->id().toString(); });
    for (ManagedObject* object : qAsConst(all)) {
        if (!firstOfEntity.contains(object->entity()->name()))
            firstOfEntity.insert(object->entity()->name(), object);
    }
    int properties = 0;
    int floats = 0;
    Tally tally;
    // Two rounds, the second from the last property back: a value whose range follows another (an initial
    // value between a minimum and a maximum) meets that one both before and after it changed.
    for (int round = 0; round < 2; ++round) {
        for (ManagedObject* object : qAsConst(firstOfEntity))
            editEachNumber(object->id(), round == 1, tally, properties, floats);
    }
    // A range moved past the value it holds: each class with a minimum, a maximum and an initial value has
    // its range set to lie above that value, the maximum first.
    for (ManagedObject* object : qAsConst(firstOfEntity)) {
        if (!object->property("minimum") || !object->property("maximum") || !object->property("initialValue"))
            continue;
        const double initial = object->property("initialValue")->value().toDouble();
        for (const auto& [name, value] :
            { std::make_pair("maximum", initial + 200), std::make_pair("minimum", initial + 100) }) {
            const QString edit
                = QStringLiteral("%1.%2 = %3").arg(object->entity()->name(), QLatin1String(name)).arg(value);
            SCOPED_TRACE(edit.toStdString());
            const QString refusal = run(QStringLiteral("sarnel.project.lookup('%1')['%2'] = %3;")
                                            .arg(object->id().toString(), QLatin1String(name))
                                            .arg(value));
            if (refusal.isEmpty())
                tally.pending.append(edit);
            else
                ++tally.refused;
        }
    }
    expectSavedAsIs(tally.pending);
    EXPECT_GT(floats, 100);
    EXPECT_GT(tally.refused, 100);
    EXPECT_GT(tally.taken, 100);
    EXPECT_FALSE(opened.isEmpty());
    std::cout << "number properties " << properties << " (fractional " << floats << "), values refused "
              << tally.refused << ", taken " << tally.taken << ", saves " << saves << std::endl;
}

// Each class the schema declares that a script may make, made by a script as a designer makes one: placed in
// the project through the links it needs (its required links and, when none holds it yet, a link to an owner),
// to objects of the example or to objects made before it, then again inside an event it made; then each of its
// values and links edited as above. What the script saves, after the placing and after the edits, opens again
// as the same model, object by object, and passes the validation. The classes come from the schema, so a new
// one joins by itself: each reaches the project or is named below with the reason it cannot.
TEST_F(ScriptEditRoundTripTest, EveryClassAScriptMakesIsPlacedEditedSavedAndReadBackWhole)
{
    Model* model = dataSet->model();
    QScriptEngine* engine = dataSet->scriptSystem()->engine();
    // The objects of the graph in the order of their ids, those made joining at the end.
    QList<ManagedObject*> pool;
    for (ManagedObject* object : model->entity(QStringLiteral("ManagedObject"))->instances(true)) {
        if (object->entity() && object->isInGraph())
            pool.append(object);
    }
    const ModelDump opened = dumpModel(*dataSet);
    ASSERT_FALSE(opened.isEmpty());
    std::sort(pool.begin(), pool.end(),
        [](ManagedObject* a, ManagedObject* b) { return a->id().toString() < b->id().toString(); });
    QList<Entity*> entities = model->entities().values();
    std::sort(entities.begin(), entities.end(), [](Entity* a, Entity* b) { return a->name() < b->name(); });
    ASSERT_EQ(run(QStringLiteral("var made = {};")), QString());

    // The objects of the project, and a check that an edit the script took kept each.
    const auto inGraph = [&] {
        QSet<QUuid> ids;
        for (ManagedObject* object : model->entity(QStringLiteral("ManagedObject"))->instances(true)) {
            if (object->entity() && object->isInGraph())
                ids.insert(object->id());
        }
        return ids;
    };
    const auto expectNoneLeft = [&](const QSet<QUuid>& before, const QString& edit) {
        QStringList left;
        for (const QUuid& id : (before - inGraph())) {
            ManagedObject* object = dataSet->registry()->loadObjectWithId(id);
            left.append(object && object->entity() ? model_check::objectText(object) : id.toString());
        }
        EXPECT_TRUE(left.isEmpty()) << edit.toStdString() << "\nwas taken, and these objects left the project:\n"
                                    << left.join(QLatin1Char('\n')).toStdString();
    };
    QList<ManagedObjectPtr> made;
    QStringList refusedClasses;
    QStringList unplaced;
    // The classes being made, each waiting on what it needs, and those a try left out of the project: none
    // made again for another's need.
    QSet<Entity*> making;
    QSet<Entity*> unplaceable;
    // An object of each class the example holds: what it names shows where one belongs.
    QHash<const Entity*, ManagedObject*> exemplars;
    for (ManagedObject* object : qAsConst(pool)) {
        if (!exemplars.contains(object->entity()))
            exemplars.insert(object->entity(), object);
    }
    // Once set, an event made by the script: the parts of an event are placed in its file first (its
    // holder and what they require in the same file, as links between an event's parts must be).
    ManagedObject* home = nullptr;
    const auto atHome = [&](ManagedObject* candidate) {
        return home && (candidate == home || holdersOf(candidate).contains(home));
    };
    // The objects being made, each waiting on what it needs.
    QList<ManagedObject*> inProgress;
    // The example's plug-in that an owner of the class holds (the first bound to a library), or the first.
    const auto libraryPlugin = [&](const Entity* owner) -> const Plugin* {
        const Plugin* first = nullptr;
        for (ManagedObject* each : qAsConst(pool)) {
            const auto* plugin = qobject_cast<Plugin*>(each);
            if (!plugin || plugin->description().isNull())
                continue;
            if (!owner || (plugin->owner() && plugin->owner()->entity() == owner))
                return plugin;
            first = first ? first : plugin;
        }
        return first;
    };
    // A plug-in, its effect, sound or parameter: what a library gives.
    const auto ofPlugin = [&](const Entity* entity) {
        for (const char* kind : { "Plugin", "PluginEffect", "PluginSound", "PluginParameter" }) {
            if (model_check::isA(entity, model->entity(QLatin1String(kind))))
                return true;
        }
        return false;
    };
    // The plug-in classes left to libraries, and why each class made was left out of the project.
    QStringList libraryOnly;
    QMap<QString, QString> whyUnplaced;
    // Makes one of the class and links it; null when the script refuses to make one.
    std::function<ManagedObject*(Entity*, int)> make = [&](Entity* entity, int depth) -> ManagedObject* {
        // A plug-in is the one its library gives: an effect is made through the library, as the tool adds one.
        // Made bare, a plug-in, a plug-in sound (no script call makes one through a library) or a parameter
        // (its name is the library's to set) holds a plug-in no library gives, which no event in a bank plays.
        const Entity* pluginEffect = model->entity(QStringLiteral("PluginEffect"));
        if (entity != pluginEffect && ofPlugin(entity)) {
            if (!libraryOnly.contains(entity->name()))
                libraryOnly.append(entity->name());
            return nullptr;
        }
        QString refusal;
        const Plugin* library = entity == pluginEffect ? libraryPlugin(entity) : nullptr;
        const QString reference = library
            ? QStringLiteral("made['%1']").arg(engine->evaluate(QStringLiteral(
                  "(function() { var o = sarnel._internal.createPluginEffect(sarnel.project, '%1'); made[o.id] = o; "
                  "return o.id; })()").arg(library->identifier())).toString())
            : makeByScript(entity->name(), &refusal);
        if (library && engine->hasUncaughtException()) {
            ADD_FAILURE() << engine->uncaughtException().toString().toStdString();
            engine->clearExceptions();
            return nullptr;
        }
        if (reference.isEmpty()) {
            refusedClasses.append(QStringLiteral("%1: %2").arg(entity->name(), refusal));
            return nullptr;
        }
        ManagedObject* object = managedObjectFromScriptValue(engine->evaluate(reference));
        if (!object || object->entity() != entity) {
            ADD_FAILURE() << "sarnel.project.create('" << entity->name().toStdString() << "') gave no such object";
            return nullptr;
        }
        made.append(ManagedObjectPtr(object));
        making.insert(entity);
        // Named as a designer names what they make: each its own path.
        if (object->property("name"))
            run(QStringLiteral("%1.name = '%2 %3';").arg(reference, entity->name()).arg(made.size()));
        inProgress.append(object);
        // The first refusal each link met, by its name.
        QMap<QString, QString> met;
        const auto link = [&](const RelationshipDescription* description) {
            ManagedRelationship* relationship = object->relationship(description->name);
            if (!relationship || !relationship->destinations(true).isEmpty())
                return;
            const QString name = QString::fromLatin1(description->name);
            const QString script = relationship->isToOne()
                ? QStringLiteral("%1['%2'] = %3;").arg(reference, name)
                : QStringLiteral("%1.relationships['%2'].add(%3);").arg(reference, name);
            // Those that share a holder with it first (the bus of its own event), then those whose side leaves
            // room for it; then the rest; then one made for it.
            const QSet<ManagedObject*> near = holdersOf(object);
            QList<ManagedObject*> candidates[3];
            // What waits on this one to be placed (an effect on the plug-in it requires) is a candidate too.
            for (ManagedObject* candidate : inProgress + pool) {
                if (candidate == object || (!candidate->isInGraph() && !inProgress.contains(candidate))
                    || !model_check::isA(candidate->entity(), description->destinationEntity))
                    continue;
                const ManagedRelationship* inverse = relationship->inverseRelationship(candidate);
                const bool full = inverse && inverse->isToOne() && !inverse->destinations(true).isEmpty();
                const bool shares = !near.isEmpty() && (near.contains(candidate) || holdersOf(candidate).intersects(near));
                candidates[shares ? 0 : full ? 2 : 1].append(candidate);
            }
            QList<ManagedObject*> inOrder = candidates[0] + candidates[1] + candidates[2];
            // Before them what an object of the class the example holds names there.
            if (ManagedObject* exemplar = exemplars.value(entity)) {
                if (ManagedRelationship* its = exemplar->relationship(description->name)) {
                    for (ManagedObject* destination : its->destinations(true)) {
                        if (inOrder.removeAll(destination))
                            inOrder.prepend(destination);
                    }
                }
            }
            std::stable_partition(inOrder.begin(), inOrder.end(), atHome);
            for (ManagedObject* candidate : inOrder) {
                const QString edit = script.arg(QStringLiteral("sarnel.project.lookup('%1')").arg(candidate->id().toString()));
                const QSet<QUuid> before = inGraph();
                if (nestsItsEvent(object, candidate))
                    continue;
                const QString refusal = run(edit);
                if (!refusal.isEmpty()) {
                    if (!met.contains(name))
                        met.insert(name, refusal);
                    continue;
                }
                expectNoneLeft(before, edit);
                return;
            }
            // Else one made for it (the example holds no parameter of a kind, or every track has its bus). A part
            // it holds in its file is made bare and held by it alone (a fade's start point, which a curve would
            // hold in another file).
            if (depth >= 3)
                return;
            if (description->encodingMethod == EncodingMethod::Embed) {
                for (Entity* kind : qAsConst(entities)) {
                    if (kind->isAbstract() || kind->isSingleton() || kind->isGlobal() || ofPlugin(kind)
                        || !model_check::isA(kind, description->destinationEntity))
                        continue;
                    const QString part = makeByScript(kind->name());
                    if (part.isEmpty())
                        continue;
                    made.append(ManagedObjectPtr(managedObjectFromScriptValue(engine->evaluate(part))));
                    const QSet<QUuid> before = inGraph();
                    if (run(script.arg(part)).isEmpty()) {
                        expectNoneLeft(before, script.arg(part));
                        return;
                    }
                }
            }
            for (Entity* kind : qAsConst(entities)) {
                if (kind->isAbstract() || kind->isSingleton() || kind->isGlobal() || unplaceable.contains(kind)
                    || making.contains(kind) || !model_check::isA(kind, description->destinationEntity))
                    continue;
                ManagedObject* destination = make(kind, depth + 1);
                if (!destination || !destination->isInGraph())
                    continue;
                // Made for it, it took this one as what it waited on (a plug-in's effect took the plug-in).
                if (relationship->destinations(true).contains(destination))
                    return;
                const QString edit = script.arg(QStringLiteral("made['%1']").arg(destination->id().toString()));
                const QSet<QUuid> before = inGraph();
                if (run(edit).isEmpty()) {
                    expectNoneLeft(before, edit);
                    return;
                }
            }
        };
        const auto owned = [&] {
            for (ManagedRelationship* relationship : object->relationships()) {
                for (ManagedObject* destination : relationship->destinations(true)) {
                    const ManagedRelationship* inverse = relationship->inverseRelationship(destination);
                    if (inverse && inverse->description()->nullifyBehavior == NullifyBehavior::Cascade)
                        return true;
                }
            }
            return false;
        };
        const auto required = [](const RelationshipDescription* description) {
            return description->hasRequiredExpression() || description->isRequired.toBool();
        };
        // The side of a holder that writes it in its file, then one that deletes it with itself.
        const auto holding = [&](const RelationshipDescription* description, bool embeds) {
            const RelationshipDescription* back = description->inverse;
            return back
                && (embeds ? back->encodingMethod == EncodingMethod::Embed
                           : back->nullifyBehavior == NullifyBehavior::Cascade);
        };
        // The parts it holds in its file and requires first (a fade's start and end points): made while it is in
        // no file, they join its file with it. Then its holder, a required one before any other; then the rest of
        // what it requires, near it.
        for (const RelationshipDescription* description : entity->relationships()) {
            if (description->storageType == StorageType::Persistent && required(description)
                && description->encodingMethod == EncodingMethod::Embed)
                link(description);
        }
        for (bool embeds : { true, false }) {
            for (bool requiredOnly : { true, false }) {
                for (const RelationshipDescription* description : entity->relationships()) {
                    if (!owned() && description->storageType == StorageType::Persistent
                        && holding(description, embeds) && (required(description) || !requiredOnly))
                        link(description);
                }
            }
        }
        for (const RelationshipDescription* description : entity->relationships()) {
            if (description->storageType == StorageType::Persistent && required(description))
                link(description);
        }
        // Then what each part its making generated requires (a group track's bus its output), from what shares
        // a holder with it first.
        for (ManagedRelationship* relationship : object->relationships()) {
            ManagedObject* part = relationship->isToOne() ? relationship->destinations(true).value(0) : nullptr;
            const ManagedRelationship* back = part ? relationship->inverseRelationship(part) : nullptr;
            if (object->isInGraph() || !part || part->isInGraph() || !back
                || relationship->description()->nullifyBehavior != NullifyBehavior::Cascade)
                continue;
            const QString partReference = QStringLiteral("%1['%2']").arg(reference, QString::fromLatin1(relationship->name()));
            QSet<ManagedObject*> near = holdersOf(object);
            near.insert(object);
            for (ManagedRelationship* need : part->relationships()) {
                if (need == back || need->description()->storageType != StorageType::Persistent
                    || !need->destinations(true).isEmpty() || !ManagedObjectChangeBatch::isRelationshipRequired(need))
                    continue;
                for (ManagedObject* candidate : qAsConst(pool)) {
                    if (!candidate->isInGraph() || !model_check::isA(candidate->entity(), need->description()->destinationEntity)
                        || !(near.contains(candidate) || holdersOf(candidate).intersects(near)))
                        continue;
                    const QString target = QStringLiteral("sarnel.project.lookup('%1')").arg(candidate->id().toString());
                    const QString edit = need->isToOne()
                        ? QStringLiteral("%1['%2'] = %3;").arg(partReference, QString::fromLatin1(need->name()), target)
                        : QStringLiteral("%1.relationships['%2'].add(%3);").arg(partReference, QString::fromLatin1(need->name()), target);
                    const QSet<QUuid> before = inGraph();
                    const QString refusal = run(edit);
                    if (refusal.isEmpty()) {
                        expectNoneLeft(before, edit);
                        break;
                    }
                    met.insert(QStringLiteral("%1.%2").arg(QString::fromLatin1(relationship->name()), QString::fromLatin1(need->name())), refusal);
                }
            }
        }
        making.remove(entity);
        inProgress.removeOne(object);
        if (object->isInGraph()) {
            pool.append(object);
        } else {
            unplaced.append(entity->name());
            QStringList reasons = model_check::unmetRequirements(object, {});
            for (auto it = met.cbegin(); it != met.cend(); ++it)
                reasons.append(QStringLiteral("\"%1\": %2").arg(it.key(), it.value()));
            if (!whyUnplaced.contains(entity->name()) || !reasons.isEmpty())
                whyUnplaced.insert(entity->name(), reasons.isEmpty() ? QStringLiteral("no object takes it") : reasons.join(QStringLiteral("; ")));
            unplaceable.insert(entity);
            // What it could not finish the script deletes, or else unlinks again.
            run(QStringLiteral("sarnel._internal.destroy(%1);").arg(reference));
            for (ManagedRelationship* relationship : object->relationships()) {
                for (ManagedObject* destination : relationship->destinations(true)) {
                    if (!destination->entity())
                        continue;
                    const QString edit = QStringLiteral("%1.relationships['%2'].remove(sarnel.project.lookup('%3'));")
                                             .arg(reference, QString::fromLatin1(relationship->name()),
                                                 destination->id().toString());
                    const QSet<QUuid> before = inGraph();
                    if (run(edit).isEmpty())
                        expectNoneLeft(before, edit);
                }
            }
        }
        return object;
    };
    int classes = 0;
    for (Entity* entity : qAsConst(entities)) {
        if (entity->isAbstract())
            continue;
        ++classes;
        SCOPED_TRACE(entity->name().toStdString());
        make(entity, 0);
    }
    // Then again each class none reached, in an event the script made.
    for (const ManagedObjectPtr& object : qAsConst(made)) {
        if (!home && object->entity()->name() == QLatin1String("Event") && object->isInGraph())
            home = object.data();
    }
    ASSERT_NE(home, nullptr) << "the script placed no event of its own";
    // The parts its making generated (its tracks and mixer among them) take parts too.
    {
        const QSet<ManagedObject*> pooled(pool.begin(), pool.end());
        for (ManagedObject* object : model->entity(QStringLiteral("ManagedObject"))->instances(true)) {
            if (object->entity() && object->isInGraph() && !pooled.contains(object))
                pool.append(object);
        }
    }
    {
        QSet<QString> placedClasses;
        for (ManagedObject* object : model->entity(QStringLiteral("ManagedObject"))->instances(true)) {
            if (object->entity() && object->isInGraph() && !opened.contains(object->id()))
                placedClasses.insert(object->entity()->name());
        }
        unplaceable.clear();
        for (Entity* entity : qAsConst(entities)) {
            if (entity->isAbstract() || entity->isSingleton() || entity->isGlobal() || placedClasses.contains(entity->name()))
                continue;
            SCOPED_TRACE(QStringLiteral("%1, in the event made").arg(entity->name()).toStdString());
            make(entity, 0);
        }
    }
    // What the script placed, each object made and each part its making generated, is in the project as the
    // script leaves it, and in what it saves.
    QStringList placed;
    QList<ManagedObjectPtr> added;
    QSet<QString> reached;
    for (ManagedObject* object : model->entity(QStringLiteral("ManagedObject"))->instances(true)) {
        if (object->entity() && object->isInGraph() && !opened.contains(object->id())) {
            added.append(ManagedObjectPtr(object));
            reached.insert(object->entity()->name());
            placed.append(QStringLiteral("%1 %2").arg(object->entity()->name(), object->id().toString()));
        }
    }
    std::sort(added.begin(), added.end(),
        [](const ManagedObjectPtr& a, const ManagedObjectPtr& b) { return a->id().toString() < b->id().toString(); });
    expectSavedAsIs(placed);
    QStringList unreached;
    for (Entity* entity : qAsConst(entities)) {
        if (!entity->isAbstract() && !reached.contains(entity->name()))
            unreached.append(entity->name());
    }

    // Then every value and link of each edited, on the model as each edit finds it.
    Tally tally;
    int properties = 0;
    int floats = 0;
    ModelDump state = dumpModel(*dataSet);
    // The first of each class (in the order of their ids), as the other tables take the example's.
    QSet<const Entity*> edited;
    for (const ManagedObjectPtr& object : qAsConst(added)) {
        if (!object->isInGraph() || edited.contains(object->entity()))
            continue;
        edited.insert(object->entity());
        SCOPED_TRACE(QStringLiteral("the %1 made").arg(object->entity()->name()).toStdString());
        const QUuid id = object->id();
        editEachOtherValue(id, tally);
        editEachNumber(id, false, tally, properties, floats);
        state = dumpModel(*dataSet);
        editEachRelationship(*object->entity(), id, pool, state, tally);
    }
    expectSavedAsIs(tally.pending);
    // Every class the script may make was tried, and each reached the project or is one of these, for its
    // reason: one the project holds once or the program holds (the script's create refuses it, saying so), a
    // plug-in's part only its library gives, or one named here.
    const QMap<QString, const char*> named {
        { QStringLiteral("ControlSurfaceCustomBinding"), "the user's control-surface settings hold it, through links no project file stores" },
        { QStringLiteral("ControlSurfaceCustomBindings"), "the user's control-surface settings hold it, through links no project file stores" },
        { QStringLiteral("PerforceProvider"), "its one link, to the workspace, is stored by the source-control settings, not the project's files" },
        { QStringLiteral("ScriptBasedProvider"), "its one link, to the workspace, is stored by the source-control settings, not the project's files" },
        { QStringLiteral("TfsProvider"), "its one link, to the workspace, is stored by the source-control settings, not the project's files" },
    };
    // What the library's effect brings: its plug-in and the classes of its parameters.
    QSet<QString> libraryGives;
    if (const Plugin* given = libraryPlugin(model->entity(QStringLiteral("PluginEffect")))) {
        libraryGives.insert(given->entity()->name());
        for (const PluginParameter* parameter : given->pluginParameters())
            libraryGives.insert(parameter->entity()->name());
    }
    QStringList expectedUnreached;
    for (Entity* entity : qAsConst(entities)) {
        const bool refusedByCreate = entity->isSingleton() || entity->isGlobal()
            || entity->name() == QLatin1String("ObsoleteObject");
        if (!entity->isAbstract()
            && (refusedByCreate || named.contains(entity->name())
                || (libraryOnly.contains(entity->name()) && !libraryGives.contains(entity->name()))))
            expectedUnreached.append(entity->name());
    }
    EXPECT_EQ(classes, int(reached.size() + unreached.size()));
    EXPECT_EQ(unreached, expectedUnreached) << "reached no more: "
                                             << QSet<QString>(unreached.begin(), unreached.end())
                                                    .subtract(QSet<QString>(expectedUnreached.begin(), expectedUnreached.end()))
                                                    .values().join(QStringLiteral(", ")).toStdString();
    EXPECT_GT(tally.taken, 500);
    std::cout << "classes " << classes << ", made " << made.size() << " (" << refusedClasses.size()
              << " classes refused, " << unplaced.size() << " made left out), in the project " << added.size()
              << " of " << reached.size() << " classes; their edits refused " << tally.refused << ", taken "
              << tally.taken << ", saves " << saves << std::endl;
    std::cout << "  classes no object reached: " << unreached.join(QStringLiteral(", ")).toStdString() << std::endl;
    std::cout << "  made left out: " << unplaced.join(QStringLiteral(", ")).toStdString() << std::endl;
    for (auto it = whyUnplaced.cbegin(); it != whyUnplaced.cend(); ++it)
        std::cout << "  left out: " << it.key().toStdString() << ": " << it.value().left(600).toStdString() << std::endl;
    for (const QString& refusal : qAsConst(refusedClasses))
        std::cout << "  not made: " << refusal.toStdString() << std::endl;
    QStringList libraryLeft;
    for (const QString& name : qAsConst(libraryOnly)) {
        if (!libraryGives.contains(name))
            libraryLeft.append(name);
    }
    std::cout << "  plug-in parts only a library gives, none of the example's: " << libraryLeft.join(QStringLiteral(", ")).toStdString()
              << std::endl;
    for (auto it = named.cbegin(); it != named.cend(); ++it)
        std::cout << "  not placed: " << it.key().toStdString() << ": " << it.value() << std::endl;
}

// Each snapshot property of the example given by a script every property name the schema declares: a name
// that is no number property of its target, or one the target does not describe, is refused with its reason
// and leaves the name as it was; one it describes is taken, and what the script then saves opens again as the
// same model.
TEST_F(ScriptEditRoundTripTest, ASnapshotPropertyTakesOnlyNamesOfItsTargetsProperties)
{
    Model* model = dataSet->model();
    // Every file read, the snapshots' among them.
    ASSERT_FALSE(dumpModel(*dataSet).isEmpty());
    QSet<QString> names;
    for (const Entity* entity : model->entities()) {
        for (const PropertyDescription* description : entity->properties())
            names.insert(QString::fromLatin1(description->name));
    }
    QStringList sorted = names.values();
    sorted.sort();
    sorted.append(QStringLiteral("noSuchProperty"));
    QList<ManagedObject*> snapshotProperties;
    for (ManagedObject* object : model->entity(QStringLiteral("SnapshotProperty"))->instances(true)) {
        if (object->isInGraph())
            snapshotProperties.append(object);
    }
    ASSERT_FALSE(snapshotProperties.isEmpty());
    int refused = 0;
    int taken = 0;
    QStringList done;
    for (ManagedObject* snapshotProperty : qAsConst(snapshotProperties)) {
        ManagedObject* target = snapshotProperty->relationshipDestinations("automatableObject").value(0);
        ASSERT_NE(target, nullptr);
        const QString original = snapshotProperty->stringPropertyValue("propertyName");
        for (const QString& name : qAsConst(sorted)) {
            SCOPED_TRACE(QStringLiteral("%1 of %2").arg(name, target->entity()->name()).toStdString());
            const QString before = snapshotProperty->stringPropertyValue("propertyName");
            const QString refusal = run(QStringLiteral("sarnel.project.lookup('%1').propertyName = '%2';")
                                            .arg(snapshotProperty->id().toString(), name));
            const bool described = setsNumber(target, name);
            EXPECT_EQ(refusal.isEmpty(), described) << refusal.toStdString();
            if (!refusal.isEmpty()) {
                ++refused;
                EXPECT_EQ(snapshotProperty->stringPropertyValue("propertyName"), before);
                continue;
            }
            ++taken;
            EXPECT_EQ(snapshotProperty->stringPropertyValue("propertyName"), name);
        }
        // Back to the name it had, which the save then writes.
        ASSERT_EQ(run(QStringLiteral("sarnel.project.lookup('%1').propertyName = '%2';")
                          .arg(snapshotProperty->id().toString(), original)),
            QString());
        done.append(QStringLiteral("the names of %1").arg(snapshotProperty->id().toString()));
    }
    // Each given every object of the graph that snapshots automate as its target, from either side of the link:
    // one without a number property of the name it sets is refused with its reason and the target stays; one
    // with it is taken, and the target then set back.
    QList<ManagedObject*> automatable;
    for (ManagedObject* object : model->entity(QStringLiteral("AutomatableObject"))->instances(true)) {
        if (object->isInGraph())
            automatable.append(object);
    }
    int targetsRefused = 0;
    int targetsTaken = 0;
    for (ManagedObject* snapshotProperty : qAsConst(snapshotProperties)) {
        ManagedObject* original = snapshotProperty->relationshipDestinations("automatableObject").value(0);
        const QString name = snapshotProperty->stringPropertyValue("propertyName");
        for (ManagedObject* candidate : qAsConst(automatable)) {
            // Itself is refused as a link to itself.
            if (candidate == original || candidate == snapshotProperty)
                continue;
            for (const char* script : { "sarnel.project.lookup('%1').automatableObject = sarnel.project.lookup('%2');",
                     "sarnel.project.lookup('%2').relationships.snapshotProperties.add(sarnel.project.lookup('%1'));" }) {
                SCOPED_TRACE(QStringLiteral("%1 of %2: %3").arg(name, candidate->entity()->name(), QLatin1String(script)).toStdString());
                const QString refusal
                    = run(QString::fromLatin1(script).arg(snapshotProperty->id().toString(), candidate->id().toString()));
                const bool described = setsNumber(candidate, name);
                EXPECT_EQ(refusal.isEmpty(), described) << refusal.toStdString();
                const ManagedObject* now = snapshotProperty->relationshipDestinations("automatableObject").value(0);
                if (!refusal.isEmpty()) {
                    ++targetsRefused;
                    EXPECT_TRUE(refusal.contains(QStringLiteral("has no number property of that name"))) << refusal.toStdString();
                    EXPECT_EQ(now, original);
                    continue;
                }
                ++targetsTaken;
                EXPECT_EQ(now, candidate);
                ASSERT_EQ(run(QStringLiteral("sarnel.project.lookup('%1').automatableObject = sarnel.project.lookup('%2');")
                                  .arg(snapshotProperty->id().toString(), original->id().toString())),
                    QString());
            }
        }
    }
    EXPECT_GT(targetsRefused, 0);
    EXPECT_GT(targetsTaken, 0);
    std::cout << "snapshot property targets " << automatable.size() << ", refused " << targetsRefused << ", taken "
              << targetsTaken << std::endl;

    // A name taken last is saved and read back: the first one the target describes other than its own.
    ManagedObject* first = snapshotProperties.first();
    ManagedObject* target = first->relationshipDestinations("automatableObject").value(0);
    for (const QString& name : qAsConst(sorted)) {
        if (name != first->stringPropertyValue("propertyName") && setsNumber(target, name)) {
            ASSERT_EQ(run(QStringLiteral("sarnel.project.lookup('%1').propertyName = '%2';")
                              .arg(first->id().toString(), name)),
                QString());
            done.append(QStringLiteral("SnapshotProperty.propertyName = %1").arg(name));
            break;
        }
    }
    expectSavedAsIs(done);
    EXPECT_GT(refused, 0);
    EXPECT_GT(taken, 0);
    std::cout << "snapshot properties " << snapshotProperties.size() << ", names " << sorted.size()
              << ", refused " << refused << ", taken " << taken << std::endl;
}

// A script's object placed in a file by its holder while a link it requires is left empty (each class the
// example holds in a file, each of its required links left out in turn, the others linked as the example's
// object of the class links them): the save refuses with a box naming the object and the link, and writes no
// file, rather than saying it saved what the next open leaves out. With every required link given, the same
// object is saved; and once the incomplete ones are deleted, what the script saves reads back whole.
TEST_F(ScriptEditRoundTripTest, AnObjectLackingALinkItRequiresIsRefusedByTheSaveWithItsReason)
{
    Model* model = dataSet->model();
    ASSERT_FALSE(dumpModel(*dataSet).isEmpty());
    ASSERT_EQ(run(QStringLiteral("var made = {};")), QString());
    QList<Entity*> entities = model->entities().values();
    std::sort(entities.begin(), entities.end(), [](Entity* a, Entity* b) { return a->name() < b->name(); });
    QList<ManagedObject*> all;
    for (ManagedObject* object : model->entity(QStringLiteral("ManagedObject"))->instances(true)) {
        if (object->entity() && object->isInGraph() && object->fileMapper())
            all.append(object);
    }
    std::sort(all.begin(), all.end(),
        [](ManagedObject* a, ManagedObject* b) { return a->id().toString() < b->id().toString(); });
    const auto linkScript = [](const QString& reference, const ManagedRelationship* relationship, const ManagedObject* to) {
        const QString target = QStringLiteral("sarnel.project.lookup('%1')").arg(to->id().toString());
        return relationship->isToOne()
            ? QStringLiteral("%1['%2'] = %3;").arg(reference, QString::fromLatin1(relationship->name()), target)
            : QStringLiteral("%1.relationships['%2'].add(%3);").arg(reference, QString::fromLatin1(relationship->name()), target);
    };
    int classes = 0;
    int refusedSaves = 0;
    int completeSaves = 0;
    QStringList tried;
    for (Entity* entity : qAsConst(entities)) {
        if (entity->isAbstract() || entity->isSingleton() || entity->isGlobal())
            continue;
        // The example's first object of the class, and the link to what holds it.
        ManagedObject* exemplar = nullptr;
        for (ManagedObject* object : qAsConst(all)) {
            if (object->entity() == entity) {
                exemplar = object;
                break;
            }
        }
        if (!exemplar)
            continue;
        const RelationshipDescription* holder = nullptr;
        for (const RelationshipDescription* description : entity->relationships()) {
            if (!holder && description->storageType == StorageType::Persistent && description->inverse
                && description->inverse->nullifyBehavior == NullifyBehavior::Cascade
                && description->inverse->cardinality != Cardinality::ToOne
                && !exemplar->relationshipDestinations(description->name).isEmpty())
                holder = description;
        }
        if (!holder)
            continue;
        // Each link of the class the schema requires of the example's object, other than its holder. A class
        // one of whose required links takes its destination from the example's object (the other side holds
        // one) is left to the other tables.
        QList<QByteArray> required;
        bool shared = true;
        for (ManagedRelationship* relationship : exemplar->relationships()) {
            if (relationship->description() == holder || relationship->description()->storageType != StorageType::Persistent
                || !ManagedObjectChangeBatch::isRelationshipRequired(relationship))
                continue;
            const QList<ManagedObject*> destinations = relationship->destinations(true);
            const ManagedRelationship* inverse = destinations.isEmpty() ? nullptr : relationship->inverseRelationship(destinations.first());
            shared = shared && !destinations.isEmpty() && !(inverse && inverse->isToOne());
            required.append(relationship->name());
        }
        if (!shared)
            continue;
        // One object with every required link given, then one without each in turn.
        bool counted = false;
        for (int left = -1; left < required.size(); ++left) {
            const QString what = left < 0 ? QStringLiteral("%1 with every link it requires").arg(entity->name())
                                          : QStringLiteral("%1 without its \"%2\"").arg(entity->name(), QString::fromLatin1(required.at(left)));
            SCOPED_TRACE(what.toStdString());
            QScriptEngine* engine = dataSet->scriptSystem()->engine();
            const QString reference = makeByScript(entity->name());
            if (reference.isEmpty())
                break;
            ManagedObject* object = managedObjectFromScriptValue(engine->evaluate(reference));
            ASSERT_NE(object, nullptr);
            const ManagedObjectPtr keep(object);
            // The links the schema fills for a new object are not left out by the script.
            if (left >= 0 && !object->relationshipDestinations(required.at(left)).isEmpty()) {
                run(QStringLiteral("sarnel._internal.destroy(%1);").arg(reference));
                continue;
            }
            const auto linkAs = [&](const QByteArray& name) {
                const QList<ManagedObject*> destinations = exemplar->relationshipDestinations(name);
                return !destinations.isEmpty() && run(linkScript(reference, object->relationship(name), destinations.first())).isEmpty();
            };
            bool linked = linkAs(holder->name);
            for (int i = 0; linked && i < required.size(); ++i) {
                if (i != left && object->relationshipDestinations(required.at(i)).isEmpty())
                    linked = linkAs(required.at(i));
            }
            // Placed in its holder's file; else this class is left to the other tables.
            if (!linked || !object->isConnectedToGraph() || (left < 0) != object->isInGraph()) {
                run(QStringLiteral("sarnel._internal.destroy(%1);").arg(reference));
                continue;
            }
            if (!counted) {
                ++classes;
                counted = true;
            }
            tried.append(what);
            const QMap<QString, QByteArray> before = folderBytes(folder.path());
            boxes.texts.clear();
            const bool saved = engine->evaluate(QStringLiteral("sarnel.project.save()")).toBool();
            ASSERT_FALSE(engine->hasUncaughtException()) << engine->uncaughtException().toString().toStdString();
            if (left < 0) {
                EXPECT_TRUE(saved) << boxes.texts.join(QLatin1Char('\n')).toStdString();
                ++completeSaves;
            } else {
                EXPECT_FALSE(saved) << "said saved, and the next open leaves it out";
                const QString text = boxes.texts.join(QLatin1Char('\n'));
                EXPECT_TRUE(text.contains(QStringLiteral("The project was not saved"))
                    && text.contains(model_check::objectText(object))
                    && text.contains(QStringLiteral("its required \"%1\" names nothing").arg(QString::fromLatin1(required.at(left)))))
                    << text.toStdString();
                EXPECT_TRUE(folderBytes(folder.path()) == before) << "a refused save wrote files";
                ++refusedSaves;
            }
            // Deleted again (a complete one of a class its holder keeps, a chain's fader, stays).
            const bool deleted = engine->evaluate(QStringLiteral("sarnel._internal.destroy(%1)").arg(reference)).toBool();
            engine->clearExceptions();
            if (left >= 0) {
                EXPECT_TRUE(deleted);
                EXPECT_FALSE(object->isConnectedToGraph());
            }
        }
    }
    // The deletes and the complete objects' saves leave a project that reads back whole.
    expectSavedAsIs(tried);
    EXPECT_GT(classes, 15);
    EXPECT_GT(refusedSaves, 10);
    EXPECT_GT(completeSaves, 10);
    std::cout << "classes " << classes << ", saves refused " << refusedSaves << ", complete objects saved "
              << completeSaves << std::endl;
    std::cout << "  " << tried.filter(QStringLiteral(" without ")).join(QStringLiteral(", ")).toStdString() << std::endl;
}

// Each plug-in of the example that its library binds, given by a script each edit that would make its
// parameters or its identifier differ from its library's: a new parameter of each class the schema declares
// added (from either side), one moved to another place or to another plug-in, one taken out, another identifier.
// Each is refused with its reason and the plug-in stays bound, so that what the script saves passes the
// validation and builds; a plug-in no library binds (one the script makes) still takes parameters.
TEST_F(ScriptEditRoundTripTest, APlugInItsLibraryBindsKeepsTheParametersAndIdentifierItGives)
{
    Model* model = dataSet->model();
    ASSERT_FALSE(dumpModel(*dataSet).isEmpty());
    ASSERT_EQ(run(QStringLiteral("var made = {};")), QString());
    QList<Plugin*> bound;
    for (ManagedObject* object : model->entity(QStringLiteral("Plugin"))->instances(true)) {
        auto* plugin = qobject_cast<Plugin*>(object);
        if (plugin && plugin->isInGraph() && !plugin->description().isNull())
            bound.append(plugin);
    }
    ASSERT_FALSE(bound.isEmpty()) << "the example's plug-ins are bound to the test libraries";
    QList<Entity*> parameterClasses;
    for (Entity* entity : model->entities()) {
        if (!entity->isAbstract() && model_check::isA(entity, model->entity(QStringLiteral("PluginParameter"))))
            parameterClasses.append(entity);
    }
    ASSERT_GE(parameterClasses.size(), 4);
    const auto lookup = [](const ManagedObject* object) {
        return QStringLiteral("sarnel.project.lookup('%1')").arg(object->id().toString());
    };
    const QString spare = makeByScript(QStringLiteral("Plugin"));
    int refused = 0;
    QStringList done;
    for (Plugin* plugin : qAsConst(bound)) {
        const QList<PluginParameter*> parameters = plugin->pluginParameters();
        ASSERT_FALSE(parameters.isEmpty());
        const QString self = lookup(plugin);
        QStringList edits;
        for (Entity* entity : qAsConst(parameterClasses)) {
            const QString made = makeByScript(entity->name());
            edits << QStringLiteral("%1.relationships.pluginParameters.add(%2);").arg(self, made)
                  << QStringLiteral("%1.relationships.pluginParameters.insert(0, %2);").arg(self, made)
                  << QStringLiteral("%1.plugin = %2;").arg(made, self);
        }
        edits << QStringLiteral("%1.relationships.pluginParameters.insert(0, %2);").arg(self, lookup(parameters.last()))
              << QStringLiteral("%1.plugin = %2;").arg(lookup(parameters.first()), spare)
              << QStringLiteral("%1.relationships.pluginParameters.add(%2);").arg(spare, lookup(parameters.first()))
              << QStringLiteral("%1.relationships.pluginParameters.remove(%2);").arg(self, lookup(parameters.first()))
              << QStringLiteral("%1.identifier = 'another';").arg(self);
        for (const Plugin* other : qAsConst(bound)) {
            if (other != plugin)
                edits << QStringLiteral("%1.identifier = '%2';").arg(self, other->identifier());
        }
        for (const QString& edit : qAsConst(edits)) {
            SCOPED_TRACE(edit.toStdString());
            const QString refusal = run(edit);
            EXPECT_FALSE(refusal.isEmpty()) << "taken";
            // Each refused for what the library gives (a removal for what the parameter requires).
            EXPECT_TRUE(refusal.contains(QStringLiteral("library")) || edit.contains(QStringLiteral(".remove(")))
                << refusal.toStdString();
            refused += refusal.isEmpty() ? 0 : 1;
            EXPECT_EQ(plugin->pluginParameters(), parameters);
            EXPECT_FALSE(plugin->description().isNull()) << "no longer the library's";
        }
        // Its values stay the designer's.
        const QString value = QStringLiteral("%1.value = %1.value;").arg(lookup(parameters.first()));
        EXPECT_EQ(run(value), QString());
        done << edits << value;
    }
    // A plug-in no library binds takes a parameter of each class.
    for (Entity* entity : qAsConst(parameterClasses)) {
        SCOPED_TRACE(entity->name().toStdString());
        EXPECT_EQ(run(QStringLiteral("%1.relationships.pluginParameters.add(%2);").arg(spare, makeByScript(entity->name()))), QString());
    }
    expectSavedAsIs(done);
    EXPECT_GT(refused, 20);
}

// Each class the schema gives more than one holder that embeds it (an automation point of a curve or of a fade
// curve, a module of a track or of a parameter): an object of the example held in its file, given by a script a
// new holder through another of those relationships (one of each class that may hold it there, in no file yet),
// from either side, is refused with its reason: placed, that holder would be in another file, the save would write
// the object into both, and the next open refuse the second for an id read already. What the script saves reads
// back whole.
TEST_F(ScriptEditRoundTripTest, AnObjectHeldInOneFileIsGivenNoSecondHolder)
{
    Model* model = dataSet->model();
    ASSERT_FALSE(dumpModel(*dataSet).isEmpty());
    ASSERT_EQ(run(QStringLiteral("var made = {};")), QString());
    QList<ManagedObject*> all;
    for (ManagedObject* object : model->entity(QStringLiteral("ManagedObject"))->instances(true)) {
        if (object->entity() && object->isInGraph() && object->fileMapper())
            all.append(object);
    }
    std::sort(all.begin(), all.end(),
        [](ManagedObject* a, ManagedObject* b) { return a->id().toString() < b->id().toString(); });
    QList<Entity*> entities = model->entities().values();
    std::sort(entities.begin(), entities.end(), [](Entity* a, Entity* b) { return a->name() < b->name(); });
    // The relationships of each class whose other side embeds it.
    const auto holdingSides = [](const Entity* entity) {
        QList<const RelationshipDescription*> sides;
        for (const RelationshipDescription* description : entity->relationships()) {
            if (description->storageType == StorageType::Persistent && description->inverse
                && description->inverse->encodingMethod == EncodingMethod::Embed)
                sides.append(description);
        }
        return sides;
    };
    QSet<const Entity*> seen;
    int refused = 0;
    QStringList tried;
    for (ManagedObject* held : qAsConst(all)) {
        const QList<const RelationshipDescription*> sides = holdingSides(held->entity());
        if (sides.size() < 2 || seen.contains(held->entity()))
            continue;
        seen.insert(held->entity());
        for (const RelationshipDescription* side : sides) {
            if (!held->relationshipDestinations(side->name).isEmpty())
                continue;
            for (const Entity* kind : qAsConst(entities)) {
                if (kind->isAbstract() || !model_check::isA(kind, side->destinationEntity))
                    continue;
                const QString holder = makeByScript(kind->name());
                if (holder.isEmpty())
                    continue;
                const QString lookupHeld = QStringLiteral("sarnel.project.lookup('%1')").arg(held->id().toString());
                const QString fromHeld = held->relationship(side->name)->isToOne()
                    ? QStringLiteral("%1['%2'] = %3;").arg(lookupHeld, QString::fromLatin1(side->name), holder)
                    : QStringLiteral("%1.relationships['%2'].add(%3);").arg(lookupHeld, QString::fromLatin1(side->name), holder);
                const QString fromHolder = side->inverse->cardinality == Cardinality::ToOne
                    ? QStringLiteral("%1['%2'] = %3;").arg(holder, QString::fromLatin1(side->inverse->name), lookupHeld)
                    : QStringLiteral("%1.relationships['%2'].add(%3);").arg(holder, QString::fromLatin1(side->inverse->name), lookupHeld);
                for (const QString& edit : { fromHeld, fromHolder }) {
                    const QString what = QStringLiteral("the %1 given a new %2 as its \"%3\"")
                                             .arg(model_check::objectText(held), kind->name(), QString::fromLatin1(side->name));
                    SCOPED_TRACE(what.toStdString());
                    const QString refusal = run(edit);
                    EXPECT_TRUE(refusal.contains(QStringLiteral("written into two files"))) << "refused or taken as: " << refusal.toStdString();
                    EXPECT_TRUE(held->relationshipDestinations(side->name).isEmpty());
                    refused += refusal.isEmpty() ? 0 : 1;
                    tried.append(what);
                }
            }
        }
    }
    EXPECT_GE(refused, 4) << "the example holds automation points and modules";
    expectSavedAsIs(tried);
    std::cout << "second holders refused " << refused << " of " << tried.size() << std::endl;
}

// A script's delete of an event other events play asks first; the answer its handler gives decides, and the
// call says which happened. An undo or redo with no step to take says so too.
// A script's object given holders through two of the sides that hold it, in either order, from either side,
// by one holder or two: an automation point of a curve and a fade, the start and end of one fade, a fade curve
// of two modules. Each edit is refused with its reason or keeps the object in the project only while a holder
// of it is (the save writes it only there), and what is saved opens as it was.
TEST_F(ScriptEditRoundTripTest, AnObjectGivenTwoHoldersIsInTheProjectOnlyWithOne)
{
    Model* model = dataSet->model();
    ASSERT_FALSE(dumpModel(*dataSet).isEmpty());
    ASSERT_EQ(run(QStringLiteral("var made = {};")), QString());
    QScriptEngine* engine = dataSet->scriptSystem()->engine();
    QList<Entity*> entities = model->entities().values();
    std::sort(entities.begin(), entities.end(), [](Entity* a, Entity* b) { return a->name() < b->name(); });
    // A new object of the class, or null where the script makes none.
    const auto make = [&](const Entity* entity) -> ManagedObject* {
        const QString reference = makeByScript(entity->name());
        return reference.isEmpty() ? nullptr : managedObjectFromScriptValue(engine->evaluate(reference));
    };
    const auto reference = [](const ManagedObject* object) {
        return QStringLiteral("made['%1']").arg(object->id().toString());
    };
    // The edit that links the two through the held one's side, from the held one or from the holder.
    const auto linking = [&](ManagedObject* held, const RelationshipDescription* side, ManagedObject* holder, bool fromHolder) {
        if (!fromHolder)
            return held->relationship(side->name)->isToOne()
                ? QStringLiteral("%1['%2'] = %3;").arg(reference(held), QString::fromLatin1(side->name), reference(holder))
                : QStringLiteral("%1.relationships['%2'].add(%3);").arg(reference(held), QString::fromLatin1(side->name), reference(holder));
        return side->inverse->cardinality == Cardinality::ToOne
            ? QStringLiteral("%1['%2'] = %3;").arg(reference(holder), QString::fromLatin1(side->inverse->name), reference(held))
            : QStringLiteral("%1.relationships['%2'].add(%3);").arg(reference(holder), QString::fromLatin1(side->inverse->name), reference(held));
    };
    const auto concreteOf = [&](const Entity* kind) -> const Entity* {
        for (const Entity* entity : qAsConst(entities)) {
            if (!entity->isAbstract() && model_check::isA(entity, kind))
                return entity;
        }
        return nullptr;
    };
    int refused = 0;
    int cases = 0;
    QStringList tried;
    for (const Entity* entity : qAsConst(entities)) {
        if (entity->isAbstract() || entity->isSingleton() || entity->isGlobal())
            continue;
        QList<const RelationshipDescription*> sides;
        for (const RelationshipDescription* description : entity->relationships()) {
            if (description->storageType == StorageType::Persistent && description->inverse
                && description->inverse->encodingMethod == EncodingMethod::Embed && concreteOf(description->destinationEntity))
                sides.append(description);
        }
        for (const RelationshipDescription* first : qAsConst(sides)) {
            for (const RelationshipDescription* second : qAsConst(sides)) {
                if (first == second)
                    continue;
                for (const bool oneHolder : { false, true }) {
                    for (const bool fromHolder : { false, true }) {
                        ManagedObject* held = make(entity);
                        ManagedObject* holder = held ? make(concreteOf(first->destinationEntity)) : nullptr;
                        if (!holder)
                            continue;
                        ManagedObject* other = holder;
                        if (!oneHolder || !model_check::isA(holder->entity(), second->destinationEntity))
                            other = oneHolder ? nullptr : make(concreteOf(second->destinationEntity));
                        if (!other)
                            continue;
                        const QString place = linking(held, first, holder, false);
                        const QString edit = linking(held, second, other, fromHolder);
                        const std::string what = QStringLiteral("%1 then %2").arg(place, edit).toStdString();
                        SCOPED_TRACE(what);
                        if (!run(place).isEmpty())
                            continue;
                        ++cases;
                        const QString refusal = run(edit);
                        refused += refusal.isEmpty() ? 0 : 1;
                        tried << place << edit;
                        if (!refusal.isEmpty()) {
                            EXPECT_TRUE(held->relationshipDestinations(second->name).isEmpty()) << "refused, and taken";
                        }
                        // In the project only with a holder that is: none of these holders is placed yet.
                        bool anyHolderIn = false;
                        for (const RelationshipDescription* side : qAsConst(sides)) {
                            for (ManagedObject* each : held->relationshipDestinations(side->name))
                                anyHolderIn = anyHolderIn || (each && each->isInGraph());
                        }
                        EXPECT_FALSE(held->isInGraph() && !anyHolderIn)
                            << "in the project with no holder in it, after " << refusal.toStdString();
                    }
                }
            }
        }
    }
    EXPECT_GE(cases, 8) << "automation points and fade curves have alternative holders";
    EXPECT_GE(refused, 4);
    expectSavedAsIs(tried);
    std::cout << "second holders refused " << refused << " of " << cases << std::endl;
}

TEST_F(ScriptEditRoundTripTest, DeletesAndUndoStepsSayWhetherTheyHappened)
{
    // Every file read, so that the events know who plays them.
    ASSERT_FALSE(dumpModel(*dataSet).isEmpty());
    ManagedObject* played = nullptr;
    for (ManagedObject* object : dataSet->model()->entity(QStringLiteral("Event"))->instances(false)) {
        if (object->isInGraph() && !object->relationshipDestinations("references").isEmpty()) {
            played = object;
            break;
        }
    }
    ASSERT_NE(played, nullptr) << "the example plays an event in another";
    const ManagedObjectPtr keep(played);
    const QString lookup = QStringLiteral("sarnel.project.lookup('%1')").arg(played->id().toString());
    for (const char* answer : { "Cancel", "Yes" }) {
        SCOPED_TRACE(answer);
        QScriptEngine* engine = dataSet->scriptSystem()->engine();
        const QScriptValue done = engine->evaluate(QStringLiteral(
            "sarnel._internal.destroy(%1, function(title, text, buttons) { return buttons.%2; })")
                                                       .arg(lookup, QLatin1String(answer)));
        ASSERT_FALSE(engine->hasUncaughtException()) << engine->uncaughtException().toString().toStdString();
        const bool deleted = qstrcmp(answer, "Yes") == 0;
        EXPECT_EQ(done.toBool(), deleted);
        EXPECT_EQ(played->isInGraph(), !deleted);
    }
    // The delete is one step: undone, the event is back; redone, gone; a second redo has no step to take.
    EXPECT_EQ(run(QStringLiteral("if (!sarnel._internal.undo()) throw new Error('no undo');")), QString());
    EXPECT_TRUE(played->isInGraph());
    EXPECT_EQ(run(QStringLiteral("if (!sarnel._internal.redo()) throw new Error('no redo');")), QString());
    EXPECT_FALSE(played->isInGraph());
    EXPECT_EQ(run(QStringLiteral("if (sarnel._internal.redo()) throw new Error('a step past the last');")),
        QString());
}

// Each object of the example that another one's required link names (an event's timeline or mixer, a bus's
// effect chain, a platform's encoding setting, a folder, a bus an input routes into, a parameter), deleted by
// a script in turn: the delete is refused and leaves the model as it was, or it deletes the object with what
// requires it (or hands that a new destination, as a deleted bus's inputs its output); no object leaves the
// project without being deleted, which the save would write and the next open leave out. What the script
// then saves reads back whole.
TEST_F(ScriptEditRoundTripTest, ADeleteLeavesNoObjectWithoutALinkItRequires)
{
    Model* model = dataSet->model();
    const auto inGraph = [&] {
        QList<ManagedObject*> objects;
        for (ManagedObject* object : model->entity(QStringLiteral("ManagedObject"))->instances(true)) {
            if (object->entity() && object->isInGraph())
                objects.append(object);
        }
        std::sort(objects.begin(), objects.end(),
            [](ManagedObject* a, ManagedObject* b) { return a->id().toString() < b->id().toString(); });
        return objects;
    };
    ASSERT_FALSE(dumpModel(*dataSet).isEmpty());
    const QList<ManagedObject*> opened = inGraph();
    const QList<ManagedObjectPtr> all(opened.begin(), opened.end());
    int refused = 0;
    int deleted = 0;
    QStringList done;
    ModelDump state = dumpModel(*dataSet);
    for (const ManagedObjectPtr& object : all) {
        for (ManagedRelationship* relationship : object->relationships()) {
            if (!object->isInGraph() || relationship->description()->storageType != StorageType::Persistent
                || !ManagedObjectChangeBatch::isRelationshipRequired(relationship))
                continue;
            const QList<ManagedObject*> destinations = relationship->destinations(true);
            if (destinations.isEmpty() || !destinations.first()->entity() || !destinations.first()->isInGraph())
                continue;
            const ManagedObjectPtr target(destinations.first());
            const QString edit = QStringLiteral("delete the %1, which the %2 requires in \"%3\"")
                                     .arg(model_check::objectText(target.data()), model_check::objectText(object.data()),
                                         QString::fromLatin1(relationship->name()));
            SCOPED_TRACE(edit.toStdString());
            const QList<ManagedObject*> before = inGraph();
            const QList<ManagedObjectPtr> held(before.begin(), before.end());
            QScriptEngine* engine = dataSet->scriptSystem()->engine();
            const QScriptValue result = engine->evaluate(
                QStringLiteral("sarnel._internal.destroy(sarnel.project.lookup('%1'));").arg(target->id().toString()));
            ASSERT_FALSE(engine->hasUncaughtException()) << engine->uncaughtException().toString().toStdString();
            const ModelDump after = dumpModel(*dataSet);
            if (!result.toBool()) {
                ++refused;
                EXPECT_TRUE(dumpDifferences(state, after).isEmpty()) << "refused, yet changed:\n"
                                                                     << dumpDifferences(state, after).toStdString();
                continue;
            }
            ++deleted;
            done.append(edit);
            state = after;
            EXPECT_EQ(target->state(), ManagedObject::Removed);
            QStringList left;
            for (const ManagedObjectPtr& each : held) {
                if (!each->isInGraph() && each->state() != ManagedObject::Removed)
                    left.append(model_check::objectText(each.data()));
            }
            EXPECT_TRUE(left.isEmpty()) << "deleted, and these objects left the project undeleted:\n"
                                        << left.join(QLatin1Char('\n')).toStdString();
        }
    }
    EXPECT_GT(refused, 20);
    EXPECT_GT(deleted, 10);
    std::cout << "objects a required link names, deleted by the script: " << deleted << ", refused " << refused << std::endl;
    expectSavedAsIs(done);
}
