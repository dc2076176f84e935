/*
 * Edits and paints the rows of a view whose model carries project objects, and shows their
 * tooltips. createEditor() gives the line edit a validator that knows the names of the sibling
 * rows. eventFilter() leads Enter, Tab, loss of focus and the hiding of a top-level editor to
 * finishEdit(), which acts once for an editor and either commits the text or closes without a
 * commit. paint() places status and badge pixmaps from the right edge inwards and leaves the
 * remaining width to the base class.
 */
#include "ManagedObjectItemDelegate.h"

#include "AudioBin/ModelHelpers.h"
#include "AudioFile.h"
#include "FileNameValidator.h"
#include "Framework/PaintedIcon.h"
#include "Framework/SelectionTint.h"
#include "Framework/WidgetUtilities.h"
#include "ManagedObjectFileMapper.h"
#include "ManagedObject.h"
#include "ManagedObjectDataSet.h"
#include "UndoManager.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFocusEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QStatusTipEvent>
#include <QTimer>
#include <QToolTip>

namespace {

// Moves the rectangle's right edge left past the pixmap and draws it there, centred vertically.
void placeAtRight(QPainter* painter, QRect& rect, const QPixmap& pixmap)
{
    // A pixmap counts device pixels while the rectangle is in logical ones: 32 pixels at ratio 2
    // take 16. With the right edge at 199 it moves to 179 and the pixmap starts at 181, so the
    // next call continues to the left of this one.
    const int width = int(pixmap.width() / pixmap.devicePixelRatio());
    const int height = int(pixmap.height() / pixmap.devicePixelRatio());
    rect.setRight(rect.right() - (width + 4));
    painter->drawPixmap(QPoint(rect.right() + 2, rect.top() + (rect.height() - height) / 2), pixmap);
}

QList<QIcon> badgeIcons(const QVariant& value)
{
    // Takes a single icon or a list. A list entry that is no icon reads as a null icon and is
    // removed at the end.
    QList<QIcon> icons;
    if (value.isNull())
        return icons;
    if (value.canConvert<QIcon>() && value.userType() != QMetaType::QVariantList)
        icons << value.value<QIcon>();
    if (value.userType() == QMetaType::QVariantList) {
        for (const QVariant& entry : value.toList())
            icons << entry.value<QIcon>();
    }
    icons.erase(std::remove_if(icons.begin(), icons.end(), [](const QIcon& icon) { return icon.isNull(); }),
                icons.end());
    return icons;
}

} // namespace

ManagedObjectItemDelegate::ManagedObjectItemDelegate(ManagedObjectDataSet* dataSet, QObject* parent)
    : QStyledItemDelegate(parent)
    , mDataSet(dataSet)
{
}

ManagedObjectItemDelegate::~ManagedObjectItemDelegate() = default;

// A null pixmap makes paint() reserve no room for a status.
QPixmap ManagedObjectItemDelegate::statusPixmap(ManagedObject*) const
{
    return QPixmap();
}

// No lines here means that helpEvent() shows the row's own tooltip alone, or leaves the event to
// the base class if there is none.
QStringList ManagedObjectItemDelegate::statusToolTipLines(ManagedObject*) const
{
    return QStringList();
}

QWidget* ManagedObjectItemDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                                 const QModelIndex& index) const
{
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    // Other kinds of editor get no validator, and eventFilter() leaves them to the base class as
    // well.
    if (auto* line = qobject_cast<QLineEdit*>(editor))
        line->setValidator(createNameValidator(index, line));
    return editor;
}

// The sibling names are collected once, when the editor opens. The validator is a child of the
// line edit and is deleted with it.
FileNameValidator* ManagedObjectItemDelegate::createNameValidator(const QModelIndex& index, QLineEdit* editor) const
{
    auto* validator = new FileNameValidator(editor);
    validator->setAllowWhitespace(mAllowWhitespace);
    validator->setEditedIndex(index);
    const ManagedObject* edited = objectFromIndex<ManagedObject>(index);
    const QModelIndex parent = index.parent();
    const QAbstractItemModel* model = index.model();
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex sibling = model->index(row, index.column(), parent);
        if (sibling == index)
            continue;
        const ManagedObject* object = objectFromIndex<ManagedObject>(sibling);
        // Names clash within one entity, and a sibling without an object blocks its name for every
        // row. If the edited row has no object itself, only siblings without one count.
        if (!object || (edited && object->entity() == edited->entity()))
            validator->addExistingName(sibling.data(Qt::EditRole).toString(), sibling);
    }
    validator->setFallbackText(index.data(Qt::EditRole).toString());
    return validator;
}

void ManagedObjectItemDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    QStyledItemDelegate::setEditorData(editor, index);
    auto* line = qobject_cast<QLineEdit*>(editor);
    if (!line || !objectFromIndex<AudioFile>(index))
        return;
    // The name without its extension is what a rename usually changes.
    QPointer<QLineEdit> guarded(line);
    // The view selects the whole text while it opens the editor, after this method has returned.
    // The zero timer runs later, from the event loop, so this selection is the one that stays.
    QTimer::singleShot(0, line, [guarded] {
        if (!guarded)
            return;
        // In "kick.wav" the last dot is at 4, so the four characters of "kick" are selected.
        const int dot = guarded->text().lastIndexOf(QLatin1Char('.'));
        guarded->setSelection(0, dot);
    });
}

bool ManagedObjectItemDelegate::eventFilter(QObject* object, QEvent* event)
{
    auto* editor = qobject_cast<QLineEdit*>(object);
    if (!editor)
        return QStyledItemDelegate::eventFilter(object, event);
    switch (event->type()) {
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Tab && key != Qt::Key_Backtab && key != Qt::Key_Return && key != Qt::Key_Enter)
            break;
        // Leaving the editor finishes the edit below, once.
        if (editor->parentWidget())
            editor->parentWidget()->setFocus(Qt::OtherFocusReason);
        else
            finishEdit(editor, Qt::OtherFocusReason);
        // The key ends here, because the base class would commit and close by itself, and on Tab
        // move on to the next item. Escape is not among these keys and still cancels through the
        // base class.
        return true;
    }
    case QEvent::FocusOut:
        finishEdit(editor, static_cast<QFocusEvent*>(event)->reason());
        return true;
    case QEvent::Hide:
        // Only an editor that is a window of its own is finished by hiding. For a child widget the
        // event goes on to the base class.
        if (editor->isWindow()) {
            finishEdit(editor, Qt::OtherFocusReason);
            return true;
        }
        break;
    default:
        break;
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

void ManagedObjectItemDelegate::finishEdit(QLineEdit* editor, Qt::FocusReason reason)
{
    // Closing the editor can take its focus or hide it, and those events lead back here. The mark
    // is set before any signal goes out, so the second call does nothing.
    if (editor->property("editFinished").toBool())
        return;
    editor->setProperty("editFinished", true);
    const QString text = editor->text().trimmed();
    if (editor->hasAcceptableInput()) {
        // While the undo manager is busy with the model, the editor closes without a commit.
        // Without a model there is nothing to wait for and the text is committed.
        Model* model = mDataSet ? mDataSet->model() : nullptr;
        if (!model || !UndoManager::instance()->isBusy(model))
            emit commitData(editor);
        emit closeEditor(editor, NoHint);
        if (editor->window() != QApplication::activeWindow() && editor->parentWidget())
            editor->parentWidget()->setFocus();
        return;
    }
    // Refused input ends in one of three ways, none of them with a commit: empty text gives a
    // status tip, a name another row holds gives a tip and the signal, and anything else just
    // closes. A clash is not reported when a popup took the focus.
    auto* validator = qobject_cast<const FileNameValidator*>(editor->validator());
    const QModelIndex existing = validator ? validator->existingIndex(text) : QModelIndex();
    if (text.isEmpty()) {
        QStatusTipEvent tip(tr("Empty input is not permitted"));
        QApplication::sendEvent(editor, &tip);
    } else if (existing.isValid() && reason != Qt::PopupFocusReason) {
        QStatusTipEvent tip(tr("%1 already exists. Please enter a different name").arg(text));
        QApplication::sendEvent(editor, &tip);
        emit duplicateEntries(validator->editedIndex(), existing);
    }
    emit closeEditor(editor, NoHint);
}

void ManagedObjectItemDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    // The base class fills the option first, as the steps below replace parts of its result. A row
    // without a detail text keeps its display text, and an icon that lists no sizes keeps the
    // decoration size already set.
    QStyledItemDelegate::initStyleOption(option, index);
    if (mDetailText) {
        const QVariant detail = index.data(DetailTextRole);
        if (detail.isValid() && !detail.isNull())
            option->text = displayText(detail, option->locale);
    }
    const QIcon icon = index.data(Qt::DecorationRole).value<QIcon>();
    if (!icon.isNull()) {
        const QList<QSize> sizes = icon.availableSizes(QIcon::Normal, QIcon::Off);
        if (!sizes.isEmpty())
            option->decorationSize = sizes.last();
    }
}

void ManagedObjectItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                      const QModelIndex& index) const
{
    // A dragged item is drawn half transparent and without status or badges. Restoring the painter
    // keeps the opacity away from the rows painted next.
    if (mDraggedItem) {
        painter->save();
        painter->setOpacity(0.5);
        QStyledItemDelegate::paint(painter, option, index);
        painter->restore();
        return;
    }
    // The filled copy serves to ask the style where the text lies. The base class fills its own
    // from the option it gets at the end.
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &item, widget);
    const QRect full = text;
    ManagedObject* object = objectFromIndex<ManagedObject>(index);
    // The status goes first and so sits rightmost in the first column, with the badges to its
    // left.
    if (object && index.column() == 0) {
        const QPixmap status = statusPixmap(object);
        if (!status.isNull())
            placeAtRight(painter, text, status);
    }
    const QIcon::Mode mode = (option.state & QStyle::State_Selected) ? QIcon::Selected : QIcon::Normal;
    QVariant badges = index.data(BadgeRole);
    // A file holding invalid objects shows that instead of the row's own badges.
    const ManagedObjectFileMapper* mapper = object ? object->fileMapper() : nullptr;
    if (mapper && !mapper->invalidObjects().isEmpty())
        badges = badgeIcon(tr("Issues Detected"), styleColor(QStringLiteral("Validation.ErrorColor")), 0, 1);
    for (const QIcon& badge : badgeIcons(badges)) {
        // The width asked for leaves 105 for the text: 95 of a text width of 200. It shrinks with
        // each pixmap placed and does not fall below 1.
        const QPixmap pixmap = bestIconPixmap(badge, QSize(qMax(1, text.width() - 105), qMax(1, text.height())), mode, QIcon::Off);
        if (!pixmap.isNull())
            placeAtRight(painter, text, pixmap);
    }
    // The base class paints last, so its rectangle has to end before the pixmaps, or the row's
    // background could cover them. One pixmap 16 wide takes 20 off the right edge.
    QStyleOptionViewItem rest = option;
    rest.rect.setRight(rest.rect.right() - (full.right() - text.right()));
    QStyledItemDelegate::paint(painter, rest, index);
}

bool ManagedObjectItemDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                          const QStyleOptionViewItem& option, const QModelIndex& index)
{
    if (!event || event->type() != QEvent::ToolTip)
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    QStringList lines;
    const QString tip = index.data(Qt::ToolTipRole).toString();
    if (!tip.isEmpty())
        lines << tip;
    if (ManagedObject* object = objectFromIndex<ManagedObject>(index))
        lines << statusToolTipLines(object);
    // With neither a tooltip nor status lines the base class decides what happens. Otherwise the
    // lines are shown together, the row's own tooltip first.
    if (lines.isEmpty())
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    QToolTip::showText(event->globalPos(), lines.join(QLatin1Char('\n')), view);
    return true;
}
