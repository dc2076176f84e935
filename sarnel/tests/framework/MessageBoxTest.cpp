/*
 * Code answers message boxes here in place of a user. An interceptor enters a shared list when
 * constructed and leaves it when destroyed, the newest at the front, so scopes and declaration
 * order in a test decide who is asked and when. The box's exec() and the static information() and
 * warning() calls go through that list and show a real box only when no enabled interceptor names
 * a button the box has. The script tests run the same path with a JavaScript handler choosing the
 * button.
 */
#include "ExtendedMessageBox.h"
#include "MessageBoxInterceptor.h"
#include "ScriptMessageBoxInterceptor.h"

#include <QApplication>
#include <QPushButton>
#include <QScriptEngine>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

namespace {

// Answers with a fixed button and counts how often it was asked.
class FixedInterceptor : public MessageBoxInterceptor
{
public:
    explicit FixedInterceptor(int answer)
        : mAnswer(answer)
    {
    }
    int answerMessageBox(QMessageBox*) override
    {
        // Counted before the answer is judged, so an answer the box refuses still shows that this
        // interceptor was reached.
        ++asked;
        return mAnswer;
    }
    int asked = 0;

private:
    int mAnswer;
};

// Once the box is up, hands it to the check and closes it with the given button.
void whenBoxShows(QMessageBox::StandardButton click, std::function<void(QMessageBox*)> check)
{
    // exec() blocks, so this must be called before it: the timer can only fire once the box runs
    // its event loop. The captures are copies because this function has returned by then.
    QTimer::singleShot(0, [click, check] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // ASSERT leaves only this lambda, which is enough to keep a missing box from being
        // dereferenced below.
        ASSERT_NE(box, nullptr);
        check(box);
        // The click ends exec() with that button. The button must be one the box has, since
        // button() returns null for any other.
        box->button(click)->click();
    });
}

} // namespace

TEST(MessageBoxInterceptor, RegistersForItsLifetimeNewestFirst)
{
    // Sizes are compared with this count, so the test holds whatever is registered already.
    const int before = messageBoxInterceptors().size();
    auto first = std::make_unique<FixedInterceptor>(QMessageBox::Ok);
    auto second = std::make_unique<FixedInterceptor>(QMessageBox::Ok);
    ASSERT_EQ(messageBoxInterceptors().size(), before + 2);
    EXPECT_EQ(messageBoxInterceptors().at(0), second.get());
    EXPECT_EQ(messageBoxInterceptors().at(1), first.get());
    EXPECT_TRUE(first->enabled);
    // The older one goes first, while it sits behind the newer one: an interceptor takes out its
    // own entry, wherever it stands, and leaves no null behind.
    first.reset();
    EXPECT_FALSE(messageBoxInterceptors().contains(nullptr));
    EXPECT_EQ(messageBoxInterceptors().size(), before + 1);
    second.reset();
    EXPECT_EQ(messageBoxInterceptors().size(), before);
}

TEST(MessageBoxInterceptor, FirstAcceptableAnswerWins)
{
    // Asked in reverse order of declaration: silent returns 0, which is no answer; lacking returns
    // Yes, which the box does not have; disabled is passed over without being asked; older returns
    // Cancel, which is accepted.
    FixedInterceptor older(QMessageBox::Cancel);
    FixedInterceptor disabled(QMessageBox::Ok);
    disabled.enabled = false;
    FixedInterceptor lacking(QMessageBox::Yes);
    FixedInterceptor silent(0);

    ExtendedMessageBox box;
    box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
    EXPECT_EQ(box.exec(), QMessageBox::Cancel);
    EXPECT_EQ(silent.asked, 1);
    EXPECT_EQ(lacking.asked, 1);
    EXPECT_EQ(disabled.asked, 0);
    EXPECT_EQ(older.asked, 1);
    EXPECT_FALSE(box.isVisible());
}

TEST(MessageBoxInterceptor, InformationAndWarningReturnAnswerWithoutShowing)
{
    // No differs from the default button Yes passed below, so a result of No can only come from
    // the interceptor.
    FixedInterceptor interceptor(QMessageBox::No);
    QWidget parent;
    const QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No;
    EXPECT_EQ(ExtendedMessageBox::information(
                  &parent, QStringLiteral("T"), QStringLiteral("x"), buttons, QMessageBox::Yes),
        QMessageBox::No);
    EXPECT_EQ(ExtendedMessageBox::warning(
                  &parent, QStringLiteral("T"), QStringLiteral("x"), buttons, QMessageBox::Yes),
        QMessageBox::No);
    EXPECT_EQ(interceptor.asked, 2);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST(MessageBoxInterceptor, UnansweredBoxesAreShown)
{
    // Retry is on none of the boxes in this test, so each answer is refused and the box is really
    // shown.
    FixedInterceptor lacking(QMessageBox::Retry);
    ExtendedMessageBox box;
    box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
    whenBoxShows(QMessageBox::Ok, [&box](QMessageBox* shown) { EXPECT_EQ(shown, &box); });
    EXPECT_EQ(box.exec(), QMessageBox::Ok);

    QWidget parent;
    for (const bool warning : { false, true }) {
        // The reference to parent holds because the timer fires inside the blocking call below, in
        // the same pass of the loop.
        whenBoxShows(QMessageBox::Discard, [&parent, warning](QMessageBox* shown) {
            EXPECT_EQ(shown->parentWidget(), &parent);
            EXPECT_EQ(
                static_cast<QAbstractButton*>(shown->defaultButton()), shown->button(QMessageBox::Save));
            EXPECT_EQ(shown->icon(), warning ? QMessageBox::Warning : QMessageBox::Information);
            EXPECT_EQ(shown->text(), QStringLiteral("Save changes?"));
        });
        const auto buttons = QMessageBox::Save | QMessageBox::Discard;
        const auto result = warning ? ExtendedMessageBox::warning(&parent, QStringLiteral("T"),
                                QStringLiteral("Save changes?"), buttons, QMessageBox::Save)
                                    : ExtendedMessageBox::information(&parent, QStringLiteral("T"),
                                        QStringLiteral("Save changes?"), buttons, QMessageBox::Save);
        // The default button was Save, so Discard shows that the click decided the result.
        EXPECT_EQ(result, QMessageBox::Discard);
    }
}

TEST(ScriptMessageBoxInterceptor, HandlerSeesTitleTextAndOnlyTheBoxButtons)
{
    QScriptEngine engine;
    // The handler runs inside exec(), so it leaves its arguments in the global "seen" for the
    // checks that follow.
    engine.evaluate(QStringLiteral("var seen = null;"
                                   "function pick(title, text, buttons) {"
                                   "  seen = [title, text, Object.keys(buttons).join(','),"
                                   "          buttons.Discard.text, buttons.Discard.id];"
                                   "  return buttons.Discard; }"));
    ScriptMessageBoxInterceptor interceptor(engine.globalObject().property(QStringLiteral("pick")));

    ExtendedMessageBox box;
    box.setWindowTitle(QStringLiteral("Unsaved"));
    box.setText(QStringLiteral("Save first?"));
    box.setStandardButtons(QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    EXPECT_EQ(box.exec(), QMessageBox::Discard);

    const QScriptValue seen = engine.globalObject().property(QStringLiteral("seen"));
    EXPECT_EQ(seen.property(0).toString(), QStringLiteral("Unsaved"));
    EXPECT_EQ(seen.property(1).toString(), QStringLiteral("Save first?"));
    // The buttons come in ascending order of their Qt values, not in the order written above: Save
    // is 0x800, Cancel 0x400000, Discard 0x800000. The last is the 8388608 expected as the id.
    EXPECT_EQ(seen.property(2).toString(), QStringLiteral("Save,Cancel,Discard"));
    EXPECT_EQ(seen.property(3).toString(), box.button(QMessageBox::Discard)->text());
    EXPECT_EQ(seen.property(4).toInt32(), 8388608);
}

// A box made without buttons shows an Ok: the handler is offered it and its answer closes the box, which is
// never shown.
TEST(ScriptMessageBoxInterceptor, ABoxWithoutButtonsIsOfferedTheOkItShows)
{
    QScriptEngine engine;
    engine.evaluate(QStringLiteral("var seen = null; function pick(t, x, buttons) { seen = Object.keys(buttons).join(); return buttons.Ok; }"));
    ScriptMessageBoxInterceptor interceptor(engine.globalObject().property(QStringLiteral("pick")));
    ExtendedMessageBox box;
    box.setWindowTitle(QStringLiteral("Warning"));
    box.setDetailedText(QStringLiteral("details"));
    // Shown rather than answered, it is closed with no answer, so that the test ends either way.
    QTimer closer;
    // done(0) makes exec() return 0, which is not Ok, so a box that was shown fails the check
    // below instead of hanging the test.
    QObject::connect(&closer, &QTimer::timeout, [&box] { box.done(0); });
    closer.start(20);
    EXPECT_EQ(box.exec(), QMessageBox::Ok);
    EXPECT_EQ(engine.globalObject().property(QStringLiteral("seen")).toString(), QStringLiteral("Ok"));
    EXPECT_FALSE(box.isVisible());
}

TEST(ScriptMessageBoxInterceptor, HandlersAreAskedInOrderUntilOneAnswers)
{
    QScriptEngine engine;
    // The script's last expression is the array, so evaluate() returns the handlers. A bare 1024
    // is refused though it is the value of Ok, 42 is no function, a throw counts as no answer, and
    // 16384 is Yes, which the box lacks. The fifth returns the offered Ok, so "late" is never
    // recorded.
    const QScriptValue handlers
        = engine.evaluate(QStringLiteral("var calls = [];"
                                         "[function() { calls.push('number'); return 1024; },"
                                         " 42,"
                                         " function() { calls.push('throws'); throw new Error('no'); },"
                                         " function() { calls.push('missing'); return { id: 16384 }; },"
                                         " function(t, x, b) { calls.push('ok'); return b.Ok; },"
                                         " function() { calls.push('late'); return { id: 1024 }; }]"));
    ScriptMessageBoxInterceptor interceptor(handlers);

    ExtendedMessageBox box;
    box.setStandardButtons(QMessageBox::Ok);
    EXPECT_EQ(box.exec(), QMessageBox::Ok);
    EXPECT_EQ(engine.globalObject().property(QStringLiteral("calls")).toString(),
        QStringLiteral("number,throws,missing,ok"));
    // The error thrown by the third handler must not stay pending in the engine after the box is
    // answered.
    EXPECT_FALSE(engine.hasUncaughtException());
}

TEST(ScriptMessageBoxInterceptor, ScriptIsAskedBeforeOlderInterceptor)
{
    // Constructed before either script interceptor, so it stands behind both in the list.
    FixedInterceptor commandLine(QMessageBox::Cancel);
    QScriptEngine engine;
    const QScriptValue handler = engine.evaluate(QStringLiteral("(function(t, x, b) { return b.Ok; })"));
    ExtendedMessageBox box;
    box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
    {
        // The block ends this interceptor's registration, so the next block has only its own
        // script in front of the older interceptor.
        ScriptMessageBoxInterceptor script(handler);
        EXPECT_EQ(box.exec(), QMessageBox::Ok);
        EXPECT_EQ(commandLine.asked, 0);
    }
    {
        // A script with no useful answer leaves the box to the older interceptor.
        const QScriptValue declines = engine.evaluate(QStringLiteral("(function() { return null; })"));
        ScriptMessageBoxInterceptor script(declines);
        EXPECT_EQ(box.exec(), QMessageBox::Cancel);
        EXPECT_EQ(commandLine.asked, 1);
    }
}

TEST(ScriptMessageBoxInterceptor, InvalidHandlerOrGoneEngineNeverAnswers)
{
    FixedInterceptor fallback(QMessageBox::Ok);
    ExtendedMessageBox box;
    box.setStandardButtons(QMessageBox::Ok);

    // Braces are needed: with parentheses the line would declare a function. A default
    // QScriptValue is invalid, so there is nothing to call.
    ScriptMessageBoxInterceptor undefinedHandler { QScriptValue() };
    EXPECT_EQ(undefinedHandler.answerMessageBox(&box), 0);

    auto engine = std::make_unique<QScriptEngine>();
    ScriptMessageBoxInterceptor orphan(
        engine->evaluate(QStringLiteral("(function(t, x, b) { return b.Ok; })")));
    // The handler must answer while its engine lives; otherwise the 0 after the reset would prove
    // nothing.
    EXPECT_EQ(orphan.answerMessageBox(&box), QMessageBox::Ok);
    // Destroying the engine invalidates the script values made by it, and the interceptor outlives
    // them here.
    engine.reset();
    EXPECT_EQ(orphan.answerMessageBox(&box), 0);
}
