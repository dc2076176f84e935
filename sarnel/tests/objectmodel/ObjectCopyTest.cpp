// Copying object graphs with the data-set and generic delegates, and the builder that
// resolves the copies' placeholders.
#include "CopyTestObjects.h"
#include "DataSetFixture.h"

#include "DataSetCopyDelegate.h"
#include "Entity.h"
#include "GenericCopy.h"
#include "GenericCopyDelegate.h"
#include "ManagedObjectBuilder.h"
#include "ManagedObjectPlaceholder.h"
#include "ManagedObjectPlaceholderProvider.h"
#include "ManagedProperty.h"
#include "ManagedRelationship.h"
#include "ModelManager.h"
#include "ObjectPasteContext.h"
#include "UndoMacroScope.h"
#include "UndoStack.h"

#include <QPointer>

#include <gtest/gtest.h>

namespace zevo_test_paths {
// Holds a directory; SetUp() decodes it as UTF-8 and appends the model's file name.
extern const char OBJECTMODEL_TEST_DATA[];
}

namespace {

// A Qt message handler is a plain function without a context argument, so it finds the list
// through this pointer. It is null except while a test collects warnings.
QStringList* sWarnings = nullptr;

// Keeps warnings and drops messages of other types instead of passing them on, so it should be
// installed just around the code under test.
void collectWarnings(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (sWarnings && type == QtWarningMsg)
        sWarnings->append(message);
}

// Builds small source graphs, pastes them and keeps alive what the test bodies hold as raw
// pointers. Sources made by make() go into held and paste contexts into contexts; TearDown()
// releases both.
class ObjectCopyTest : public DataSetFixture
{
protected:
    // A fatal failure inside openWorkspace() would return from that function alone. The macro
    // makes SetUp() stop as well, so no test runs without a workspace.
    void SetUp() override
    {
        ModelManager::registerManagedObjectMetaObject(&AudioAsset::staticMetaObject);
        ASSERT_NO_FATAL_FAILURE(openWorkspace(
            readModel(QString::fromUtf8(zevo_test_paths::OBJECTMODEL_TEST_DATA) + QStringLiteral("/copy.model"))));
    }

    // The order matters: the copies are nullified while their contexts and the sources still
    // exist, then the contexts are deleted, then the sources released, and the data set goes last.
    // qDeleteAll() leaves the deleted pointers in the list, hence the clear().
    void TearDown() override
    {
        // Copies link each other and the objects they refer to.
        for (ObjectPasteContext* context : contexts)
            context->nullifyCopies();
        qDeleteAll(contexts);
        contexts.clear();
        held.clear();
        DataSetFixture::TearDown();
    }

    // The returned raw pointer stays valid after the local one goes because held keeps a
    // reference. Without rootRelationship the object has no link to the workspace, and the caller
    // must connect it.
    ManagedObject* make(const char* entity, const char* name, const char* rootRelationship = nullptr)
    {
        ManagedObjectPtr made = create(entity);
        held.append(made);
        made->setPropertyValue("name", QString::fromLatin1(name));
        if (rootRelationship)
            workspace->addRelationshipDestination(rootRelationship, made.data());
        return made.data();
    }

    // Places the cue in the workspace's items and hangs the sounds on it. All sounds share the one
    // file; with a null file their file relationship stays empty.
    ManagedObject* cueWithSounds(const char* name, ManagedObject* file, int sounds = 2)
    {
        ManagedObject* cue = make("Cue", name, "items");
        // Gives the source a value of its own, so that a test can tell a newly made guid from one
        // carried over.
        cue->setPropertyValue("guid", QUuid::createUuid());
        for (int i = 0; i < sounds; ++i) {
            ManagedObject* sound = make("Sound", "sound");
            cue->addRelationshipDestination("sounds", sound);
            if (file)
                sound->addRelationshipDestination("file", file);
        }
        return cue;
    }

    // The context is added to contexts before the paste runs and stays there until TearDown(), so
    // callers use the pointer without deleting it.
    ObjectPasteContext* paste(const QList<ManagedObject*>& sources, ObjectCopyDelegate* delegate)
    {
        auto* context = new ObjectPasteContext(sources);
        contexts.append(context);
        context->pasteInto(delegate);
        return context;
    }

    static QList<ManagedObject*> linked(ManagedObject* object, const char* relationship)
    {
        return object->relationship(relationship)->destinations(false);
    }

    // Gives null for an empty list, so an absent to-one link can be compared directly. It does not
    // check that there is just one destination.
    static ManagedObject* one(ManagedObject* object, const char* relationship)
    {
        const QList<ManagedObject*> list = linked(object, relationship);
        return list.isEmpty() ? nullptr : list.first();
    }

    // Owned here; the entries are deleted in TearDown().
    QList<ObjectPasteContext*> contexts;
};

TEST_F(ObjectCopyTest, DataSetCopiesReferToTheSameObjectsAndGetNewIds)
{
    ManagedObject* file = make("AudioAsset", "kick.wav", "assets");
    ManagedObject* cue = cueWithSounds("Kick", file);
    ManagedObject* folder = make("Folder", "Drums", "items");
    folder->addRelationshipDestination("items", cue);

    DataSetCopyDelegate delegate(model);
    ObjectPasteContext* context = paste({ cue }, &delegate);
    const ObjectCopyResult result = context->result();
    // One cue and two sounds are copied. The audio file is not: the copied sounds link to the same
    // file object as their sources.
    ASSERT_EQ(result.copies.size(), 3);
    // value(0) gives null when no copy was made, which the assertion catches before the pointer is
    // used.
    ManagedObject* copy = context->copiesOf({ cue }).value(0);
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(result.isTopLevelCopy(copy));
    EXPECT_NE(copy->id(), cue->id());
    EXPECT_EQ(copy->entity(), cue->entity());
    EXPECT_TRUE(copy->isRegistered());
    EXPECT_EQ(copy->stringPropertyValue("name"), QStringLiteral("Kick"));
    // A Guid property gets a new id; an unset property stays unset.
    const QUuid guid = copy->propertyValue<QVariant>("guid").toUuid();
    EXPECT_FALSE(guid.isNull());
    EXPECT_NE(guid, cue->propertyValue<QVariant>("guid").toUuid());
    EXPECT_FALSE(copy->property("note")->isSet());
    // The map leads from a copy's new id back to the object it was made from.
    EXPECT_EQ(result.sourceById.value(copy->id()), cue);

    const QList<ManagedObject*> sounds = linked(copy, "sounds");
    ASSERT_EQ(sounds.size(), 2);
    for (ManagedObject* sound : sounds) {
        EXPECT_EQ(one(sound, "cue"), copy);
        EXPECT_EQ(one(sound, "file"), file);
        EXPECT_FALSE(result.isTopLevelCopy(sound));
    }
    // Two source sounds and two copied ones now use the file, and its inverse list shows them all.
    EXPECT_EQ(linked(file, "sounds").size(), 4);
    // The folder link is not followed: the caller places the copy.
    EXPECT_EQ(one(copy, "folder"), nullptr);
    EXPECT_EQ(linked(folder, "items"), QList<ManagedObject*> { cue });
}

TEST_F(ObjectCopyTest, GenericCopiesShareOneShallowCopyPerReferencedObject)
{
    ManagedObject* file = make("AudioAsset", "kick.wav", "assets");
    ManagedObject* cue = cueWithSounds("Kick", file);
    GenericCopyDelegate delegate(model);
    ObjectPasteContext* context = paste({ cue }, &delegate);
    const ObjectCopyResult result = context->result();
    // The count is again the cue and its two sounds; the shallow copy standing in for the file is
    // not among them.
    ASSERT_EQ(result.copies.size(), 3);
    ManagedObject* copy = context->copiesOf({ cue }).value(0);
    ASSERT_NE(qobject_cast<GenericDeepCopy*>(copy), nullptr);
    // Generic copies stay out of the data set, so the entity still knows one instance, the source
    // cue.
    EXPECT_FALSE(copy->isRegistered());
    EXPECT_EQ(copy->entity()->instances(false).size(), 1);

    const QList<ManagedObject*> sounds = linked(copy, "sounds");
    ASSERT_EQ(sounds.size(), 2);
    auto* shallow = qobject_cast<GenericShallowCopy*>(one(sounds.at(0), "file"));
    ASSERT_NE(shallow, nullptr);
    // Both sounds refer to one file, so both copies must get the same shallow object and not one
    // each.
    EXPECT_EQ(one(sounds.at(1), "file"), shallow);
    EXPECT_EQ(shallow->referencedObject(), file);
    EXPECT_EQ(shallow->stringPropertyValue("name"), QStringLiteral("kick.wav"));
    // The path is followed from the copy, and the shallow copy at its end is translated to the
    // source object. An empty path asks about the starting copy itself: the shallow one names the
    // file, the deep one refers to nothing and gives null.
    EXPECT_EQ(result.referencedObjectByPath(sounds.at(0), QStringLiteral("file")), file);
    EXPECT_EQ(result.referencedObjectByPath(shallow, QString()), file);
    EXPECT_EQ(result.referencedObjectByPath(copy, QString()), nullptr);
    // The sources are untouched.
    EXPECT_EQ(linked(file, "sounds").size(), 2);

    // Once the referenced object is gone the shallow copy forgets it.
    QPointer<ManagedObject> watched(file);
    // To destroy the file, everything that holds it has to let go: the two source sounds, the
    // workspace's assets and held. The null check on the watched pointer proves that it is gone
    // and that the shallow copy did not keep it alive; without that, the last two checks would say
    // nothing.
    for (ManagedObject* sound : linked(cue, "sounds"))
        sound->removeRelationshipDestination("file", file);
    workspace->removeRelationshipDestination("assets", file);
    held.removeAll(ManagedObjectPtr(file));
    ASSERT_TRUE(watched.isNull());
    EXPECT_EQ(shallow->referencedObject(), nullptr);
    EXPECT_EQ(result.referencedObjectByPath(sounds.at(0), QStringLiteral("file")), nullptr);
}

// The cue can be reached from both pasted sources, from the bank as one of its events and from the
// folder as one of its items.
TEST_F(ObjectCopyTest, AnObjectReachedDeeplyAndShallowlyIsCopiedOnce)
{
    ManagedObject* cue = cueWithSounds("Snare", nullptr, 0);
    ManagedObject* bank = make("Bank", "Main", "banks");
    bank->addRelationshipDestination("events", cue);
    ManagedObject* folder = make("Folder", "Drums", "items");
    folder->addRelationshipDestination("items", cue);

    // The bank meets the cue first, through its shallow list; the folder owns it.
    DataSetCopyDelegate delegate(model);
    ObjectPasteContext* context = paste({ bank, folder }, &delegate);
    // copiesOf() also answers for the cue, which was not pasted itself but came along with the
    // folder.
    const QList<ManagedObject*> copies = context->copiesOf({ bank, folder, cue });
    ASSERT_EQ(copies.size(), 3);
    ManagedObject* bankCopy = copies.at(0);
    ManagedObject* folderCopy = copies.at(1);
    ManagedObject* cueCopy = copies.at(2);
    // Bank, folder and cue make three; a cue copied once per route would make four. The single cue
    // copy must carry both links, and the originals must still link just each other.
    EXPECT_EQ(context->result().copies.size(), 3);
    EXPECT_EQ(linked(cueCopy, "banks"), QList<ManagedObject*> { bankCopy });
    EXPECT_EQ(linked(bankCopy, "events"), QList<ManagedObject*> { cueCopy });
    EXPECT_EQ(one(cueCopy, "folder"), folderCopy);
    EXPECT_EQ(linked(folderCopy, "items"), QList<ManagedObject*> { cueCopy });
    EXPECT_EQ(linked(bank, "events"), QList<ManagedObject*> { cue });
    EXPECT_EQ(linked(cue, "banks"), QList<ManagedObject*> { bank });
}

// Here no pasted folder owns the events, so they are not copied, and the new bank joins the banks
// list of the existing ones.
TEST_F(ObjectCopyTest, ACopiedBankListsTheSameEventsThroughTheirStoredSide)
{
    ManagedObject* first = cueWithSounds("One", nullptr, 0);
    ManagedObject* second = cueWithSounds("Two", nullptr, 0);
    ManagedObject* bank = make("Bank", "Main", "banks");
    ManagedObject* other = make("Bank", "Other", "banks");
    bank->addRelationshipDestination("events", first);
    bank->addRelationshipDestination("events", second);
    other->addRelationshipDestination("events", second);

    DataSetCopyDelegate delegate(model);
    ObjectPasteContext* context = paste({ bank }, &delegate);
    // The events are their own references: only the bank is new.
    ASSERT_EQ(context->result().copies.size(), 1);
    ManagedObject* bankCopy = context->copiesOf({ bank }).value(0);
    ASSERT_NE(bankCopy, nullptr);
    const QList<ManagedObject*> events = linked(bankCopy, "events");
    // Compared as sets, since the order of a list filled from the other side is not what this test
    // is about.
    EXPECT_EQ(QSet<ManagedObject*>(events.begin(), events.end()), (QSet<ManagedObject*> { first, second }));
    const QList<ManagedObject*> banks = linked(second, "banks");
    // second was in two banks before the paste and is in three after it, which shows that the copy
    // was added without displacing the others.
    EXPECT_EQ(QSet<ManagedObject*>(banks.begin(), banks.end()), (QSet<ManagedObject*> { bank, other, bankCopy }));
    // An event that stands for itself is entered in the map under its own id.
    EXPECT_EQ(context->result().sourceById.value(first->id()), first);
}

TEST_F(ObjectCopyTest, AFoldersItemsFillThroughTheirStoredFolderLinks)
{
    ManagedObject* folder = make("Folder", "Drums", "items");
    ManagedObject* sub = make("Folder", "Fills", "items");
    ManagedObject* cue = cueWithSounds("Kick", nullptr, 1);
    folder->addRelationshipDestination("items", cue);
    folder->addRelationshipDestination("items", sub);

    GenericCopyDelegate delegate(model);
    ObjectPasteContext* context = paste({ folder }, &delegate);
    ManagedObject* folderCopy = context->copiesOf({ folder }).value(0);
    const QList<ManagedObject*> items = linked(folderCopy, "items");
    // The size is checked as well as the set, because a set would hide an item listed twice.
    EXPECT_EQ(items.size(), 2);
    EXPECT_EQ(QSet<ManagedObject*>(items.begin(), items.end()),
        (QSet<ManagedObject*> { context->copiesOf({ cue }).value(0), context->copiesOf({ sub }).value(0) }));
    for (ManagedObject* item : items)
        EXPECT_EQ(one(item, "folder"), folderCopy);
    // The folder, the subfolder, the cue and its one sound.
    EXPECT_EQ(context->result().copies.size(), 4);
}

TEST_F(ObjectCopyTest, MissingAndRejectedObjectsTakeNoPart)
{
    ManagedObject* file = make("AudioAsset", "gone.wav", "assets");
    // This property keeps the file out of the copy: below, the copied sound has an empty file
    // link, and pasting the file by itself gives nothing.
    file->setPropertyValue("missing", true);
    ManagedObject* cue = cueWithSounds("Kick", file, 1);
    GenericCopyDelegate delegate(model);
    ObjectPasteContext* context = paste({ cue }, &delegate);
    // The cue and its sound are copied; a missing file at the end of a link does not stop the
    // objects that refer to it.
    ASSERT_EQ(context->result().copies.size(), 2);
    ManagedObject* sound = linked(context->copiesOf({ cue }).value(0), "sounds").value(0);
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(one(sound, "file"), nullptr);

    // A delegate that refuses sounds copies the cue alone.
    class NoSounds : public GenericCopyDelegate
    {
    public:
        using GenericCopyDelegate::GenericCopyDelegate;
        // Refusal is decided by entity name, and everything other than a Sound is accepted.
        bool acceptsObject(ManagedObject* object) const override
        {
            return object->entity()->name() != QLatin1String("Sound");
        }
    } refusing(model);
    ObjectPasteContext* alone = paste({ cue }, &refusing);
    ASSERT_EQ(alone->result().copies.size(), 1);
    EXPECT_TRUE(linked(alone->copiesOf({ cue }).value(0), "sounds").isEmpty());
    // Missing sources give no copies at all.
    ObjectPasteContext* none = paste({ file }, &delegate);
    EXPECT_TRUE(none->result().copies.isEmpty());
}

TEST_F(ObjectCopyTest, FilteredCopiesByTopLevelAndGraphConnection)
{
    ManagedObject* cue = cueWithSounds("Kick", nullptr, 2);
    DataSetCopyDelegate delegate(model);
    ObjectPasteContext* context = paste({ cue }, &delegate);
    ObjectCopyResult result = context->result();
    ManagedObject* copy = context->copiesOf({ cue }).value(0);
    EXPECT_EQ(result.filteredCopies(ObjectCopyResult::TopLevelOnly), QList<ManagedObject*> { copy });
    EXPECT_EQ(result.filteredCopies(ObjectCopyResult::NotTopLevelOnly), linked(copy, "sounds"));
    // The copy has been made but not placed anywhere, so neither it nor its sounds are connected
    // yet.
    EXPECT_TRUE(result.filteredCopies(ObjectCopyResult::ConnectedOnly).isEmpty());
    workspace->addRelationshipDestination("items", copy);
    // Fetched again because the link to the workspace was made after the first result was taken.
    result = context->result();
    EXPECT_EQ(result.filteredCopies(ObjectCopyResult::TopLevelOnly | ObjectCopyResult::ConnectedOnly),
        QList<ManagedObject*> { copy });
    // Placing the cue copy connects its two sounds through it, hence three. Combined with
    // TopLevelOnly, both flags must hold, which leaves the cue.
    EXPECT_EQ(result.filteredCopies(ObjectCopyResult::ConnectedOnly).size(), 3);
    // Takes the copy out of the workspace again before the fixture tears everything down.
    workspace->removeRelationshipDestination("items", copy);
}

TEST_F(ObjectCopyTest, AnUndoableCopyIsLinkedInsideTheOpenMacro)
{
    ManagedObject* file = make("AudioAsset", "kick.wav", "assets");
    ManagedObject* cue = cueWithSounds("Kick", file, 1);
    DataSetCopyDelegate delegate(model);
    // Declared outside the block because the copies are examined after the macro has closed.
    ObjectPasteContext* context = nullptr;
    {
        UndoMacroScope scope(QStringLiteral("Duplicate"));
        context = paste({ cue }, &delegate);
    }
    ManagedObject* sound = linked(context->copiesOf({ cue }).value(0), "sounds").value(0);
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(one(sound, "file"), file);
    // Undo removes the link from the copied sound to the file, so the file's sounds go from two
    // back to the one source sound.
    stack()->undo();
    EXPECT_EQ(one(sound, "file"), nullptr);
    EXPECT_EQ(linked(file, "sounds").size(), 1);
}

TEST_F(ObjectCopyTest, UnresolvedPlaceholdersStayInStoredListsAndLeaveTransientOnes)
{
    ManagedObject* cue = cueWithSounds("Kick", nullptr, 0);
    ManagedObject* bank = make("Bank", "Main", "banks");
    ManagedObject* a = cueWithSounds("A", nullptr, 0);
    ManagedObject* b = cueWithSounds("B", nullptr, 0);
    ManagedObject* c = cueWithSounds("C", nullptr, 0);
    ManagedObjectPlaceholderProvider provider;
    // Every call uses a fresh id, so these placeholders match no object the builder is given.
    const auto placeholder = [&provider]() { return ManagedObjectPtr(provider.placeholderFor(QUuid::createUuid())); };
    const QList<ManagedObjectPtr> unresolved { placeholder(), placeholder(), placeholder() };
    cue->relationship("banks")->setStoredDestinations(unresolved);
    ManagedObjectPtr resolved = placeholder();
    // This placeholder already knows its object, so the builder can put c in its place.
    static_cast<ManagedObjectPlaceholder*>(resolved.data())->setResolvedObject(c);
    bank->relationship("events")->setStoredDestinations(
        { ManagedObjectPtr(a), placeholder(), resolved, ManagedObjectPtr(b), placeholder() });

    QStringList warnings;
    // Set before the handler is installed, so no warning can arrive without a list to go to. Both
    // are put back before the checks, as the list is a local.
    sWarnings = &warnings;
    const QtMessageHandler previous = qInstallMessageHandler(&collectWarnings);
    {
        // The builder's own block ends while the handler is still installed, so warnings given
        // during its destruction would be counted too.
        ManagedObjectBuilder builder;
        builder.buildObjects({ cue, bank }, false);
    }
    qInstallMessageHandler(previous);
    sWarnings = nullptr;

    // Five placeholders were unresolved, but the two in the bank's events give no warning; the
    // three in the cue's stored banks do, in list order.
    ASSERT_EQ(warnings.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(warnings.at(i),
            QStringLiteral("Could not find object with ID %1 in decoded objects.").arg(unresolved.at(i)->id().toString()));
    }
    EXPECT_EQ(cue->relationship("banks")->storedDestinations(), unresolved);
    // The list held a, unresolved, resolved, b, unresolved. The unresolved ones drop out and c
    // takes the place of its placeholder, so the order is a, c, b. The inverse, c's banks, is
    // filled as well.
    EXPECT_EQ(linked(bank, "events"), (QList<ManagedObject*> { a, c, b }));
    EXPECT_EQ(linked(c, "banks"), QList<ManagedObject*> { bank });
    // Empties the list so that the cue no longer holds placeholders when the fixture is torn down.
    cue->relationship("banks")->setStoredDestinations({});
}

// By name alone the cue "b" would come before the folder "z", and it was also added first. The
// folder coming out in front therefore shows that type is compared before name.
TEST_F(ObjectCopyTest, TransientOrderedListsSortByTypeFirst)
{
    ManagedObject* folder = make("Folder", "Drums", "items");
    ManagedObject* cue = cueWithSounds("b", nullptr, 0);
    ManagedObject* sub = make("Folder", "z", "items");
    folder->addRelationshipDestination("items", cue);
    folder->addRelationshipDestination("items", sub);
    ManagedObjectBuilder builder;
    builder.sortTransientOrderedRelationships({ folder });
    EXPECT_EQ(linked(folder, "items"), (QList<ManagedObject*> { sub, cue }));
}

} // namespace
