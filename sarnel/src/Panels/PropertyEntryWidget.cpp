/*
 * Paints a text as a label and lays a child line edit over it while the user types. `beginEditing`
 * copies the stored text into the line edit and shows it; `eventFilter` turns keys into focus
 * signals and hides the line edit once it loses focus. The typed text never reaches `mText` by
 * itself: `emitAccepted` only signals, and `setText` is the one place that stores a new text. Each
 * change of either text recomputes the size hint, so the entry grows and shrinks with what it
 * shows.
 */
#include "Panels/PropertyEntryWidget.h"

#include "AppStyleProperties.h"
#include "Framework/SelectionTint.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

// The resource of a static library is registered by a call outside any namespace.
static void registerPanelsIconsResource()
{
    Q_INIT_RESOURCE(PanelsIcons);
}

namespace {

// Loaded once, shared by every entry.
const QPixmap& editCursorPixmap()
{
    static const QPixmap pixmap = [] {
        // The resource must be registered before the path is read, or the pixmap would be null.
        // Being local to the function, the pixmap is loaded at the first painting that needs it,
        // when the application object exists.
        registerPanelsIconsResource();
        return QPixmap(QStringLiteral(":/Tags/EditCursor.png"));
    }();
    return pixmap;
}

} // namespace

PropertyEntryWidget::PropertyEntryWidget(QWidget* parent)
    : QWidget(parent)
    , mLineEdit(new QLineEdit(this))
    , mWatcher(new BulkEditWatcher(this))
{
    setFocusPolicy(Qt::StrongFocus);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Base, QColor(0xeb, 0xeb, 0xeb));
    palette.setColor(QPalette::Highlight, QColor(0xba, 0xda, 0x81));
    setPalette(palette);

    mLineEdit->setFrame(false);
    QPalette editPalette = mLineEdit->palette();
    // Lets the rounded background painted by the entry show through the line edit.
    editPalette.setColor(QPalette::Base, Qt::transparent);
    mLineEdit->setPalette(editPalette);
    mLineEdit->setStyleSheet(appStyleString(QStringLiteral("EventEditor.PropertiesEditor.TagEntryWidget.QLineEdit.StyleSheet")));
    // The line edit's own hint is ignored, so the entry's stored hint alone decides the size.
    mLineEdit->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    mLineEdit->setContextMenuPolicy(Qt::NoContextMenu);
    mLineEdit->setAcceptDrops(false);
    mLineEdit->installEventFilter(this);
    mLineEdit->hide();
    connect(mLineEdit, &QLineEdit::editingFinished, this, &PropertyEntryWidget::emitAccepted);
    connect(mLineEdit, &QLineEdit::textChanged, this, [this] { updateSizeHint(); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(3, 0, 0, 0);
    layout->addWidget(mLineEdit);

    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
    // Called from the constructor, this runs this class's version even when a subclass overrides
    // it.
    updateSizeHint();
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(mWatcher, &BulkEditWatcher::equivalentObjectsChanged, this, qOverload<>(&QWidget::update));
}

PropertyEntryWidget::~PropertyEntryWidget() = default;

void PropertyEntryWidget::setTarget(ManagedObject* object)
{
    mTarget = object;
    mWatcher->setTarget(object);
}

void PropertyEntryWidget::setCompleter(QCompleter* completer)
{
    mCompleter = completer;
    mLineEdit->setCompleter(completer);
}

bool PropertyEntryWidget::isEditing() const
{
    return mLineEdit->isVisible();
}

void PropertyEntryWidget::updateBulkEditModel(BulkEditModel* model)
{
    mWatcher->setBulkEditModel(model);
}

void PropertyEntryWidget::setText(const QString& text)
{
    mText = text;
    updateSizeHint();
    update();
}

// Judges the typed text, not the stored one. After Escape the line edit holds the stored text
// again, so a listener needs `wasCancelled()` to tell a cancelled edit from an accepted one.
void PropertyEntryWidget::emitAccepted()
{
    if (mLineEdit->text().isEmpty())
        emit rejected();
    else
        emit accepted();
}

QSize PropertyEntryWidget::textSizeHint(const QString& text) const
{
    // Rounded up from the exact advance: eliding measures the text that way, and a rounded-down
    // width would elide a text that fits.
    const QFontMetricsF metrics(font());
    // Each square side needs 2 pixels less padding. An advance of 40.2 gives 41 + 12 = 53 with
    // both sides rounded and 51 with one square; `paintEvent` then elides at 51 - 12 + 2 = 41, so
    // the text just fits. The two formulas must change together.
    const int flat = (roundedLeft ? 0 : 1) + (roundedRight ? 0 : 1);
    return QSize(int(std::ceil(metrics.horizontalAdvance(text))) + 12 - 2 * flat, int(std::ceil(metrics.height())) + 8);
}

QSize PropertyEntryWidget::currentTextSizeHint() const
{
    return textSizeHint(mLineEdit->hasFocus() ? mLineEdit->text() : mText);
}

void PropertyEntryWidget::storeSizeHint(const QSize& hint)
{
    // Stored before `updateGeometry`, which makes the parent layout ask for `sizeHint()` again.
    mSizeHint = hint;
    fitLineEditToCompleter();
    updateGeometry();
}

void PropertyEntryWidget::updatePairedSizeHint(
    bool& guard, const std::function<int(int)>& width, PropertyEntryWidget* other)
{
    // The other entry's `updateSizeHint` may lead back here. The flag is still set then, so the
    // call returns instead of recursing without end.
    if (guard)
        return;
    guard = true;
    QSize hint = currentTextSizeHint();
    if (other)
        hint.setWidth(std::max(minimumSizeHint().width(), width(hint.width())));
    storeSizeHint(hint);
    if (other)
        other->updateSizeHint();
    guard = false;
}

void PropertyEntryWidget::updateSizeHint()
{
    QSize hint = currentTextSizeHint();
    // A long text is capped by the parent: in a parent 200 wide the hint stops at 190 and the
    // label is elided.
    if (QWidget* parent = parentWidget())
        hint.setWidth(qMin(hint.width(), parent->width() - 10));
    storeSizeHint(hint);
}

void PropertyEntryWidget::fitLineEditToCompleter()
{
    if (!mCompleter || !mCompleter->popup())
        return;
    // The column hint is -1 when the popup has no model; the line edit then keeps its geometry.
    const int width = mCompleter->popup()->sizeHintForColumn(0);
    if (width >= 1)
        mLineEdit->setGeometry(QRect(mLineEdit->pos(), QSize(width, mLineEdit->height())));
}

QColor PropertyEntryWidget::backgroundColor() const
{
    return selectionTint(palette().color(QPalette::Base), !mWatcher->equivalentObjects().isEmpty());
}

void PropertyEntryWidget::beginEditing()
{
    mCancelled = false;
    // The filter installed last runs first, so Tab, Return and Escape pressed in the popup reach
    // `eventFilter` ahead of the filters already there. Installing it again does not make it run
    // twice.
    if (mCompleter && mCompleter->popup())
        mCompleter->popup()->installEventFilter(this);
    mLineEdit->setText(mText);
    mLineEdit->show();
    mLineEdit->setFocus(Qt::OtherFocusReason);
    mLineEdit->selectAll();
    update();
}

void PropertyEntryWidget::cancelEditing()
{
    // The flag and the old text must be in place before the focus moves, because losing the focus
    // ends the edit and can raise `emitAccepted`.
    mCancelled = true;
    mLineEdit->setText(mText);
    if (QWidget* parent = parentWidget())
        parent->setFocus(Qt::OtherFocusReason);
}

void PropertyEntryWidget::hidePopup()
{
    if (mCompleter && mCompleter->popup() && mCompleter->popup()->isVisible())
        mCompleter->popup()->hide();
}

void PropertyEntryWidget::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    const Qt::FocusReason reason = event->reason();
    // Focus from the keyboard or from code starts an edit. A click is left to `mousePressEvent`,
    // and a closing popup or a reactivated window must not start one.
    if (reason != Qt::MouseFocusReason && reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
        beginEditing();
}

void PropertyEntryWidget::mousePressEvent(QMouseEvent* event)
{
    // Compares the whole button state, so a left press with another button held down does not
    // start an edit.
    if (event->buttons() == Qt::LeftButton) {
        beginEditing();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void PropertyEntryWidget::paintEvent(QPaintEvent*)
{
    const QRectF box = rect();
    QPainterPath path;
    // The square-corner rectangles overlap the rounded one; the default odd-even rule would leave
    // holes where they do.
    path.setFillRule(Qt::WindingFill);
    path.addRoundedRect(box, 4, 4);
    if (!roundedLeft)
        path.addRect(QRectF(box.left(), box.top(), box.width() - 4, box.height()));
    if (!roundedRight)
        path.addRect(QRectF(box.left() + 4, box.top(), box.width() - 4, box.height()));
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(backgroundColor());
    painter.drawPath(path);
    // The line edit draws the text while it has the focus.
    if (mLineEdit->hasFocus())
        return;
    if (mText.isEmpty()) {
        const QPixmap& cursor = editCursorPixmap();
        painter.drawPixmap((width() - cursor.width()) / 2, (height() - cursor.height()) / 2, cursor);
        return;
    }
    const int flat = (roundedLeft ? 0 : 1) + (roundedRight ? 0 : 1);
    const QString shown = fontMetrics().elidedText(mText, Qt::ElideRight, width() - 12 + 2 * flat);
    painter.setPen(palette().color(foregroundRole()));
    painter.drawText(rect(), Qt::AlignCenter, shown);
}

void PropertyEntryWidget::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // A style sheet's font arrives when the entry is first polished.
    if (event->type() == QEvent::FontChange)
        updateSizeHint();
}

bool PropertyEntryWidget::eventFilter(QObject* watched, QEvent* event)
{
    const bool ours = watched == mLineEdit || (mCompleter && watched == mCompleter->popup());
    if (!ours)
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Tab:
        case Qt::Key_Return:
        case Qt::Key_Enter:
        // Space ends the entry like Tab and Return, so it can't be typed into the text.
        case Qt::Key_Space:
            hidePopup();
            emit moveFocusForwards();
            // The key is swallowed, so Return does not raise `editingFinished` by itself; that is
            // left to the loss of focus.
            return true;
        case Qt::Key_Backtab:
            hidePopup();
            emit moveFocusBackwards();
            return true;
        case Qt::Key_Backspace:
            // Holding Backspace clears the text but stops there; moving back takes a fresh press
            // on an empty edit.
            if (!key->isAutoRepeat() && mLineEdit->text().isEmpty()) {
                hidePopup();
                emit moveFocusBackwards();
                return true;
            }
            break;
        case Qt::Key_Escape:
            hidePopup();
            cancelEditing();
            return true;
        default:
            break;
        }
    } else if (event->type() == QEvent::FocusOut && watched == mLineEdit
               && static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
        // The completion popup takes the focus only for show: the edit goes on under it.
        if (mCompleter && mCompleter->popup())
            mCompleter->popup()->removeEventFilter(this);
        mLineEdit->hide();
        update();
    }
    // A FocusOut has to go on to the line edit, which raises `editingFinished` from it.
    return QWidget::eventFilter(watched, event);
}
