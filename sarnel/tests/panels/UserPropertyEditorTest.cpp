/*
 * Drives the user property section of the properties pane with simulated clicks and keys, then
 * checks the result in two places: the properties the events hold and the undo stack. The fixture
 * looks widgets up afresh through the pane on every call, so a test names a pair by its key text
 * instead of keeping it across rebuilds. A test settles the interface after input before it reads
 * the state. Tests of bulk editing work on three events, and one confirmed edit there must count
 * as one undo step however many events it changes.
 */
#include "PanelsTestSupport.h"

#include "Panels/EventPropertiesEditor.h"
#include "Panels/KeyValueEntryWidget.h"
#include "Panels/UserPropertyEditor.h"

class UserPropertyEditorTest : public PropertiesPaneTest
{
protected:
    UserPropertyEditor* editor() const { return pane->frame()->userPropertyEditor(); }
    KeyEntryWidget* newKey() const { return editor()->newPropertyPair()->keyEntry(); }
    // Compares the shown text exactly, letter case included, and skips the pair that waits for a
    // new key, so half-typed input is not taken for a property. Gives null when no pair shows the
    // key.
    KeyValueEntryWidget* pairFor(const QString& key) const
    {
        for (KeyValueEntryWidget* pair : editor()->pairs()) {
            if (pair != editor()->newPropertyPair() && pair->keyEntry()->text() == key)
                return pair;
        }
        return nullptr;
    }
};

TEST_F(UserPropertyEditorTest, EachChangeIsOneNamedStepAndKeysIgnoreLetterCase)
{
    Event* event = events.first();
    struct Case
    {
        const char* what;
        std::function<void()> act;
        QStringList properties;
        const char* step; // nullptr: no new step
    };
    // The cases run in order on one event, each starting from what the one before left. The
    // lambdas look their pair up when called, since the "Surface" pair does not exist while this
    // table is built.
    const std::vector<Case> cases {
        { "add", [&] { retype(newKey(), QStringLiteral("Surface")); }, { "Surface=" }, "Add User Property To Event" },
        { "value", [&] { retype(pairFor("Surface")->valueEntry(), QStringLiteral("Gravel")); }, { "Surface=Gravel" },
            "Edit User Property" },
        { "add in another case", [&] { retype(newKey(), QStringLiteral("surface")); }, { "Surface=Gravel" }, nullptr },
        { "rename in another case", [&] { retype(pairFor("Surface")->keyEntry(), QStringLiteral("SURFACE")); },
            { "Surface=Gravel" }, nullptr },
        { "rename", [&] { retype(pairFor("Surface")->keyEntry(), QStringLiteral("Ground")); }, { "Ground=Gravel" },
            "Rename User Property" },
        { "empty value", [&] { retype(pairFor("Ground")->valueEntry(), QString()); }, { "Ground=" },
            "Edit User Property" },
        { "remove", [&] { retype(pairFor("Ground")->keyEntry(), QString()); }, {}, "Remove User Property From Event" },
    };
    for (const Case& c : cases) {
        const int steps = undoStack()->count();
        c.act();
        EXPECT_EQ(userPropertiesOf(event), c.properties) << c.what;
        // A refused change must leave the stack alone: adding "surface" beside "Surface" keeps the
        // count, while renaming to "Ground" raises it by one.
        EXPECT_EQ(undoStack()->count(), steps + (c.step ? 1 : 0)) << c.what;
        if (c.step) {
            EXPECT_EQ(undoStack()->undoText(), QString::fromLatin1(c.step)) << c.what;
        }
        // Holds after a refused key too: the typed text is cleared, not left waiting.
        EXPECT_TRUE(newKey()->lineEdit()->text().isEmpty()) << c.what;
        // A refused rename leaves the entry showing the old key.
        for (UserProperty* property : event->userProperties())
            EXPECT_NE(pairFor(property->key()), nullptr) << c.what;
    }
}

TEST_F(UserPropertyEditorTest, TheSectionIsHiddenWithoutAnEvent)
{
    EXPECT_TRUE(editor()->isVisible());
    showEvent(nullptr);
    EXPECT_FALSE(editor()->isVisible());
}

TEST_F(UserPropertyEditorTest, AKeyThenTabGoesToItsValueAndTabFromTheValueToTheNewKey)
{
    click(newKey());
    type(QStringLiteral("Speed"));
    key(Qt::Key_Tab);
    settle();
    KeyValueEntryWidget* pair = pairFor("Speed");
    // Fatal, because the pair is dereferenced from here on.
    ASSERT_NE(pair, nullptr);
    EXPECT_TRUE(pair->valueEntry()->isEditing());
    // The new key waits hidden while the value is typed.
    EXPECT_TRUE(editor()->newPropertyPair()->isHidden());
    type(QStringLiteral("Fast"));
    key(Qt::Key_Tab);
    settle();
    EXPECT_EQ(userPropertiesOf(events.first()), QStringList { "Speed=Fast" });
    EXPECT_FALSE(editor()->newPropertyPair()->isHidden());
    EXPECT_TRUE(newKey()->isEditing());
    // Backtab from the new key goes back to the value.
    key(Qt::Key_Backtab);
    settle();
    EXPECT_TRUE(pair->valueEntry()->isEditing());
    // The list comparison also fixes the order: key, value, then the new key, the same order Tab
    // walked above.
    EXPECT_EQ(editor()->entryWidgets(),
        (QList<PropertyEntryWidget*> { pair->keyEntry(), pair->valueEntry(), newKey() }));
}

TEST_F(UserPropertyEditorTest, EscapeInAValueWritesNothingToTheEditedEvents)
{
    QList<UserProperty*> properties;
    const QStringList values { "Gravel", "Mud", "Sand" };
    // Each event gets a different value, so a write to any of them would show.
    for (int i = 0; i < events.size(); ++i)
        properties << addProperty(events.at(i), QStringLiteral("Surface"), values.at(i));
    bulkEditAll();
    // Two equivalents are the same key in the other two of the three events.
    ASSERT_TRUE(equivalentsReady(properties.first(), UserProperty::staticMetaObject, 2));
    settle();
    const int steps = undoStack()->count();
    click(pairFor("Surface")->valueEntry());
    type(QStringLiteral("Ice"));
    key(Qt::Key_Escape);
    settle();
    for (int i = 0; i < events.size(); ++i)
        EXPECT_EQ(properties.at(i)->value(), values.at(i));
    EXPECT_EQ(undoStack()->count(), steps);
    // A confirmed value reaches every edited event's property in one step.
    retype(pairFor("Surface")->valueEntry(), QStringLiteral("Ice"));
    for (UserProperty* property : properties)
        EXPECT_EQ(property->value(), "Ice");
    // The count is still measured from before the Escape, so this also shows that three changed
    // properties make one step.
    EXPECT_EQ(undoStack()->count(), steps + 1);
}

TEST_F(UserPropertyEditorTest, AKeyTabAndAValueAddThePropertyToEveryEditedEvent)
{
    bulkEditAll();
    settle();
    // Two steps are expected from here: Tab adds the key with an empty value, Return sets the
    // value. The undos below take them back one at a time.
    const int steps = undoStack()->count();
    click(newKey());
    type(QStringLiteral("Speed"));
    key(Qt::Key_Tab);
    settle();
    for (Event* each : events)
        EXPECT_EQ(userPropertiesOf(each), QStringList { "Speed=" }) << each->name().toStdString();
    // The new property's twins in the other events are found while the value is typed.
    UserProperty* added = events.first()->userProperty(QStringLiteral("Speed"));
    ASSERT_NE(added, nullptr);
    // The twins must be known before Return, as the value has to reach all three events.
    ASSERT_TRUE(equivalentsReady(added, UserProperty::staticMetaObject, 2));
    type(QStringLiteral("Fast"));
    key(Qt::Key_Return);
    settle();
    for (Event* each : events)
        EXPECT_EQ(userPropertiesOf(each), QStringList { "Speed=Fast" }) << each->name().toStdString();
    EXPECT_EQ(undoStack()->count(), steps + 2);
    undoStack()->undo();
    EXPECT_EQ(userPropertiesOf(events.at(2)), QStringList { "Speed=" });
    undoStack()->undo();
    for (Event* each : events)
        EXPECT_TRUE(each->userProperties().isEmpty());

    // An edited event that has the key in another case keeps its own property.
    addProperty(events.at(1), QStringLiteral("mode"), QStringLiteral("Slow"));
    settle();
    click(newKey());
    type(QStringLiteral("Mode"));
    key(Qt::Key_Return);
    settle();
    // The typed "Mode" is added to the first and third events only; "mode" in the second counts as
    // the same key and keeps its spelling and value.
    EXPECT_EQ(userPropertiesOf(events.at(0)), QStringList { "Mode=" });
    EXPECT_EQ(userPropertiesOf(events.at(1)), QStringList { "mode=Slow" });
    EXPECT_EQ(userPropertiesOf(events.at(2)), QStringList { "Mode=" });
}

TEST_F(UserPropertyEditorTest, TheCopyMenuOpensOnlyWithEquivalents)
{
    addProperty(events.first(), QStringLiteral("Surface"), QStringLiteral("Gravel"));
    settle();
    // Returns a callable for menuOpenedBy() to run. The inner lambda copies the pointer, because
    // the outer parameter is gone by the time it runs.
    const auto rightClick = [&](PropertyEntryWidget* entry) {
        return [entry] {
            QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(4, 4), entry->mapToGlobal(QPoint(4, 4)));
            QCoreApplication::sendEvent(entry, &request);
        };
    };
    EXPECT_EQ(menuOpenedBy(rightClick(pairFor("Surface")->keyEntry())), QStringList { "<none>" });
    // The other two events still have no "Surface" property; editing them together with the first
    // is enough for the menu to open.
    bulkEditAll();
    settle();
    // The casts give the braced list a single element type, which the loop needs to deduce it.
    for (PropertyEntryWidget* entry : { static_cast<PropertyEntryWidget*>(pairFor("Surface")->keyEntry()),
             static_cast<PropertyEntryWidget*>(pairFor("Surface")->valueEntry()) })
        EXPECT_EQ(menuOpenedBy(rightClick(entry)), QStringList { "Copy User Property to All" });
}
