// sarnel.ui: dialogs built from widget definitions, their callbacks and the widgets' script face.
#include "ScriptTestSupport.h"

#include "Controls/PathLineEdit.h"
#include "../framework/LogWatch.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace zevo_test_paths {
extern const char SCREENSHOT_FOLDER[];
}

namespace {

// Runs the action once the script's modal dialog shows, then lets the dialog close.
void whileModal(const std::function<void(QDialog*)>& action)
{
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, action] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            poll->stop();
            poll->deleteLater();
            action(dialog);
            dialog->close();
        }
    });
    poll->start(10);
}

class UserInterfaceScriptableTest : public ScriptProjectTest
{
};

} // namespace

TEST_F(UserInterfaceScriptableTest, AModalDialogOfEveryWidgetTypeRunsItsCallbacks)
{
    evaluate(QStringLiteral(
        "var seen = []; var timerTicks = 0;"
        "var ui = sarnel.ui, t = ui.widgetType;"
        "var dialog = { windowTitle: 'All Widgets', windowWidth: 420, widgetType: t.Layout, layout: ui.layoutType.GridLayout, items: ["
        "  { widgetType: t.Label, widgetId: 'label', text: 'Name', wordWrap: true },"
        "  { widgetType: t.LineEdit, widgetId: 'name', row: 0, column: 1, text: 'kick', onTextEdited: function() { seen.push('edited ' + this.text()); } },"
        "  { widgetType: t.PushButton, widgetId: 'go', text: 'Go', onClicked: function() { seen.push('clicked ' + this.findWidget('name').text()); } },"
        "  { widgetType: t.CheckBox, widgetId: 'loop', text: 'Loop', isChecked: true, onToggled: function() { seen.push('toggled ' + this.isChecked()); } },"
        "  { widgetType: t.ComboBox, widgetId: 'kind', items: [ { text: 'One', userData: 1 }, 7, { text: 'Two', userData: { n: 2 } } ], currentIndex: 1 },"
        "  { widgetType: t.Slider, widgetId: 'level', orientation: ui.orientation.Horizontal, range: { minimum: 0, maximum: 10 }, value: 4,"
        "    onValueChanged: function() { seen.push('slider ' + this.value()); } },"
        "  { widgetType: t.SpinBox, range: { maximum: 50 }, value: 30 },"
        "  { widgetType: t.TextEdit, html: '<b>Notes</b>', isReadOnly: true },"
        "  { widgetType: t.PathLineEdit, label: 'Folder', pathType: ui.pathType.Directory, text: '/tmp' },"
        "  { widgetType: t.Spacer, sizePolicy: { verticalPolicy: ui.sizePolicy.Expanding } },"
        "  { widgetType: t.Layout, layout: ui.layoutType.HBoxLayout, spacing: 3, items: [ { widgetType: t.Label, text: 'inner' } ],"
        "    onConstructed: function() { var self = this; var id = this.startTimer(1);"
        "      timerTicks = 0; this.tick = id; } ,"
        "    onTimerEvent: function(id) { if (++timerTicks == 2) this.stopTimer(id); } },"
        "  { widgetType: 99 },"
        "  { widgetType: t.PushButton, text: 'Fails', widgetId: 'fails', onClicked: function() { throw new Error('callback broke'); } }"
        "], onClose: function() { seen.push('closed'); } };"));
    const LogWatch log;
    QString screenshot;
    whileModal([&](QDialog* dialog) {
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("All Widgets"));
        EXPECT_EQ(dialog->width(), 420);
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("name"));
        ASSERT_NE(name, nullptr);
        QTest::keyClicks(name, QStringLiteral("s"));
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("go")), Qt::LeftButton);
        dialog->findChild<QCheckBox*>(QStringLiteral("loop"))->click();
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("fails")), Qt::LeftButton);
        EXPECT_EQ(dialog->findChild<QComboBox*>(QStringLiteral("kind"))->currentText(), QStringLiteral("Two"));
        QTest::qWait(50);
        const QString path = QString::fromUtf8(zevo_test_paths::SCREENSHOT_FOLDER) + QStringLiteral("/script_dialog.png");
        if (dialog->grab().save(path))
            screenshot = path;
    });
    EXPECT_EQ(evaluate(QStringLiteral("sarnel.ui.showModalDialog(dialog)")),
        QStringLiteral("throw: Error: Unknown widget type 99."));
    EXPECT_FALSE(screenshot.isEmpty());
    // The callbacks ran with their widgets as `this`; setting the check state from the
    // definition ran none, clicking ran one.
    EXPECT_EQ(evaluate(QStringLiteral("seen.join('|')")),
        QStringLiteral("edited kicks|clicked kicks|toggled false|closed"));
    EXPECT_EQ(evaluate(QStringLiteral("timerTicks")), QStringLiteral("2"));
    bool logged = false;
    for (const QString& text : log.texts())
        logged = logged || text.startsWith(QStringLiteral("ScriptError: An error in the callback \"onClicked\": Error: callback broke, callstack:\n"));
    EXPECT_TRUE(logged);
}

TEST_F(UserInterfaceScriptableTest, WidgetsAnswerScriptsAndRefuseWhatDoesNotFit)
{
    evaluate(QStringLiteral(
        "var t = sarnel.ui.widgetType, results = [];"
        "var dialog = { widgetType: t.Layout, layout: sarnel.ui.layoutType.VBoxLayout, widgetId: 'root', items: ["
        "  { widgetType: t.ComboBox, widgetId: 'kind', items: [ { text: 'A', userData: 'a' }, { text: 'B', userData: [1, 2] } ] },"
        "  { widgetType: t.Layout, widgetId: 'nolayout' },"
        "  { widgetType: t.Label, widgetId: 'label', text: 'x', sizePolicy: { verticalPolicy: sarnel.ui.sizePolicy.Fixed },"
        "    onConstructed: function() {"
        "      var kind = this.findWidget('kind');"
        "      kind.setCurrentIndex(1);"
        "      results.push(kind.currentText(), String(kind.currentUserData()), this.findWidget('missing'), this.findWidget('root'));"
        "      results.push(this.value(), this.currentIndex(), this.isChecked(), JSON.stringify(this.range()));"
        "      var p = this.sizePolicy(); results.push(p.horizontalPolicy + '/' + p.verticalPolicy);"
        "      this.closeDialog(); } } ] };"));
    EXPECT_EQ(evaluate(QStringLiteral("sarnel.ui.showModalDialog(dialog)")), QStringLiteral("throw: Error: Layout type not specified."));
    EXPECT_EQ(evaluate(QStringLiteral("results.join('|')")), QStringLiteral("B|[1,2]|0|0|0|-1|false|{}|5/0"));
    EXPECT_EQ(evaluate(QStringLiteral("sarnel.ui.showModelessDialog(5)")),
        QStringLiteral("throw: Error: sarnel.ui.showDialog must be given a valid widget definition."));
}
