// Texts: fixed, or an inner delegate's value in a format, with a text for no object.
#include "SurfaceTestSupport.h"

#include "ControlSurfaces/StringBindingDelegate.h"

#include <QSignalSpy>

TEST(StringBindingDelegate, FormatsTheInnerValueOrSaysThereIsNoObject)
{
    struct Case
    {
        const char* format;
        const char* noObject;
        QVariant inner;
        QVariant sent;
    };
    // In the first two rows the same format gives "Music: Effects" for a value and the no-object
    // text for an invalid QVariant. A format without %1, such as "[Sel]", does not show the value
    // itself. In the last row 0.5 replaces %1 and %2 stays as it is.
    const Case cases[] = {
        { "%1: Effects", "No Selection: Effects", QStringLiteral("Music"), QStringLiteral("Music: Effects") },
        { "%1: Effects", "No Selection: Effects", QVariant(), QStringLiteral("No Selection: Effects") },
        { "%1: Effects", "", QString(), QString(QLatin1String("")) },
        { "[Sel]", "", QStringLiteral("P"), QStringLiteral("[Sel]") },
        { "[Sel]", "", QVariant(), QString(QLatin1String("")) },
        { "", "-", QStringLiteral("Plain"), QStringLiteral("Plain") },
        { "%1 %2", "-", 0.5f, QStringLiteral("0.5 %2") },
    };
    for (const Case& c : cases) {
        // The text becomes the parent of the inner delegate, as checked below, so the delegate is
        // destroyed with it at the end of each round.
        auto* inner = new FakeDelegate;
        inner->shown = c.inner;
        StringBindingDelegate text(inner, QLatin1String(c.format), QLatin1String(c.noObject));
        EXPECT_EQ(inner->parent(), &text);
        // The spy is attached before bind(), since FakeDelegate emits its shown value from within
        // bind().
        QSignalSpy sent(&text, &ControlSurfaceBindingDelegate::controlValueChanged);
        text.bind();
        ASSERT_EQ(sent.count(), 1) << c.format;
        EXPECT_EQ(sent.first().first(), c.sent) << c.format;
        text.unbind();
        EXPECT_EQ(inner->unbinds, 1);
    }
    StringBindingDelegate fixed(QStringLiteral("Zevo Sarnel"));
    QSignalSpy sent(&fixed, &ControlSurfaceBindingDelegate::controlValueChanged);
    fixed.bind();
    // A fixed text sends nothing in answer to the control: the count stays at the one signal from
    // bind().
    fixed.setValueFromControl(1.0f);
    ASSERT_EQ(sent.count(), 1);
    EXPECT_EQ(sent.first().first(), QVariant(QStringLiteral("Zevo Sarnel")));
    // The edit state reaches the inner delegate first.
    ControlSurfaceEditState state;
    auto* inner = new FakeDelegate;
    StringBindingDelegate wrapped(inner, QStringLiteral("%1"), QString());
    wrapped.setEditState(&state);
    EXPECT_EQ(inner->editState(), &state);
}
