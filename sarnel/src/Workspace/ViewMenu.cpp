/*
 * Builds the whole menu in the constructor, in the order of the calls, and keeps no members of its
 * own. Some entries send a request as a window event, others call a toggle on the shared
 * EditorSettings and follow its change signal, and two are commands that toggle a property of the
 * settings by name. The two lambdas hold the wiring for the first two kinds, so an entry of either
 * kind takes a single call.
 */
#include "Workspace/ViewMenu.h"

#include "EditorSettings.h"
#include "Workspace/ToggleBoolPropertyCommand.h"
#include "Workspace/WorkspaceWindowArea.h"
#include "Workspace/WorkspaceWindowEventAction.h"

ViewMenu::ViewMenu(QMenuBar* menuBar)
    : WorkspaceMenu(menuBar)
{
    setTitle(tr("&View"));
    using R = WorkspaceWindowEventRequest;
    EditorSettings* settings = EditorSettings::instance();
    const auto mapping = [this](const QString& text, int request, const QKeySequence& shortcut) {
        addAction(new WorkspaceWindowEventMappingAction(text, WorkspaceWindowEventRequest(request), shortcut, this));
    };
    // Without the tool settings (never in the application) the setting items stay disabled.
    const auto setting = [this, settings](const QString& text, void (EditorSettings::*toggle)(),
                             bool (EditorSettings::*value)() const, void (EditorSettings::*changed)(bool),
                             const QKeySequence& shortcut) {
        // The shortcut is assigned only together with the toggle; without settings the keys stay
        // free and the entry has nothing to run.
        QAction* action = settings ? addAction(text, settings, toggle, shortcut) : addAction(text);
        action->setCheckable(true);
        action->setEnabled(settings != nullptr);
        if (!settings)
            return action;
        // The change signal reports only later changes, so the current value has to be read once
        // here.
        action->setChecked((settings->*value)());
        // A click flips the check mark by itself, and this signal then sets it to the setting's
        // real value, also when the setting is changed from elsewhere. It cannot loop back into
        // the toggle: that hangs on triggered, which setChecked() does not emit.
        connect(settings, changed, action, &QAction::setChecked);
        return action;
    };
    mapping(tr("Browser"), R::ToggleBrowser, QKeySequence(Qt::Key_B));
    mapping(tr("Deck"), R::ToggleDeck, QKeySequence(Qt::Key_D));
    mapping(tr("Properties"), R::ToggleProperties, QKeySequence(Qt::Key_P));
    addSeparator();
    setting(tr("Loop Playback"), &EditorSettings::toggleLoopPlayback, &EditorSettings::loopPlayback,
        &EditorSettings::loopPlaybackChanged, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L));
    // The action is kept because setShortcuts() below replaces the whole list, including the F
    // assigned here; F therefore has to appear in the new list as well.
    QAction* follow = setting(tr("Follow Cursor"), &EditorSettings::toggleFollowCursor, &EditorSettings::followCursor,
        &EditorSettings::followCursorChanged, QKeySequence(Qt::Key_F));
    // F first, shown in the menu: where the grave accent is a dead key (German, French) it cannot be
    // pressed alone.
    follow->setShortcuts({ QKeySequence(Qt::Key_F), QKeySequence(Qt::Key_QuoteLeft) });
    addSeparator();
    // Qt::META is the Control key on macOS, where Qt::CTRL stands for Command; on other platforms
    // it is the Windows or Meta key.
    setting(tr("Snap to Items"), &EditorSettings::toggleSnapToItems, &EditorSettings::snapToItems,
        &EditorSettings::snapToItemsChanged, QKeySequence(Qt::META | Qt::Key_S));
    setting(tr("Snap to Ruler"), &EditorSettings::toggleSnapToRuler, &EditorSettings::snapToRuler,
        &EditorSettings::snapToRulerChanged, QKeySequence(Qt::META | Qt::SHIFT | Qt::Key_S));
    addSeparator();
    setting(tr("Show Compact Strips"), &EditorSettings::toggleCompactMixerStrips, &EditorSettings::isUsingCompactMixerStrips,
        &EditorSettings::isUsingCompactMixerStripsChanged, QKeySequence(Qt::Key_C));
    // The property is addressed by a string, so renaming it in the settings breaks this entry
    // without a compile error. Null settings are tolerated by the command itself.
    bindMenuCommand(this, new ToggleBoolPropertyCommand("showMarkerLines", tr("Show Marker Lines"), settings),
        R::ShowMarkerLines, WorkspaceWindowArea::AnyArea, QKeySequence(Qt::CTRL | Qt::Key_L));
    bindMenuCommand(this,
        new ToggleBoolPropertyCommand("showAutomationPointValues", tr("Show Automation Point Values"), settings),
        R::ShowAutomationPointValues, WorkspaceWindowArea::AnyArea, QKeySequence());
    addSeparator();
    // Shift+B is distinct from the plain B of "Browser". Shortcuts active in the same window must
    // differ, since Qt triggers no action when a key sequence is ambiguous.
    setting(tr("Bulk Edit with Multi-Selection"), &EditorSettings::toggleBulkEditEnabled, &EditorSettings::bulkEditEnabled,
        &EditorSettings::bulkEditEnabledChanged, QKeySequence(Qt::SHIFT | Qt::Key_B));
    addSeparator();
    mapping(tr("Zoom In"), R::ZoomIn, QKeySequence(Qt::Key_BracketRight));
    mapping(tr("Zoom Out"), R::ZoomOut, QKeySequence(Qt::Key_BracketLeft));
    mapping(tr("Zoom to Fit"), R::ZoomToFit, QKeySequence(Qt::META | Qt::CTRL | Qt::Key_BracketLeft));
    addSeparator();
    mapping(tr("Resize Tracks"), R::ResizeTracks, QKeySequence());
    mapping(tr("Increase Track Height"), R::IncreaseTrackHeight, QKeySequence(Qt::CTRL | Qt::Key_BracketRight));
    mapping(tr("Decrease Track Height"), R::DecreaseTrackHeight, QKeySequence(Qt::CTRL | Qt::Key_BracketLeft));
}
