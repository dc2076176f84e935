/*
 * Reads a migration step from XML, checks it against the schema models and hands it to the
 * installed runner. read() finds the model element and passes each mapping to readMapping(), which
 * makes the policy at once or stores its XML until the class is registered. migrate() calls
 * missingParts(), which also makes those delayed policies, and throws before the runner starts if
 * anything is absent. The runner is one pointer shared by all models, so setStepRunner() has to be
 * called before migrate().
 */
#include "MigrationModel.h"

#include "Entity.h"
#include "Exception.h"
#include "MigrationPolicy.h"
#include "MigrationTask.h"
#include "Model.h"
#include "ModelManager.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

MigrationModel::StepRunner sStepRunner = nullptr;

bool isTrue(const QXmlStreamAttributes& attributes, const char* name)
{
    // A missing attribute reads as empty and so as false; "TRUE" counts as true, "1" does not.
    return attributes.value(QLatin1String(name)).compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

QString text(const QXmlStreamAttributes& attributes, const char* name)
{
    return attributes.value(QLatin1String(name)).toString();
}

std::unique_ptr<MigrationPolicy> createPolicy(const QString& className)
{
    const QMetaObject* metaObject = ModelManager::migrationPolicyMetaObject(className);
    if (!metaObject)
        return nullptr;
    QObject* object = metaObject->newInstance();
    auto* policy = qobject_cast<MigrationPolicy*>(object);
    // The cast gives null for an object that is not a policy, which is then freed here.
    // newInstance() can return null as well, and deleting null does nothing.
    if (!policy)
        delete object;
    return std::unique_ptr<MigrationPolicy>(policy);
}

} // namespace

MigrationMapping::MigrationMapping() = default;

// Defined here because destroying the unique_ptr needs the full MigrationPolicy type, which the
// header only forward-declares.
MigrationMapping::~MigrationMapping() = default;

bool MigrationMapping::appliesTo(const QString& path) const
{
    return fileFilter.isEmpty() || mFilter.match(path).hasMatch();
}

bool MigrationMapping::resolvePolicy()
{
    // A policy already made is kept, so repeated calls do not configure it twice; a mapping that
    // names no policy gives false.
    if (policy || policyName.isEmpty())
        return bool(policy);
    policy = createPolicy(policyName);
    if (!policy)
        return false;
    QXmlStreamReader xml(mPolicyElement);
    // configure() expects the reader on the policy's start tag, so the tokens ahead of it are
    // passed over first.
    while (!xml.atEnd() && xml.readNext() != QXmlStreamReader::StartElement) {
    }
    policy->configure(xml);
    mPolicyElement.clear();
    return true;
}

MigrationModel::MigrationModel(const QString& name, const QString& source, const QString& destination)
    : name(name)
    , source(source)
    , destination(destination)
{
}

MigrationModel::~MigrationModel() = default;

MigrationModel* MigrationModel::read(QIODevice* device)
{
    QXmlStreamReader xml(device);
    return read(xml);
}

// The caller owns the model returned.
MigrationModel* MigrationModel::read(QXmlStreamReader& xml)
{
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("model"))
            break;
    }
    // The search also ends at the end of the input or on an XML error, and the current token is
    // then no start tag.
    if (xml.tokenType() != QXmlStreamReader::StartElement)
        return nullptr;
    const QXmlStreamAttributes attributes = xml.attributes();
    auto* model = new MigrationModel(text(attributes, "name"), text(attributes, "source"),
        text(attributes, "destination"));
    model->transferUnaffectedSource = isTrue(attributes, "transferUnaffectedSource");
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::EndElement && xml.name() == QLatin1String("model"))
            break;
        if (token != QXmlStreamReader::StartElement)
            continue;
        // Other elements are skipped with their children, so nothing nested in them is taken for a
        // mapping of this model.
        if (xml.name() == QLatin1String("mapping"))
            model->readMapping(xml);
        else
            xml.skipCurrentElement();
    }
    return model;
}

void MigrationModel::readMapping(QXmlStreamReader& xml)
{
    const QXmlStreamAttributes attributes = xml.attributes();
    auto mapping = std::make_unique<MigrationMapping>();
    mapping->source = text(attributes, "source");
    mapping->destination = text(attributes, "destination");
    mapping->retainId = isTrue(attributes, "retainId");
    mapping->includeDerivedTypes = isTrue(attributes, "includeDerivedTypes");
    mapping->fileFilter = text(attributes, "fileFilter");
    // Compiled at its first match: most runs migrate nothing, and an empty filter is never matched.
    if (!mapping->fileFilter.isEmpty())
        mapping->mFilter = QRegularExpression(mapping->fileFilter);

    // A policy may end its configuration inside its own element (a transparent child), so the
    // mapping reads on to its own end tag whatever stands between.
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::EndElement && xml.name() == QLatin1String("mapping"))
            break;
        if (token != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() != QLatin1String("policy")) {
            xml.skipCurrentElement();
            continue;
        }
        // Stored even when no policy can be made: resolvePolicy() tries again by this name, and
        // missingParts() reports it.
        mapping->policyName = xml.attributes().value(QLatin1String("name")).toString();
        mapping->policy = createPolicy(mapping->policyName);
        if (mapping->policy) {
            mapping->policy->configure(xml);
            continue;
        }
        // Kept whole, to configure the policy once its class is registered.
        QXmlStreamWriter element(&mapping->mPolicyElement);
        // Counts the open elements, so that the copy ends at the policy's own end tag and not at a
        // child's. A policy with one child goes 1, 2, 1, 0 and stops there, with its end tag
        // already written.
        int depth = 0;
        do {
            element.writeCurrentToken(xml);
            if (xml.isStartElement())
                ++depth;
            else if (xml.isEndElement() && --depth == 0)
                break;
            xml.readNext();
        } while (!xml.atEnd());
    }
    mappings.push_back(std::move(mapping));
}

QList<MigrationMapping*> MigrationModel::mappingsForFile(const QString& path) const
{
    QList<MigrationMapping*> result;
    // The pointers handed out still belong to the model and must not be used after it is
    // destroyed.
    for (const auto& mapping : mappings) {
        if (mapping->appliesTo(path))
            result.append(mapping.get());
    }
    return result;
}

// The map is sorted by path, so the order of task.files is not kept, and a path listed twice
// appears once.
QMap<QString, QList<MigrationMapping*>> MigrationModel::filesToMigrate(const MigrationTask& task) const
{
    QMap<QString, QList<MigrationMapping*>> result;
    for (const QString& path : task.files) {
        const QList<MigrationMapping*> applying = mappingsForFile(path);
        if (!applying.isEmpty())
            result.insert(path, applying);
    }
    return result;
}

// The const does not reach through the mapping pointers: resolvePolicy() may create and configure
// policies during this check.
QStringList MigrationModel::missingParts(const ModelManager& manager) const
{
    QStringList missing;
    const Model* sourceModel = manager.model(source);
    const Model* destinationModel = manager.model(destination);
    if (!sourceModel)
        missing.append(QStringLiteral("schema model \"%1\"").arg(source));
    if (!destinationModel)
        missing.append(QStringLiteral("schema model \"%1\"").arg(destination));
    int number = 0;
    for (const auto& mapping : mappings) {
        // Counted from 1 for the messages: the second mapping, with source "Event", is reported as
        // "mapping 2 (Event)".
        ++number;
        const QString where = QStringLiteral("mapping %1 (%2)").arg(number).arg(mapping->source);
        if (mapping->policyName.isEmpty())
            missing.append(QStringLiteral("%1: no policy").arg(where));
        else if (!mapping->resolvePolicy())
            missing.append(QStringLiteral("%1: policy \"%2\" is not registered").arg(where, mapping->policyName));
        // Skipped when the schema model itself is unknown, which is reported once above instead of
        // again for each mapping.
        if (sourceModel && !sourceModel->entity(mapping->source))
            missing.append(QStringLiteral("%1: entity \"%2\" of \"%3\"").arg(where, mapping->source, source));
        if (destinationModel && !mapping->destination.isEmpty() && !destinationModel->entity(mapping->destination))
            missing.append(
                QStringLiteral("%1: entity \"%2\" of \"%3\"").arg(where, mapping->destination, destination));
    }
    return missing;
}

void MigrationModel::migrate(MigrationTask& task)
{
    const QString from = task.source;
    QStringList missing;
    // Without a runner the models and mappings are not checked, so this entry is then the whole
    // list.
    if (!sStepRunner)
        missing.append(QStringLiteral("the migration step itself"));
    else
        missing = missingParts(task.manager ? *task.manager : *ModelManager::instance());
    if (!missing.isEmpty()) {
        // The log lists the missing parts; the exception carries just the two versions.
        qCritical("%s",
            qPrintable(QStringLiteral("Migration from %1 to %2 cannot run; missing: %3")
                           .arg(from, destination, missing.join(QLatin1String("; ")))));
        throw Exception(
            QCoreApplication::translate("ModelManager", "Unable to migrate project version from %1 to %2.")
                .arg(from, destination));
    }
    sStepRunner(*this, task);
}

void MigrationModel::setStepRunner(StepRunner runner)
{
    sStepRunner = runner;
}
