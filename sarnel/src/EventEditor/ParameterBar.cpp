/*
 * Shows the parameters of the event being edited as tabs and lets the user add, edit, copy,
 * rename, delete, select and reorder them. Building the context menu stores the click position,
 * and the edit, delete and copy actions later look their parameter up again from it. Adding and
 * editing read the name and range from a modal dialog, which checks the numbers itself and changes
 * nothing on the parameter. Changes to the model run inside an undo macro and extend to the bulk
 * edit equivalents of the parameter or event. A tab reorder is only announced by signal, with its
 * start and end gathered over the whole mouse drag.
 */
#include "EventEditor/ParameterBar.h"

#include "Analytics.h"
#include "BulkEditWatcher.h"
#include "EventEditor/BulkEquivalents.h"
#include "EventEditor/ParameterRulerWidget.h"
#include "ExtendedMessageBox.h"
#include "Framework/SelectionTint.h"
#include "Framework/TextUtilities.h"
#include "ManagedObjectSelectionModel.h"
#include "Menu.h"
#include "Model/BuiltInParameters.h"
#include "Model/Event.h"
#include "Model/GameParameter.h"
#include "Model/NewObject.h"
#include "Model/Timeline.h"
#include "ProfilerSession.h"
#include "TypedNumber.h"
#include "UndoMacroScope.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>
#include <QValidator>
#include <QtMath>

// --- ParameterRangeDialog

namespace {

// Takes a number in the designer's notation (the locale's decimal separator, full-width digits):
// acceptable once it reads as a finite number, any other text still on its way to one.
class TypedNumberValidator : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override
    {
        // Invalid is never returned, because a line edit refuses keystrokes that lead to it and
        // half-typed text such as a lone minus sign could then not be entered. Unreadable text can
        // thus still be there when OK is pressed, so execute() reads the fields again.
        return readTypedNumber(input) ? Acceptable : Intermediate;
    }
};

} // namespace

// Lays out the fields and fills them from the parameter's current name and range. Any range that
// should be suggested must therefore be set on the parameter before the dialog is constructed. A
// null parameter leaves the fields empty.
ParameterRangeDialog::ParameterRangeDialog(Parameter* parameter, QWidget* parent)
    : QDialog(parent)
    , mParameter(parameter)
    , mName(new QLineEdit(this))
    , mMinimum(new QLineEdit(this))
    , mMaximum(new QLineEdit(this))
{
    setWindowTitle(QStringLiteral("Parameter"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::MinimumExpanding);
    auto* grid = new QGridLayout(this);
    grid->setHorizontalSpacing(12);
    const bool builtIn = parameter && parameter->isBuiltIn();
    if (!builtIn)
        grid->addWidget(new QLabel(QStringLiteral("Name:"), this), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Minimum:"), this), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Maximum:"), this), 0, 3);
    grid->addWidget(mName, 1, 0);
    grid->addWidget(mMinimum, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("to"), this), 1, 2);
    grid->addWidget(mMaximum, 1, 3);
    mMinimum->setValidator(new TypedNumberValidator(this));
    mMaximum->setValidator(new TypedNumberValidator(this));
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch();
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    grid->addLayout(buttons, 2, 1, 1, 3);
    // The dialog acts on pressed, so it closes as the mouse button goes down, not on its release.
    connect(ok, &QPushButton::pressed, this, &QDialog::accept);
    connect(cancel, &QPushButton::pressed, this, &QDialog::reject);
    // The name of a built-in parameter is shown like a centred caption that takes no focus. name()
    // still returns it, so callers can write it back unchanged.
    if (builtIn) {
        mName->setReadOnly(true);
        mName->setStyleSheet(QStringLiteral("QLineEdit { border: none; background: transparent; }"));
        mName->setAlignment(Qt::AlignCenter);
        mName->setFocusPolicy(Qt::NoFocus);
    }
    for (QLineEdit* edit : { mName, mMinimum, mMaximum })
        edit->installEventFilter(this);
    if (parameter) {
        mName->setText(parameter->name());
        const QPair<double, double> bounds = parameter->range();
        // In the user's notation, where the tool's "1.234" may read as a whole number.
        mMinimum->setText(userNotationOfToolText(formatNumberTrimmed(bounds.first)));
        mMaximum->setText(userNotationOfToolText(formatNumberTrimmed(bounds.second)));
    }
}

bool ParameterRangeDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        // Selecting at once would be undone by the mouse press that gave the focus, since it goes
        // on to place the cursor. The zero timer runs after that press is handled, and with the
        // edit as its context it lapses if the edit is destroyed first.
        if (auto* edit = qobject_cast<QLineEdit*>(watched))
            QTimer::singleShot(0, edit, &QLineEdit::selectAll);
    }
    return QDialog::eventFilter(watched, event);
}

// Returns true when the caller may go on to use name() and range(). A parameter whose range is not
// editable passes without a dialog, and the getters then give what the constructor filled in.
// Cancel returns false, and so does a bad range after its message: the dialog is not reopened.
bool ParameterRangeDialog::execute()
{
    if (!Parameter::isRangeEditable(mParameter))
        return true;
    if (exec() != QDialog::Accepted)
        return false;
    const QPair<double, double> bounds = range();
    QString error;
    // Gives the end of the sentence started below. If the text could be read in more than one way,
    // the explanation of that is added after the colon.
    const auto unread = [](const QString& typed) {
        const QString ambiguity = typedNumberAmbiguity(typed);
        return ambiguity.isEmpty() ? tr("is not a number.") : tr("is not a number: %1").arg(ambiguity);
    };
    // Readability is checked before the range, because range() turns unreadable text into 0.
    // Without this order, "abc" as the minimum would be judged as a valid 0.
    if (!readTypedNumber(mMinimum->text()))
        error = tr("The minimum value \"%1\" %2").arg(mMinimum->text().trimmed(), unread(mMinimum->text()));
    else if (!readTypedNumber(mMaximum->text()))
        error = tr("The maximum value \"%1\" %2").arg(mMaximum->text().trimmed(), unread(mMaximum->text()));
    else if (Parameter::validateRange(bounds.first, bounds.second, &error))
        return true;
    ExtendedMessageBox box;
    box.setWindowTitle(QStringLiteral("Range Error"));
    box.setText(error);
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
    return false;
}

QString ParameterRangeDialog::name() const
{
    return mName->text();
}

// Rounding through float makes the checked and returned values equal to the stored ones: a typed
// 0.1 comes back as about 0.1000000015. Unreadable text counts as 0, which only execute() tells
// apart from a typed zero.
QPair<double, double> ParameterRangeDialog::range() const
{
    // As the parameter stores them: single precision.
    const auto stored = [](const QLineEdit* edit) { return double(float(readTypedNumber(edit->text()).value_or(0.0))); };
    return { stored(mMinimum), stored(mMaximum) };
}

// --- ParameterBar

namespace {

// Asks whether contents follow a range change: Scale (Yes), Don't Scale (No) or Cancel.
int askToScale(const QString& title, const QString& text)
{
    ExtendedMessageBox box;
    box.setWindowTitle(title);
    box.setText(text);
    box.setInformativeText(
        QStringLiteral("Note that selecting \"Don't Scale\" may result in the trimming of some parameter contents."));
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    // Only the captions change. The result is still Yes, No or Cancel, and the callers compare
    // against those.
    box.setButtonText(QMessageBox::Yes, QStringLiteral("Scale"));
    box.setButtonText(QMessageBox::No, QStringLiteral("Don't Scale"));
    return box.exec();
}

} // namespace


ParameterBar::ParameterBar(QWidget* parent)
    : TabWidget(false, parent)
{
    setObjectName(QStringLiteral("ParameterBar"));
    setMovable(true);
    // Names stay whole: tabs that do not fit scroll. The add pseudo-tab is drawn right of the
    // tab bar, so an empty corner as wide keeps the bar from taking its place.
    setElideMode(Qt::ElideNone);
    setUsesScrollButtons(true);
    auto* addRoom = new QWidget(this);
    addRoom->setObjectName(QStringLiteral("ParameterBarAddRoom"));
    // Mouse events pass through the placeholder, so it does not swallow clicks meant for the add
    // pseudo-tab drawn in the same place.
    addRoom->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The tab widget sizes its corner by the size hint, which a layout gives.
    auto* room = new QHBoxLayout(addRoom);
    room->setContentsMargins(0, 0, 0, 0);
    // The width is rounded up and given two spare pixels: a button 23.4 wide reserves 24 + 2 = 26.
    // With the margins at zero, this spacing is the whole width of the size hint.
    room->addSpacing(qCeil(addTabButtonShape().boundingRect().width()) + 2);
    setCornerWidget(addRoom, Qt::TopRightCorner);
    // The filter lets the bar see the mouse release that ends a tab drag, which recordMove() waits
    // for.
    tabBar()->installEventFilter(this);
    connect(tabBar(), &QTabBar::tabMoved, this, &ParameterBar::recordMove);
    connect(this, &TabWidget::tabClicked, this, &ParameterBar::selectParameterInDeck);
}

// Null for an index out of range and for a page that is not a parameter ruler. Callers rely on
// this and pass indexes on unchecked.
Parameter* ParameterBar::parameterOfTab(int index) const
{
    auto* page = qobject_cast<ParameterRulerWidget*>(widget(index));
    return page ? page->parameter() : nullptr;
}

int ParameterBar::tabOfParameter(Parameter* parameter) const
{
    // A null parameter skips the loop and gives -1. Otherwise it would match the first page that
    // has no parameter.
    for (int index = 0; parameter && index < count(); ++index) {
        if (parameterOfTab(index) == parameter)
            return index;
    }
    return -1;
}

bool ParameterBar::isTabMovable(int index) const
{
    // Only the timeline's tab is held in place. A tab without a parameter counts as movable.
    return !qobject_cast<Timeline*>(parameterOfTab(index));
}

bool ParameterBar::isTabRenamable(int index) const
{
    Parameter* shown = parameterOfTab(index);
    return shown && !qobject_cast<Timeline*>(shown) && !shown->isBuiltIn();
}

bool ParameterBar::hasAddTabButton() const
{
    Event* shown = ControlContext::event();
    return shown && !qobject_cast<ProfilerSession*>(static_cast<QObject*>(shown));
}

// Takes a point in this widget's coordinates. A tab under it wins, even one that is not current; a
// point on the open page gives the current tab's parameter, and anywhere else gives null.
Parameter* ParameterBar::parameterAt(const QPoint& point) const
{
    const int index = tabBar()->tabAt(tabBar()->mapFrom(this, point));
    if (index >= 0)
        return parameterOfTab(index);
    QWidget* under = childAt(point);
    QWidget* page = currentWidget();
    return page && (under == page || page->isAncestorOf(under)) ? parameterOfTab(currentIndex()) : nullptr;
}

// Finds the lowest free number, so gaps are filled: with "Parameter 1" and "Parameter 3" taken,
// the result is "Parameter 2". A null event gives "Parameter 1".
QString ParameterBar::newParameterName(const Event* event)
{
    for (int n = 1;; ++n) {
        const QString name = QStringLiteral("Parameter %1").arg(n);
        bool taken = false;
        for (Parameter* parameter : event ? event->parameters() : QList<Parameter*>())
            taken = taken || parameter->name() == name;
        if (!taken)
            return name;
    }
}

// Callers change the clicked parameter through this list alone, with no separate step for it, so
// the list has to include the parameter itself. The cast is unchecked and relies on the
// equivalents of a parameter being parameters too.
QList<Parameter*> ParameterBar::equivalentsOf(Parameter* parameter) const
{
    QList<Parameter*> all;
    for (ManagedObject* each : bulkEquivalentsWithSelf(bulkEditModel(), parameter))
        all.append(static_cast<Parameter*>(each));
    return all;
}

// Gives the other events that a change to the shown one is repeated on. An empty list also keeps
// "Copy Parameter to All" out of the menu.
QList<Event*> ParameterBar::equivalentEventsOf(Event* shown) const
{
    QList<Event*> all;
    for (ManagedObject* each : bulkEquivalentsOf(bulkEditModel(), shown))
        all.append(static_cast<Event*>(each));
    return all;
}

QMenu* ParameterBar::createContextMenu(const QPoint& point)
{
    // The actions carry no parameter. Their slots call parameterAt() with this position, so it
    // must be set before any of them can trigger.
    mMenuPosition = point;
    QMenu* menu = new Menu(QString(), this);
    Event* shown = ControlContext::event();
    if (!hasAddTabButton() || !shown)
        return menu;
    connect(menu->addAction(QStringLiteral("Add Parameter...")), &QAction::triggered, this, &ParameterBar::addUserParameter);
    QMenu* builtIns = menu->addMenu(QStringLiteral("Add Built-In Parameter"));
    if (!shown->distanceParameter())
        connect(builtIns->addAction(QStringLiteral("Distance...")), &QAction::triggered, this, &ParameterBar::addDistanceParameter);
    if (!shown->directionParameter())
        connect(builtIns->addAction(QStringLiteral("Direction...")), &QAction::triggered, this, &ParameterBar::addDirectionParameter);
    if (!shown->elevationParameter())
        connect(builtIns->addAction(QStringLiteral("Elevation...")), &QAction::triggered, this, &ParameterBar::addElevationParameter);
    if (!shown->angleParameter())
        connect(builtIns->addAction(QStringLiteral("Event Cone Angle...")), &QAction::triggered, this, &ParameterBar::addConeAngleParameter);
    if (!shown->eventOrientationParameter())
        connect(builtIns->addAction(QStringLiteral("Event Orientation...")), &QAction::triggered, this, &ParameterBar::addEventOrientationParameter);
    // Each built-in kind is offered only while the event lacks it, so the submenu can end up empty
    // and is then hidden.
    builtIns->menuAction()->setVisible(!builtIns->actions().isEmpty());
    Parameter* target = parameterAt(point);
    if (target && target != shown->timeline()) {
        menu->addSeparator();
        if (Parameter::isRangeEditable(target))
            connect(menu->addAction(QStringLiteral("Edit...")), &QAction::triggered, this, &ParameterBar::editParameter);
        connect(menu->addAction(QStringLiteral("Delete")), &QAction::triggered, this, &ParameterBar::deleteParameter);
        if (!equivalentEventsOf(shown).isEmpty())
            connect(menu->addAction(QStringLiteral("Copy Parameter to All")), &QAction::triggered, this, &ParameterBar::copyParameterToAll);
    }
    return menu;
}

void ParameterBar::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = createContextMenu(event->pos());
    if (!menu->actions().isEmpty())
        menu->exec(mapToGlobal(event->pos()));
    // The menu is a child of the bar and would otherwise stay alive until the bar is destroyed,
    // one more for every right click.
    menu->deleteLater();
}

// Creates the parameter first so that the dialog can show its defaults, and inserts it into the
// event only once the dialog is accepted. The macro opens before the creation, so all of it falls
// into one undo step.
void ParameterBar::addParameter(const char* entity, const QString& name)
{
    Event* shown = ControlContext::event();
    if (!shown)
        return;
    UndoMacroScope scope(QStringLiteral("Add Parameter"));
    ManagedObjectPtr made = createNewObject(shown, QString::fromLatin1(entity));
    auto* parameter = qobject_cast<GameParameter*>(made.data());
    if (!parameter)
        return;
    if (!name.isEmpty())
        parameter->setName(name);
    // A distance parameter starts with the event's own maximum distance as its upper bound, if
    // that is above zero. This has to come before the dialog, which reads the range in its
    // constructor.
    if (auto* distance = qobject_cast<DistanceParameter*>(parameter); distance && shown->maximumDistanceFor3DPositioning() > 0)
        distance->setRange(distance->minimum(), shown->maximumDistanceFor3DPositioning());
    ParameterRangeDialog dialog(parameter);
    if (!dialog.execute()) {
        // A rejected dialog leaves no empty step behind.
        scope.cancel();
        return;
    }
    const QPair<double, double> bounds = dialog.range();
    parameter->setName(dialog.name());
    parameter->setRange(bounds.first, bounds.second);
    shown->insertParameter(shown->parameters().size(), parameter);
    // The equivalent events get a parameter of the same class, name and range. metaObject()
    // carries the actual class, so a distance parameter is matched by a distance parameter.
    for (Event* other : equivalentEventsOf(shown))
        other->findOrCreateBuiltInParameter(parameter->metaObject(), parameter->name(), bounds.first, bounds.second);
    // The lookup goes through the tab pages, so it can find the parameter only after insertion has
    // given it one.
    setCurrentIndex(tabOfParameter(parameter));
}

void ParameterBar::addUserParameter() { addParameter("GameParameter", newParameterName(ControlContext::event())); }
// An empty name means that the built-in parameter keeps the name it was created with.
void ParameterBar::addDistanceParameter() { addParameter("DistanceParameter", QString()); }
void ParameterBar::addConeAngleParameter() { addParameter("AngleParameter", QString()); }
void ParameterBar::addDirectionParameter() { addParameter("DirectionParameter", QString()); }
void ParameterBar::addElevationParameter() { addParameter("ElevationParameter", QString()); }
void ParameterBar::addEventOrientationParameter() { addParameter("EventOrientationParameter", QString()); }

void ParameterBar::editParameter()
{
    auto* parameter = qobject_cast<GameParameter*>(parameterAt(mMenuPosition));
    if (!parameter)
        return;
    ParameterRangeDialog dialog(parameter);
    if (!dialog.execute())
        return;
    // Opened only after the dialog, so cancelling that needs no cleanup. The scaling question
    // comes inside the macro and has to cancel it explicitly.
    UndoMacroScope scope(QStringLiteral("Edit Parameter"));
    const QList<Parameter*> equivalents = equivalentsOf(parameter);
    const QPair<double, double> bounds = dialog.range();
    bool inUse = false;
    // One equivalent in use is enough to ask, and the single answer then applies to all of them.
    for (Parameter* each : equivalents)
        inUse = inUse || each->isInUse();
    if (inUse) {
        const int answer = askToScale(QStringLiteral("Change Parameter Range"),
            QStringLiteral("Would you like scale all contents on the %1 to the new range?")
                .arg(pluralize(QStringLiteral("parameter"), equivalents.size())));
        if (answer == QMessageBox::Cancel) {
            scope.cancel();
            return;
        }
        if (answer == QMessageBox::Yes) {
            // Remapping runs while the parameters still hold their old ranges. The loop below sets
            // the new range and name whether the answer was Yes or No.
            for (Parameter* each : equivalents)
                each->remapToRange(bounds);
        }
    }
    for (Parameter* each : equivalents) {
        if (auto* game = qobject_cast<GameParameter*>(each)) {
            game->setRange(bounds.first, bounds.second);
            game->setName(dialog.name());
        }
    }
}

void ParameterBar::deleteParameter()
{
    Parameter* parameter = parameterAt(mMenuPosition);
    if (!parameter || qobject_cast<Timeline*>(parameter))
        return;
    UndoMacroScope scope(QStringLiteral("Delete Parameter"));
    // The list is built once, before the first deletion, so tabs that vanish during the loop do
    // not affect which parameters are deleted.
    for (Parameter* each : equivalentsOf(parameter))
        each->deleteObject();
}

void ParameterBar::copyParameterToAll()
{
    auto* parameter = qobject_cast<GameParameter*>(parameterAt(mMenuPosition));
    Event* shown = parameter ? parameter->event() : nullptr;
    if (!shown)
        return;
    UndoMacroScope scope(QStringLiteral("Copy Parameter to All"));
    const double minimum = parameter->minimum();
    const double maximum = parameter->maximum();
    // Collects the counterparts whose range does not match the source. If there are none, the copy
    // is finished without a question.
    QList<GameParameter*> differing;
    for (Event* other : equivalentEventsOf(shown)) {
        auto* copy = qobject_cast<GameParameter*>(
            other->findOrCreateBuiltInParameter(parameter->metaObject(), parameter->name(), minimum, maximum));
        // qFuzzyCompare is relative and so useless against zero: 0 and 1e-13 would count as
        // different. Adding 1 to both sides makes them compare as equal.
        if (copy && !(qFuzzyCompare(copy->minimum() + 1.0, minimum + 1.0) && qFuzzyCompare(copy->maximum() + 1.0, maximum + 1.0)))
            differing.append(copy);
    }
    if (differing.isEmpty())
        return;
    const int answer = askToScale(QStringLiteral("Copy Parameter to All"),
        differing.size() == 1
            ? QStringLiteral("There is an existing parameter with a different range. Would you like to scale the parameter and its contents to match?")
            : QStringLiteral("There are existing parameters with different ranges. Would you like to scale these parameters and their contents to match?"));
    if (answer == QMessageBox::Cancel) {
        scope.cancel();
        return;
    }
    for (GameParameter* copy : qAsConst(differing)) {
        // Yes scales the contents before the range changes, while No changes the range alone.
        if (answer == QMessageBox::Yes)
            copy->remapToRange({ minimum, maximum });
        copy->setRange(minimum, maximum);
    }
}

void ParameterBar::renameTab(int index, const QString& text)
{
    Parameter* parameter = parameterOfTab(index);
    if (text.isEmpty() || !parameter)
        return;
    UndoMacroScope scope(QStringLiteral("Rename Parameter"));
    for (Parameter* each : equivalentsOf(parameter))
        each->setName(text);
}

void ParameterBar::selectParameterInDeck(int index)
{
    auto* parameter = qobject_cast<GameParameter*>(parameterOfTab(index));
    // Clicking a tab selects its parameter only if that tab is now the current one. Pages without
    // a game parameter leave the selection as it was.
    if (!parameter || index != currentIndex())
        return;
    Analytics::sendEvent(QStringLiteral("editorSelection"), QStringLiteral("parameterDeckSelectionMethod"),
        QStringLiteral("clickTab"));
    if (ManagedObjectSelectionModel* model = editorSelectionModel())
        model->setCurrentAndSelection(parameter);
}

// While the left button is held, moves are only gathered: the from of the first call and the to of
// the latest are kept until eventFilter() reports them on release. A mDragFrom of -1 means that no
// move is pending.
void ParameterBar::recordMove(int from, int to)
{
    if (mDragFrom < 0)
        mDragFrom = from;
    mDragTo = to;
    // A move made without the mouse (a script, a key) is finished at once.
    if (!QApplication::mouseButtons().testFlag(Qt::LeftButton)) {
        const int start = mDragFrom;
        mDragFrom = mDragTo = -1;
        if (start != to)
            emit parameterTabMoved(start, to);
    }
}

bool ParameterBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == tabBar() && event->type() == QEvent::MouseButtonRelease && mDragFrom >= 0) {
        const int from = mDragFrom;
        const int to = mDragTo;
        // Cleared before the signal goes out, so a move made by a receiver starts a new record and
        // does not extend this one.
        mDragFrom = mDragTo = -1;
        if (from != to)
            emit parameterTabMoved(from, to);
    }
    // The release is passed on, because the tab bar needs it to finish its own drag.
    return TabWidget::eventFilter(watched, event);
}

void ParameterBar::updateTabTextColorForParameter(BulkEditWatcher* watcher)
{
    if (!watcher)
        watcher = qobject_cast<BulkEditWatcher*>(sender());
    if (!watcher)
        return;
    // A target that is not a parameter casts to null, which gives -1 just like a parameter without
    // a tab.
    const int index = tabOfParameter(qobject_cast<Parameter*>(watcher->target()));
    if (index < 0)
        return;
    const bool equivalent = !watcher->equivalentObjects().isEmpty();
    setTabColor(index, selectionTint(styleColor(QStringLiteral("EventEditor.ParameterBar.Background.StartColor")), equivalent));
}
