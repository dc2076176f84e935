/*
 * Drives the tag section of the properties pane through its entry widgets and reads the outcome
 * from the events' tag names, the undo stack and the completer's words. Entries are found by the
 * text they show, so setup edits are followed by settle() before a lookup. Undo counts are read
 * after the setup, which leaves only the tested gesture in the difference. With bulk editing on,
 * the same gestures have to reach all edited events and still cost one step each.
 */
#include "PanelsTestSupport.h"

#include "Panels/EventPropertiesEditor.h"
#include "Panels/PropertyEntryWidget.h"
#include "Panels/TagCompleter.h"
#include "Panels/TagEditor.h"
#include "Workspace.h"

#include <QStringListModel>

class TagEditorTest : public PropertiesPaneTest
{
protected:
    TagEditor* tags() const { return pane->frame()->tagEditor(); }
    PropertyEntryWidget* entryFor(const QString& name) const
    {
        // The entry for a new tag has no target and is skipped. The comparison respects case, so
        // "loud" does not find "Loud", and without a match the result is null. Look the entry up
        // again after an edit, since its text may have changed.
        for (PropertyEntryWidget* entry : tags()->entryWidgets()) {
            if (entry->target() && entry->text() == name)
                return entry;
        }
        return nullptr;
    }
};

TEST_F(TagEditorTest, TheSectionIsHiddenWithoutAnEventOrOutsideAFolder)
{
    EXPECT_TRUE(tags()->isVisible());
    showEvent(nullptr);
    EXPECT_FALSE(tags()->isVisible());
    Event* loose = events.at(1);
    // Removing the relationship takes the event out of its folder; the assertion that follows
    // makes sure of it before the pane is checked.
    edit([&] { loose->removeRelationshipDestinations("folder"); });
    ASSERT_EQ(loose->folder(), nullptr);
    showEvent(loose);
    EXPECT_FALSE(tags()->isVisible());
    // Showing an event with a folder again proves that the section comes back after being hidden.
    showEvent(events.first());
    EXPECT_TRUE(tags()->isVisible());
}

TEST_F(TagEditorTest, TypedTagsAreRefusedOrAppliedAsTheEventAlreadyCarriesThem)
{
    Event* event = events.first();
    edit([&] { event->addTag(QStringLiteral("loud")); });
    settle();
    const int steps = undoStack()->count();
    struct Case
    {
        const char* what;
        std::function<void()> act;
        QStringList tags;
    };
    const std::vector<Case> cases {
        { "new tag in another case", [&] { retype(tags()->newTagEntry(), QStringLiteral("Loud")); },
            { "loud" } },
        { "own name in another case", [&] { retype(entryFor("loud"), QStringLiteral("LOUD")); }, { "loud" } },
        { "escape in a tag", [&] {
              click(entryFor("loud"));
              type(QStringLiteral("quiet"));
              key(Qt::Key_Escape);
              settle();
          },
            { "loud" } },
    };
    // The cases run one after another on the same event. This works because each must leave the
    // single tag "loud" and the undo count as they were.
    for (const Case& c : cases) {
        c.act();
        EXPECT_EQ(tagNamesOf(event), c.tags) << c.what;
        EXPECT_EQ(undoStack()->count(), steps) << c.what;
        EXPECT_TRUE(tags()->newTagEntry()->lineEdit()->text().isEmpty()) << c.what;
        // The lookup is guarded so that a lost entry reports an empty name instead of
        // dereferencing null.
        EXPECT_EQ(entryFor("loud") ? entryFor("loud")->text() : QString(), "loud") << c.what;
    }
    // Another name replaces the tag in one step.
    retype(entryFor("loud"), QStringLiteral("quiet"));
    EXPECT_EQ(tagNamesOf(event), QStringList { "quiet" });
    EXPECT_EQ(undoStack()->count(), steps + 1);
    EXPECT_EQ(undoStack()->undoText(), "Replace Tag On Event");
}

TEST_F(TagEditorTest, SpaceAndReturnConfirmAndMoveOnToTheNewTagEntry)
{
    for (Qt::Key confirm : { Qt::Key_Space, Qt::Key_Return, Qt::Key_Tab }) {
        // The key's number makes each name unique, for example "t32" for Space; a repeated name
        // would be refused as already present.
        const QString name = QStringLiteral("t%1").arg(int(confirm));
        retype(tags()->newTagEntry(), name, confirm);
        EXPECT_EQ(tagNamesOf(events.first()).last(), name);
        // The new-tag entry, now behind the new tag, is edited again at once.
        EXPECT_TRUE(tags()->newTagEntry()->isEditing());
        EXPECT_EQ(tags()->entryWidgets().last(), tags()->newTagEntry());
    }
    // Three confirmed tags plus the entry for a new one.
    EXPECT_EQ(tags()->entryWidgets().size(), 4);
}

TEST_F(TagEditorTest, EmptyingATagRemovesItFromEveryEditedEventInOneStep)
{
    for (Event* each : events)
        edit([&] { each->addTag(QStringLiteral("wet")); });
    // Only the first event gets a second tag, which shows that the removal leaves other tags
    // alone.
    edit([&] { events.first()->addTag(QStringLiteral("dry")); });
    bulkEditAll();
    settle();
    const int steps = undoStack()->count();
    // Confirming an empty text is what removes the tag.
    retype(entryFor("wet"), QString());
    for (Event* each : events)
        EXPECT_FALSE(tagNamesOf(each).contains("wet")) << each->name().toStdString();
    EXPECT_EQ(tagNamesOf(events.first()), QStringList { "dry" });
    EXPECT_EQ(undoStack()->count(), steps + 1);
    EXPECT_EQ(undoStack()->undoText(), "Remove Tag From Event");
    EXPECT_EQ(entryFor("wet"), nullptr);
    undoStack()->undo();
    settle();
    for (Event* each : events)
        EXPECT_TRUE(tagNamesOf(each).contains("wet"));
    EXPECT_NE(entryFor("wet"), nullptr);
}

TEST_F(TagEditorTest, TheCompleterOffersOtherProjectTagsInCaseSensitiveOrder)
{
    edit([&] {
        for (const char* name : { "wet", "Loud", "dry", "Boom" })
            events.at(1)->addTag(QString::fromLatin1(name));
        events.first()->addTag(QStringLiteral("dry"));
    });
    settle();
    // The pointer to the word model is kept for the whole test, so the completer has to update
    // this model and not replace it.
    QStringListModel* words = tags()->completer()->stringListModel();
    // "dry" is left out because the shown event already carries it.
    EXPECT_EQ(words->stringList(), (QStringList { "Boom", "Loud", "wet" }));
    // Adding a tag to the event takes it out of the offer at once.
    retype(tags()->newTagEntry(), QStringLiteral("wet"));
    EXPECT_EQ(words->stringList(), (QStringList { "Boom", "Loud" }));
    // A tag that is new to the project after the event was shown is followed for renames.
    edit([&] { events.at(2)->addTag(QStringLiteral("Airy")); });
    // No settle() stands between the edit and this check: the words must be up to date as soon as
    // the edit returns.
    EXPECT_EQ(words->stringList(), (QStringList { "Airy", "Boom", "Loud" }));
    auto* airy = qobject_cast<Tag*>(project->workspace->findTag(QStringLiteral("Airy")));
    ASSERT_NE(airy, nullptr);
    edit([&] { airy->setName(QStringLiteral("Zen")); });
    EXPECT_EQ(words->stringList(), (QStringList { "Boom", "Loud", "Zen" }));
    // A tag the project had before the event was shown is followed as well: the kept names
    // never go stale.
    auto* boom = qobject_cast<Tag*>(project->workspace->findTag(QStringLiteral("Boom")));
    ASSERT_NE(boom, nullptr);
    edit([&] { boom->setName(QStringLiteral("Bang")); });
    EXPECT_EQ(words->stringList(), (QStringList { "Bang", "Loud", "Zen" }));
    // The popup matches without regard to case.
    EXPECT_EQ(tags()->completer()->caseSensitivity(), Qt::CaseInsensitive);
}

TEST_F(TagEditorTest, TheCopyMenuOpensOnlyWithEquivalents)
{
    edit([&] { events.first()->addTag(QStringLiteral("loud")); });
    settle();
    // This widget is used again after bulkEditAll(), so the test also depends on the entry
    // surviving that switch.
    PropertyEntryWidget* entry = entryFor("loud");
    ASSERT_NE(entry, nullptr);
    const auto rightClick = [&] {
        QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(4, 4), entry->mapToGlobal(QPoint(4, 4)));
        QCoreApplication::sendEvent(entry, &request);
    };
    EXPECT_EQ(menuOpenedBy(rightClick), QStringList { "<none>" });
    bulkEditAll();
    settle();
    EXPECT_EQ(menuOpenedBy(rightClick), QStringList { "Copy Tag to All" });
}

TEST_F(TagEditorTest, TwoTypedTagsReachAllThreeEditedEventsOneStepEach)
{
    bulkEditAll();
    settle();
    const int steps = undoStack()->count();
    click(tags()->newTagEntry());
    type(QStringLiteral("loud"));
    key(Qt::Key_Space);
    settle();
    // Typed without another click: Space has already moved the editing on to the new-tag entry.
    type(QStringLiteral("wet"));
    key(Qt::Key_Return);
    settle();
    for (Event* each : events)
        EXPECT_EQ(tagNamesOf(each), (QStringList { "loud", "wet" })) << each->name().toStdString();
    EXPECT_EQ(undoStack()->count(), steps + 2);
    EXPECT_EQ(undoStack()->undoText(), "Add Tag To Event");
    // One undo takes back "wet" from all the events and leaves "loud", so the two tags are
    // separate steps.
    undoStack()->undo();
    for (Event* each : events)
        EXPECT_EQ(tagNamesOf(each), QStringList { "loud" });
}
