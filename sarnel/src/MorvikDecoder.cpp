/*
 * Turns the XML of a legacy project, or of a workspace naming several projects, into a graph of
 * managed objects. Reading is recursive descent: a reader method consumes its element through the
 * end tag, makes the object once a name or guid is known, stores values, links the children and
 * announces the object through decodedObject. Categories, sound definitions and file names are
 * found in tables filled by earlier elements, while layers and envelopes are listed by parameter
 * name and linked when their event ends. The decoder that began the decode holds the made objects
 * until the end, when those the root does not reach are nullified. Ids, slots and shared
 * categories are process-wide, so decodes must not overlap.
 */
#include "MorvikDecoder.h"

#include "AudioFile.h"
#include "Entity.h"
#include "Framework/MakeUniqueName.h"
#include "Framework/PathUtilities.h"
#include "Framework/TextUtilities.h"
#include "LegacyValueReaders.h"
#include "ManagedObject.h"
#include "ManagedObjectAddressSet.h"
#include "ManagedObjectTracker.h"
#include "ManagedProperty.h"
#include "ManagedRelationship.h"
#include "Model.h"
#include "ModelManager.h"
#include "ProjectMigrationException.h"
#include "RelationshipDescription.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaMethod>
#include <QRandomGenerator>
#include <QUuid>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <memory>
#include <type_traits>
#include <vector>

namespace {

// One decode at a time in the process: the ids handed out, the categories a workspace shares by
// path across its projects (reading order kept beside the hash) and the "3D Pan Level"
// envelopes of the current event.
QSet<QUuid> usedIds;
// The hash answers lookups while projects are read; the list exists because a QHash iterates in no
// fixed order, and decodeWorkspace must link the categories in the order they were first met.
struct WorkspaceCategories
{
    QHash<QString, ManagedObjectPtr> byPath;
    // Holds the same paths as the hash, so an insertion has to go into both, as eventCategoryFor
    // does. A path listed here without an object would yield a null link, which addDestination
    // passes over.
    QStringList order;
    void clear()
    {
        byPath.clear();
        order.clear();
    }
};
WorkspaceCategories workspaceCategoriesByPath;
// Reset by readEvent and raised for each envelope with that effect, including the dropped ones, so
// that only the first in an event survives, whichever layer it stands in.
int panLevelEnvelopeCount = 0;

// The legacy objects point to the entities of their model, which lives as long as the process.
std::vector<std::unique_ptr<Model>>& legacyModels()
{
    // A function-local static is constructed at its first use. Entries are added when a decode
    // starts and are not taken out when it fails, so entity pointers held by leftover objects stay
    // valid.
    static std::vector<std::unique_ptr<Model>> models;
    return models;
}

// The codes that may stand between the underscores of an element such as "_PC_builddirectory".
// They are compared whole and with letter case, so an unlisted code makes matchPlatformElement
// return false and the element is skipped.
const char* const kLegacyPlatformCodes[] = { "PC", "XBOX360", "PSP", "PS3", "WII", "3DS", "NGP", "ANDROID", "IOS" };

// Compared exactly, with case and spaces, against an envelope's "dsp_name". Being listed is not
// always enough: readEventEnvelope puts further conditions on "Pitch", "Time offset" and "3D Pan
// Level".
const char* const kSupportedEffects[] = { "Volume", "Pitch", "Zevo Lowpass", "3D Pan Level", "Zevo Highpass",
    "Zevo Echo", "Zevo ParamEQ", "Zevo Compressor", "Occlusion", "Time offset", "Channel Mix", "Reverb Level",
    "Reverb Balance", "Zevo Flange", "Zevo Lowpass Simple", "Zevo Highpass Simple", "Zevo Pitch Shifter",
    "Zevo Tremolo", "Zevo IT Echo", "Zevo Distortion" };

const char* const kPanLevelEffect = "3D Pan Level";
// Used as an absolute distance between envelope positions, not relative to their size, so it
// catches values that are practically identical.
constexpr float kFloatEpsilon = std::numeric_limits<float>::epsilon();

// The id of an object the file gives none (or a taken one): a random version-4 id as
// QUuid::createUuid makes it, drawn from a generator seeded once per thread by the system's
// generator. A decode makes one per object, and the system's source costs many times more per id.
QUuid freshId()
{
    // One generator per thread, so drawing an id needs no lock. The lambda runs at the thread's
    // first call and fills all eight 32-bit words of the seed from the system.
    static thread_local QRandomGenerator64 generator = [] {
        quint32 seed[8];
        QRandomGenerator::system()->fillRange(seed);
        return QRandomGenerator64(seed, 8);
    }();
    // Two draws give 128 bits, of which six are then overwritten by the version and variant marks.
    // With 122 random bits left, uniqueness rests on chance and the new id is not looked up in
    // usedIds.
    const quint64 high = generator.generate64();
    const quint64 low = generator.generate64();
    // The masks set the fixed bits of a version-4 id: low bits 0xABCD of the first number become
    // 0x4BCD, and a top byte 0xFF of the second becomes 0xBF.
    return QUuid(uint(high >> 32), ushort(high >> 16), ushort((high & 0x0fff) | 0x4000),
        uchar(((low >> 56) & 0x3f) | 0x80), uchar(low >> 48), uchar(low >> 40), uchar(low >> 32),
        uchar(low >> 24), uchar(low >> 16), uchar(low >> 8), uchar(low));
}

// Element names are compared with many literals each: their lengths are known without a scan.
template <int N> bool is(const QStringRef& name, const char (&text)[N])
{
    // N counts the terminating zero of the literal, so "guid" has N = 5 and is compared over 4
    // characters. Pass literals only: a larger char buffer would be compared over its whole size.
    return name == QLatin1String(text, N - 1);
}

// The literal among `names` that the element name equals, or null. The literal then names the
// property it is read into, found through the slots below instead of by a copy of the name.
const char* nameAmong(const QStringRef& name, std::initializer_list<const char*> names)
{
    // Returns the very pointer from the list, not a copy. String literals have static storage, so
    // that address stays good as a slot key for the whole decode.
    const int size = name.size();
    const QChar* text = name.unicode();
    for (const char* candidate : names) {
        int i = 0;
        while (i < size && candidate[i] && text[i] == QLatin1Char(candidate[i]))
            ++i;
        // Both texts must end together. For the element "pitch_randomization" the candidate
        // "pitch" stops at i = 5 with characters left over, so it does not match and the search
        // goes on to the longer name.
        if (i == size && !candidate[i])
            return candidate;
    }
    return nullptr;
}

// The direct children of the element the reader stands on, each handed to `child` on its start
// tag; `child` reads it through its end tag. Stops after the element's end tag, at the end of the
// stream or at a stream error.
template <typename Child> void forEachChild(QXmlStreamReader& reader, Child child)
{
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        // A child's end tag has been consumed by the callback, so an end tag seen here belongs to
        // the parent. A callback that returns without reading its element to the end would make
        // this loop stop one level too early.
        if (token == QXmlStreamReader::EndElement)
            return;
        // The name handed over is a view into the reader's own text, not a copy. Callbacks compare
        // it first and read on afterwards.
        if (token == QXmlStreamReader::StartElement)
            child(reader.name());
    }
}

// Whether anything outside took decoded objects as they were finished (`decodedObject` has
// receivers): only then can a value set on a finished object have a listener.
bool decodedObjectsObserved = true;

// The property and relationship indices of the entities a decode reads, looked up by the addresses
// of the names the decoder passes (literals and tables of its own): hashing each name costs far more.
// A slot keeps the last pair that mapped to it.
struct PropertySlot
{
    // Entity and name together are the key, compared by address. The same text at another address
    // is another key: it gives the same index but may occupy a slot of its own.
    const Entity* entity = nullptr;
    const char* name = nullptr;
    // The index from the lookup, also when nothing was found. A negative one needs no special
    // handling, since memberAt turns it into null.
    int index = -1;
};
// The size has to stay a power of two that matches the mask in slotIndex, which cuts the hash to
// 0..255.
PropertySlot propertySlots[256];
// Kept apart from the properties because one entity and name address could otherwise claim the
// same key for two different indices.
PropertySlot relationshipSlots[256];

// The entities the decoder makes objects of, by model and the address of the entity's name.
struct EntitySlot
{
    const Model* model = nullptr;
    const char* name = nullptr;
    Entity* entity = nullptr;
};
// Smaller than the other tables and masked with 63 in entityNamed; change the size and the mask
// together.
EntitySlot entitySlots[64];

// Slots are matched by address alone. An entry left from an earlier decode would answer for
// whatever entity or name now stands at the same address, so each decode begins with empty tables.
void forgetPropertySlots()
{
    for (PropertySlot& slot : propertySlots)
        slot = PropertySlot();
    for (PropertySlot& slot : relationshipSlots)
        slot = PropertySlot();
    for (EntitySlot& slot : entitySlots)
        slot = EntitySlot();
}

// The model's entity of that name (a name that stays at its address for the whole decode), or null.
Entity* entityNamed(Model* model, const char* name)
{
    if (!model)
        return nullptr;
    // The shift drops low address bits that tend to be equal through alignment, and the factor
    // spreads names lying close together. Poor spreading costs time only, since the full key is
    // compared afterwards.
    EntitySlot& slot = entitySlots[((quintptr(model) >> 4) ^ (quintptr(name) * 31)) & 63];
    // A miss overwrites whatever the slot held. A failed search is kept too: the null entity is
    // returned next time without asking the model again.
    if (slot.model != model || slot.name != name)
        slot = { model, name, model->entity(QString::fromLatin1(name)) };
    return slot.entity;
}

// The index of an entity's member of that name (`lookup`) through a table of slots.
int slotIndex(PropertySlot* table, const Entity* entity, const char* name,
    int (Entity::*lookup)(const QByteArray&) const)
{
    PropertySlot& slot = table[((quintptr(entity) >> 4) ^ (quintptr(name) * 31)) & 255];
    // Two keys that fall on one slot evict each other and are looked up afresh each time, but
    // neither can receive the other's index because both addresses are checked. The name is
    // wrapped without copying its characters.
    if (slot.entity != entity || slot.name != name)
        slot = { entity, name, (entity->*lookup)(QByteArray::fromRawData(name, int(qstrlen(name)))) };
    return slot.index;
}

template <typename Member> Member* memberAt(const QVector<Member*>& members, int index)
{
    // One unsigned comparison covers both ends of the range: -1 becomes 4294967295, which is
    // beyond any list size, and so gives null just as an index past the end does.
    return uint(index) < uint(members.size()) ? members.at(index) : nullptr;
}

// As ManagedObject::property and ::relationship, for a name that stays at its address for the
// whole decode.
ManagedProperty* propertyNamed(const ManagedObject* object, const char* name)
{
    // A null object or one without an entity gives null, and storeValue and applyValue then do
    // nothing. Readers depend on this when createObject could make no object, since they go on
    // reading the element all the same.
    const Entity* entity = object ? object->entity() : nullptr;
    // The entity's index is used as the position in the object's own list, so both have to keep
    // their properties in the same order.
    return entity ? memberAt(object->properties(), slotIndex(propertySlots, entity, name, &Entity::propertyIndex))
                  : nullptr;
}

ManagedRelationship* relationshipNamed(const ManagedObject* object, const char* name)
{
    // Null is handled as in propertyNamed, which lets destinationsOf return an empty list and
    // addDestination return without linking.
    const Entity* entity = object ? object->entity() : nullptr;
    return entity
        ? memberAt(object->relationships(), slotIndex(relationshipSlots, entity, name, &Entity::relationshipIndex))
        : nullptr;
}

// A number kept as text, as QVariant::convert gives it: 0 when the text is no number.
template <typename T> T numberFromText(const QString& text);
template <> int numberFromText<int>(const QString& text)
{
    // Only whole numbers count: "2.7" gives 0, not 2. The text is read as 64 bits and then
    // narrowed, so "4294967297" gives 1 instead of failing.
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok);
    return ok ? int(value) : 0;
}
template <> float numberFromText<float>(const QString& text)
{
    // QString parses in the C locale here whatever the user's settings: "1.5" is a number, while
    // "1,5" fails and gives 0.
    bool ok = false;
    const float value = text.toFloat(&ok);
    return ok ? value : 0.0f;
}
template <> double numberFromText<double>(const QString& text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok ? value : 0.0;
}

// As ManagedObject::propertyValue, for a name that stays at its address. Most values it reads are
// texts kept as read from the file, which convert without a variant's copy and conversion.
template <typename T> T typedValue(const ManagedObject* object, const char* name)
{
    // A property the entity lacks reads as the type's default, so callers get 0, false or an empty
    // value and cannot tell that from a stored zero.
    const ManagedProperty* property = propertyNamed(object, name);
    if (!property)
        return T();
    const QVariant& stored = property->value();
    if (stored.userType() == qMetaTypeId<T>())
        return stored.value<T>();
    // Decided at compile time: other types, such as bool, have no numberFromText and take the
    // general conversion below.
    if constexpr (std::is_same<T, int>::value || std::is_same<T, float>::value
        || std::is_same<T, double>::value) {
        // For a variant holding a QString, constData points to that string, so it can be parsed in
        // place.
        if (stored.userType() == QMetaType::QString)
            return numberFromText<T>(*static_cast<const QString*>(stored.constData()));
    }
    // Conversion changes the variant itself, so it works on a copy and the object keeps its value
    // in the type it was stored with.
    QVariant value = stored;
    if (value.convert(qMetaTypeId<T>()))
        return value.value<T>();
    return T();
}

// As ManagedObject::stringPropertyValue, for a name that stays at its address.
QString textValue(const ManagedObject* object, const char* name)
{
    // Missing objects, missing properties and empty texts all come back as an empty string;
    // checkParameter uses this to treat a parameter without a name like one that is empty.
    const ManagedProperty* property = propertyNamed(object, name);
    return property ? property->value().toString() : QString();
}

// As ManagedObject::relationshipDestinations, for a name that stays at its address.
QList<ManagedObject*> destinationsOf(const ManagedObject* object, const char* name)
{
    const ManagedRelationship* found = relationshipNamed(object, name);
    if (!found)
        return {};
    // The list is returned by value, so callers can link and unlink while looping over it, as
    // setMasterFolder and convertParameterUnits do.
    found->loadDestinations();
    return found->liveDestinations();
}

// A value of an object not handed out yet (before `finish`), which nothing can listen to.
template <typename Name> void storeValue(ManagedObject* object, const Name& name, const QVariant& value)
{
    // Bypasses announcement, which is right only until finish has emitted the object. A name the
    // entity does not have is ignored.
    if (ManagedProperty* property = propertyNamed(object, name))
        property->storeUnobserved(value);
}

// A value of an object that may have been handed out: announced when anything took one.
template <typename Name> void applyValue(ManagedObject* object, const Name& name, const QVariant& value)
{
    if (ManagedProperty* property = propertyNamed(object, name)) {
        // The flag is sampled once by beginDecode. Without receivers for decodedObject no one can
        // have taken the object, so the cheaper silent store has the same effect.
        if (decodedObjectsObserved)
            property->applyValue(value);
        else
            property->storeUnobserved(value);
    }
}

// Links a destination as its relationship's add command would. Decoded objects belong to no data
// set and nothing observes them, so a new link is made directly on both sides; a link that takes
// a to-one place already held goes through the command, which unlinks what it replaces.
void addDestination(ManagedObject* object, const char* relationship, ManagedObject* destination)
{
    // Null on either side is accepted, which lets readers pass the result of a child reader
    // straight in although that reader may have dropped its element.
    if (!object || !destination)
        return;
    ManagedRelationship* found = relationshipNamed(object, relationship);
    if (!found)
        return;
    // Linking the same pair again changes nothing. readSoundBankWaveform needs this, because a
    // definition with two waveforms of one file is listed twice under that file name.
    for (const ManagedObjectPtr& present : found->storedDestinations())
        if (present.data() == destination)
            return;
    // As found->inverseRelationship(destination), through the slots: the inverse's name stays in the
    // relationship's description as long as the model lives.
    ManagedRelationship* inverse
        = relationshipNamed(destination, found->description()->inverseName.constData());
    // The held place can be on either side: this relationship may be to-one and filled, or the
    // destination may already have its single counterpart elsewhere. Writing both sides directly
    // would then leave the old partner still pointing at its former one.
    const bool displaces = (found->isToOne() && !found->storedDestinations().isEmpty())
        || (inverse && inverse->isToOne() && !inverse->storedDestinations().isEmpty());
    if (displaces)
        found->addDestinationWithoutUndo(destination);
    else
        found->insertBothSides(nullptr, found->storedDestinations().size(), destination, -1);
}

// A gain as decibels: -80 (silence) for 0 or less, never below -80.
float gainToDecibels(float gain)
{
    // Tested first because the logarithm has no finite value at 0 and none at all below it.
    if (gain <= 0.0f)
        return -80.0f;
    // Gain 1 gives 0 dB, 0.5 about -6.02 and 0.0001 gives -80. A gain of 0.00001 would be -100 and
    // is raised to -80.
    return float(std::max(-80.0, 20.0 * std::log10(double(gain))));
}

// The legacy tool stored silence as -60 dB; here it is -80.
float legacyDecibels(float value)
{
    // Comparing floats for equality works here because -60 is represented exactly. Neighbours such
    // as -59.9 or -61 are ordinary levels and pass through unchanged.
    return value == -60.0f ? -80.0f : value;
}

// For relationships expected to hold a single object: the first destination, or null when there is
// none or the object itself is null.
ManagedObject* child(const ManagedObject* object, const char* relationship)
{
    const QList<ManagedObject*> destinations = destinationsOf(object, relationship);
    return destinations.isEmpty() ? nullptr : destinations.first();
}

// The names given to the children of one object so far, also case-folded: a name not given yet
// (in any letter case) stays as it is without a pass over all names given before.
struct SiblingNames
{
    // Keeps the original spelling, which makeUniqueName gets as the names to avoid; the folded set
    // only answers whether that slower call is needed. A name has to enter both.
    QStringList given;
    QSet<QString> folded;
};

void makeNameUnique(ManagedObject* child, SiblingNames& names)
{
    const QString current = textValue(child, "name");
    QString folded = current.toCaseFolded();
    // Folding makes "Door" and "door" clash. The first one seen keeps its spelling, so the result
    // depends on the order in which siblings are read.
    if (!names.folded.contains(folded)) {
        names.given.append(current);
        names.folded.insert(std::move(folded));
        return;
    }
    // A clash turns "door" into a name of the form "door (n)", with the number chosen by
    // makeUniqueName from the names given so far.
    const QString name = makeUniqueName(current, names.given, QStringLiteral("%1 (%2)"));
    names.given.append(name);
    names.folded.insert(name.toCaseFolded());
    // The child has already been through finish, so the new name is applied with an announcement
    // instead of being stored silently. Callers rename before linking the child to its parent.
    if (name != current)
        applyValue(child, "name", name);
}

} // namespace

// The object of an element reader, made lazily: at the first child other than "guid" once a name
// is known (with a fresh id), or at "guid" with the file's id, replacing one made before.
struct MorvikDecoder::Pending
{
    // Empty means that no name has been read yet, and then no object is made lazily either. The
    // create callbacks read it at the moment they run.
    QString name;
    ManagedObjectPtr object;
};

// Only the pointer is kept. The device has to be open for reading already and to outlive the
// decode, as the local file does in decodeWorkspace.
MorvikDecoder::MorvikDecoder(QIODevice* device)
    : mDevice(device)
{
}

MorvikDecoder::~MorvikDecoder() = default;

bool MorvikDecoder::isSupportedLegacyEffect(const QString& name)
{
    for (const char* effect : kSupportedEffects)
        if (name == QLatin1String(effect))
            return true;
    return false;
}

bool MorvikDecoder::matchPlatformElement(const QStringRef& elementName, const QString& propertyName, QString* code)
{
    // "_" code "_" property: the code ends at the "_" that leaves exactly the property behind.
    if (!elementName.startsWith(QLatin1Char('_')) || !elementName.endsWith(propertyName))
        return false;
    // The 2 stands for the two underscores. "_XBOX360_banktype" has 17 characters and "banktype"
    // 8, so the code has 7 and the second underscore is expected at index 8.
    const int codeLength = elementName.size() - propertyName.size() - 2;
    // The length is tested first, which keeps the index valid: "_banktype" gives 9 - 8 - 2 = -1
    // and is rejected without looking at a character.
    if (codeLength <= 0 || elementName.at(codeLength + 1) != QLatin1Char('_'))
        return false;
    const QStringRef candidate = elementName.mid(1, codeLength);
    for (const char* platform : kLegacyPlatformCodes) {
        if (candidate == QLatin1String(platform)) {
            // The code is written only on success and may be left out by passing null. On false
            // the caller's string keeps its old value.
            if (code)
                *code = QString::fromLatin1(platform);
            return true;
        }
    }
    return false;
}

bool MorvikDecoder::isWorkspaceModel() const
{
    // Told by the model's name. Nested decoders are given the model of the workspace decoder, so
    // they answer the same and share categories across projects.
    return mModel && mModel->name() == QLatin1String("MorvikWorkspace");
}

void MorvikDecoder::beginDecode()
{
    // Sampled once, so a receiver connected during the decode does not switch announcements on.
    // Nested decoders do not run this: their signal is connected to the outer decoder in any case,
    // and only the outer one's receivers matter.
    decodedObjectsObserved = isSignalConnected(QMetaMethod::fromSignal(&MorvikDecoder::decodedObject));
    forgetPropertySlots();
}

// A legacy file holds about one object per hundred bytes; the model's tracker and the list of made
// objects make room for them at once instead of growing step by step through the read.
void MorvikDecoder::reserveObjectsFor(QIODevice* device)
{
    // A sequential device, such as a pipe, cannot tell its full size, so nothing is reserved and
    // the containers grow as usual.
    if (!mModel || !device || device->isSequential())
        return;
    // A file of 5,000,000 bytes reserves room for 50,000 objects. The cap of 4,194,304 applies
    // from about 419 million bytes on, which keeps the cast to int in range and a huge file from
    // claiming memory beforehand.
    constexpr qint64 kBytesPerObject = 100;
    constexpr qint64 kMostReserved = 1 << 22;
    const int expected = int(std::min(device->size() / kBytesPerObject, kMostReserved));
    ManagedObjectTracker::instanceFor(mModel)->reserve(expected);
    // Added to the present size because a nested decoder reserves in its owner's list, which
    // already holds the objects of the projects read before.
    mOwner->mMade.reserve(mOwner->mMade.size() + expected);
}

ManagedObjectPtr MorvikDecoder::createObject(const char* entityName, const QUuid& id)
{
    // An entity the model does not know gives a null object. Callers go on with it, because
    // storing, linking and finishing accept null.
    Entity* entity = entityNamed(mModel, entityName);
    ManagedObjectPtr object
        = entity ? ManagedObjectPtr(entity->createGenericInstance(id)) : ManagedObjectPtr();
    // This reference keeps an object alive while only plain pointers lead to it, as in readEvent's
    // table of parameters. It goes to the owner's list, so that one call of discardUnreachable
    // covers all nested decodes of a workspace.
    if (object)
        mOwner->mMade.append(object);
    return object;
}

namespace {
// Every object reachable from the root, the root first; `seen` ends up holding them.
QList<ManagedObject*> graphOf(ManagedObject* root, ManagedObjectAddressSet& seen, int expected = 0)
{
    QList<ManagedObject*> found;
    if (!root)
        return found;
    found.reserve(expected);
    seen.insert(root);
    found.append(root);
    // Links go both ways: the children of one object, visited one after the other, each lead back
    // to it, which is then known without a look into the table.
    const ManagedObject* lastSeen = nullptr;
    // The list is both the result and the queue, which makes this a breadth-first walk without
    // recursion, however deep folders nest. It goes by index because appending may move the list's
    // storage under an iterator.
    for (int i = 0; i < found.size(); ++i) {
        for (ManagedRelationship* relationship : found.at(i)->relationships()) {
            for (const ManagedObjectPtr& destination : relationship->storedDestinations()) {
                ManagedObject* object = destination.data();
                if (!object || object == lastSeen)
                    continue;
                // Inserting reports whether the object is new, so each one enters the list once
                // and the cycles made by two-way links end.
                if (seen.insert(object))
                    found.append(object);
                else
                    lastSeen = object;
            }
        }
    }
    return found;
}

void nullifyAll(const QList<ManagedObjectPtr>& objects)
{
    // The list owns a reference to every object in it, so none disappears while the others are
    // still being nullified.
    for (const ManagedObjectPtr& object : objects)
        ManagedObject::nullify(object.data());
}
} // namespace

void MorvikDecoder::releaseGraph(ManagedObject* root)
{
    // The graph is collected completely before the first object is nullified, so the walk does not
    // depend on links that nullifying may change. A null root gives an empty list and nothing
    // happens.
    ManagedObjectAddressSet seen(0);
    QList<ManagedObjectPtr> held;
    for (ManagedObject* object : graphOf(root, seen))
        held.append(object);
    nullifyAll(held);
}

void MorvikDecoder::discardUnreachable(ManagedObject* root)
{
    // A null root reaches nothing, so every object made is dropped. The failure paths use this
    // call to take back a whole decode.
    ManagedObjectAddressSet reachable(mMade.size());
    graphOf(root, reachable, mMade.size());
    QList<ManagedObjectPtr> dropped;
    for (const ManagedObjectPtr& object : qAsConst(mMade))
        if (!reachable.contains(object.data()))
            dropped.append(object);
    // Cleared before nullifying: the dropped objects are still held by their own list, while the
    // reachable ones now live through the links of the graph and the caller's pointer to the root.
    mMade.clear();
    nullifyAll(dropped);
}

QUuid MorvikDecoder::readGuid(QXmlStreamReader& reader)
{
    const QUuid id(readXmlStringValue(reader));
    // An id that occurs twice, within a project or between projects of one workspace, stays with
    // the object that came first. Later ones get a new id, so a copied element is read as an
    // object of its own.
    if (usedIds.contains(id))
        return freshId();
    usedIds.insert(id);
    return id;
}

void MorvikDecoder::skipElement(QXmlStreamReader& reader)
{
    // Reads through the matching end tag with everything nested inside, which is what forEachChild
    // requires of its callback.
    reader.skipCurrentElement();
}

// Called first for each child element. True means that the element was the guid and has been
// consumed; on false nothing was read and the caller still has to handle it. Callers fetch their
// object pointer after this call, because it can create or replace the object.
template <typename Create>
bool MorvikDecoder::handleIdentity(QXmlStreamReader& reader, Pending& pending, Create create)
{
    if (is(reader.name(), "guid")) {
        pending.object = create(readGuid(reader));
        return true;
    }
    // The first child after the name triggers this, so that the values of elements standing before
    // a guid, or without one, have an object to go to. With no name either, the object stays null
    // and callers skip the content.
    if (!pending.object && !pending.name.isEmpty())
        pending.object = create(freshId());
    return false;
}

// An element that ends with a name and no object yet still gets its object, so that nothing the
// file names is lost for lack of further children.
template <typename Create> void MorvikDecoder::completeIdentity(Pending& pending, Create create)
{
    // Has to run after the last child and before finish, which would otherwise get null for an
    // element that consists of a name alone.
    if (!pending.object && !pending.name.isEmpty())
        pending.object = create(freshId());
}

void MorvikDecoder::finish(ManagedObject* object)
{
    // Marks the point from which others may hold the object: values set afterwards go through
    // applyValue, not storeValue. Dropped elements arrive here as null and are not announced.
    if (object)
        emit decodedObject(object);
}

// --- Entry points -------------------------------------------------------------------------------

ManagedObjectPtr MorvikDecoder::decodeProject(ModelManager* manager)
{
    // A missing manager and a model that cannot be made both end in a null result before anything
    // is read from the device.
    mModel = manager ? manager->createModel(QStringLiteral("MorvikProject")) : nullptr;
    if (!mModel)
        return {};
    // Ownership passes to the list here, before reading starts, so the model also survives a
    // decode that fails or throws.
    legacyModels().emplace_back(mModel);
    usedIds.clear();
    // Comes after the id set is emptied and before any object is made, so that the slots filled
    // from here on belong to this decode's model.
    beginDecode();
    reserveObjectsFor(mDevice);

    ManagedObjectPtr project;
    QXmlStreamReader reader(mDevice);
    try {
        // Continues to the end of the stream after the project has been read, so an error in the
        // text behind it is noticed as well.
        while (!reader.atEnd()) {
            if (reader.readNext() == QXmlStreamReader::StartElement && is(reader.name(), "project"))
                project = readProject(reader);
        }
    } catch (...) {
        // checkParameter throws on an unusable parameter name. Everything made so far is nullified
        // before the exception goes on to the caller.
        discardUnreachable(nullptr);
        throw;
    }
    // XML that breaks off yields no partial project: with the pointer reset, the call below finds
    // nothing reachable and drops all objects.
    if (reader.hasError())
        project.reset();
    discardUnreachable(project);
    if (project) {
        // Set only when the device is a real file, since other devices have no path. The project
        // has been announced in readProject, hence the applying form.
        if (auto* file = qobject_cast<QFile*>(mDevice))
            applyValue(project, "filepath", file->fileName());
    }
    return project;
}

ManagedObjectPtr MorvikDecoder::decodeWorkspace(ModelManager* manager, const QString& folder)
{
    mModel = manager ? manager->createModel(QStringLiteral("MorvikWorkspace")) : nullptr;
    if (!mModel)
        return {};
    legacyModels().emplace_back(mModel);
    workspaceCategoriesByPath.clear();
    usedIds.clear();
    beginDecode();

    // The workspace takes no id from its file, so decoding the same file twice gives two different
    // ids.
    const ManagedObjectPtr workspace = createObject("Workspace", freshId());
    // All names are collected before the first project is opened, so a malformed workspace file is
    // turned down without touching the projects.
    QStringList fileNames;
    QXmlStreamReader reader(mDevice);
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement || !is(reader.name(), "project"))
            continue;
        // The file name is the text of a "filename" that comes before any element ends.
        while (!reader.atEnd() && reader.readNext() != QXmlStreamReader::EndElement) {
            if (reader.isStartElement() && is(reader.name(), "filename")) {
                // An element without text is followed at once by its end tag instead of
                // characters, and then adds no name.
                if (reader.readNext() == QXmlStreamReader::Characters)
                    fileNames.append(reader.text().toString());
                // Only the first file name of a project counts. The outer loop reads over the
                // remaining elements.
                break;
            }
        }
    }
    if (reader.hasError()) {
        discardUnreachable(nullptr);
        return {};
    }

    // The table goes with the decode also when it fails.
    struct ClearCategories
    {
        ~ClearCategories() { workspaceCategoriesByPath.clear(); }
    } clearCategories;
    // Made absolute first, so that project names are resolved against the workspace folder and not
    // against the current directory. A name that is already absolute stays as it is.
    const QDir workspaceFolder(QFileInfo(folder).absoluteFilePath());
    for (const QString& fileName : qAsConst(fileNames)) {
        const QString path = workspaceFolder.absoluteFilePath(fileName);
        // A FIFO or a device named as a project is left out before it is opened, which could
        // wait for ever; the user learns why the project is missing.
        if (isSpecialFile(path)) {
            addMessage(tr("Failed to open \"%1\": it is not a regular file.").arg(path));
            continue;
        }
        QFile file(path);
        // A file that cannot be opened is left out and the other projects are still read.
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // Each project gets its own decoder, so its tables of sound definitions, file names and
        // platform settings start empty and a name in one project cannot resolve to an object of
        // another.
        MorvikDecoder nested(&file);
        // These two assignments join the nested decode to this one: the objects belong to the same
        // model and are recorded in this decoder's list, so they outlive the nested decoder.
        nested.mModel = mModel;
        nested.mOwner = this;
        // Passes the nested announcements on as this decoder's own, so receivers need not know
        // that several decoders take part.
        connect(&nested, &MorvikDecoder::decodedObject, this, &MorvikDecoder::decodedObject);
        ManagedObjectPtr project;
        try {
            project = nested.decodeWorkspaceProject();
        } catch (...) {
            // One project that throws ends the whole workspace, including the projects already
            // read, because all their objects are in this list.
            discardUnreachable(nullptr);
            throw;
        }
        // Taken over before the result is looked at, so the messages of a project that came back
        // null still reach the user.
        mMessages.append(nested.messages());
        if (project) {
            applyValue(project, "filepath", path);
            addDestination(workspace, "projects", project);
        }
    }

    for (const QString& path : qAsConst(workspaceCategoriesByPath.order))
        addDestination(workspace, "eventcategories", workspaceCategoriesByPath.byPath.value(path));
    // The workspace holds its categories now; the table would only keep them alive.
    workspaceCategoriesByPath.clear();
    // Runs after the projects and categories have been linked; earlier it would drop them as
    // unreachable.
    discardUnreachable(workspace);
    finish(workspace);
    return workspace;
}

ManagedObjectPtr MorvikDecoder::decodeWorkspaceProject()
{
    // Neither the used ids nor the slots are reset here: the ids have to stay unique over all
    // projects of the workspace, and the model is the same.
    reserveObjectsFor(mDevice);
    QXmlStreamReader reader(mDevice);
    while (!reader.atEnd()) {
        // Reading stops with the first project element, unlike in decodeProject, which goes on to
        // the end of the file.
        if (reader.readNext() == QXmlStreamReader::StartElement && is(reader.name(), "project")) {
            ManagedObjectPtr project = readProject(reader);
            // A project file that fails to read contributes nothing.
            return reader.hasError() ? ManagedObjectPtr() : project;
        }
    }
    return {};
}

// --- Project structure --------------------------------------------------------------------------

namespace {
// Each entry serves twice, as the tail of the element name and as the property written to. Its
// address is the slot key, so the value has to come from this table and not from a temporary
// string.
const char* const kPlatformSettingNames[] = { "encryptionkey", "builddirectory", "audiosourcedirectory",
    "prebuildcommands", "postbuildcommands", "buildinteractivemusic" };
} // namespace

ManagedObjectPtr MorvikDecoder::readProject(QXmlStreamReader& reader)
{
    // Category paths are meaningful within one project only. A workspace uses the shared table
    // instead and leaves this one empty.
    mEventCategoriesByPath.clear();
    Pending pending;
    // Remembers that this level added an entry to the name path. A second name then replaces that
    // entry, and the removal at the end happens only if there is something to remove.
    bool pushed = false;
    // Banks and reverbs are counted apart, so a bank and a reverb may have the same name while two
    // banks may not.
    SiblingNames bankNames;
    SiblingNames reverbNames;
    ManagedObjectPtr directFolder;
    auto create = [&](const QUuid& id) {
        ManagedObjectPtr project = createObject("Project", id);
        storeValue(project, "name", pending.name);
        return project;
    };

    forEachChild(reader, [&](const QStringRef& name) {
        if (handleIdentity(reader, pending, create))
            return;
        // Fetched anew for every child, because handleIdentity may just have made the object or
        // put another in its place.
        ManagedObject* project = pending.object;
        if (is(name, "name")) {
            pending.name = sanitizeFileName(readXmlStringValue(reader));
            if (pushed)
                mNamePath.last() = pending.name;
            else
                mNamePath.append(pending.name);
            pushed = true;
        } else if (!project) {
            // Without a name or guid there is no project to attach content to, so such elements
            // are read over.
            skipElement(reader);
        } else if (is(name, "eventcategory")) {
            const ManagedObjectPtr category = readEventCategory(reader, QString());
            // In a workspace the categories are shared by all projects, and decodeWorkspace links
            // them to the workspace itself after the last project.
            if (!isWorkspaceModel())
                addDestination(project, "eventcategories", category);
        } else if (is(name, "sounddeffolder")) {
            const ManagedObjectPtr folder = readSoundDefFolder(reader);
            if (folder)
                setMasterFolder(project, folder);
        } else if (is(name, "sounddef")) {
            // Made only at the first definition standing directly in the project, so a project
            // that keeps its definitions in a folder gets no extra one.
            if (!directFolder) {
                directFolder = createObject("SoundDefFolder", freshId());
                finish(directFolder);
                setMasterFolder(project, directFolder);
                applyValue(directFolder, "name", QStringLiteral("master"));
            }
            // Into the master folder, also when a "sounddeffolder" took over from the first one.
            ManagedObject* master = child(project, "mastersounddeffolder");
            addDestination(master ? master : directFolder.data(), "sounddefs", readSoundDef(reader));
        } else if (is(name, "eventgroup")) {
            addDestination(project, "eventgroups", readEventGroup(reader));
        } else if (is(name, "soundbank")) {
            const ManagedObjectPtr bank = readSoundBank(reader);
            if (bank) {
                makeNameUnique(bank, bankNames);
                addDestination(project, "soundbanks", bank);
            }
        } else if (is(name, "reverbdef")) {
            const ManagedObjectPtr reverb = readReverbDef(reader);
            if (reverb) {
                makeNameUnique(reverb, reverbNames);
                addDestination(project, "reverbdefs", reverb);
            }
        } else if (name.startsWith(QLatin1Char('_'))) {
            QString code;
            for (const char* setting : kPlatformSettingNames) {
                // "_PC_builddirectory" gives the code "PC" and is stored as builddirectory in the
                // settings object for PC. The return leaves the callback once the element is
                // consumed.
                if (matchPlatformElement(name, QLatin1String(setting), &code)) {
                    ManagedObject* settings = platformSettingsFor(project, code);
                    // The text is read even if no settings object could be made, because the
                    // reader has to get past the element either way.
                    applyValue(settings, setting, readXmlStringValue(reader));
                    return;
                }
            }
            skipElement(reader);
        } else {
            skipElement(reader);
        }
    });

    completeIdentity(pending, create);
    mEventCategoriesByPath.clear();
    finish(pending.object);
    if (pushed)
        mNamePath.removeLast();
    return pending.object;
}

// A later master folder takes over what the one it replaces holds, so that sound definitions
// standing directly in the project and a "sounddeffolder" end up in one tree.
void MorvikDecoder::setMasterFolder(ManagedObject* project, ManagedObject* folder)
{
    // Has to be read before the new folder is linked, since linking may unlink the folder it
    // replaces.
    const QList<ManagedObject*> previous = destinationsOf(project, "mastersounddeffolder");
    addDestination(project, "mastersounddeffolder", folder);
    for (ManagedObject* replaced : previous) {
        if (replaced == folder)
            continue;
        // Holds the replaced folder through the loop, in which it loses the links that tie it to
        // the project.
        const ManagedObjectPtr keep(replaced);
        // If two definitions stand before a "sounddeffolder", the folder read becomes the master
        // and takes both. In the other order the folder made for direct definitions becomes the
        // master and takes the content of the first.
        for (ManagedObject* child : destinationsOf(replaced, "sounddeffolders"))
            addDestination(folder, "sounddeffolders", child);
        for (ManagedObject* definition : destinationsOf(replaced, "sounddefs"))
            addDestination(folder, "sounddefs", definition);
    }
}

ManagedObject* MorvikDecoder::platformSettingsFor(ManagedObject* project, const QString& platformCode)
{
    // One settings object per platform code, made at the first setting that names it, so
    // "_PC_prebuildcommands" and "_PC_postbuildcommands" end up in the same object.
    if (ManagedObject* existing = mPlatformSettingsByName.value(platformCode))
        return existing;
    const ManagedObjectPtr settings = createObject("ProjectPlatformSettings", freshId());
    // Null is passed on to readProject, whose applyValue ignores it.
    if (!settings)
        return nullptr;
    storeValue(settings, "name", platformCode);
    mPlatformSettingsByName.insert(platformCode, settings);
    addDestination(project, "platformSettings", settings);
    finish(settings);
    return settings;
}

ManagedObjectPtr MorvikDecoder::readEventGroup(QXmlStreamReader& reader)
{
    Pending pending;
    bool pushed = false;
    // Both sets are local to one group, so names need to differ among siblings only. Groups and
    // events are kept apart, and a group may be called like an event beside it.
    SiblingNames groupNames;
    SiblingNames eventNames;
    auto create = [&](const QUuid& id) {
        ManagedObjectPtr group = createObject("EventGroup", id);
        storeValue(group, "name", pending.name);
        return group;
    };

    forEachChild(reader, [&](const QStringRef& name) {
        if (handleIdentity(reader, pending, create))
            return;
        ManagedObject* group = pending.object;
        if (is(name, "name")) {
            pending.name = sanitizeFileName(readXmlStringValue(reader));
            if (pushed)
                mNamePath.last() = pending.name;
            else
                mNamePath.append(pending.name);
            pushed = true;
        } else if (!group) {
            skipElement(reader);
        } else if (is(name, "eventgroup")) {
            const ManagedObjectPtr child = readEventGroup(reader);
            if (child) {
                makeNameUnique(child, groupNames);
                addDestination(group, "eventgroups", child);
            }
        } else if (is(name, "event") || is(name, "simpleevent")) {
            // Both kinds yield an event and share one set of names, because they go into the same
            // relationship.
            const ManagedObjectPtr event = is(name, "event") ? readEvent(reader) : readSimpleEvent(reader);
            if (event) {
                makeNameUnique(event, eventNames);
                addDestination(group, "events", event);
            }
        } else {
            skipElement(reader);
        }
    });

    completeIdentity(pending, create);
    finish(pending.object);
    if (pushed)
        mNamePath.removeLast();
    return pending.object;
}

ManagedObjectPtr MorvikDecoder::eventCategoryFor(const QString& parentPath, const QString& name)
{
    // The path is built from the name as the file spells it, because events refer to their
    // category by that spelling; only the name stored in the object is sanitized.
    const QString path = joinPath(parentPath, name);
    if (isWorkspaceModel()) {
        // The first project to name a path makes the category, and later projects get the same
        // object back. Their child categories and volume are then added to or written over what it
        // has.
        if (ManagedObject* shared = workspaceCategoriesByPath.byPath.value(path))
            return shared;
    }
    const ManagedObjectPtr category = createObject("EventCategory", freshId());
    storeValue(category, "name", sanitizeFileName(name));
    if (isWorkspaceModel()) {
        workspaceCategoriesByPath.byPath.insert(path, category);
        workspaceCategoriesByPath.order.append(path);
    } else {
        // In a single project a category read later under the same path takes the place of the
        // earlier one for events that follow.
        mEventCategoriesByPath.insert(path, category);
    }
    return category;
}

ManagedObjectPtr MorvikDecoder::readEventCategory(QXmlStreamReader& reader, const QString& parentPath)
{
    Pending pending;
    SiblingNames childNames;
    // The id from the file is ignored: in a workspace one category can stand for elements of
    // several projects, so it gets a fresh id when it is first made.
    auto create = [&](const QUuid&) { return eventCategoryFor(parentPath, pending.name); };

    forEachChild(reader, [&](const QStringRef& name) {
        if (handleIdentity(reader, pending, create))
            return;
        ManagedObject* category = pending.object;
        if (is(name, "name")) {
            pending.name = readXmlStringValue(reader);
        } else if (!category) {
            skipElement(reader);
        } else if (is(name, "volume_db")) {
            // Applied with announcement because a shared category may have been handed out while
            // an earlier project was read.
            applyValue(category, "volume_db", legacyDecibels(readXmlFloatValue(reader)));
        } else if (is(name, "eventcategory")) {
            // The children's paths extend this one's, so the nested name "steps" under "sfx" is
            // found later by the joined path of both.
            const ManagedObjectPtr child = readEventCategory(reader, joinPath(parentPath, pending.name));
            if (child) {
                makeNameUnique(child, childNames);
                addDestination(category, "eventcategories", child);
            }
        } else {
            skipElement(reader);
        }
    });

    completeIdentity(pending, create);
    finish(pending.object);
    return pending.object;
}

namespace {
const char* const kReverbPlatformProperties[] = { "preset", "instance", "environment", "room", "room_hf",
    "decay_time", "decay_hf_ratio", "reflections", "reflect_delay", "reverb", "reverb_delay", "diffusion", "density",
    "hf_reference", "room_lf", "lf_reference" };

// Elements that readReverbDef skips without ending the definition. They are listed because an
// element unknown to it has that effect.
const char* const kReverbAllPlatformSettings[] = { "set_all_platforms_instance", "set_all_platforms_environment",
    "set_all_platforms_evn_seize", "set_all_platforms_env_diffusion", "set_all_platforms_room",
    "set_all_platforms_room_hf", "set_all_platforms_room_lf", "set_all_platforms_decay_time",
    "set_all_platforms_decay_hf_ratio", "set_all_platforms_decay_lf_ratio", "set_all_platforms_reflections",
    "set_all_platforms_reflections_delay", "set_all_platforms_reflection_span", "set_all_platforms_reverb",
    "set_all_platforms_reverb_delay", "set_all_platforms_reverb_pan", "set_all_platforms_echo_time",
    "set_all_platforms_echo_depth", "set_all_platforms_modulation_time", "set_all_platforms_modulation_depth",
    "set_all_platforms_air_absorptionhf", "set_all_platforms_hf_reference", "set_all_platforms_lf_reference",
    "set_all_platforms_room_rolloff_factor", "set_all_platforms_diffusion", "set_all_platforms_density",
    "set_all_platforms_flags", "set_all_platforms_notes" };

// The PC value of one of the reverb's platform properties: its property name, else null.
const char* pcReverbProperty(const QStringRef& name)
{
    if (!name.startsWith(QLatin1String("_PC_")))
        return nullptr;
    // The prefix has four characters, so "_PC_room" leaves "room". A prefix for another platform
    // gives null, which in readReverbDef ends the definition.
    const QStringRef property = name.mid(4);
    for (const char* candidate : kReverbPlatformProperties)
        if (property == QLatin1String(candidate))
            return candidate;
    return nullptr;
}

bool isAllPlatformsReverbSetting(const QStringRef& name)
{
    for (const char* setting : kReverbAllPlatformSettings)
        if (name == QLatin1String(setting))
            return true;
    return false;
}
} // namespace

ManagedObjectPtr MorvikDecoder::readReverbDef(QXmlStreamReader& reader)
{
    Pending pending;
    bool ended = false;
    auto create = [&](const QUuid& id) {
        ManagedObjectPtr reverb = createObject("ReverbDef", id);
        storeValue(reverb, "name", pending.name);
        return reverb;
    };

    forEachChild(reader, [&](const QStringRef& name) {
        // Once set, even a name or guid is passed over, but each element is still consumed so that
        // the reader ends up behind the definition.
        if (ended) {
            skipElement(reader);
            return;
        }
        if (handleIdentity(reader, pending, create))
            return;
        if (is(name, "name")) {
            pending.name = sanitizeFileName(readXmlStringValue(reader));
        } else if (const char* property = pcReverbProperty(name)) {
            // Kept as text, like most values read here; typedValue turns it into a number when one
            // is asked for. Without an object nothing is stored.
            storeValue(pending.object, property, readXmlStringValue(reader));
        } else if (is(name, "note")) {
            storeValue(pending.object, "note", readXmlStringValue(reader));
        } else if (isAllPlatformsReverbSetting(name)) {
            skipElement(reader);
        } else {
            // Only the PC settings are read: any other element ends the definition.
            skipElement(reader);
            // With "_PC_room", "_XBOX360_room" and "_PC_density" in this order, room is stored and
            // density is not.
            ended = true;
        }
    });

    completeIdentity(pending, create);
    finish(pending.object);
    return pending.object;
}

// --- Events -------------------------------------------------------------------------------------

ManagedObjectPtr MorvikDecoder::readEvent(QXmlStreamReader& reader)
{
    // All four hold the state of one event, since parameter names have meaning only inside it.
    // Cleared at the start, so that nothing from an earlier read can be linked into this event.
    mLayersByParameterName.clear();
    mEnvelopesByParameterName.clear();
    mUnsupportedEffectNames.clear();
    panLevelEnvelopeCount = 0;

    Pending pending;
    bool pushed = false;
    bool is3D = false;
    QHash<QString, ManagedObject*> parameters;
    // Kept beside the hash because convertParameterUnits should go through the parameters in the
    // order of the file, which a QHash does not preserve.
    QStringList parameterOrder;
    // The one parameter that is turned into the event's timeline, chosen by checkParameter; null
    // when the event has none.
    ManagedObject* sustain = nullptr;
    auto create = [&](const QUuid& id) {
        ManagedObjectPtr event = createObject("Event", id);
        storeValue(event, "name", pending.name);
        return event;
    };

    forEachChild(reader, [&](const QStringRef& name) {
        if (handleIdentity(reader, pending, create))
            return;
        ManagedObject* event = pending.object;
        if (is(name, "name")) {
            pending.name = sanitizeFileName(readXmlStringValue(reader));
            if (pushed)
                mNamePath.last() = pending.name;
            else
                mNamePath.append(pending.name);
            pushed = true;
        } else if (!event) {
            skipElement(reader);
        } else if (is(name, "layer")) {
            addDestination(event, "eventlayers", readEventLayer(reader));
        } else if (is(name, "parameter")) {
            const ManagedObjectPtr parameter = readEventParameter(reader);
            addDestination(event, "eventparameters", parameter);
            // May throw and so end the decode. It looks at the layers listed up to this point,
            // which is why it sees the sounds of layers that stand before the parameter.
            checkParameter(parameter, pending.name, parameters, parameterOrder, sustain);
        } else if (const char* property
            = nameAmong(name, { "volume_db", "reverbdrylevel_db", "reverblevel_db" })) {
            storeValue(event, property, legacyDecibels(readXmlFloatValue(reader)));
        } else if (const char* property = nameAmong(name, { "pitch", "pitch_randomization" })) {
            // The value read is multiplied by 12, so 0.5 is stored as 6. readSoundDef does the
            // same, which keeps both pitches in one unit.
            storeValue(event, property, readXmlFloatValue(reader) * 12.0f);
        } else if (const char* property
            = nameAmong(name, { "pitch_randomization_units", "maxplaybacks_behavior", "rolloff" })) {
            storeValue(event, property, readXmlStringValue(reader));
        } else if (const char* property = nameAmong(name, { "priority", "maxplaybacks" })) {
            storeValue(event, property, readXmlIntValue(reader));
        } else if (is(name, "mode")) {
            // Every text other than "x_2d" counts as 3D. An event without this element is treated
            // as 2D when its envelopes are converted.
            is3D = readXmlStringValue(reader) != QLatin1String("x_2d");
            storeValue(event, "mode", is3D ? 1 : 0);
        } else if (is(name, "ignoregeometry")) {
            storeValue(event, "ignoregeometry", readXmlStringValue(reader) == QLatin1String("Yes"));
        } else if (is(name, "auto_distance_filtering")) {
            storeValue(event, "auto_distance_filtering", readXmlStringValue(reader) == QLatin1String("On"));
        } else if (is(name, "userproperty")) {
            addDestination(event, "userproperties", readEventUserProperty(reader));
        } else if (is(name, "category")) {
            const QString path = readXmlStringValue(reader);
            // Both texts mean that the event is in no particular category, so no link is made. The
            // text has been read by now, so returning is fine for the reader.
            if (path.isEmpty() || path == QLatin1String("master"))
                return;
            // The category has to have been read before the event. An unknown path gives null, and
            // the event is left without a category.
            ManagedObject* category = isWorkspaceModel() ? workspaceCategoriesByPath.byPath.value(path).data()
                                                         : mEventCategoriesByPath.value(path);
            addDestination(event, "eventcategory", category);
        } else if (name.startsWith(QLatin1String("speaker_"))) {
            const char* speaker = nameAmong(name,
                { "speaker_l", "speaker_c", "speaker_r", "speaker_ls", "speaker_rs", "speaker_lb",
                    "speaker_rb", "speaker_lfe" });
            if (speaker)
                storeValue(event, speaker, gainToDecibels(readXmlFloatValue(reader)));
            else
                skipElement(reader);
        } else if (is(name, "panlevel3d")) {
            const float level = readXmlFloatValue(reader);
            // A 3D event with level 0 is handled like a 2D one, so its "3D Pan Level" envelopes
            // are removed, although the stored mode remains 1. It narrows the flag set by the mode
            // element, which is expected first.
            is3D = is3D && level > 0.0f;
            storeValue(event, "panlevel3d", level);
        } else if (const char* property = nameAmong(name,
                       { "volume_randomization", "mindistance", "maxdistance", "distance_filter_centre_freq",
                           "cone_inside_angle", "cone_outside_angle", "cone_outside_volumedb",
                           "doppler_scale", "fadein_time", "fadeout_time" })) {
            storeValue(event, property, readXmlFloatValue(reader));
        } else {
            skipElement(reader);
        }
    });

    completeIdentity(pending, create);
    ManagedObject* event = pending.object;
    if (event) {
        // Runs after the last child, because it needs the final 3D flag, all parameters and the
        // complete lists of layers and envelopes, and before finish, so that the event is
        // announced with converted positions.
        convertParameterUnits(event, is3D, parameters, parameterOrder, sustain);
        mLayersByParameterName.clear();
        mEnvelopesByParameterName.clear();
        finish(event);
        // Reported once per event with all names together, instead of one message for each
        // envelope.
        if (!mUnsupportedEffectNames.isEmpty()) {
            addMessage(tr("The event \"%1\" uses the following unsupported %2: %3")
                           .arg(eventPath(), pluralize(QStringLiteral("dsp"), mUnsupportedEffectNames.size()),
                               mUnsupportedEffectNames.join(QStringLiteral(", "))));
        }
    }
    // Covers an element that produced no event, whose lists would otherwise keep their layers and
    // envelopes alive until the next event.
    mLayersByParameterName.clear();
    mEnvelopesByParameterName.clear();
    if (pushed)
        mNamePath.removeLast();
    return pending.object;
}

void MorvikDecoder::checkParameter(ManagedObject* parameter, const QString& eventName,
    QHash<QString, ManagedObject*>& parameters, QStringList& parameterOrder, ManagedObject*& sustain)
{
    const QString name = parameter ? textValue(parameter, "name") : QString();
    if (name.isEmpty()) {
        // Layers and envelopes find their parameter by name alone, so an empty one could not be
        // resolved. The exception ends the whole decode, not just this event.
        throw ProjectMigrationException(tr("Invalid parameter name detected in event '%1'. Parameter name cannot be "
                                           "empty. Please correct the issue and try again.")
                                            .arg(eventName));
    }
    // A repeated name keeps its first position in the order while the hash takes the later object,
    // so each name is converted once.
    if (!parameters.contains(name))
        parameterOrder.append(name);
    parameters.insert(name, parameter);

    if (destinationsOf(parameter, "sustainpoints").isEmpty())
        return;
    // The first suitable parameter becomes the timeline; the cases that cannot be carried over
    // only add a message. Velocity 0 is refused because convertParameterUnits divides by it, and
    // as readEventParameter multiplies it by the range, an empty range leads here too.
    if (sustain)
        addMessage(tr("Event '%1' contains multiple parameters with sustain points and is currently not supported by "
                      "migration.")
                       .arg(eventPath()));
    else if (typedValue<float>(parameter, "velocity") == 0.0f)
        addMessage(tr("Event '%1' contains a parameter with sustain points and a velocity of zero.").arg(eventPath()));
    else
        sustain = parameter;

    for (const ManagedObjectPtr& layer : mLayersByParameterName.value(name)) {
        for (ManagedObject* sound : destinationsOf(layer, "sounds")) {
            if (typedValue<int>(sound, "autopitchenabled") != 0) {
                addMessage(tr("Event '%1' contains parameter with sustain points and sound with auto pitch. This is "
                              "currently not supported by migration.")
                               .arg(eventPath()));
                // One message per parameter is enough, so the search ends at the first sound with
                // auto pitch.
                return;
            }
        }
    }
}

// The length in seconds of the audio file of a looping single sound on the timeline, or a
// negative value when it cannot be known.
float MorvikDecoder::timelineWidthOf(ManagedObject* sound) const
{
    const QList<ManagedObject*> definitions = destinationsOf(sound, "sounddef");
    if (definitions.isEmpty())
        return -1.0f;
    const QList<ManagedObject*> entries = destinationsOf(definitions.first(), "sounddefentries");
    if (entries.isEmpty())
        return -1.0f;
    QString fileName = textValue(entries.first(), "filename");
    // File names are relative to the folder of the legacy file. If the device is no file there is
    // no such folder, and the name is used as it stands.
    if (auto* file = qobject_cast<QFile*>(mDevice))
        fileName = QFileInfo(file->fileName()).absoluteDir().absoluteFilePath(fileName);
    if (fileName.isEmpty())
        return -1.0f;
    unsigned int samples = 0;
    int channels = 0;
    float frequency = 0.0f;
    // Any result other than 0 counts as a file that cannot be read. The test of the frequency also
    // protects the division below.
    if (AudioFile::audioFileInfo(fileName, &samples, &channels, &frequency) != 0 || frequency <= 0.0f)
        return -1.0f;
    // 88,200 samples at 44,100 Hz give 2 seconds. The division is done in double because a float
    // cannot hold large sample counts exactly.
    return float(double(samples) / double(frequency));
}

void MorvikDecoder::convertParameterUnits(ManagedObject* event, bool is3D,
    const QHash<QString, ManagedObject*>& parameters, const QStringList& parameterOrder, ManagedObject* sustain)
{
    ManagedObjectPtr timeline;
    // A timeline is made only if there is a parameter with sustain points to feed it. It is linked
    // first, so the loop below can attach layers and points to it.
    if (sustain) {
        timeline = createObject("TimelineParameter", freshId());
        addDestination(event, "timeline", timeline);
        finish(timeline);
    }
    Entity* singleSound = entityNamed(mModel, "EventSingleSound");

    for (const QString& name : parameterOrder) {
        ManagedObject* parameter = parameters.value(name);
        const float min = typedValue<float>(parameter, "rangemin");
        const float max = typedValue<float>(parameter, "rangemax");
        // Positions in the file are fractions of the parameter's range. With a range of 10 to 30,
        // offset is 10 and scale 20, so x = 0.25 becomes 15 and a width of 0.5 becomes 10.
        float offset = min;
        float scale = max - min;
        ManagedObject* target = parameter;
        // If no timeline object could be made, the parameter is converted like any other instead
        // of losing its layers to a null target.
        const bool onTimeline = parameter == sustain && timeline;
        if (onTimeline) {
            // Dividing by the speed turns range units into time: a range of 0 to 100 at velocity
            // 50 gives scale 2, so x = 0.25 lies at 0.5 seconds. The sign is dropped so that time
            // runs forwards, and checkParameter has ruled out 0.
            const float velocity = std::fabs(typedValue<float>(parameter, "velocity"));
            offset = min / velocity;
            scale = max / velocity - min / velocity;
            target = timeline;
            for (ManagedObject* point : destinationsOf(parameter, "sustainpoints")) {
                // Keeps the point alive while it changes hands from the parameter to the timeline.
                const ManagedObjectPtr keep(point);
                applyValue(point, "position", typedValue<double>(point, "position") * double(scale));
                addDestination(timeline, "sustainpoints", point);
                parameter->removeRelationshipDestination("sustainpoints", point);
            }
        }

        for (const ManagedObjectPtr& layer : mLayersByParameterName.value(name)) {
            // This is where the names listed by readEventLayer become links. A layer whose name
            // matches no parameter of the event is not reached and gets none.
            addDestination(layer, "controlparameter", target);
            for (ManagedObject* sound : destinationsOf(layer, "sounds")) {
                const float x = typedValue<float>(sound, "x");
                float width = typedValue<float>(sound, "width") * scale;
                // For a looping single sound on the timeline the width is the real length of its
                // file, so the drawn width does not matter. If the length cannot be told, it is
                // negative and the scaled width stays.
                if (onTimeline && singleSound && sound->entity()->isOfType(singleSound->name(), true)
                    && typedValue<int>(sound, "loopmode") == 1) {
                    const float length = timelineWidthOf(sound);
                    if (length >= 0.0f)
                        width = length;
                }
                applyValue(sound, "x", x * scale + offset);
                applyValue(sound, "width", width);
                // Auto pitch is switched off in two cases: on the timeline without exception, and
                // elsewhere when autopitchparameter is 0 and this parameter is not the primary
                // one. A missing autopitchparameter reads as 0.
                if (onTimeline
                    || (typedValue<int>(sound, "autopitchparameter") == 0
                        && !typedValue<bool>(parameter, "primary")))
                    applyValue(sound, "autopitchenabled", 0);
            }
        }

        for (const ManagedObjectPtr& envelope : mEnvelopesByParameterName.value(name)) {
            if (textValue(envelope, "dspname") == QLatin1String(kPanLevelEffect) && !is3D) {
                // A 2D event has no 3D panning to automate.
                for (ManagedObject* layer : destinationsOf(envelope, "eventlayer"))
                    layer->removeRelationshipDestination("envelopes", envelope);
                // Leaves the loop before the control parameter is linked, so the envelope is tied
                // neither to the layer nor to a parameter.
                continue;
            }
            addDestination(envelope, "controlparameter", target);
            const QList<ManagedObject*> points = destinationsOf(envelope, "points");
            const int count = points.size();
            // Where the first two of at least three points share a position, the second one's
            // value wins: with (0, 0.2), (0, 0.8) and (1, 1) the first point gets 0.8. The
            // comparison is made before the positions are scaled.
            if (count > 2
                && std::fabs(typedValue<float>(points.at(1), "x") - typedValue<float>(points.at(0), "x"))
                    < kFloatEpsilon)
                applyValue(points.at(0), "y", typedValue<float>(points.at(1), "y"));
            float previous = 0.0f;
            for (int i = 0; i < count; ++i) {
                float x = scale * typedValue<float>(points.at(i), "x") + offset;
                // An inner point that lands on the one before it is moved on by a
                // hundred-thousandth of the range: with scale 100 and offset 0, two points at 0.5
                // go to 50 and about 50.001. The first and last stay in place, so the envelope
                // keeps its extent.
                if (i > 0 && i < count - 1 && std::fabs(x - previous) < kFloatEpsilon)
                    x += scale * 1e-5f;
                applyValue(points.at(i), "x", x);
                previous = x;
            }
        }
    }
}

ManagedObjectPtr MorvikDecoder::readSimpleEvent(QXmlStreamReader& reader)
{
    ManagedObjectPtr event;
    forEachChild(reader, [&](const QStringRef& name) {
        if (is(name, "event")) {
            event = readEvent(reader);
        } else if (const char* property
            = nameAmong(name, { "polyphony", "totalgrains", "mingraininterval", "maxgraininterval" })) {
            // Read before the checks, because returning without consuming the element would upset
            // forEachChild.
            const int value = readXmlIntValue(reader);
            if (!event)
                return;
            const QList<ManagedObject*> layers = destinationsOf(event, "eventlayers");
            if (layers.isEmpty())
                return;
            const QList<ManagedObject*> sounds = destinationsOf(layers.first(), "sounds");
            // These values describe the event's single sound, so they go to the first sound of its
            // first layer. That sound was announced when it was read, hence the applying form. The
            // event element has to come before them.
            if (!sounds.isEmpty())
                applyValue(sounds.first(), property, value);
        } else {
            skipElement(reader);
        }
    });
    return event;
}

// --- Event contents -----------------------------------------------------------------------------

ManagedObjectPtr MorvikDecoder::readEventLayer(QXmlStreamReader& reader)
{
    ManagedObjectPtr layer;
    bool layerHasSound = false;
    forEachChild(reader, [&](const QStringRef& name) {
        if (is(name, "name")) {
            const QString text = readXmlStringValue(reader);
            // A layer has no guid in the file, so the name makes the object directly and Pending
            // is not needed. Elements before the name are skipped.
            layer = createObject("EventLayer", freshId());
            storeValue(layer, "name", text);
        } else if (!layer) {
            skipElement(reader);
        } else if (is(name, "controlparameter")) {
            // Only noted under the name, since the parameter may stand later in the event.
            // convertParameterUnits makes the link when all parameters are known.
            mLayersByParameterName[readXmlStringValue(reader)].append(layer);
        } else if (is(name, "sound")) {
            const ManagedObjectPtr sound = readEventSound(reader);
            if (sound) {
                addDestination(layer, "sounds", sound);
                // Set only for sounds that were kept. Envelopes for "Pitch" and "Time offset"
                // depend on it, so the sounds have to stand before them in the layer.
                layerHasSound = true;
            }
        } else if (is(name, "envelope")) {
            addDestination(layer, "envelopes", readEventEnvelope(reader, layerHasSound));
        } else {
            skipElement(reader);
        }
    });
    finish(layer);
    return layer;
}

ManagedObjectPtr MorvikDecoder::readEventEnvelope(QXmlStreamReader& reader, bool layerHasSound)
{
    ManagedObjectPtr envelope;
    // Held back because the object is made only at "dsp_name", when it is clear that the envelope
    // is kept; the name is then stored with it.
    QString name;
    QString effectName;
    QString parameterName;
    bool dropped = false;
    auto drop = [&]() {
        // The rest of the envelope is read over; what was listed of it goes.
        if (envelope) {
            // Every list is searched, as the envelope may have been entered under a parameter name
            // before it is dropped. A leftover entry would bring it back into
            // convertParameterUnits.
            for (auto it = mEnvelopesByParameterName.begin(); it != mEnvelopesByParameterName.end(); ++it)
                it->removeAll(envelope);
        }
        envelope.reset();
        dropped = true;
    };

    forEachChild(reader, [&](const QStringRef& child) {
        if (dropped) {
            skipElement(reader);
            return;
        }
        if (is(child, "name")) {
            name = readXmlStringValue(reader);
        } else if (is(child, "dsp_name")) {
            effectName = readXmlStringValue(reader);
            const bool isPanLevel = effectName == QLatin1String(kPanLevelEffect);
            if (isPanLevel)
                ++panLevelEnvelopeCount;
            // Three rules decide: only the first "3D Pan Level" envelope of an event stays,
            // "Pitch" and "Time offset" need a sound read earlier in the layer, and other effects
            // have to be on the supported list.
            bool survives;
            if (isPanLevel)
                survives = panLevelEnvelopeCount < 2;
            else if (effectName == QLatin1String("Pitch") || effectName == QLatin1String("Time offset"))
                survives = layerHasSound;
            else
                survives = isSupportedLegacyEffect(effectName);
            if (!survives) {
                // Only unknown effects are reported, each name once per event. A second pan level
                // envelope or a pitch envelope without a sound goes without a message.
                if (!isSupportedLegacyEffect(effectName) && !mUnsupportedEffectNames.contains(effectName))
                    mUnsupportedEffectNames.append(effectName);
                drop();
                return;
            }
            envelope = createObject("EventEnvelope", freshId());
            if (envelope) {
                storeValue(envelope, "name", name);
                storeValue(envelope, "dspname", effectName);
            }
        } else if (!envelope) {
            skipElement(reader);
        } else if (is(child, "dsp_paramindex")) {
            const int index = readXmlIntValue(reader);
            // This parameter of the effect is not carried over, so the whole envelope goes, not
            // just the index.
            if (effectName == QLatin1String("Zevo Echo") && index == 2) {
                drop();
                return;
            }
            storeValue(envelope, "dspparamindex", index);
        } else if (is(child, "parentname")) {
            storeValue(envelope, "parentname", readXmlStringValue(reader));
        } else if (is(child, "point")) {
            const ManagedObjectPtr point = readEventEnvelopePoint(reader);
            if (point)
                addDestination(envelope, "points", point);
        } else if (is(child, "parametername")) {
            parameterName = readXmlStringValue(reader);
            mEnvelopesByParameterName[parameterName].append(envelope);
        } else if (is(child, "controlparameter")) {
            const QString controlName = readXmlStringValue(reader);
            // The control parameter has the last word over "parametername": if that said "rpm" and
            // this says "load", the envelope is moved and is listed under "load" only. If both
            // agree, it stays listed once.
            if (parameterName.isEmpty()) {
                parameterName = controlName;
                mEnvelopesByParameterName[controlName].append(envelope);
            } else if (controlName != parameterName) {
                mEnvelopesByParameterName[controlName].append(envelope);
                // Looked up with find, since the index operator would add an empty list for a name
                // that is not there.
                auto listed = mEnvelopesByParameterName.find(parameterName);
                if (listed != mEnvelopesByParameterName.end())
                    listed->removeAll(envelope);
            }
        } else if (is(child, "hidden")) {
            storeValue(envelope, "hidden", readXmlBoolValue(reader));
        } else if (is(child, "flags")) {
            storeValue(envelope, "flags", readXmlIntValue(reader));
        } else {
            skipElement(reader);
        }
    });
    finish(envelope);
    return envelope;
}

ManagedObjectPtr MorvikDecoder::readEventEnvelopePoint(QXmlStreamReader& reader)
{
    // x,y,lockhoriz and an optional flags field; anything shorter makes no point. The fields are
    // taken in place from the reader's text: a split would build a list for every point.
    return readXmlText(reader, [this](const QStringRef& text) -> ManagedObjectPtr {
        // Three commas separate the four known fields. Entries from count on are not set, so they
        // must not be read when fewer commas were found.
        int commas[3];
        int count = 0;
        for (int at = text.indexOf(QLatin1Char(',')); at >= 0; at = text.indexOf(QLatin1Char(','), at + 1)) {
            // A fourth comma only matters as a sign that there are more than four fields; its
            // position is not kept.
            if (count == 3) {
                count = 4;
                break;
            }
            commas[count++] = at;
        }
        if (text.isEmpty() || count < 2)
            return {};
        const int fields = count + 1;
        // The last field found runs to the end of the text. Each field is copied into its own
        // string, because the text is only a view into the reader.
        auto field = [&](int i) {
            const int from = i == 0 ? 0 : commas[i - 1] + 1;
            const int to = i < count ? commas[i] : text.size();
            return QString(text.unicode() + from, to - from);
        };
        const ManagedObjectPtr point = createObject("EventEnvelopePoint", freshId());
        storeValue(point, "x", field(0));
        storeValue(point, "y", field(1));
        storeValue(point, "lockhoriz", field(2));
        // "0.5,1,0" has three fields and gets flags 1, "0.5,1,0,3" gets 3, and with five fields or
        // more the value is 1 again. A fourth field that is no whole number gives 0.
        storeValue(point, "flags", fields == 4 ? text.mid(commas[2] + 1).toInt() : 1);
        finish(point);
        return point;
    });
}

ManagedObjectPtr MorvikDecoder::readEventSound(QXmlStreamReader& reader)
{
    ManagedObjectPtr sound;
    bool dropped = false;
    forEachChild(reader, [&](const QStringRef& name) {
        if (dropped) {
            skipElement(reader);
            return;
        }
        if (is(name, "name")) {
            const QString text = readXmlStringValue(reader);
            // The definition decides the type of object, so it has to have been read before the
            // event. An unknown name drops the sound.
            ManagedObject* definition = mSoundDefsByName.value(text);
            const QList<ManagedObject*> entries
                = definition ? destinationsOf(definition, "sounddefentries") : QList<ManagedObject*>();
            const char* entity = nullptr;
            if (!definition) {
                entity = nullptr;
            } else if (entries.size() > 1
                || (typedValue<int>(definition, "spawntime_min") != 0
                    && typedValue<int>(definition, "spawntime_max") != 0)) {
                // Several entries, or both spawn times different from 0, make a multi sound. A
                // definition with one entry, a minimum of 0 and a maximum of 500 is still a single
                // sound.
                entity = "EventMultiSound";
            } else if (!entries.isEmpty()) {
                const QString entryType = entries.first()->entity()->name();
                if (entryType == QLatin1String("SoundDefProgrammer"))
                    entity = "EventSingleProgrammerSound";
                else if (entryType == QLatin1String("SoundDefOscillator"))
                    entity = "EventSingleOscillatorSound";
                else
                    entity = "EventSingleSound";
            }
            // Reached without a type when the definition is unknown, or has no entry and no spawn
            // times. The rest of the element is then read over and the layer gets no sound.
            if (!entity) {
                sound.reset();
                dropped = true;
                return;
            }
            sound = createObject(entity, freshId());
            addDestination(sound, "sounddef", definition);
            storeValue(sound, "name", text);
        } else if (!sound) {
            skipElement(reader);
        } else if (const char* property = nameAmong(name, { "x", "width", "startmode" })) {
            // Positions stay as text fractions here; convertParameterUnits reads them as numbers
            // and rescales them.
            storeValue(sound, property, readXmlStringValue(reader));
        } else if (const char* property
            = nameAmong(name,
                { "loopmode", "autopitchenabled", "autopitchparameter", "fadeintype", "fadeouttype" })) {
            storeValue(sound, property, readXmlIntValue(reader));
        } else if (const char* property = nameAmong(name, { "autopitchreference", "autopitchatzero" })) {
            storeValue(sound, property, readXmlFloatValue(reader));
        } else if (is(name, "volume")) {
            storeValue(sound, "volume", gainToDecibels(readXmlFloatValue(reader)));
        } else {
            skipElement(reader);
        }
    });
    finish(sound);
    return sound;
}

ManagedObjectPtr MorvikDecoder::readEventParameter(QXmlStreamReader& reader)
{
    Pending pending;
    // Both ends are remembered because velocity and seek speed are multiplied by their difference
    // when they are read: with a range of 10 to 30, a velocity of 0.5 is stored as 10. The range
    // elements therefore have to come before those two.
    float rangeMin = 0.0f;
    float rangeMax = 0.0f;
    auto create = [&](const QUuid& id) {
        // The entity depends on the name, which therefore has to be known when the object is made.
        // Any other name makes an ordinary parameter.
        const bool distance = pending.name == QLatin1String("(distance)");
        ManagedObjectPtr parameter = createObject(distance ? "3DDistanceParameter" : "EventParameter", id);
        storeValue(parameter, "name", pending.name);
        return parameter;
    };

    forEachChild(reader, [&](const QStringRef& name) {
        if (handleIdentity(reader, pending, create))
            return;
        ManagedObject* parameter = pending.object;
        if (is(name, "name")) {
            pending.name = readXmlStringValue(reader);
        } else if (!parameter) {
            skipElement(reader);
        } else if (is(name, "primary")) {
            storeValue(parameter, "primary", readXmlIntValue(reader) != 0);
        } else if (const char* property = nameAmong(name, { "rangeunits", "rangespacing" })) {
            storeValue(parameter, property, readXmlStringValue(reader));
        } else if (is(name, "rangemin")) {
            rangeMin = readXmlFloatValue(reader);
            storeValue(parameter, "rangemin", rangeMin);
        } else if (is(name, "rangemax")) {
            rangeMax = readXmlFloatValue(reader);
            storeValue(parameter, "rangemax", rangeMax);
        } else if (const char* property = nameAmong(name, { "velocity", "seekspeed" })) {
            // Stored per unit of the range, read per whole range.
            storeValue(parameter, property, readXmlFloatValue(reader) * (rangeMax - rangeMin));
        } else if (is(name, "sustainpoint")) {
            readSustainPoint(reader, parameter);
        } else {
            skipElement(reader);
        }
    });
    completeIdentity(pending, create);
    finish(pending.object);
    return pending.object;
}

void MorvikDecoder::readSustainPoint(QXmlStreamReader& reader, ManagedObject* parameter)
{
    double position = 0.0;
    // A point without this element counts as enabled; when it is present, only the number 1 does.
    bool enabled = true;
    forEachChild(reader, [&](const QStringRef& name) {
        if (is(name, "value"))
            position = readXmlDoubleValue(reader);
        else if (is(name, "enabled"))
            enabled = readXmlIntValue(reader) == 1;
        else
            skipElement(reader);
    });
    // A disabled point makes no object at all, so checkParameter can take a non-empty list to mean
    // that the parameter has active sustain points.
    if (!enabled || reader.hasError())
        return;
    const ManagedObjectPtr point = createObject("SustainPoint", freshId());
    if (!point)
        return;
    storeValue(point, "position", position);
    finish(point);
    addDestination(parameter, "sustainpoints", point);
}

ManagedObjectPtr MorvikDecoder::readEventUserProperty(QXmlStreamReader& reader)
{
    ManagedObjectPtr property;
    forEachChild(reader, [&](const QStringRef& name) {
        if (is(name, "name")) {
            const QString text = readXmlStringValue(reader);
            property = createObject("EventUserProperty", freshId());
            storeValue(property, "name", text);
        } else if (property && name.startsWith(QLatin1String("data_"))) {
            // The rest of the element name after "data_" is not looked at: whatever type it
            // states, the value is kept as text. If there are several, the last one counts.
            storeValue(property, "value", readXmlStringValue(reader));
        } else {
            skipElement(reader);
        }
    });
    finish(property);
    return property;
}

// --- Sound definitions and banks ----------------------------------------------------------------

ManagedObjectPtr MorvikDecoder::readSoundDefFolder(QXmlStreamReader& reader)
{
    Pending pending;
    auto create = [&](const QUuid& id) {
        ManagedObjectPtr folder = createObject("SoundDefFolder", id);
        storeValue(folder, "name", pending.name);
        return folder;
    };
    // Folders nest through recursion, and their definitions enter the same table by name as all
    // others, so a sound finds its definition whatever folder holds it.
    forEachChild(reader, [&](const QStringRef& name) {
        if (handleIdentity(reader, pending, create))
            return;
        if (is(name, "name"))
            pending.name = sanitizeFileName(readXmlStringValue(reader));
        else if (!pending.object)
            skipElement(reader);
        else if (is(name, "sounddeffolder"))
            addDestination(pending.object, "sounddeffolders", readSoundDefFolder(reader));
        else if (is(name, "sounddef"))
            addDestination(pending.object, "sounddefs", readSoundDef(reader));
        else
            skipElement(reader);
    });
    completeIdentity(pending, create);
    finish(pending.object);
    return pending.object;
}

ManagedObjectPtr MorvikDecoder::readSoundDef(QXmlStreamReader& reader)
{
    Pending pending;
    auto create = [&](const QUuid& id) {
        ManagedObjectPtr definition = createObject("SoundDef", id);
        storeValue(definition, "name", pending.name);
        // Entered under the name as read, without sanitizing, because sounds refer to it by that
        // text. A later definition with the same name takes over for the sounds read after it.
        if (definition)
            mSoundDefsByName.insert(pending.name, definition);
        return definition;
    };
    forEachChild(reader, [&](const QStringRef& name) {
        if (handleIdentity(reader, pending, create))
            return;
        ManagedObject* definition = pending.object;
        if (is(name, "name")) {
            pending.name = readXmlStringValue(reader);
        } else if (!definition) {
            skipElement(reader);
        } else if (const char* property = nameAmong(name, { "type", "playlistmode" })) {
            storeValue(definition, property, readXmlStringValue(reader));
        } else if (const char* property = nameAmong(name,
                       { "spawntime_min", "spawntime_max", "spawn_max", "trigger_delay_min",
                           "trigger_delay_max", "spawncount" })) {
            storeValue(definition, property, readXmlIntValue(reader));
        } else if (const char* property = nameAmong(name, { "pitch", "pitch_randomization" })) {
            storeValue(definition, property, readXmlFloatValue(reader) * 12.0f);
        } else if (is(name, "volume_db")) {
            storeValue(definition, "volume_db", legacyDecibels(readXmlFloatValue(reader)));
        } else if (const char* property = nameAmong(name,
                       { "volume_randomization", "position_randomization_min", "position_randomization" })) {
            storeValue(definition, property, readXmlFloatValue(reader));
        } else if (is(name, "waveform")) {
            const ManagedObjectPtr entry = readSoundDefEntry(reader, "SoundDefWaveform");
            if (entry) {
                // Prepares the links of the sound banks, which name files and not definitions. The
                // banks therefore have to come after the definitions.
                mSoundDefsByFileName[textValue(entry, "filename")].append(definition);
                addDestination(definition, "sounddefentries", entry);
            }
        } else if (is(name, "oscillator")) {
            addDestination(definition, "sounddefentries", readSoundDefEntry(reader, "SoundDefOscillator"));
        } else if (is(name, "nullentry")) {
            addDestination(definition, "sounddefentries", readSoundDefEntry(reader, "SoundDefNull"));
        } else if (is(name, "programmer")) {
            addDestination(definition, "sounddefentries", readSoundDefEntry(reader, "SoundDefProgrammer"));
        } else {
            skipElement(reader);
        }
    });
    completeIdentity(pending, create);
    finish(pending.object);
    return pending.object;
}

ManagedObjectPtr MorvikDecoder::readSoundDefEntry(QXmlStreamReader& reader, const char* entity)
{
    const ManagedObjectPtr entry = createObject(entity, freshId());
    // The caller passes the entity as a literal, which createObject uses as a slot key by address;
    // here its text is compared, so it need not be the same literal.
    const bool isWaveform = qstrcmp(entity, "SoundDefWaveform") == 0;
    const bool isOscillator = qstrcmp(entity, "SoundDefOscillator") == 0;
    forEachChild(reader, [&](const QStringRef& name) {
        // Weight and lock are read for all kinds of entry. The further names are tried only for
        // the matching kind, so a "frequency" inside a waveform is skipped.
        const char* property = nameAmong(name, { "weight", "percentagelocked" });
        if (!property && isWaveform)
            property = nameAmong(name, { "filename" });
        if (!property && isOscillator)
            property = nameAmong(name, { "type", "frequency" });
        if (!property) {
            skipElement(reader);
            return;
        }
        storeValue(entry, property, readXmlStringValue(reader));
    });
    finish(entry);
    return entry;
}

ManagedObjectPtr MorvikDecoder::readSoundBank(QXmlStreamReader& reader)
{
    Pending pending;
    auto create = [&](const QUuid& id) {
        ManagedObjectPtr bank = createObject("SoundBank", id);
        storeValue(bank, "name", pending.name);
        return bank;
    };
    forEachChild(reader, [&](const QStringRef& name) {
        if (handleIdentity(reader, pending, create))
            return;
        // Filled by matchPlatformElement for a bank type of any known platform, but only that of
        // "XBOX360" is stored. The others are skipped.
        QString code;
        if (is(name, "name"))
            pending.name = sanitizeFileName(readXmlStringValue(reader));
        else if (!pending.object)
            skipElement(reader);
        else if (is(name, "waveform"))
            addDestination(pending.object, "waveforms", readSoundBankWaveform(reader));
        else if (matchPlatformElement(name, QStringLiteral("banktype"), &code) && code == QLatin1String("XBOX360"))
            storeValue(pending.object, "banktype", readXmlStringValue(reader));
        else
            skipElement(reader);
    });
    completeIdentity(pending, create);
    finish(pending.object);
    return pending.object;
}

ManagedObjectPtr MorvikDecoder::readSoundBankWaveform(QXmlStreamReader& reader)
{
    // The name in it is the waveform's file name here, which gives an entry without a guid its
    // object in the same way as a name does elsewhere.
    Pending pending;
    auto create = [&](const QUuid& id) {
        ManagedObjectPtr waveform = createObject("SoundBankWaveform", id);
        if (!waveform)
            return waveform;
        storeValue(waveform, "filename", pending.name);
        // A file that no definition uses gives an empty list and a waveform without links. The
        // match is by exact text, so both places have to spell the path alike.
        for (ManagedObject* definition : mSoundDefsByFileName.value(pending.name))
            addDestination(waveform, "sounddefs", definition);
        return waveform;
    };
    forEachChild(reader, [&](const QStringRef& name) {
        if (handleIdentity(reader, pending, create))
            return;
        if (is(name, "filename"))
            pending.name = readXmlStringValue(reader);
        else
            skipElement(reader);
    });
    completeIdentity(pending, create);
    finish(pending.object);
    return pending.object;
}
