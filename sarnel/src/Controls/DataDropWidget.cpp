/*
 * Reads a file into memory and writes its path and bytes through two property accessors. Drops,
 * the file dialog and the clear command all go through setDataInMacro, which opens an undo macro
 * around setDataFromFile and cancels it when the read fails. An empty path means "clear", so a
 * cancelled dialog has to be stopped before it gets that far. Changes come back through the
 * accessors' valueChanged signals, which refresh the tool tip or repaint the widget.
 */
#include "DataDropWidget.h"

#include "EditorSettings.h"
#include "FileDialogs.h"
#include "PropertyAccessor.h"
#include "UndoMacroScope.h"

#include <QFile>
#include <QFileInfo>
#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneDragDropEvent>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QMenu>
#include <QMimeData>
#include <QRegularExpression>
#include <QUrl>

DataDropWidget::DataDropWidget(QGraphicsItem* parent)
    : QGraphicsWidget(parent)
{
    setAcceptDrops(true);
}

void DataDropWidget::setPathAccessor(PropertyAccessor* accessor)
{
    // The previous accessor is disconnected first, so that its later changes no longer touch the
    // tool tip. Passing null just detaches.
    if (mPathAccessor)
        disconnect(mPathAccessor, &PropertyAccessor::valueChanged, this, &DataDropWidget::updateToolTip);
    mPathAccessor = accessor;
    if (!accessor)
        return;
    accessor->setParent(this);
    // The signal reports later changes only, so the present path has to be shown here.
    updateToolTip();
    connect(accessor, &PropertyAccessor::valueChanged, this, &DataDropWidget::updateToolTip);
}

void DataDropWidget::setDataAccessor(PropertyAccessor* accessor)
{
    if (mDataAccessor)
        disconnect(mDataAccessor, &PropertyAccessor::valueChanged, this, &DataDropWidget::updateDisplay);
    mDataAccessor = accessor;
    if (!accessor)
        return;
    accessor->setParent(this);
    connect(accessor, &PropertyAccessor::valueChanged, this, &DataDropWidget::updateDisplay);
}

void DataDropWidget::updateToolTip()
{
    setToolTip(mPathAccessor ? mPathAccessor->value().toString() : QString());
}

void DataDropWidget::updateDisplay()
{
    update();
}

bool DataDropWidget::acceptsFile(const QString& path) const
{
    if (mFilePatterns.isEmpty())
        return true;
    const QString name = QFileInfo(path).fileName();
    for (const QString& pattern : mFilePatterns) {
        // The converted wildcard is anchored at both ends: "*.wav" takes "a.wav" but not
        // "a.wav.bak". Only the file name is matched, so folder names play no part.
        if (QRegularExpression(QRegularExpression::wildcardToRegularExpression(pattern))
                .match(name)
                .hasMatch())
            return true;
    }
    return false;
}

bool DataDropWidget::setDataFromFile(const QString& path)
{
    // Stays empty for an empty path, and writing it below is what clears the data property.
    QByteArray data;
    if (!path.isEmpty()) {
        QFile file(path);
        // The path alone would show the file as set while the effect has no data.
        if (!file.open(QIODevice::ReadOnly)) {
            qWarning("Could not read the effect data file \"%s\": %s", qUtf8Printable(path),
                qUtf8Printable(file.errorString()));
            return false;
        }
        data = file.readAll();
        // readAll reports no failure of its own and may return only part of the file, so the error
        // state is checked before either property is written.
        if (file.error() != QFileDevice::NoError) {
            qWarning("Could not read the effect data file \"%s\": %s", qUtf8Printable(path),
                qUtf8Printable(file.errorString()));
            return false;
        }
    }
    // Both writes come after the last early return, so a failed read leaves the path and the data
    // as they were. Either accessor may be absent.
    if (mPathAccessor)
        mPathAccessor->writeValue(path);
    if (mDataAccessor)
        mDataAccessor->writeValue(data);
    update();
    return true;
}

void DataDropWidget::setDataInMacro(const QString& undoText, const QString& path)
{
    // The scope must be open before the first write, so that the path and the data land in the
    // same undo step.
    UndoMacroScope macro(undoText);
    if (!setDataFromFile(path))
        macro.cancel();
}

void DataDropWidget::importData()
{
    QWidget* parent = nullptr;
    if (scene() && !scene()->views().isEmpty())
        parent = scene()->views().first();
    const QString chosen = selectOpenFileName(parent, tr("Set effect data"),
        EditorSettings::instance() ? EditorSettings::instance()->recentImportFolder() : QString(),
        mFilePatterns.join(QLatin1Char(' ')));
    // An empty name means that the dialog was cancelled. Passed on, it would clear the present
    // data.
    if (chosen.isEmpty())
        return;
    setDataInMacro(tr("Set Data"), chosen);
}

void DataDropWidget::clearData()
{
    setDataInMacro(tr("Clear Data"), QString());
}

void DataDropWidget::dragEnterEvent(QGraphicsSceneDragDropEvent* event)
{
    const QMimeData* data = event->mimeData();
    const QList<QUrl> urls = data ? data->urls() : QList<QUrl>();
    // Exactly one file is taken. toLocalFile gives an empty string for a URL that is not a local
    // file, so web links fail the next test.
    if (urls.size() == 1) {
        const QString path = urls.first().toLocalFile();
        if (!path.isEmpty() && QFileInfo(path).isAbsolute() && acceptsFile(path)) {
            event->setDropAction(Qt::CopyAction);
            event->accept();
            return;
        }
    }
    event->setDropAction(Qt::IgnoreAction);
    event->ignore();
}

void DataDropWidget::dropEvent(QGraphicsSceneDragDropEvent* event)
{
    const QList<QUrl> urls = event->mimeData() ? event->mimeData()->urls() : QList<QUrl>();
    // The first local file is used and the rest are left alone.
    for (const QUrl& url : urls) {
        if (url.isLocalFile()) {
            setDataInMacro(tr("Set Data"), url.toLocalFile());
            break;
        }
    }
    event->acceptProposedAction();
}

void DataDropWidget::mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QGraphicsWidget::mouseDoubleClickEvent(event);
        return;
    }
    event->accept();
    importData();
}

QMenu* DataDropWidget::createContextMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    connect(menu->addAction(tr("Set Data...")), &QAction::triggered, this, &DataDropWidget::importData);
    QAction* clear = menu->addAction(tr("Clear Data"));
    // Evaluated once, when the menu is built, so the menu has to be made afresh for each showing.
    // A menu made without a parent belongs to the caller.
    clear->setEnabled(mDataAccessor && !mDataAccessor->value().toByteArray().isEmpty());
    connect(clear, &QAction::triggered, this, &DataDropWidget::clearData);
    return menu;
}

void DataDropWidget::contextMenuEvent(QGraphicsSceneContextMenuEvent* event)
{
    if (!mDataAccessor) {
        // Ignoring the event lets an item underneath offer its own menu.
        event->ignore();
        return;
    }
    event->accept();
    QMenu* menu = createContextMenu(event->widget());
    menu->exec(event->screenPos());
    delete menu;
}
