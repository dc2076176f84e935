/*
 * Sets up a build platform, works out where its banks and cache go, and applies it as the active
 * one. Tables keyed by hardware type supply the speaker format, name and sub-folder that
 * initializeForHardwareType() stores. Output paths pass through outputFolderIn(), which both the
 * making of the banks folder and the search for platforms sharing one rely on. Activation runs as
 * a thread operation that updates audio files and speakers and then calls a handler shared by the
 * whole process.
 */
#include "Platform.h"

#include "AudioFile.h"
#include "Entity.h"
#include "FileSystem.h"
#include "ManagedObjectDataSet.h"
#include "ManagedProperty.h"
#include "ManagedPropertyChangeEvent.h"
#include "Model.h"
#include "Model/EncodingSetting.h"
#include "Model/NewObject.h"
#include "PropertyDescription.h"
#include "SoundSystem.h"
#include "ThreadOperation.h"
#include "Workspace.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QRegularExpression>

namespace {

// Makes a folder of the platform's project, unless it lies in the project folder and that is gone: a project
// moved or removed while it is built gets no folders made again at its old place (the writes there then fail,
// naming their files).
void makeProjectFolder(const ManagedObject* platform, const QDir& dir)
{
    const ManagedObjectDataSet* set = platform->dataSet();
    if (set && set->fileSystem()) {
        // Both paths are made absolute and cleaned so that they can be compared as text.
        const QString project = QDir::cleanPath(set->fileSystem()->sourceDirectory().absolutePath());
        const QString path = QDir::cleanPath(dir.absolutePath());
        // The added slash keeps a sibling such as "/work/game2" from counting as inside
        // "/work/game". Folders outside the project are made whether or not the project exists.
        if ((path == project || path.startsWith(project + QLatin1Char('/'))) && !QFileInfo(project).isDir())
            return;
    }
    dir.mkpath(QStringLiteral("."));
}

// The first candidate the list does not hold (without letter case): the base, then
// "base 2", "base 3", ...
QString uniqueAmong(const QString& base, const QStringList& used)
{
    auto taken = [&](const QString& candidate) {
        for (const QString& name : used) {
            if (name.compare(candidate, Qt::CaseInsensitive) == 0)
                return true;
        }
        return false;
    };
    QString candidate = base;
    // The first retry already uses 2: with "Mobile" and "mobile 2" taken, the result is "Mobile
    // 3". The loop ends because the list is finite.
    for (int n = 1; taken(candidate); ++n)
        candidate = QStringLiteral("%1 %2").arg(base).arg(n + 1);
    return candidate;
}

Workspace* workspaceOf(const ManagedObject* object)
{
    Model* model = object->model();
    Entity* root = model ? model->rootEntity() : nullptr;
    // Null when the object has no model, the model no root entity, or the root instance is of
    // another type; callers handle that.
    return root ? qobject_cast<Workspace*>(root->singletonInstance()) : nullptr;
}

} // namespace

const QList<int>& Platform::hardwareTypes()
{
    // These numbers are the keys of the name, key and speaker tables below, so a new type needs an
    // entry in each of them.
    static const QList<int> types { 0, 1, 2, 3, 4, 5, 6, 7, 8 };
    return types;
}

const QMap<int, QString>& Platform::hardwareTypeKeys()
{
    // These become output sub-folder names and carry no spaces, unlike the display names: type 2
    // is "Xbox360" here and "Xbox 360" there.
    static const QMap<int, QString> keys { { 0, QStringLiteral("Desktop") }, { 1, QStringLiteral("Mobile") },
        { 2, QStringLiteral("Xbox360") }, { 3, QStringLiteral("XboxOne") }, { 4, QStringLiteral("PS3") },
        { 5, QStringLiteral("PS4") }, { 6, QStringLiteral("PSVita") }, { 7, QStringLiteral("WiiU") },
        { 8, QStringLiteral("Switch") } };
    return keys;
}

const QMap<int, QString>& Platform::hardwareTypeNames()
{
    static const QMap<int, QString> names { { 0, QStringLiteral("Desktop") }, { 1, QStringLiteral("Mobile") },
        { 2, QStringLiteral("Xbox 360") }, { 3, QStringLiteral("Xbox One") },
        { 4, QStringLiteral("PlayStation 3") }, { 5, QStringLiteral("PlayStation 4") },
        { 6, QStringLiteral("PlayStation Vita") }, { 7, QStringLiteral("Wii U") },
        { 8, QStringLiteral("Switch") } };
    return names;
}

SpeakerFormat::Mode Platform::defaultSpeakerFormat(int hardwareType)
{
    static const QHash<int, SpeakerFormat::Mode> formats { { 0, SpeakerFormat::Surround5_1 },
        { 1, SpeakerFormat::Stereo }, { 2, SpeakerFormat::Surround5_1 }, { 3, SpeakerFormat::Surround7_1 },
        { 4, SpeakerFormat::Surround7_1 }, { 5, SpeakerFormat::Surround7_1 }, { 6, SpeakerFormat::Stereo },
        { 7, SpeakerFormat::Surround5_1 }, { 8, SpeakerFormat::Surround5_1 } };
    // A type missing from the table gets None.
    return formats.value(hardwareType, SpeakerFormat::None);
}

void Platform::initializeForHardwareType(int hardwareType)
{
    setPropertyValue("speakerFormat", int(defaultSpeakerFormat(hardwareType)));
    Workspace* workspace = workspaceOf(this);
    QStringList names;
    QStringList subDirectories;
    if (workspace) {
        for (ManagedObject* other : workspace->relationshipDestinations("platforms")) {
            // This platform may be in the workspace already, and its own name must not count as
            // taken.
            if (other == this)
                continue;
            names.append(other->stringPropertyValue("name"));
            subDirectories.append(other->stringPropertyValue("subDirectory"));
        }
    }
    setPropertyValue("hardwareType", hardwareType);
    setPropertyValue("name", uniqueAmong(hardwareTypeNames().value(hardwareType), names));
    // Name and sub-folder are made unique separately, so their numbers can differ: a renamed
    // platform frees its name but still occupies its folder.
    setPropertyValue("subDirectory", uniqueAmong(hardwareTypeKeys().value(hardwareType), subDirectories));
    // The schema's completion may have made a bare setting already; attach replaces nothing.
    EncodingSetting* setting = defaultEncodingSetting();
    // Declared outside the branch so that the handle to a new setting lives until the setting is
    // attached and related below.
    ManagedObjectPtr made;
    if (!setting) {
        made = createNewObject(this, QStringLiteral("EncodingSetting"));
        setting = qobject_cast<EncodingSetting*>(made.data());
    }
    if (setting) {
        setting->attach(this, this);
        addRelationshipDestination("encodingSettings", setting);
    }
    // Joined last, once the name, sub-folder and encoding setting are in place.
    if (workspace)
        addRelationshipDestination("workspace", workspace);
}

EncodingSetting* Platform::defaultEncodingSetting() const
{
    return relationshipDestinations<EncodingSetting>("encodingSettings").value(0);
}

std::optional<QDir> Platform::builtBanksDirectory(QString* error) const
{
    Workspace* workspace = workspaceOf(this);
    const QString folder
        = outputFolderIn(workspace ? workspace->builtBanksDirectory() : QDir(QStringLiteral("Build")), error);
    // An empty path means the sub-folder was refused; the error text is already filled in and no
    // folder is made.
    if (folder.isEmpty())
        return std::nullopt;
    QDir dir(folder);
    makeProjectFolder(this, dir);
    return dir;
}

QString Platform::outputFolderIn(const QDir& builtBanks, QString* error) const
{
    const QString sub = subDirectory();
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:"));
    // Backslashes count as separators on every system, so "a\..\b" is refused like "a/../b". A
    // name such as "a..b" passes, since only a whole part equal to ".." matters.
    const QStringList parts = QString(sub).replace(QLatin1Char('\\'), QLatin1Char('/')).split(QLatin1Char('/'));
    bool refused = sub.startsWith(QLatin1Char('/')) || sub.startsWith(QLatin1Char('\\')) || drive.match(sub).hasMatch()
        || parts.contains(QStringLiteral(".."));
    const QString base = QDir::cleanPath(builtBanks.absolutePath());
    const QString folder = QDir::cleanPath(builtBanks.absoluteFilePath(sub));
    // A link inside the built-banks folder may still lead out of it.
    const QString canonicalBase = QFileInfo(base).canonicalFilePath();
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    // canonicalFilePath() is empty for a path that does not exist, so both results are tested
    // before they are compared. The base folder itself is accepted, and the slash keeps "Build2"
    // from passing as part of "Build".
    if (!refused && !canonical.isEmpty() && !canonicalBase.isEmpty())
        refused = canonical != canonicalBase && !canonical.startsWith(canonicalBase + QLatin1Char('/'));
    if (!refused)
        return folder;
    if (error)
        *error = tr("The output sub-folder \"%1\" of platform \"%2\" is not inside the built banks folder \"%3\".")
                     .arg(sub, name(), base);
    return QString();
}

QStringList Platform::sharedOutputFolders(const QList<const Platform*>& platforms, const QDir& builtBanks)
{
    // Folders compared case-folded: a project's folders may lie on a disk that folds case.
    QStringList order;
    // Both hashes use the case-folded path as key. The order list exists because a QHash has no
    // stable order, and the folders hash keeps the first spelling met for the message.
    QHash<QString, QStringList> names;
    QHash<QString, QString> folders;
    QSet<const Platform*> seen;
    for (const Platform* platform : platforms) {
        // A platform named twice shares its folder with nobody.
        if (seen.contains(platform))
            continue;
        seen.insert(platform);
        const QString folder = platform->outputFolderIn(builtBanks);
        // A refused folder takes no part in the comparison, and its error text is not asked for
        // here.
        if (folder.isEmpty())
            continue;
        const QString key = folder.toCaseFolded();
        if (!names.contains(key)) {
            order.append(key);
            folders.insert(key, folder);
        }
        names[key].append(QStringLiteral("\"%1\"").arg(platform->name()));
    }
    QStringList texts;
    for (const QString& key : qAsConst(order)) {
        const QStringList& shared = names.value(key);
        if (shared.size() < 2)
            continue;
        // The last name is joined by "and", the others by commas: three platforms read as "A", "B"
        // and "C", with the quotes added above.
        const QString listed = QStringList(shared.mid(0, shared.size() - 1)).join(QStringLiteral(", ")) + tr(" and ")
            + shared.last();
        texts.append(tr("The platforms %1 have one output folder \"%2\": the banks of one would replace those of the "
                        "other. Give each platform an output sub-folder of its own.")
                         .arg(listed, QDir::toNativeSeparators(folders.value(key))));
    }
    return texts;
}

QDir Platform::bankCacheDirectory() const
{
    const ManagedObjectDataSet* set = dataSet();
    // Without a data set or file system the cache lies under the current directory.
    const QDir project = set && set->fileSystem() ? set->fileSystem()->sourceDirectory() : QDir::current();
    QDir dir(QDir::cleanPath(
        QDir(project.absoluteFilePath(QStringLiteral(".cache"))).absoluteFilePath(QStringLiteral("vqzcache/") + name())));
    makeProjectFolder(this, dir);
    return dir;
}

namespace {

// One handler serves all platforms; setting another replaces it, and null turns the call off.
Platform::ActivationHandler sActivationHandler = nullptr;

} // namespace

// Applies a platform on the main thread, where the audio files and the sound system live.
class PlatformActivationOperation : public ThreadOperation
{
public:
    explicit PlatformActivationOperation(Platform* platform)
        : mPlatform(platform)
    {
    }

protected:
    bool isNeeded() const override { return true; }
    void run() override
    {
        // The audio files load as this platform asks (the entity's own instances only).
        Model* own = mPlatform->model();
        // A platform without a model, or a model without this entity, skips the audio files but
        // still reaches the speakers and the handler.
        if (Entity* audioFiles = own ? own->entity(QStringLiteral("AudioFile")) : nullptr) {
            for (ManagedObject* object : audioFiles->instances(false)) {
                if (auto* file = qobject_cast<AudioFile*>(object))
                    file->updateActiveLoadingMode(mPlatform);
            }
        }
        // The project's output follows the platform's speakers; the sound system restarts
        // only when they differ from what it runs with.
        if (SoundSystem* sound = soundSystemForObject(mPlatform))
            sound->setSpeakerMode(mPlatform->speakerFormat());
        // Called last, so the handler finds the loading modes and the speaker mode already
        // updated.
        if (sActivationHandler)
            sActivationHandler(mPlatform);
    }

private:
    // Not owned; the platform has to outlive the operation.
    Platform* mPlatform;
};

void Platform::setActivationHandler(ActivationHandler handler)
{
    sActivationHandler = handler;
}

void Platform::applyAsActivePlatform()
{
    // The operation is a local object, so execute() has to be finished with it when it returns.
    PlatformActivationOperation operation(this);
    operation.execute();
}

void Platform::propertyChanged(ManagedPropertyChangeEvent* event)
{
    const QByteArray& name = event->property()->description()->name;
    if (name == "name")
        emit nameChanged(event->value().toString());
    else if (name == "speakerFormat")
        emit speakerFormatChanged(event->value().toInt());
    // Every change goes on to the base class, including those that emit no signal here.
    ManagedObject::propertyChanged(event);
}
