#pragma once

#include "ManagedObjectPtr.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QStringList>

class Model;
class ModelManager;
class QIODevice;
class QUuid;
class QXmlStreamReader;

// Reader of legacy ".vkr" project and ".zjm" workspace XML into generic objects of the legacy
// schema models "MorvikProject" and "MorvikWorkspace". Besides reading, it ties layers and
// envelopes to their parameters and converts the file's normalised positions into parameter
// units. One decode runs at a time in the process (the id set and the workspace categories are
// shared by the nested decoders of a workspace).
class MorvikDecoder : public QObject
{
    Q_OBJECT
public:
    // The caller opened the device for reading and keeps owning it.
    explicit MorvikDecoder(QIODevice* device);
    ~MorvikDecoder() override;

    QIODevice* device() const { return mDevice; }
    Model* legacyModel() const { return mModel; }

    // The `Project` of the last "project" element, or null. Throws ProjectMigrationException
    // for an event parameter without a name.
    ManagedObjectPtr decodeProject(ModelManager* manager);
    // The `Workspace` (never null) with the projects it lists, whose file names are resolved
    // against `folder` (absolute).
    ManagedObjectPtr decodeWorkspace(ModelManager* manager, const QString& folder);
    // The first project of a file listed in a workspace, read with the workspace's model.
    ManagedObjectPtr decodeWorkspaceProject();
    // Warnings for the user, in the order in which they arose.
    QStringList messages() const { return mMessages; }

    // Legacy objects link both ways, so a decoded graph is freed by unlinking it: every object
    // reachable from the root.
    static void releaseGraph(ManagedObject* root);

    static bool isSupportedLegacyEffect(const QString& name);
    // The platform code when the element name is "_" + code + "_" + property.
    static bool matchPlatformElement(const QStringRef& elementName, const QString& propertyName, QString* code);

signals:
    void decodedObject(ManagedObject* object);

private:
    struct Pending;

    // A generic object of the model's entity of that name (a literal of the decoder's), or null.
    ManagedObjectPtr createObject(const char* entityName, const QUuid& id);
    // Per entry point: whether finished objects are observed, and a fresh table of property slots.
    void beginDecode();
    void reserveObjectsFor(QIODevice* device);
    // Unlinks what was made but is not part of the result, so that it is freed.
    void discardUnreachable(ManagedObject* root);
    QUuid readGuid(QXmlStreamReader& reader);
    static void skipElement(QXmlStreamReader& reader);
    template <typename Create> bool handleIdentity(QXmlStreamReader& reader, Pending& pending, Create create);
    template <typename Create> void completeIdentity(Pending& pending, Create create);
    void finish(ManagedObject* object);
    void addMessage(const QString& text) { mMessages.append(text); }
    QString eventPath() const { return mNamePath.join(QLatin1Char('/')); }
    bool isWorkspaceModel() const;

    ManagedObjectPtr readProject(QXmlStreamReader& reader);
    ManagedObjectPtr readEventGroup(QXmlStreamReader& reader);
    ManagedObjectPtr readEventCategory(QXmlStreamReader& reader, const QString& parentPath);
    ManagedObjectPtr readReverbDef(QXmlStreamReader& reader);
    ManagedObjectPtr eventCategoryFor(const QString& parentPath, const QString& name);
    ManagedObject* platformSettingsFor(ManagedObject* project, const QString& platformCode);
    void setMasterFolder(ManagedObject* project, ManagedObject* folder);

    ManagedObjectPtr readEvent(QXmlStreamReader& reader);
    ManagedObjectPtr readSimpleEvent(QXmlStreamReader& reader);
    void checkParameter(ManagedObject* parameter, const QString& eventName,
        QHash<QString, ManagedObject*>& parameters, QStringList& parameterOrder, ManagedObject*& sustain);
    void convertParameterUnits(ManagedObject* event, bool is3D, const QHash<QString, ManagedObject*>& parameters,
        const QStringList& parameterOrder, ManagedObject* sustain);
    float timelineWidthOf(ManagedObject* sound) const;

    ManagedObjectPtr readEventLayer(QXmlStreamReader& reader);
    ManagedObjectPtr readEventEnvelope(QXmlStreamReader& reader, bool layerHasSound);
    ManagedObjectPtr readEventEnvelopePoint(QXmlStreamReader& reader);
    ManagedObjectPtr readEventSound(QXmlStreamReader& reader);
    ManagedObjectPtr readEventParameter(QXmlStreamReader& reader);
    void readSustainPoint(QXmlStreamReader& reader, ManagedObject* parameter);
    ManagedObjectPtr readEventUserProperty(QXmlStreamReader& reader);

    ManagedObjectPtr readSoundDefFolder(QXmlStreamReader& reader);
    ManagedObjectPtr readSoundDef(QXmlStreamReader& reader);
    ManagedObjectPtr readSoundDefEntry(QXmlStreamReader& reader, const char* entity);
    ManagedObjectPtr readSoundBank(QXmlStreamReader& reader);
    ManagedObjectPtr readSoundBankWaveform(QXmlStreamReader& reader);

    QIODevice* mDevice;
    // Every object made, by this decoder and its nested ones (which record into their owner).
    MorvikDecoder* mOwner = this;
    QList<ManagedObjectPtr> mMade;
    Model* mModel = nullptr;
    QHash<QString, ManagedObject*> mSoundDefsByName;
    QHash<QString, ManagedObject*> mEventCategoriesByPath;
    QHash<QString, QList<ManagedObjectPtr>> mLayersByParameterName;
    QHash<QString, QList<ManagedObjectPtr>> mEnvelopesByParameterName;
    QHash<QString, QList<ManagedObject*>> mSoundDefsByFileName;
    // In reading order, so that the message lists them as met.
    QStringList mUnsupportedEffectNames;
    QHash<QString, ManagedObject*> mPlatformSettingsByName;
    QStringList mMessages;
    QStringList mNamePath;
};
