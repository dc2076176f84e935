// User properties and their runtime twins: each has its twin from the start, and while it
// belongs to an event with a valid twin and has a key, the runtime event holds its value
// under the key, as a number or as text.
#include "Runtime/RuntimeEventTestSupport.h"

#include "Model/Runtime/RuntimeUserProperty.h"
#include "Model/UserProperty.h"

#include "zevo_eventmodel.h"

#include <QPointer>

#include <map>
#include <string>

namespace {

// A 2D event of a project whose sound system runs, its twin valid.
class UserPropertyTest : public RuntimeEventTest
{
protected:
    UserProperty* newProperty(const QString& key, const QString& value)
    {
        UserProperty* property = nullptr;
        edit([&] {
            property = make<UserProperty>("UserProperty", [&](ManagedObject* made) {
                made->addRelationshipDestination("event", event);
            });
            if (!property)
                return;
            property->setKey(key);
            property->setValue(value);
        });
        return property;
    }

    // What the runtime event holds: "number" or "text" entries by key, with the value as text.
    std::map<std::string, std::string> runtimeEntries() const
    {
        std::map<std::string, std::string> entries;
        Zevo::EventModel* model = event->runtimeEvent()->eventHandle().model();
        if (!model)
            return entries;
        for (Zevo::LinkedListNode* node = model->mUserPropertiesFloat.getNext(); node != &model->mUserPropertiesFloat;
             node = node->getNext()) {
            auto* entry = static_cast<Zevo::UserPropertyFloat*>(node->getData());
            entries[entry->name.c_str()] = "number " + QString::number(entry->value).toStdString();
        }
        for (Zevo::LinkedListNode* node = model->mUserPropertiesString.getNext(); node != &model->mUserPropertiesString;
             node = node->getNext()) {
            auto* entry = static_cast<Zevo::UserPropertyString*>(node->getData());
            entries[entry->name.c_str()] = std::string("text ") + entry->value.c_str();
        }
        return entries;
    }

    void undo() { project->dataSet->undoStack()->undo(); }
};

using Entries = std::map<std::string, std::string>;

} // namespace

TEST_F(UserPropertyTest, EveryUserPropertyHasItsTwinFromTheStartButOnlyAKeyedOneInAnEventIsValid)
{
    ASSERT_TRUE(twin->isValid());
    auto* loose = make<UserProperty>("UserProperty");
    ASSERT_NE(loose, nullptr);
    ASSERT_NE(loose->runtimeUserProperty(), nullptr);
    EXPECT_EQ(loose->runtimeUserProperty()->parent(), loose);
    EXPECT_FALSE(loose->runtimeUserProperty()->isValid());

    UserProperty* unkeyed = newProperty(QString(), QStringLiteral("1"));
    ASSERT_NE(unkeyed, nullptr);
    EXPECT_EQ(unkeyed->runtimeUserProperty()->mOwner.get(), event->runtimeEvent());
    EXPECT_FALSE(unkeyed->runtimeUserProperty()->isValid());
    EXPECT_TRUE(runtimeEntries().empty());

    // Destroying the user property destroys its twin.
    QPointer<RuntimeUserProperty> looseTwin = loose->runtimeUserProperty();
    held.clear();
    edit([&] { unkeyed->deleteObject(); });
    QCoreApplication::processEvents();
    EXPECT_TRUE(looseTwin.isNull());
}

TEST_F(UserPropertyTest, TheRuntimeEventHoldsNumbersAndTextsByKeyThroughEveryChange)
{
    UserProperty* gain = newProperty(QStringLiteral("gain"), QStringLiteral("0.5"));
    UserProperty* label = newProperty(QStringLiteral("label"), QStringLiteral("boss"));
    ASSERT_TRUE(gain && label);
    EXPECT_TRUE(gain->runtimeUserProperty()->isValid());
    EXPECT_EQ(runtimeEntries(), (Entries { { "gain", "number 0.5" }, { "label", "text boss" } }));

    struct Step
    {
        const char* what;
        std::function<void()> change;
        Entries expected;
    };
    const Step steps[] = {
        { "a number turns text", [&] { gain->setValue(QStringLiteral("loud")); },
            { { "gain", "text loud" }, { "label", "text boss" } } },
        { "text turns a number", [&] { label->setValue(QStringLiteral("-3")); },
            { { "gain", "text loud" }, { "label", "number -3" } } },
        { "a new key moves the entry", [&] { label->setKey(QStringLiteral("level")); },
            { { "gain", "text loud" }, { "level", "number -3" } } },
        { "an empty key takes it out", [&] { gain->setKey(QString()); }, { { "level", "number -3" } } },
        { "leaving the event takes it out", [&] { event->removeUserProperty(label); }, {} },
    };
    for (const Step& step : steps) {
        edit(step.change);
        EXPECT_EQ(runtimeEntries(), step.expected) << step.what;
    }
    // Undo walks back through the same states.
    for (int i = int(std::size(steps)) - 1; i > 0; --i) {
        undo();
        EXPECT_EQ(runtimeEntries(), steps[i - 1].expected) << "undo " << steps[i].what;
    }
}
