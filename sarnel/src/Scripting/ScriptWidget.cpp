/*
 * Builds Qt widgets from script objects that describe them, and lets script code read, change and
 * react to those widgets. widgetFromDefinition() is the entry: it creates the widget, applies the
 * definition's keys through the ordinary setters, wraps the ScriptWidget for the engine and makes
 * it a child of the widget. Layouts call it again for their items, so a definition becomes a tree.
 * Signals, timers and filtered events end in invokeCallback(), which runs the function of that
 * name in the definition. Type-specific setters do nothing on a widget of another kind, and the
 * getters return a neutral value.
 */
#include "Scripting/ScriptWidget.h"

#include "Controls/PathLineEdit.h"
#include "Framework/Log.h"
#include "Scripting/ScriptConversions.h"
#include "Scripting/ScriptEngineLocker.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScriptEngine>
#include <QSlider>
#include <QSpinBox>
#include <QTextEdit>
#include <QTimerEvent>

namespace {

// These numbers are what a definition writes in `widgetType`, so 3 means a push button. Inserting
// or reordering entries would change the meaning of existing scripts.
enum WidgetType
{
    Spacer = 0,
    Layout,
    Label,
    PushButton,
    LineEdit,
    TextEdit,
    ComboBox,
    CheckBox,
    Slider,
    SpinBox,
    PathLineEditType,
};

// Tells a missing key from one that is set: a key holding null counts as present and is then
// converted, to 0 for a number.
bool has(const QScriptValue& object, const char* key)
{
    return object.isObject() && object.property(QLatin1String(key)).isValid();
}

QScriptValue key(const QScriptValue& object, const char* name)
{
    return object.property(QLatin1String(name));
}

// Raises the text as a script error in the running context. The C++ code carries on afterwards, so
// callers still have to return something.
void throwIn(QScriptEngine* engine, const QString& text)
{
    if (engine && engine->currentContext())
        engine->currentContext()->throwError(text);
}

// Appends to what the box already holds, so a caller that wants to replace the entries clears it
// first. Entries that are not objects are skipped, and later items move up: indexes in the box may
// then differ from those in the array.
void fillItems(QComboBox* box, const QScriptValue& items)
{
    for (const QScriptValue& item : scriptValuesFromArray(items)) {
        if (item.isObject())
            box->addItem(key(item, "text").toString(), key(item, "userData").toVariant());
    }
}

} // namespace

ScriptWidget::ScriptWidget(const QScriptValue& definition)
    : mDefinition(definition)
{
}

// On success the returned widget owns the ScriptWidget through the QObject parent link, so
// deleting the widget is enough. On failure the helper is deleted here and the result is null,
// which buildLayout() skips.
QWidget* ScriptWidget::widgetFromDefinition(const QScriptValue& definition)
{
    auto* scriptWidget = new ScriptWidget(definition);
    QWidget* widget = definition.isObject() ? scriptWidget->build() : nullptr;
    if (!widget) {
        delete scriptWidget;
        return nullptr;
    }
    // Must precede applyKeys(), since the setters work on mWidget and do nothing while it is null.
    scriptWidget->mWidget = widget;
    scriptWidget->applyKeys();
    // Qt ownership keeps the engine's garbage collector from deleting the ScriptWidget; its life
    // follows the widget.
    scriptWidget->mScriptObject = definition.engine()->newQObject(scriptWidget, QScriptEngine::QtOwnership,
        QScriptEngine::ExcludeChildObjects | QScriptEngine::ExcludeSuperClassContents | QScriptEngine::ExcludeDeleteLater);
    // The id is stored as the object name, which is what findWidget() searches by.
    widget->setObjectName(key(definition, "widgetId").isValid() ? key(definition, "widgetId").toString() : QString());
    widget->installEventFilter(scriptWidget);
    // Comes last on purpose: invokeCallback() returns early while there is no parent, so the
    // signals that applyKeys() sets off stay silent. From here on callbacks run.
    scriptWidget->setParent(widget);
    return widget;
}

QWidget* ScriptWidget::build()
{
    // A definition without `widgetType` becomes an empty widget, the same as type 0.
    const int type = has(mDefinition, "widgetType") ? key(mDefinition, "widgetType").toInt32() : Spacer;
    switch (type) {
    case Spacer:
        return new QWidget;
    case Layout:
        return buildLayout();
    case Label:
        return new QLabel;
    case PushButton: {
        auto* button = new QPushButton;
        connect(button, &QPushButton::clicked, this, &ScriptWidget::onClicked);
        return button;
    }
    case LineEdit: {
        auto* edit = new QLineEdit;
        // textEdited is sent for typing by the user but not for setText(), so a script that
        // changes the text from its callback does not call itself again.
        connect(edit, &QLineEdit::textEdited, this, &ScriptWidget::onTextEdited);
        connect(edit, &QLineEdit::editingFinished, this, &ScriptWidget::onEditingFinished);
        return edit;
    }
    case TextEdit:
        return new QTextEdit;
    case ComboBox: {
        auto* box = new QComboBox;
        // activated reports a choice by the user, even of the entry already selected. Setting the
        // index from a script sends nothing.
        connect(box, QOverload<int>::of(&QComboBox::activated), this, &ScriptWidget::onCurrentIndexChanged);
        return box;
    }
    case CheckBox: {
        auto* check = new QCheckBox;
        // Unlike the combo box signal, this one also fires when a script changes the state through
        // setChecked().
        connect(check, &QCheckBox::toggled, this, &ScriptWidget::onToggled);
        return check;
    }
    case Slider: {
        auto* slider = new QSlider;
        connect(slider, &QSlider::valueChanged, this, &ScriptWidget::onValueChanged);
        return slider;
    }
    case SpinBox: {
        auto* spin = new QSpinBox;
        connect(spin, QOverload<int>::of(&QSpinBox::valueChanged), this, &ScriptWidget::onValueChanged);
        return spin;
    }
    case PathLineEditType: {
        // 0 picks an existing file, 1 a file to save, and every other number a folder.
        const int pathType = has(mDefinition, "pathType") ? key(mDefinition, "pathType").toInt32() : 0;
        auto* path = new PathLineEdit(has(mDefinition, "label") ? key(mDefinition, "label").toString() : QString(),
            has(mDefinition, "caption") ? key(mDefinition, "caption").toString() : tr("Select file"),
            pathType == 0 ? PathLineEdit::ExistingFile : pathType == 1 ? PathLineEdit::SaveFile : PathLineEdit::Folder,
            QBoxLayout::TopToBottom);
        connect(path, &PathLineEdit::editingFinished, this, &ScriptWidget::onEditingFinished);
        return path;
    }
    default:
        throwIn(engine(), tr("Unknown widget type %1.").arg(type));
        return nullptr;
    }
}

// Type 0 lays out from left to right, 1 from top to bottom, and 2 in a grid. A missing or unknown
// type raises a script error and still returns a plain widget, so the surrounding tree keeps an
// entry for it.
QWidget* ScriptWidget::buildLayout()
{
    auto* widget = new QWidget;
    if (!has(mDefinition, "layout")) {
        throwIn(engine(), tr("Layout type not specified."));
        return widget;
    }
    const int type = key(mDefinition, "layout").toInt32();
    if (type < 0 || type > 2) {
        throwIn(engine(), tr("Unknown layout type %1.").arg(type));
        return widget;
    }
    // Exactly one of `grid` and `box` is set from here on; the loop relies on that when it tests
    // `box` alone.
    auto* grid = type == 2 ? new QGridLayout(widget) : nullptr;
    auto* box = type == 2 ? nullptr : new QBoxLayout(type == 0 ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom, widget);
    for (const QScriptValue& child : scriptValuesFromArray(key(mDefinition, "items"))) {
        if (!child.isObject())
            continue;
        // Recursion builds nested layouts from the inside out: the child is complete, with its
        // keys applied, before it is added here.
        QWidget* built = widgetFromDefinition(child);
        if (!built)
            continue;
        // Zero means no alignment, which lets the child fill its cell.
        const Qt::Alignment alignment(has(child, "alignment") ? key(child, "alignment").toInt32() : 0);
        if (box) {
            box->addWidget(built, has(child, "stretchFactor") ? key(child, "stretchFactor").toInt32() : 0, alignment);
            continue;
        }
        // Without a `row` the child goes below everything so far: after a child in row 4 the grid
        // has 5 rows, so the next one lands in row 5. An empty grid already reports one row, hence
        // the separate test that puts the first child in row 0.
        const int row = has(child, "row") ? key(child, "row").toInt32() : (grid->count() == 0 ? 0 : grid->rowCount());
        grid->addWidget(built, row, has(child, "column") ? key(child, "column").toInt32() : 0,
            has(child, "rowSpan") ? key(child, "rowSpan").toInt32() : 1,
            has(child, "columnSpan") ? key(child, "columnSpan").toInt32() : 1, alignment);
    }
    return widget;
}

// The order of the keys matters. Items come before `currentIndex`, because an index has no effect
// on an empty box. `range` comes before `value`, because a value is clamped to the current range:
// with Qt's default of 0 to 99, a value of 500 set first would end up as 99 even if the range then
// grew to 1000. For a text edit `html` follows `text` and replaces it.
void ScriptWidget::applyKeys()
{
    const QScriptValue& d = mDefinition;
    // Only false is applied. The widget has no parent yet, and showing it now would open it as a
    // window of its own.
    if (has(d, "isVisible") && !key(d, "isVisible").toBool())
        mWidget->setVisible(false);
    if (has(d, "isEnabled"))
        setEnabled(key(d, "isEnabled").toBool());
    if (has(d, "text"))
        setText(key(d, "text").toString());
    if (has(d, "html"))
        setHtml(key(d, "html").toString());
    if (has(d, "wordWrap"))
        setWordWrap(key(d, "wordWrap").toBool());
    if (has(d, "isReadOnly"))
        setReadOnly(key(d, "isReadOnly").toBool());
    // A layout uses the same key for its children, which buildLayout() has already consumed; the
    // class test keeps the two apart.
    if (has(d, "items") && qobject_cast<QComboBox*>(mWidget))
        fillItems(qobject_cast<QComboBox*>(mWidget), key(d, "items"));
    if (has(d, "currentIndex"))
        setCurrentIndex(key(d, "currentIndex").toInt32());
    if (has(d, "isEditable"))
        setEditable(key(d, "isEditable").toBool());
    if (has(d, "isChecked"))
        setChecked(key(d, "isChecked").toBool());
    if (has(d, "minimumWidth"))
        setMinimumWidth(key(d, "minimumWidth").toInt32());
    if (has(d, "minimumHeight"))
        setMinimumHeight(key(d, "minimumHeight").toInt32());
    if (has(d, "sizePolicy"))
        setSizePolicy(key(d, "sizePolicy"));
    if (has(d, "contentsMargins"))
        setContentsMargins(key(d, "contentsMargins"));
    if (has(d, "spacing"))
        setSpacing(key(d, "spacing").toInt32());
    if (has(d, "orientation"))
        setOrientation(key(d, "orientation").toInt32());
    if (has(d, "range"))
        setRange(key(d, "range"));
    if (has(d, "value"))
        setValue(key(d, "value").toInt32());
    if (has(d, "echoMode"))
        setEchoMode(key(d, "echoMode").toInt32());
}

// The function is looked up in the definition at each call, so a script that replaces it there
// changes what the next event runs. It is called with the wrapped ScriptWidget as `this`, under
// the engine lock and within one undo macro.
void ScriptWidget::invokeCallback(const char* name, const QScriptValueList& arguments)
{
    // Signals that applying the definition causes run no callback.
    if (!parent() || !engine())
        return;
    // The engine itself is passed as the child, since the locker expects the system to be its
    // direct parent.
    ScriptEngineMacroLocker locker(static_cast<QObject*>(engine()), QStringLiteral("Script Callback Action"));
    QScriptValue callback = key(mDefinition, name);
    if (!callback.isFunction())
        return;
    callback.call(mScriptObject, arguments);
    QScriptEngine* own = engine();
    // An error in a callback ends here: there is no script caller above to receive it. It is
    // logged and then cleared, so that later calls on the same engine do not find a stale
    // exception.
    if (own->hasUncaughtException()) {
        writeLog(LogCategoryScripting, LogLevelError,
            QStringLiteral("ScriptError: An error in the callback \"%1\": %2, callstack:\n%3")
                .arg(QLatin1String(name), own->uncaughtException().toString(), own->uncaughtExceptionBacktrace().join(QLatin1Char('\n'))));
        own->clearExceptions();
    }
}

// Qt sends Polish before a widget is first shown, when it already sits in its final window. That
// makes it the moment to run onConstructed and to start watching the window for Close. When the
// widget is itself the window, no second filter is installed. Events are only observed and pass on
// to their receivers.
bool ScriptWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == mWidget && event->type() == QEvent::Polish) {
        onConstructed();
        if (QWidget* window = mWidget->window(); window && window != mWidget)
            window->installEventFilter(this);
    } else if (watched != mWidget && event->type() == QEvent::Close) {
        onClose();
    }
    return QObject::eventFilter(watched, event);
}

// The id is the one startTimer() returned, which lets one callback tell several timers apart.
void ScriptWidget::timerEvent(QTimerEvent* event)
{
    invokeCallback("onTimerEvent", { QScriptValue(event->timerId()) });
}

void ScriptWidget::onConstructed() { invokeCallback("onConstructed"); }
void ScriptWidget::onClose() { invokeCallback("onClose"); }
void ScriptWidget::onClicked() { invokeCallback("onClicked"); }
void ScriptWidget::onToggled() { invokeCallback("onToggled"); }
void ScriptWidget::onTextEdited() { invokeCallback("onTextEdited"); }
void ScriptWidget::onEditingFinished() { invokeCallback("onEditingFinished"); }
void ScriptWidget::onCurrentIndexChanged() { invokeCallback("onCurrentIndexChanged"); }
void ScriptWidget::onValueChanged() { invokeCallback("onValueChanged"); }

QString ScriptWidget::widgetId() const
{
    return mWidget ? mWidget->objectName() : QString();
}

// Returns the script object of the widget with that id, or the number 0, which a script can test
// as false.
QScriptValue ScriptWidget::findWidget(const QString& id) const
{
    QWidget* root = mWidget;
    // Climbs as long as the parent also carries a ScriptWidget, which ends at the topmost widget
    // built from a definition. The search then covers the whole tree below it, so a widget can
    // find one in a neighbouring layout.
    while (root && root->parentWidget() && root->parentWidget()->findChild<ScriptWidget*>(QString(), Qt::FindDirectChildrenOnly))
        root = root->parentWidget();
    QWidget* found = root ? root->findChild<QWidget*>(id) : nullptr;
    // Looks at direct children only, since a deeper search could return the helper of a nested
    // widget instead.
    ScriptWidget* script = found ? found->findChild<ScriptWidget*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    return script ? script->mScriptObject : QScriptValue(0);
}

// The close event that results reaches eventFilter() on the window, which runs onClose.
void ScriptWidget::closeDialog()
{
    // Queued: a callback may run while the dialog is still being shown, before its event loop runs.
    if (mWidget && mWidget->window())
        QMetaObject::invokeMethod(mWidget->window(), "close", Qt::QueuedConnection);
}

// Qt reports a widget as visible only if its ancestors are shown too, so this is false while the
// dialog has not been opened, whatever the definition says.
bool ScriptWidget::isVisible() const { return mWidget && mWidget->isVisible(); }
void ScriptWidget::setVisible(bool visible) { if (mWidget) mWidget->setVisible(visible); }
bool ScriptWidget::isEnabled() const { return mWidget && mWidget->isEnabled(); }
void ScriptWidget::setEnabled(bool enabled) { if (mWidget) mWidget->setEnabled(enabled); }

// The timer belongs to this object and so stops when the widget is destroyed. Coarse timers may be
// off by about 5 percent of the interval.
int ScriptWidget::startTimer(int interval)
{
    return QObject::startTimer(interval, Qt::CoarseTimer);
}

void ScriptWidget::stopTimer(int id)
{
    killTimer(id);
}

int ScriptWidget::minimumWidth() const { return mWidget ? mWidget->minimumWidth() : 0; }
void ScriptWidget::setMinimumWidth(int width) { if (mWidget) mWidget->setMinimumWidth(width); }
int ScriptWidget::minimumHeight() const { return mWidget ? mWidget->minimumHeight() : 0; }
void ScriptWidget::setMinimumHeight(int height) { if (mWidget) mWidget->setMinimumHeight(height); }

int ScriptWidget::spacing() const
{
    return mWidget && mWidget->layout() ? mWidget->layout()->spacing() : 0;
}

// Only widgets with a layout are affected; on the others the getter reports 0.
void ScriptWidget::setSpacing(int spacing)
{
    if (mWidget && mWidget->layout())
        mWidget->layout()->setSpacing(spacing);
}

QScriptValue ScriptWidget::sizePolicy() const
{
    QScriptValue policy = engine()->newObject();
    if (mWidget) {
        policy.setProperty(QStringLiteral("horizontalPolicy"), int(mWidget->sizePolicy().horizontalPolicy()));
        policy.setProperty(QStringLiteral("verticalPolicy"), int(mWidget->sizePolicy().verticalPolicy()));
    }
    return policy;
}

void ScriptWidget::setSizePolicy(const QScriptValue& policy)
{
    if (!mWidget)
        return;
    // Starts from the present policy so that a key left out keeps its direction unchanged.
    QSizePolicy current = mWidget->sizePolicy();
    if (has(policy, "horizontalPolicy"))
        current.setHorizontalPolicy(QSizePolicy::Policy(key(policy, "horizontalPolicy").toInt32()));
    if (has(policy, "verticalPolicy"))
        current.setVerticalPolicy(QSizePolicy::Policy(key(policy, "verticalPolicy").toInt32()));
    mWidget->setSizePolicy(current);
}

QScriptValue ScriptWidget::contentsMargins() const
{
    QScriptValue margins = engine()->newObject();
    if (mWidget && mWidget->layout()) {
        const QMargins m = mWidget->layout()->contentsMargins();
        margins.setProperty(QStringLiteral("left"), m.left());
        margins.setProperty(QStringLiteral("right"), m.right());
        margins.setProperty(QStringLiteral("top"), m.top());
        margins.setProperty(QStringLiteral("bottom"), m.bottom());
    }
    return margins;
}

// Sides left out keep their margins: { left: 4 } on margins of 9 all round gives 4 on the left and
// 9 on the other three. Without a layout nothing happens.
void ScriptWidget::setContentsMargins(const QScriptValue& margins)
{
    if (!mWidget || !mWidget->layout())
        return;
    QMargins m = mWidget->layout()->contentsMargins();
    if (has(margins, "left"))
        m.setLeft(key(margins, "left").toInt32());
    if (has(margins, "top"))
        m.setTop(key(margins, "top").toInt32());
    if (has(margins, "right"))
        m.setRight(key(margins, "right").toInt32());
    if (has(margins, "bottom"))
        m.setBottom(key(margins, "bottom").toInt32());
    mWidget->layout()->setContentsMargins(m);
}

// Qt numbers horizontal as 1 and vertical as 2, so 0 can only mean that this is not a slider.
int ScriptWidget::orientation() const
{
    auto* slider = qobject_cast<QSlider*>(mWidget);
    return slider ? int(slider->orientation()) : 0;
}

void ScriptWidget::setOrientation(int orientation)
{
    if (auto* slider = qobject_cast<QSlider*>(mWidget))
        slider->setOrientation(Qt::Orientation(orientation));
}

bool ScriptWidget::isChecked() const
{
    auto* check = qobject_cast<QCheckBox*>(mWidget);
    return check && check->isChecked();
}

void ScriptWidget::setChecked(bool checked)
{
    if (auto* check = qobject_cast<QCheckBox*>(mWidget))
        check->setChecked(checked);
}

int ScriptWidget::value() const
{
    if (auto* slider = qobject_cast<QSlider*>(mWidget))
        return slider->value();
    auto* spin = qobject_cast<QSpinBox*>(mWidget);
    return spin ? spin->value() : 0;
}

// The value is clamped to the range, and onValueChanged runs if it really changes. A callback that
// sets the value again is therefore entered a second time, but not once the value has settled.
void ScriptWidget::setValue(int value)
{
    if (auto* slider = qobject_cast<QSlider*>(mWidget))
        slider->setValue(value);
    else if (auto* spin = qobject_cast<QSpinBox*>(mWidget))
        spin->setValue(value);
}

// -1 is also what Qt returns for a box with no selection, so scripts need one test for both.
int ScriptWidget::currentIndex() const
{
    auto* box = qobject_cast<QComboBox*>(mWidget);
    return box ? box->currentIndex() : -1;
}

void ScriptWidget::setCurrentIndex(int index)
{
    if (auto* box = qobject_cast<QComboBox*>(mWidget))
        box->setCurrentIndex(index);
}

QString ScriptWidget::currentText() const
{
    auto* box = qobject_cast<QComboBox*>(mWidget);
    return box ? box->currentText() : QString();
}

// The data was stored as a variant by fillItems() and is converted anew on each call. For an
// object this gives a fresh copy, so changing the result does not change the item.
QScriptValue ScriptWidget::currentUserData() const
{
    auto* box = qobject_cast<QComboBox*>(mWidget);
    return scriptValueFromVariant(engine(), box ? box->currentData() : QVariant());
}

bool ScriptWidget::isEditable() const
{
    auto* box = qobject_cast<QComboBox*>(mWidget);
    return box && box->isEditable();
}

void ScriptWidget::setEditable(bool editable)
{
    auto* box = qobject_cast<QComboBox*>(mWidget);
    if (!box)
        return;
    // A box that is already editable keeps its line edit, and connecting again would run
    // onEditingFinished twice for one edit. Dropping the old connection first leaves exactly one.
    if (box->lineEdit())
        disconnect(box->lineEdit(), &QLineEdit::editingFinished, this, &ScriptWidget::onEditingFinished);
    box->setEditable(editable);
    // Asked for again because setEditable() creates or removes the line edit.
    if (box->lineEdit())
        connect(box->lineEdit(), &QLineEdit::editingFinished, this, &ScriptWidget::onEditingFinished);
}

void ScriptWidget::setEditText(const QString& text)
{
    if (auto* box = qobject_cast<QComboBox*>(mWidget))
        box->setEditText(text);
}

bool ScriptWidget::wordWrap() const
{
    auto* label = qobject_cast<QLabel*>(mWidget);
    return label && label->wordWrap();
}

void ScriptWidget::setWordWrap(bool wrap)
{
    if (auto* label = qobject_cast<QLabel*>(mWidget))
        label->setWordWrap(wrap);
}

bool ScriptWidget::isReadOnly() const
{
    if (auto* edit = qobject_cast<QLineEdit*>(mWidget))
        return edit->isReadOnly();
    auto* text = qobject_cast<QTextEdit*>(mWidget);
    return text && text->isReadOnly();
}

void ScriptWidget::setReadOnly(bool readOnly)
{
    if (auto* edit = qobject_cast<QLineEdit*>(mWidget))
        edit->setReadOnly(readOnly);
    else if (auto* text = qobject_cast<QTextEdit*>(mWidget))
        text->setReadOnly(readOnly);
}

QString ScriptWidget::html() const
{
    auto* text = qobject_cast<QTextEdit*>(mWidget);
    return text ? text->toHtml() : QString();
}

void ScriptWidget::setHtml(const QString& html)
{
    if (auto* text = qobject_cast<QTextEdit*>(mWidget))
        text->setHtml(html);
}

QString ScriptWidget::text() const
{
    // The tests follow the classes that can carry text; the button test covers both push buttons
    // and check boxes.
    if (auto* label = qobject_cast<QLabel*>(mWidget))
        return label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(mWidget))
        return button->text();
    if (auto* edit = qobject_cast<QLineEdit*>(mWidget))
        return edit->text();
    if (auto* path = qobject_cast<PathLineEdit*>(mWidget))
        return path->text();
    auto* text = qobject_cast<QTextEdit*>(mWidget);
    return text ? text->toPlainText() : QString();
}

void ScriptWidget::setText(const QString& value)
{
    if (auto* label = qobject_cast<QLabel*>(mWidget))
        label->setText(value);
    else if (auto* button = qobject_cast<QAbstractButton*>(mWidget))
        button->setText(value);
    else if (auto* edit = qobject_cast<QLineEdit*>(mWidget))
        edit->setText(value);
    else if (auto* path = qobject_cast<PathLineEdit*>(mWidget)) {
        // Without the field's editing-finished event.
        path->lineEdit()->setText(value);
        // setText() leaves the cursor at the end, which would show only the tail of a long path;
        // moving it to 0 shows the start.
        path->lineEdit()->setCursorPosition(0);
    } else if (auto* text = qobject_cast<QTextEdit*>(mWidget))
        text->setPlainText(value);
}

QScriptValue ScriptWidget::range() const
{
    QScriptValue result = engine()->newObject();
    auto* slider = qobject_cast<QAbstractSlider*>(mWidget);
    auto* spin = qobject_cast<QSpinBox*>(mWidget);
    if (slider || spin) {
        result.setProperty(QStringLiteral("minimum"), slider ? slider->minimum() : spin->minimum());
        result.setProperty(QStringLiteral("maximum"), slider ? slider->maximum() : spin->maximum());
    }
    return result;
}

// A bound left out keeps its present value: { maximum: 10 } on a range of 0 to 99 gives 0 to 10.
// Qt then moves a value outside the new range to the nearest bound, which can run onValueChanged.
void ScriptWidget::setRange(const QScriptValue& range)
{
    auto* slider = qobject_cast<QAbstractSlider*>(mWidget);
    auto* spin = qobject_cast<QSpinBox*>(mWidget);
    if (!slider && !spin)
        return;
    // The early return above guarantees that `spin` is set whenever `slider` is null.
    const int minimum = has(range, "minimum") ? key(range, "minimum").toInt32() : (slider ? slider->minimum() : spin->minimum());
    const int maximum = has(range, "maximum") ? key(range, "maximum").toInt32() : (slider ? slider->maximum() : spin->maximum());
    if (slider)
        slider->setRange(minimum, maximum);
    else
        spin->setRange(minimum, maximum);
}

// Replaces all entries. No onCurrentIndexChanged follows, because that callback is tied to choices
// by the user.
void ScriptWidget::setItems(const QScriptValue& items)
{
    if (auto* box = qobject_cast<QComboBox*>(mWidget)) {
        box->clear();
        fillItems(box, items);
    }
}

void ScriptWidget::setEchoMode(int mode)
{
    if (auto* edit = qobject_cast<QLineEdit*>(mWidget))
        edit->setEchoMode(QLineEdit::EchoMode(mode));
}

// 0 is also Qt's number for the normal mode, so the result alone does not show whether this is a
// line edit.
int ScriptWidget::echoMode() const
{
    auto* edit = qobject_cast<QLineEdit*>(mWidget);
    return edit ? int(edit->echoMode()) : 0;
}
