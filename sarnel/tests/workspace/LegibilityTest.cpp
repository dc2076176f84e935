// Every text a designer reads in menus, popups and lists has a contrast of at least 4.5:1 against
// what is behind it, measured from the pixels of the shown widgets: the menu bars, every menu and
// submenu, the context menus of the browsers, the event editor, the deck, the mixer and the console
// pages, a combo box's list, and the console's pages themselves.
#include "WorkspaceTestSupport.h"
#include "text_contrast.h"

#include "AudioBin/ModelHelpers.h"
#include "AboutBox.h"
#include "Browser/BrowserWidget.h"
#include "Browser/FilteringTreeView.h"
#include "Console/ConsoleLineEdit.h"
#include "Console/ConsoleTextEdit.h"
#include "Console/ConsoleView.h"
#include "Console/ConsoleWidget.h"
#include "Console/LoggingWidget.h"
#include "Console/WarningsWidget.h"
#include "Controls/DialGraphicsWidget.h"
#include "Controls/NumberBoxGraphicsWidget.h"
#include "Deck/DeckControls.h"
#include "Framework/SelectionTint.h"
#include "Controls/SimpleButtonGraphicsWidget.h"
#include "Controls/SimpleLabelGraphicsItem.h"
#include "Deck/DeckWidget.h"
#include "Deck/EffectsDeckWidget.h"
#include "Deck/LoudnessMeterPanel.h"
#include "Editor/EditorContext.h"
#include "Editor/EditorViewsTabWidget.h"
#include "Editor/EventsView.h"
#include "EventEditor/AudioTrackGraphicsView.h"
#include "EventEditor/AudioTrackHeadLabel.h"
#include "EventEditor/AudioAutomationPairGraphicsWidget.h"
#include "EventEditor/AutomationLanes.h"
#include "EventEditor/BusTrackHeadGraphicsWidget.h"
#include "EventEditor/ModuleGraphicsWidget.h"
#include "EventEditor/ModuleLabelGraphicsWidget.h"
#include "EventEditor/MultiTrackBirdsEyeGraphicsView.h"
#include "EventEditor/MultiTrackItem.h"
#include "EventEditor/SoundGraphicsWidget.h"
#include "EventEditor/TrackHeadsGraphicsView.h"
#include "Model/LoudnessMeter.h"
#include "Model/MixerEffect.h"
#include "Model/Module.h"
#include "Model/AudioTrack.h"
#include "Model/Sound.h"
#include "PropertyAccessor.h"
#include "Controls/FaderBase.h"
#include "Mixer/MixerFaderGraphicsWidget.h"
#include "Mixer/MixerStripGraphicsWidget.h"
#include "Mixer/MixerDeskLayoutWidgets.h"
#include "Mixer/MixerStripSections.h"
#include "Mixer/MixerViewsTabWidget.h"
#include "Mixer/MixingDeskViewController.h"
#include "SourceControl/SourceControlWidgets.h"
#include "Workspace/PreferencesDialog.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QLineEdit>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QAbstractTextDocumentLayout>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QComboBox>
#include <QTest>
#include <QDialog>
#include <QVBoxLayout>
#include <QElapsedTimer>
#include <QGraphicsView>
#include <QHash>
#include <QTabBar>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTimer>
#include <QWindow>

#include <cmath>
#include <cstdio>
#include <functional>

namespace zevo_test_paths {
extern const char EXAMPLE_PROJECT_PATH[];
extern const char SCREENSHOT_FOLDER[];
}

namespace {

constexpr double kLeastContrast = 4.5;

using ZevoTest::contrast;

// The contrast of the text in the rectangle against its background: the background is the
// rectangle's most frequent colour, the text the colour furthest from it among those that
// cover at least the given number of pixels (the cores of the glyphs: more than one where icons
// may share the rectangle). A rectangle of one colour reads 1.
double textContrast(const QImage& image, const QRect& area, int leastPixels = 3, QString* colours = nullptr)
{
    const QRect rect = area & image.rect();
    QHash<QRgb, int> counts;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            ++counts[image.pixel(x, y) | 0xff000000u];
    QRgb background = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            background = it.key();
        }
    }
    double best = 1.0;
    QRgb text = background;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() >= leastPixels && contrast(QColor(background), QColor(it.key())) > best) {
            best = contrast(QColor(background), QColor(it.key()));
            text = it.key();
        }
    }
    if (colours)
        *colours = QStringLiteral("%1 on %2").arg(QColor(text).name(), QColor(background).name());
    return best;
}

struct Reading
{
    QString what;
    double ratio;
};

// The widgets' texts as the test met them, for the report and the checks.
// Makes `target` the menu's active row by the keyboard, as a designer stepping through it does; the pointer
// cannot do it here (the offscreen platform moves its cursor without sending the menu a move).
bool activateByKeys(QMenu* menu, QAction* target)
{
    for (int step = 0; step <= 2 * menu->actions().size() && menu->activeAction() != target; ++step)
        QTest::keyClick(menu, Qt::Key_Down);
    return menu->activeAction() == target;
}

class Readings
{
public:
    void add(const QString& what, double ratio) { mReadings.append({ what, ratio }); }

    // Each row of the menu with a text, the check or icon column left out; the highlighted row
    // as well, after the pointer moved onto the first enabled row.
    void addMenu(const QString& name, QMenu* menu)
    {
        bool icons = false;
        for (QAction* action : menu->actions())
            icons = icons || !action->icon().isNull() || action->isCheckable();
        const int left = icons ? 44 : 16;
        const QImage shot = menu->grab().toImage();
        QAction* first = nullptr;
        double worst = 100.0;
        QString worstRow;
        int rows = 0;
        for (QAction* action : menu->actions()) {
            if (!action->isVisible() || action->isSeparator() || action->text().isEmpty())
                continue;
            const QRect row = menu->actionGeometry(action).adjusted(left, 0, -8, 0);
            const double ratio = textContrast(shot, row);
            ++rows;
            if (ratio < worst) {
                worst = ratio;
                worstRow = QString(action->text()).remove(QLatin1Char('&'));
            }
            if (!first && action->isEnabled() && !action->menu())
                first = action;
        }
        if (rows == 0)
            return;
        add(QStringLiteral("%1 (%2 rows, lowest: \"%3\")").arg(name).arg(rows).arg(worstRow), worst);
        if (first) {
            if (!activateByKeys(menu, first)) {
                add(QStringLiteral("%1: its first row could not be highlighted").arg(name), 0.0);
                return;
            }
            const QImage lit = menu->grab().toImage();
            add(QStringLiteral("%1, highlighted \"%2\"").arg(name, QString(first->text()).remove(QLatin1Char('&'))),
                textContrast(lit, menu->actionGeometry(first).adjusted(left, 0, -8, 0)));
        }
    }

    // Each shown row of the item view.
    void addRows(const QString& name, QAbstractItemView* view)
    {
        const QImage shot = view->viewport()->grab().toImage();
        double worst = 100.0;
        int rows = 0;
        for (int row = 0; row < view->model()->rowCount(view->rootIndex()); ++row) {
            const QRect rect = view->visualRect(view->model()->index(row, 0, view->rootIndex()));
            if (!rect.isValid() || !view->viewport()->rect().intersects(rect))
                continue;
            worst = std::min(worst, textContrast(shot, rect));
            ++rows;
        }
        if (rows > 0)
            add(QStringLiteral("%1 (%2 rows)").arg(name).arg(rows), worst);
    }

    // Each shown block of text of a text view, at the place its layout gives it.
    void addText(const QString& name, QTextEdit* view)
    {
        const QImage shot = view->viewport()->grab().toImage();
        QAbstractTextDocumentLayout* layout = view->document()->documentLayout();
        const QPoint scrolled(view->horizontalScrollBar()->value(), view->verticalScrollBar()->value());
        double worst = 100.0;
        int blocks = 0;
        for (QTextBlock block = view->document()->begin(); block.isValid(); block = block.next()) {
            if (block.text().trimmed().isEmpty())
                continue;
            const QRect rect = layout->blockBoundingRect(block).toAlignedRect().translated(-scrolled);
            if (!shot.rect().contains(rect))
                continue;
            // A text view holds no icons: a single glyph's core may be one pixel.
            worst = std::min(worst, textContrast(shot, rect, 1));
            ++blocks;
        }
        add(QStringLiteral("%1 (%2 blocks of text)").arg(name).arg(blocks), blocks ? worst : 1.0);
    }

    // Runs what opens a popup (which may wait in the popup's own event loop), measures the
    // popup once it shows and closes it with Escape. False when no popup showed.
    bool addPopup(const QString& name, const std::function<void()>& open, const QString& screenshot = QString())
    {
        bool seen = false;
        QTimer poll;
        poll.setInterval(20);
        QElapsedTimer clock;
        clock.start();
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* popup = QApplication::activePopupWidget();
            if (popup && popup->isVisible() && !seen) {
                seen = true;
                poll.stop();
                measurePopup(name, popup, screenshot);
                QTest::keyClick(QApplication::activePopupWidget() ? QApplication::activePopupWidget() : popup,
                    Qt::Key_Escape);
            } else if (clock.elapsed() > 10000) {
                poll.stop();
            }
        });
        poll.start();
        open();
        // What was seen is checked below; the wait ends either way.
        (void)QTest::qWaitFor([&] { return seen || !poll.isActive(); }, 10000);
        poll.stop();
        while (QWidget* left = QApplication::activePopupWidget())
            left->close();
        if (!seen)
            add(name + QStringLiteral(": no popup showed"), 0.0);
        return seen;
    }

    const QList<Reading>& all() const { return mReadings; }

private:
    void measurePopup(const QString& name, QWidget* popup, const QString& screenshot)
    {
        if (!screenshot.isEmpty())
            popup->grab().save(QDir(QString::fromUtf8(zevo_test_paths::SCREENSHOT_FOLDER)).filePath(screenshot));
        if (auto* menu = qobject_cast<QMenu*>(popup)) {
            addMenu(name, menu);
            return;
        }
        if (auto* view = popup->findChild<QAbstractItemView*>()) {
            addRows(name, view);
            return;
        }
        add(name + QStringLiteral(": a popup of no known kind"), 0.0);
    }

    QList<Reading> mReadings;
};

// A right click at the point of the widget, through its window as the platform delivers it, so
// that the window makes the context-menu event.
void rightClick(QWidget* widget, const QPoint& at)
{
    QWidget* window = widget->window();
    const QPoint inWindow = widget->mapTo(window, at);
    QTest::mousePress(window->windowHandle(), Qt::RightButton, Qt::NoModifier, inWindow);
    QTest::mouseRelease(window->windowHandle(), Qt::RightButton, Qt::NoModifier, inWindow);
}

void leftClick(QWidget* widget, const QPoint& at)
{
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, at);
}

// The first row of the tree below the parent whose text is the name, searched depth first.
QModelIndex findRow(QAbstractItemModel* model, const QString& name, const QModelIndex& parent = QModelIndex())
{
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex index = model->index(row, 0, parent);
        if (index.data().toString() == name)
            return index;
        const QModelIndex below = findRow(model, name, index);
        if (below.isValid())
            return below;
    }
    return QModelIndex();
}

// The rectangle of the item, in its own coordinates, as it shows in the view's viewport.
QRect inViewport(QGraphicsView* view, const QGraphicsItem* item, const QRectF& local)
{
    return view->mapFromScene(item->mapToScene(local)).boundingRect() & view->viewport()->rect();
}

// The shown view of the item's scene.
QGraphicsView* shownViewOf(const QGraphicsItem* item)
{
    if (!item->scene())
        return nullptr;
    for (QGraphicsView* view : item->scene()->views()) {
        if (view->isVisible())
            return view;
    }
    return nullptr;
}

// The item brought into its view and grabbed as the view shows it; the item's rectangle into `area`.
QImage grabItem(const QGraphicsItem* item, QRect* area)
{
    QGraphicsView* view = shownViewOf(item);
    if (!view)
        return QImage();
    view->ensureVisible(item, 0, 0);
    *area = inViewport(view, item, item->boundingRect());
    return view->viewport()->grab().toImage();
}

// The widgets found under the parent that are shown, in the order of finding.
template <typename T> QList<T*> shownItemsOf(QWidget* parent)
{
    QList<T*> found;
    for (QGraphicsView* view : parent->findChildren<QGraphicsView*>()) {
        if (!view->isVisible() || !view->scene())
            continue;
        for (QGraphicsItem* item : view->scene()->items()) {
            QGraphicsObject* object = item->toGraphicsObject();
            if (T* typed = object ? qobject_cast<T*>(object) : nullptr; typed && typed->isVisible() && !found.contains(typed))
                found.append(typed);
        }
    }
    return found;
}

// Crops laid out one below the other, for the screenshots of a widget in its states.
void saveStack(const QList<QImage>& crops, const QString& name)
{
    int width = 0;
    int height = 0;
    for (const QImage& crop : crops) {
        width = std::max(width, crop.width());
        height += crop.height() + 4;
    }
    QImage sheet(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32);
    sheet.fill(QColor(0x41, 0x45, 0x45));
    QPainter painter(&sheet);
    int y = 0;
    for (const QImage& crop : crops) {
        painter.drawImage(0, y, crop);
        y += crop.height() + 4;
    }
    painter.end();
    sheet.save(QDir(QString::fromUtf8(zevo_test_paths::SCREENSHOT_FOLDER)).filePath(name));
}

class LegibilityTest : public WorkspaceWindowTest
{
protected:
    WorkspaceWindowController* openExample()
    {
        const QString projectFolder = QDir(folder.path()).filePath(QStringLiteral("Example"));
        if (!copyFolder(QString::fromUtf8(zevo_test_paths::EXAMPLE_PROJECT_PATH), projectFolder))
            return nullptr;
        return adopt(new WorkspaceDataSet(QDir(projectFolder).filePath(QStringLiteral("Example.kavro")), nullptr));
    }

    // Every menu of the window's menu bar opened by a click on its title, each submenu by the
    // pointer on its row and the Right key; the bar's own titles too.
    void readMenuBar(const QString& windowName, QMainWindow* window)
    {
        QMenuBar* bar = window->menuBar();
        const QImage titles = bar->grab().toImage();
        double worst = 100.0;
        for (QAction* action : bar->actions()) {
            if (action->isVisible() && !action->text().isEmpty())
                worst = std::min(worst, textContrast(titles, bar->actionGeometry(action)));
        }
        readings.add(windowName + QStringLiteral(": menu bar titles"), worst);
        for (QAction* action : bar->actions()) {
            if (!action->menu() || !action->isVisible())
                continue;
            const QString title = QString(action->text()).remove(QLatin1Char('&'));
            const QString name = windowName + QStringLiteral(": ") + title + QStringLiteral(" menu");
            QMenu* menu = action->menu();
            leftClick(bar, bar->actionGeometry(action).center());
            if (!QTest::qWaitFor([&] { return menu->isVisible(); }, 2000)) {
                readings.add(name + QStringLiteral(": did not open"), 0.0);
                continue;
            }
            if (title == QLatin1String("File") && windowName == QLatin1String("Event Editor"))
                menu->grab().save(QDir(QString::fromUtf8(zevo_test_paths::SCREENSHOT_FOLDER)).filePath(QStringLiteral("menu_file.png")));
            readings.addMenu(name, menu);
            // Menus may rebuild their rows as they show: the rows and submenus are held weakly.
            QList<QPointer<QAction>> items;
            for (QAction* item : menu->actions())
                items.append(item);
            for (const QPointer<QAction>& item : items) {
                QPointer<QMenu> submenu = item ? item->menu() : nullptr;
                if (!submenu || !item->isVisible() || !item->isEnabled() || !menu->isVisible())
                    continue;
                const QString row = name + QStringLiteral(" > ") + QString(item->text()).remove(QLatin1Char('&'));
                // Right opens the highlighted row's submenu.
                if (activateByKeys(menu, item) && submenu && !submenu->isVisible())
                    QTest::keyClick(menu, Qt::Key_Right);
                if (QTest::qWaitFor([&] { return !submenu || submenu->isVisible(); }, 2000) && submenu)
                    readings.addMenu(row, submenu);
                else
                    readings.add(row + QStringLiteral(": did not open"), 0.0);
                if (submenu && submenu->isVisible())
                    QTest::keyClick(submenu, Qt::Key_Left);
            }
            QTest::keyClick(menu, Qt::Key_Escape);
            EXPECT_TRUE(QTest::qWaitFor([&] { return !menu->isVisible(); }, 1000)) << name.toStdString();
            while (QWidget* popup = QApplication::activePopupWidget())
                popup->close();
        }
        // Menus left by the keyboard leave the last of them the active window on the offscreen platform, where no
        // window manager hands the activation back: the window takes it again, as a desktop gives it back.
        QApplication::setActiveWindow(window);
        EXPECT_TRUE(QTest::qWaitForWindowActive(window)) << windowName.toStdString();
    }

    // The example's event opened from the Events browser in the editor window, and the view of
    // its tracks once it shows.
    AudioTrackGraphicsView* openEvent(WorkspaceWindow* editor, const QString& eventName)
    {
        auto* events = qobject_cast<EventsView*>(editor->centralWidget());
        if (!events)
            return nullptr;
        QTabWidget* tabs = events->tabWidget();
        BrowserWidget* eventsPage = events->eventsTree();
        leftClick(tabs->tabBar(), tabs->tabBar()->tabRect(tabs->indexOf(eventsPage)).center());
        FilteringTreeView* eventsTree = eventsPage->treeView();
        eventsTree->expandAll();
        const QModelIndex row = findRow(eventsTree->model(), eventName);
        if (!row.isValid())
            return nullptr;
        eventsTree->scrollTo(row);
        leftClick(eventsTree->viewport(), eventsTree->visualRect(row).center());
        if (!QTest::qWaitFor([&] { return events->editorTabWidget()->tabText(0) == eventName; }, 5000))
            return nullptr;
        AudioTrackGraphicsView* tracks = nullptr;
        // The caller checks the view it gets back.
        (void)QTest::qWaitFor([&] {
            for (AudioTrackGraphicsView* view : editor->findChildren<AudioTrackGraphicsView*>())
                tracks = view->isVisible() ? view : tracks;
            return tracks != nullptr;
        }, 5000);
        return tracks;
    }

    // The action of the window's menu bar: the menu's title and the action's text, without mnemonics.
    static QAction* menuAction(QMainWindow* window, const QString& menuTitle, const QString& text)
    {
        for (QAction* title : window->menuBar()->actions()) {
            if (!title->menu() || QString(title->text()).remove(QLatin1Char('&')) != menuTitle)
                continue;
            for (QAction* action : title->menu()->actions()) {
                if (QString(action->text()).remove(QLatin1Char('&')) == text)
                    return action;
            }
        }
        return nullptr;
    }

    // Triggers the action that runs a modal dialog, reads the dialog once it shows and closes it.
    // False when no dialog of the kind showed.
    template <typename Dialog> bool readModalDialog(QAction* action, const std::function<void(Dialog*)>& read)
    {
        bool done = false;
        QTimer poll;
        poll.setInterval(20);
        QElapsedTimer clock;
        clock.start();
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* dialog = dynamic_cast<Dialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible()) {
                if (clock.elapsed() > 10000)
                    poll.stop();
                return;
            }
            poll.stop();
            read(dialog);
            dialog->reject();
            done = true;
        });
        poll.start();
        QTimer::singleShot(0, action, &QAction::trigger);
        return QTest::qWaitFor([&] { return done && !QApplication::activeModalWidget(); }, 20000);
    }

    // Each shown label, button, box and item view below the parent, read from the grab of the
    // dialog, named after the page.
    void readWidgets(QDialog* dialog, QWidget* parent, const QString& page)
    {
        const QImage shot = dialog->grab().toImage();
        const auto read = [&](QWidget* widget, const QString& text, const QRect& local) {
            if (!widget->isVisible() || text.trimmed().isEmpty() || local.isEmpty())
                return;
            const QRect area(widget->mapTo(dialog, local.topLeft()), local.size());
            readings.add(QStringLiteral("%1: %2 \"%3\"%4")
                             .arg(page, QString::fromLatin1(widget->metaObject()->className()), text,
                                 widget->isEnabled() ? QString() : QStringLiteral(" (disabled)")),
                textContrast(shot, area));
        };
        for (QLabel* label : parent->findChildren<QLabel*>()) {
            if (label->pixmap(Qt::ReturnByValue).isNull())
                read(label, label->text(), label->contentsRect());
        }
        for (QPushButton* button : parent->findChildren<QPushButton*>())
            read(button, button->text(), button->rect().adjusted(3, 3, -3, -3));
        for (QCheckBox* box : parent->findChildren<QCheckBox*>()) {
            QStyleOptionButton option;
            option.initFrom(box);
            option.text = box->text();
            read(box, box->text(), box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box));
        }
        for (QRadioButton* button : parent->findChildren<QRadioButton*>()) {
            QStyleOptionButton option;
            option.initFrom(button);
            option.text = button->text();
            read(button, button->text(), button->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, button));
        }
        for (QComboBox* box : parent->findChildren<QComboBox*>())
            read(box, box->currentText(), box->rect().adjusted(3, 3, -20, -3));
        for (QAbstractSpinBox* box : parent->findChildren<QAbstractSpinBox*>())
            read(box, box->text(), box->rect().adjusted(3, 3, -18, -3));
        for (QLineEdit* edit : parent->findChildren<QLineEdit*>()) {
            if (!qobject_cast<QAbstractSpinBox*>(edit->parentWidget()) && !qobject_cast<QComboBox*>(edit->parentWidget()))
                read(edit, edit->text(), edit->rect().adjusted(3, 3, -3, -3));
        }
        for (QAbstractItemView* view : parent->findChildren<QAbstractItemView*>()) {
            if (auto* text = qobject_cast<QTextEdit*>(view->parentWidget())) {
                Q_UNUSED(text);
                continue;
            }
            if (view->isVisible() && view->model() && view->model()->rowCount(view->rootIndex()) > 0
                && !qobject_cast<QComboBox*>(view->parentWidget()))
                readings.addRows(page + QStringLiteral(": list"), view);
        }
        for (QTextEdit* text : parent->findChildren<QTextEdit*>()) {
            if (text->isVisible() && !text->document()->isEmpty())
                readings.addText(page + QStringLiteral(": text"), text);
        }
    }

    // Every text the window shows, read from one grab of the window as a designer sees it: the
    // painted labels and number boxes of its graphics views where they show in their viewports,
    // and its labels, buttons and tabs. Each reading is named after the item's parent and text.
    // With an item given, only the labels of that item and below it.
    void readWindow(QWidget* window, const QString& name, const QString& screenshot = QString(), QGraphicsItem* within = nullptr)
    {
        const QImage shot = window->grab().toImage();
        if (!screenshot.isEmpty())
            shot.save(QDir(QString::fromUtf8(zevo_test_paths::SCREENSHOT_FOLDER)).filePath(screenshot));
        const auto className = [](const QObject* object) {
            return object ? QString::fromLatin1(object->metaObject()->className()) : QStringLiteral("scene");
        };
        QList<QImage> low;
        for (QGraphicsView* view : window->findChildren<QGraphicsView*>()) {
            // The tracks' overview shares the track view's scene but draws only the items' own
            // miniatures, no label (OverviewShowsTheSoundsWithoutTheirTitles): no text to read there.
            if (!view->isVisible() || !view->scene() || view->inherits("MultiTrackBirdsEyeGraphicsView"))
                continue;
            const QRect shown(view->viewport()->mapTo(window, QPoint(0, 0)), view->viewport()->size());
            for (QGraphicsItem* item : view->scene()->items()) {
                QGraphicsObject* object = item->toGraphicsObject();
                auto* label = object ? qobject_cast<SimpleLabelGraphicsItem*>(object) : nullptr;
                if (!label || !label->isVisible() || label->shownText().trimmed().isEmpty() || label->effectiveOpacity() < 0.5
                    || (within && label != within && !within->isAncestorOf(label)))
                    continue;
                QRectF text = label->textRect();
                if (label->orientation() != SimpleLabelGraphicsItem::Vertical) {
                    text = QFontMetricsF(label->labelFont())
                               .boundingRect(text, int(label->alignment) | Qt::TextSingleLine, label->shownText())
                               .adjusted(-1, 0, 1, 0) & text;
                }
                const QRect area = inViewport(view, label, text).translated(shown.topLeft()) & shown;
                if (area.width() < 3 || area.height() < 3)
                    continue;
                QGraphicsObject* parent = label->parentObject();
                while (parent && QString::fromLatin1(parent->metaObject()->className()).startsWith(QLatin1String("QGraphics")))
                    parent = parent->parentObject();
                QString colours;
                const double ratio = textContrast(shot, area, 3, &colours);
                if (ratio < kLeastContrast)
                    low.append(shot.copy(area.adjusted(-6, -6, 6, 6)).scaled(area.width() * 3 + 36, area.height() * 3 + 36));
                readings.add(QStringLiteral("%1: %2 in %3 in %4 \"%5\" (%6)")
                                 .arg(name, className(label), className(parent), className(view), label->shownText(), colours),
                    ratio);
            }
        }
        for (QWidget* widget : within ? QList<QWidget*>() : window->findChildren<QWidget*>()) {
            if (!widget->isVisible() || widget->window() != window)
                continue;
            QString text;
            QRect local;
            if (auto* label = qobject_cast<QLabel*>(widget); label && label->pixmap(Qt::ReturnByValue).isNull()) {
                text = label->text();
                local = label->contentsRect();
            } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
                text = button->text();
                local = button->rect().adjusted(2, 2, -2, -2);
                // Buttons whose text is painted into their icon: the transport's modes and the status bar's indicators.
                if (text.isEmpty() && !button->icon().isNull()
                    && (widget->parentWidget()->inherits("TimeCodeWidget") || widget->parentWidget()->inherits("StatusBarIndicator")))
                    text = button->toolTip().isEmpty() ? QStringLiteral("icon text") : button->toolTip();
            } else if (auto* edit = qobject_cast<QLineEdit*>(widget); edit && !qobject_cast<QComboBox*>(edit->parentWidget())) {
                text = edit->text();
                local = edit->rect().adjusted(2, 2, -2, -2);
            } else if (auto* box = qobject_cast<QComboBox*>(widget)) {
                text = box->currentText();
                local = box->rect().adjusted(3, 3, -18, -3);
            } else if (auto* bar = qobject_cast<QProgressBar*>(widget)) {
                text = bar->text();
                local = bar->rect().adjusted(2, 2, -2, -2);
            } else if (widget->inherits("ParameterRulerWidget")) {
                // The figures stand in the ruler's lower part, below the coarse ticks.
                text = QStringLiteral("ruler figures");
                local = QRect(0, widget->height() / 2 - 2, widget->width(), widget->height() / 2);
            } else if (auto* tabs = qobject_cast<QTabBar*>(widget)) {
                for (int tab = 0; tab < tabs->count(); ++tab) {
                    const QRect rect(tabs->mapTo(window, tabs->tabRect(tab).topLeft()), tabs->tabRect(tab).size());
                    if (!tabs->tabText(tab).isEmpty())
                        readings.add(QStringLiteral("%1: tab \"%2\"%3").arg(name, tabs->tabText(tab),
                                         tab == tabs->currentIndex() ? QStringLiteral(" (current)") : QString()),
                            textContrast(shot, rect.adjusted(4, 3, -4, -3)));
                }
                continue;
            }
            if (text.trimmed().isEmpty() || local.isEmpty())
                continue;
            const QRect area = QRect(widget->mapTo(window, local.topLeft()), local.size()) & window->rect();
            QString colours;
            const double ratio = textContrast(shot, area, 3, &colours);
            if (ratio < kLeastContrast)
                low.append(shot.copy(area.adjusted(-6, -6, 6, 6)).scaled(area.width() * 3 + 36, area.height() * 3 + 36));
            readings.add(QStringLiteral("%1: %2 \"%3\"%4 (%5)").arg(name, className(widget), text,
                             widget->isEnabled() ? QString() : QStringLiteral(" (disabled)"), colours),
                ratio);
        }
        // The texts below the least contrast, enlarged, for a designer to look at.
        if (!screenshot.isEmpty() && !low.isEmpty())
            saveStack(low, QString(screenshot).replace(QLatin1String(".png"), QLatin1String("_low.png")));
    }

    // The report: every reading with its figure, also when the walk stopped early.
    void TearDown() override
    {
        for (const Reading& reading : readings.all())
            std::printf("contrast %6.2f:1  %s\n", reading.ratio, qPrintable(reading.what));
        std::fflush(stdout);
        WorkspaceWindowTest::TearDown();
    }

    Readings readings;
};

} // namespace

// A control the tool disables tells so by its text, which still reads at 4.5:1 on the window and in a
// box; the style sheet's one text colour for every widget painted disabled fields as live ones.
TEST(DisabledControlsTest, DisabledTextsLookDisabledAndStayLegible)
{
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* label = new QLabel(QStringLiteral("Streaming buffer size"));
    auto* edit = new QLineEdit(QStringLiteral("Buffer 64 KB"));
    auto* box = new QCheckBox(QStringLiteral("Stream from disk"));
    auto* combo = new QComboBox;
    combo->addItem(QStringLiteral("Compressed sample"));
    for (QWidget* widget : std::initializer_list<QWidget*> { label, edit, box, combo })
        layout->addWidget(widget);
    dialog.resize(320, 160);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    const auto textColourOf = [&](QWidget* widget, const QRect& local, double* ratio) {
        const QImage shot = dialog.grab().toImage();
        QString colours;
        *ratio = textContrast(shot, QRect(widget->mapTo(&dialog, local.topLeft()), local.size()), 3, &colours);
        return colours.section(QLatin1Char(' '), 0, 0);
    };
    struct Case
    {
        QWidget* widget;
        QRect area;
    };
    const Case cases[] = { { label, label->contentsRect() }, { edit, edit->rect().adjusted(3, 3, -3, -3) },
        { box, box->rect().adjusted(20, 2, -2, -2) }, { combo, combo->rect().adjusted(3, 3, -20, -3) } };
    for (const Case& each : cases) {
        double live = 0.0;
        double disabled = 0.0;
        each.widget->setEnabled(true);
        const QString liveColour = textColourOf(each.widget, each.area, &live);
        each.widget->setEnabled(false);
        const QString disabledColour = textColourOf(each.widget, each.area, &disabled);
        const char* name = each.widget->metaObject()->className();
        EXPECT_NE(liveColour, disabledColour) << name << ": a disabled text looks like a live one";
        EXPECT_GE(live, kLeastContrast) << name << " " << qPrintable(liveColour);
        EXPECT_GE(disabled, kLeastContrast) << name << " disabled " << qPrintable(disabledColour);
    }
}

TEST_F(LegibilityTest, EveryMenuPopupAndListReadsAtFourAndAHalfToOne)
{
    WorkspaceWindowController* project = openExample();
    ASSERT_NE(project, nullptr);
    ASSERT_NE(project->workspace(), nullptr);
    WorkspaceWindow* editor = project->windows().first();
    ASSERT_TRUE(QTest::qWaitForWindowActive(editor));
    editor->resize(1400, 900);
    auto* events = qobject_cast<EventsView*>(editor->centralWidget());
    ASSERT_NE(events, nullptr);

    // The browsers: each tab's tree and the context menu of its first row.
    QTabWidget* tabs = events->tabWidget();
    for (int tab = 0; tab < tabs->count(); ++tab) {
        leftClick(tabs->tabBar(), tabs->tabBar()->tabRect(tab).center());
        ASSERT_EQ(tabs->currentIndex(), tab);
        auto* page = qobject_cast<BrowserWidget*>(tabs->currentWidget());
        if (!page)
            continue;
        FilteringTreeView* tree = page->treeView();
        tree->expandAll();
        EXPECT_TRUE(QTest::qWaitFor([&] { return tree->isVisible(); }, 1000));
        const QString name = QStringLiteral("%1 browser").arg(tabs->tabText(tab));
        readings.addRows(name, tree);
        const QModelIndex first = tree->model()->index(0, 0);
        if (!first.isValid())
            continue;
        leftClick(tree->viewport(), tree->visualRect(first).center());
        readings.addPopup(name + QStringLiteral(" context menu"),
            [&] { rightClick(tree->viewport(), tree->visualRect(first).center()); });
    }

    // An event opened from the Events browser: the editor's and the deck's context menus.
    BrowserWidget* eventsPage = events->eventsTree();
    ASSERT_NE(eventsPage, nullptr);
    leftClick(tabs->tabBar(), tabs->tabBar()->tabRect(tabs->indexOf(eventsPage)).center());
    FilteringTreeView* eventsTree = eventsPage->treeView();
    eventsTree->expandAll();
    const QModelIndex engine = findRow(eventsTree->model(), QStringLiteral("Engine"));
    ASSERT_TRUE(engine.isValid());
    eventsTree->scrollTo(engine);
    leftClick(eventsTree->viewport(), eventsTree->visualRect(engine).center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return events->editorTabWidget()->tabText(0) == QLatin1String("Engine"); }, 5000))
        << events->editorTabWidget()->tabText(0).toStdString();
    AudioTrackGraphicsView* tracks = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (AudioTrackGraphicsView* view : editor->findChildren<AudioTrackGraphicsView*>())
            tracks = view->isVisible() ? view : tracks;
        return tracks != nullptr;
    }, 5000)) << editor->findChildren<AudioTrackGraphicsView*>().size();
    // A click on the first of the editor's items in view: a track, a sound or a lane.
    QPoint onItem(-1, -1);
    for (QGraphicsItem* item : tracks->items(tracks->viewport()->rect())) {
        auto* multiTrackItem = item->toGraphicsObject() ? qobject_cast<MultiTrackItem*>(item->toGraphicsObject()) : nullptr;
        if (multiTrackItem && multiTrackItem->isVisible()) {
            const QRect shown = tracks->mapFromScene(multiTrackItem->sceneBoundingRect()).boundingRect() & tracks->viewport()->rect();
            if (!shown.isEmpty())
                onItem = shown.center();
        }
    }
    ASSERT_NE(onItem, QPoint(-1, -1));
    readings.addPopup(QStringLiteral("Event editor tracks context menu"), [&] { rightClick(tracks->viewport(), onItem); });
    const QList<DeckWidget*> decks = editor->findChildren<DeckWidget*>();
    DeckWidget* deck = nullptr;
    for (DeckWidget* candidate : decks)
        deck = deck ? deck : (candidate->isVisible() ? candidate : nullptr);
    ASSERT_NE(deck, nullptr);
    QGraphicsView* deckView = deck->findChild<QGraphicsView*>();
    ASSERT_NE(deckView, nullptr);
    // A dial of the deck: its property menu.
    QPoint onDial(-1, -1);
    for (QGraphicsItem* item : deckView->items(deckView->viewport()->rect())) {
        auto* dial = item->toGraphicsObject() ? qobject_cast<DialGraphicsWidget*>(item->toGraphicsObject()) : nullptr;
        if (dial && dial->isVisible() && onDial == QPoint(-1, -1))
            onDial = deckView->mapFromScene(dial->sceneBoundingRect().center());
    }
    ASSERT_NE(onDial, QPoint(-1, -1));
    readings.addPopup(QStringLiteral("Deck dial context menu"), [&] { rightClick(deckView->viewport(), onDial); });

    // A combo box's list: the first shown one of the editor window.
    QComboBox* combo = nullptr;
    for (QComboBox* candidate : editor->findChildren<QComboBox*>())
        combo = combo ? combo : (candidate->isVisible() && candidate->count() > 1 ? candidate : nullptr);
    ASSERT_NE(combo, nullptr);
    readings.addPopup(QStringLiteral("Combo box list (%1)").arg(combo->objectName().isEmpty() ? combo->currentText() : combo->objectName()),
        [&] { leftClick(combo, combo->rect().center()); }, QStringLiteral("menu_combo_list.png"));

    readMenuBar(QStringLiteral("Event Editor"), editor);

    // The mixer window, by its shortcut: a strip's context menu and the window's menus.
    QTest::keySequence(QApplication::focusWidget() ? QApplication::focusWidget() : editor, QKeySequence(Qt::CTRL | Qt::Key_2));
    ASSERT_EQ(project->windows(WorkspaceWindow::Mixer).size(), 1);
    WorkspaceWindow* mixer = project->windows(WorkspaceWindow::Mixer).first();
    ASSERT_TRUE(QTest::qWaitForWindowActive(mixer));
    mixer->resize(1400, 860);
    MixingDeskViewController* desk = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (MixingDeskViewController* shown : mixer->findChildren<MixingDeskViewController*>())
            desk = shown->isVisible() && !shown->allStripWidgets().isEmpty() ? shown : desk;
        return desk != nullptr;
    }, 5000));
    MixerStripGraphicsWidget* strip = desk->allStripWidgets().first();
    const QPoint stripAt = desk->view()->mapFromScene(strip->mapToScene(strip->boundingRect().center()));
    readings.addPopup(QStringLiteral("Mixer strip context menu"), [&] { rightClick(desk->view()->viewport(), stripAt); });
    readMenuBar(QStringLiteral("Mixer"), mixer);

    // The console window: its three pages, a typed line echoed, and the text pages' context menu.
    QTest::keySequence(QApplication::focusWidget() ? QApplication::focusWidget() : mixer, QKeySequence(Qt::CTRL | Qt::Key_0));
    QList<WorkspaceWindow*> consoles;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        consoles = project->windows(WorkspaceWindow::Console);
        return !consoles.isEmpty() && consoles.first()->isVisible();
    }, 5000));
    auto* console = qobject_cast<ConsoleView*>(consoles.first()->centralWidget());
    ASSERT_NE(console, nullptr);
    consoles.first()->resize(900, 600);
    console->terminal()->inputLine()->setFocus();
    QTest::keyClicks(console->terminal()->inputLine(), QStringLiteral("1 + 2"));
    QTest::keyClick(console->terminal()->inputLine(), Qt::Key_Return);
    QTest::qWait(200);
    readings.addText(QStringLiteral("Console terminal"), console->terminal()->outputView());
    readings.addPopup(QStringLiteral("Console terminal context menu"), [&] {
        rightClick(console->terminal()->outputView()->viewport(), QPoint(30, 10));
    });
    // The validation and log pages, each by a click on its tab.
    const struct
    {
        QTextEdit* view;
        QString name;
    } pages[] = { { console->warnings()->issueView(), QStringLiteral("Console validation page") },
        { console->logging()->messageView(), QStringLiteral("Console log page") } };
    for (const auto& page : pages) {
        QTabBar* bar = console->pages()->tabBar();
        for (int tab = 0; tab < bar->count(); ++tab) {
            if (console->pages()->widget(tab)->isAncestorOf(page.view))
                leftClick(bar, bar->tabRect(tab).center());
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return page.view->isVisible(); }, 2000)) << page.name.toStdString();
        readings.addText(page.name, page.view);
        readings.addPopup(page.name + QStringLiteral(" context menu"), [&] { rightClick(page.view->viewport(), QPoint(30, 10)); });
    }
    readMenuBar(QStringLiteral("Console"), consoles.first());

    ASSERT_GT(readings.all().size(), 20);
    for (const Reading& reading : readings.all())
        EXPECT_GE(reading.ratio, kLeastContrast) << reading.what.toStdString();
}

// The texts the tool paints itself, in each state a designer sees them in: a sound's title on each
// colour a user may give the sound, an automation head's value range plain and highlighted, and the
// loudness meter's figures live, past the peak limit and paused.
TEST_F(LegibilityTest, PaintedTextsReadAtFourAndAHalfToOneInEveryState)
{
    WorkspaceWindowController* project = openExample();
    ASSERT_NE(project, nullptr);
    WorkspaceWindow* editor = project->windows().first();
    ASSERT_TRUE(QTest::qWaitForWindowActive(editor));
    editor->resize(1400, 900);
    AudioTrackGraphicsView* tracks = openEvent(editor, QStringLiteral("Engine"));
    ASSERT_NE(tracks, nullptr);

    // A sound's title on each colour of the sound's colour menu.
    ModuleGraphicsWidget* sound = nullptr;
    for (ModuleGraphicsWidget* shown : shownItemsOf<ModuleGraphicsWidget>(editor)) {
        if (!sound && shown->labelWidget() && !shown->labelWidget()->text().isEmpty())
            sound = shown;
    }
    ASSERT_NE(sound, nullptr);
    std::unique_ptr<PropertyAccessor> colour(sound->module()->createPropertyAccessor("color", nullptr));
    ASSERT_NE(colour, nullptr);
    QList<QImage> titles;
    for (const char* name : { "Blue", "Cyan", "Green", "Magenta", "Red", "Yellow" }) {
        colour->setValue(QString::fromLatin1(name));
        ASSERT_EQ(sound->module()->color(), QLatin1String(name));
        QRect area;
        const QImage shot = grabItem(sound->labelWidget(), &area);
        ASSERT_FALSE(area.isEmpty()) << name;
        // The text alone: inside the strip's outline and the line below it.
        ModuleLabelGraphicsWidget* label = sound->labelWidget();
        const double textWidth = QFontMetricsF(label->labelFont()).horizontalAdvance(label->text());
        const QRectF text(label->topLeftOffset.x(), 2, textWidth + 2, label->size().height() - 4);
        readings.add(QStringLiteral("Sound title \"%1\" on %2").arg(label->text(), QLatin1String(name)),
            textContrast(shot, inViewport(shownViewOf(label), label, text)));
        titles.append(shot.copy(inViewport(shownViewOf(sound), sound, sound->boundingRect()).adjusted(-2, -2, 2, 2)));
    }
    saveStack(titles, QStringLiteral("painted_sound_titles.png"));

    // The value range beside an automation head's band, plain and with its track current.
    // The automation lanes shown by a click on the reveal button of the track that has them.
    AudioTrackHeadLabel* withAutomation = nullptr;
    for (AudioTrackHeadLabel* shown : shownItemsOf<AudioTrackHeadLabel>(editor)) {
        if (!withAutomation && shown->revealButton() && shown->revealButton()->isVisible())
            withAutomation = shown;
    }
    ASSERT_NE(withAutomation, nullptr);
    QRect revealArea;
    grabItem(withAutomation->revealButton(), &revealArea);
    QTest::mouseClick(shownViewOf(withAutomation)->viewport(), Qt::LeftButton, Qt::NoModifier, revealArea.center());
    QList<AutomationTrackHeadGraphicsWidget*> heads;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        heads = shownItemsOf<AutomationTrackHeadGraphicsWidget>(editor);
        return !heads.isEmpty();
    }, 5000));
    AutomationTrackHeadGraphicsWidget* head = heads.first();
    QList<QImage> headShots;
    for (const bool highlighted : { false, true }) {
        QRect area;
        QImage shot = grabItem(head, &area);
        QGraphicsView* view = shownViewOf(head);
        if (highlighted) {
            QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, area.center());
            ASSERT_TRUE(QTest::qWaitFor([&] { return head->isHighlighted(); }, 2000));
            shot = grabItem(head, &area);
        }
        ASSERT_EQ(head->isHighlighted(), highlighted);
        const double right = head->size().width() - 10;
        const QString state = highlighted ? QStringLiteral("current") : QStringLiteral("plain");
        readings.add(QStringLiteral("Automation head \"%1\" (%2): highest value").arg(head->propertyLabel()->text(), state),
            textContrast(shot, inViewport(view, head, QRectF(right - 40, 4, 40, 12))));
        readings.add(QStringLiteral("Automation head \"%1\" (%2): lowest value").arg(head->propertyLabel()->text(), state),
            textContrast(shot, inViewport(view, head, QRectF(right - 40, head->size().height() - 16, 40, 12))));
        headShots.append(shot.copy(area.adjusted(-2, -2, 2, 2)));
    }
    saveStack(headShots, QStringLiteral("painted_automation_head.png"));

    // A loudness meter put on the shown bus by the deck's menu, fed a reading past the peak limit.
    // The track's effects deck, shown by a click on the track's name.
    QRect trackArea;
    grabItem(withAutomation, &trackArea);
    QTest::mouseClick(shownViewOf(withAutomation)->viewport(), Qt::LeftButton, Qt::NoModifier, trackArea.topLeft() + QPoint(30, 8));
    EffectsDeckWidget* deck = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (EffectsDeckWidget* candidate : editor->findChildren<EffectsDeckWidget*>())
            deck = deck ? deck : (candidate->isVisible() && candidate->shownChain() ? candidate : nullptr);
        return deck != nullptr;
    }, 5000));
    const std::unique_ptr<QMenu> deckMenu(deck->createContextMenuAt(QPoint(2, 2)));
    ASSERT_NE(deckMenu, nullptr);
    QAction* insert = nullptr;
    for (QAction* action : deckMenu->actions()) {
        if (action->menu() && QString(action->text()).remove(QLatin1Char('&')) == QLatin1String("Insert Effect")) {
            for (QAction* effect : action->menu()->actions())
                insert = effect->text() == QLatin1String("Zevo Loudness Meter") ? effect : insert;
        }
    }
    ASSERT_NE(insert, nullptr);
    insert->trigger();
    LoudnessMeterPanel* meter = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const QList<LoudnessMeterPanel*> panels = shownItemsOf<LoudnessMeterPanel>(deck);
        meter = panels.isEmpty() ? nullptr : panels.first();
        return meter != nullptr;
    }, 5000));
    auto* loudness = qobject_cast<LoudnessMeter*>(meter->targetObject());
    ASSERT_NE(loudness, nullptr);
    Zevo::ZEVO_DSP_LOUDNESS_INFO record {};
    record.momentary = -20;
    record.shortTerm = -21;
    record.integrated = loudness->loudnessTarget();
    record.range10thPercentile = -30;
    record.range95thPercentile = -24;
    record.maxPeak = 0.4f;
    record.maxMomentary = -18;
    loudness->updateLevels(record);
    QList<QImage> meterShots;
    const auto readDisplays = [&](const QString& state) {
        for (DecibelDisplay* display : { static_cast<DecibelDisplay*>(meter->integratedDisplay()), meter->rangeDisplay(),
                 meter->maxPeakDisplay() }) {
            QRect area;
            const QImage shot = grabItem(display, &area);
            QGraphicsView* view = shownViewOf(display);
            const QSizeF size = display->size();
            readings.add(QStringLiteral("Loudness meter \"%1\" (%2): title").arg(display->title(), state),
                textContrast(shot, inViewport(view, display, QRectF(4, 3, size.width() - 8, 14))));
            readings.add(QStringLiteral("Loudness meter \"%1\" (%2): %3").arg(display->title(), state, display->valueText()),
                textContrast(shot, inViewport(view, display, QRectF(4, size.height() / 2, size.width() - 8, size.height() / 2 - 2))));
        }
        QRect area;
        const QImage shot = grabItem(meter, &area);
        meterShots.append(shot.copy(area));
    };
    ASSERT_FALSE(meter->maxPeakDisplay()->valueText().isEmpty());
    // The integrated figure in the colour of each zone: below, at and above the target.
    for (const int offset : { -5, 5 }) {
        Zevo::ZEVO_DSP_LOUDNESS_INFO zone = record;
        zone.integrated = float(loudness->loudnessTarget() + offset);
        loudness->updateLevels(zone);
        DecibelDisplay* display = meter->integratedDisplay();
        QRect area;
        const QImage shot = grabItem(display, &area);
        const QSizeF size = display->size();
        readings.add(QStringLiteral("Loudness meter \"%1\" (%2 LU from the target): %3").arg(display->title()).arg(offset).arg(display->valueText()),
            textContrast(shot, inViewport(shownViewOf(display), display, QRectF(4, size.height() / 2, size.width() - 8, size.height() / 2 - 2))));
    }
    loudness->updateLevels(record);
    readDisplays(QStringLiteral("peak past the limit"));
    // Paused by a click on its button.
    QRect pauseArea;
    grabItem(meter->pauseButton(), &pauseArea);
    QTest::mouseClick(shownViewOf(meter->pauseButton())->viewport(), Qt::LeftButton, Qt::NoModifier, pauseArea.center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return loudness->isAnalysisPaused() && meter->maxPeakDisplay()->isPaused(); }, 2000));
    readDisplays(QStringLiteral("paused"));
    saveStack(meterShots, QStringLiteral("painted_loudness_meter.png"));

    // A badge of the Events browser: "#referenced" beside an event another one plays, on the row
    // plain and selected by a click.
    auto* events = qobject_cast<EventsView*>(editor->centralWidget());
    ASSERT_NE(events, nullptr);
    FilteringTreeView* eventsTree = events->eventsTree()->treeView();
    const QModelIndex referenced = findRow(eventsTree->model(), QStringLiteral("Beep"));
    ASSERT_TRUE(referenced.isValid());
    ASSERT_TRUE(referenced.data(BadgeRole).isValid());
    QList<QImage> badgeShots;
    for (const bool selected : { false, true }) {
        eventsTree->scrollTo(referenced);
        const QRect row = eventsTree->visualRect(referenced);
        if (selected) {
            leftClick(eventsTree->viewport(), row.center());
            ASSERT_TRUE(QTest::qWaitFor([&] { return eventsTree->selectionModel()->isSelected(referenced); }, 2000));
        }
        const QImage shot = eventsTree->viewport()->grab().toImage();
        // The badge sits at the row's right end, clear of the name.
        const QRect badge(eventsTree->viewport()->width() - 80, row.top() + 2, 78, row.height() - 4);
        readings.add(QStringLiteral("Events browser badge \"#referenced\" (%1)").arg(selected ? QStringLiteral("selected") : QStringLiteral("plain")),
            textContrast(shot, badge));
        badgeShots.append(shot.copy(QRect(0, row.top(), eventsTree->viewport()->width(), row.height())));
    }
    saveStack(badgeShots, QStringLiteral("painted_browser_badge.png"));

    ASSERT_GT(readings.all().size(), 20);
    for (const Reading& reading : readings.all())
        EXPECT_GE(reading.ratio, kLeastContrast) << reading.what.toStdString();
}

// The letters that name a multi sound's lanes, on the lanes of each colour the sound may take.
TEST_F(LegibilityTest, SoundLaneLettersReadOnEveryColour)
{
    WorkspaceWindowController* project = openExample();
    ASSERT_NE(project, nullptr);
    WorkspaceWindow* editor = project->windows().first();
    ASSERT_TRUE(QTest::qWaitForWindowActive(editor));
    editor->resize(1400, 900);
    ASSERT_NE(openEvent(editor, QStringLiteral("Footsteps Shuffle")), nullptr);
    SoundGraphicsWidget* sound = nullptr;
    QList<SoundGraphicsWidget::SubSoundLane> lanes;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (SoundGraphicsWidget* shown : shownItemsOf<SoundGraphicsWidget>(editor)) {
            if (!sound && shown->lanes().size() > 1)
                sound = shown;
        }
        return sound != nullptr;
    }, 5000));
    std::unique_ptr<PropertyAccessor> colour(sound->module()->createPropertyAccessor("color", nullptr));
    ASSERT_NE(colour, nullptr);
    QList<QImage> shots;
    for (const char* name : { "Blue", "Cyan", "Green", "Magenta", "Red", "Yellow" }) {
        colour->setValue(QString::fromLatin1(name));
        QRect area;
        const QImage shot = grabItem(sound, &area);
        QGraphicsView* view = shownViewOf(sound);
        int index = 0;
        for (const SoundGraphicsWidget::SubSoundLane& lane : sound->lanes()) {
            if (static_cast<Module*>(lane.sound) != sound->module() && lane.rect.width() >= 12 && lane.rect.height() >= 12) {
                // The body's shade runs down the item: no two rows of a glyph share a colour.
                const QRectF circle(lane.rect.right() - 14, lane.rect.top() + 2, 12, 12);
                readings.add(QStringLiteral("Lane letter %1 on %2").arg(QChar(QLatin1Char('A').unicode() + index)).arg(QLatin1String(name)),
                    textContrast(shot, inViewport(view, sound, circle), 1));
            }
            ++index;
        }
        shots.append(shot.copy(area));
    }
    saveStack(shots, QStringLiteral("painted_sound_lanes.png"));

    ASSERT_GT(readings.all().size(), 6);
    for (const Reading& reading : readings.all())
        EXPECT_GE(reading.ratio, kLeastContrast) << reading.what.toStdString();
}

// The event editor's overview shows each sound as a block of its colour and paints no title over it
// (so no text of it is left to read): renaming the sound changes none of the overview's pixels.
TEST_F(LegibilityTest, OverviewShowsTheSoundsWithoutTheirTitles)
{
    WorkspaceWindowController* project = openExample();
    ASSERT_NE(project, nullptr);
    WorkspaceWindow* editor = project->windows().first();
    ASSERT_TRUE(QTest::qWaitForWindowActive(editor));
    editor->resize(1600, 1000);
    ASSERT_NE(openEvent(editor, QStringLiteral("Engine")), nullptr);
    ModuleGraphicsWidget* sound = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        sound = shownItemsOf<ModuleGraphicsWidget>(editor).value(0);
        return sound != nullptr;
    }, 5000));
    MultiTrackBirdsEyeGraphicsView* overview = nullptr;
    for (MultiTrackBirdsEyeGraphicsView* shown : editor->findChildren<MultiTrackBirdsEyeGraphicsView*>())
        overview = shown->isVisible() && shown->scene() == sound->scene() ? shown : overview;
    ASSERT_NE(overview, nullptr) << "no overview of the sound's tracks";
    const auto grabOverview = [&] {
        QCoreApplication::processEvents();
        return overview->viewport()->grab().toImage();
    };
    const QImage before = grabOverview();
    ASSERT_TRUE(before.save(QDir(QString::fromUtf8(zevo_test_paths::SCREENSHOT_FOLDER)).filePath(QStringLiteral("event_editor_overview.png"))));

    // The block: at the sound's place the overview leans to the sound's blue.
    const QRectF place = overview->viewportTransform().mapRect(sound->mapRectToScene(sound->innerRect()));
    const QRgb middle = before.pixel(int(place.center().x()), int(place.center().y()));
    EXPECT_GT(qBlue(middle) - std::max(qRed(middle), qGreen(middle)), 30) << qPrintable(QColor(middle).name());

    ModuleLabelGraphicsWidget* title = sound->labelWidget();
    ASSERT_NE(title, nullptr);
    const QString was = title->shownText();
    std::unique_ptr<PropertyAccessor> name(sound->module()->createPropertyAccessor("name", nullptr));
    ASSERT_NE(name, nullptr);
    name->setValue(QStringLiteral("WWWWWWWW WWWWWWWW WWWWWWWW"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return title->shownText() != was; }, 2000)) << "the title follows the name";
    const QImage renamed = grabOverview();
    int changed = 0;
    for (int y = 0; y < before.height(); ++y)
        for (int x = 0; x < before.width(); ++x)
            changed += before.pixel(x, y) != renamed.pixel(x, y) ? 1 : 0;
    EXPECT_EQ(changed, 0) << "the overview paints the title: measure it";
}

// The mixer's own texts: the macro dials' captions, live and bypassed, and the faders' scales.
TEST_F(LegibilityTest, MixerPaintedTextsReadAtFourAndAHalfToOne)
{
    WorkspaceWindowController* project = openExample();
    ASSERT_NE(project, nullptr);
    WorkspaceWindow* editor = project->windows().first();
    ASSERT_TRUE(QTest::qWaitForWindowActive(editor));
    QTest::keySequence(editor, QKeySequence(Qt::CTRL | Qt::Key_2));
    ASSERT_EQ(project->windows(WorkspaceWindow::Mixer).size(), 1);
    WorkspaceWindow* mixer = project->windows(WorkspaceWindow::Mixer).first();
    ASSERT_TRUE(QTest::qWaitForWindowActive(mixer));
    mixer->resize(1400, 860);
    QList<MixerFaderGraphicsWidget*> faders;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        faders = shownItemsOf<MixerFaderGraphicsWidget>(mixer);
        return !faders.isEmpty();
    }, 5000));
    const QList<MacroDialControl*> macros = shownItemsOf<MacroDialControl>(mixer);
    QList<QImage> shots;
    {
        FaderBase* base = faders.first()->faderBase();
        QRect area;
        const QImage shot = grabItem(base, &area);
        // The labels' column, right-aligned against the meter; the track and its handle left of it.
        const QRectF scale = base->scaleRect();
        readings.add(QStringLiteral("Mixer fader scale"),
            textContrast(shot, inViewport(shownViewOf(base), base, scale.adjusted(scale.width() / 2, 0, -1, 0))));
        shots.append(shot.copy(area));
    }
    ASSERT_FALSE(macros.isEmpty());
    const auto readCaptions = [&](const QString& state) {
        for (MacroDialControl* macro : macros) {
            QRect area;
            const QImage shot = grabItem(macro->captionLabel(), &area);
            readings.add(QStringLiteral("Macro caption \"%1\" (%2)").arg(macro->captionLabel()->text(), state), textContrast(shot, area));
        }
        QRect area;
        const QImage shot = grabItem(macros.first(), &area);
        shots.append(shot.copy(area.adjusted(-4, -4, 4, 4)));
    };
    readCaptions(QStringLiteral("live"));
    // Bypassed: the effect of each macro's property bypassed through its accessor.
    std::vector<std::unique_ptr<PropertyAccessor>> bypasses;
    for (MacroDialControl* macro : macros) {
        auto* effect = macro->propertyAccessor() ? qobject_cast<MixerEffect*>(macro->propertyAccessor()->object()) : nullptr;
        if (!effect)
            continue;
        bypasses.emplace_back(effect->createPropertyAccessor("bypass", nullptr));
        if (bypasses.back())
            bypasses.back()->setValue(true);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return !macros.first()->isEnabled(); }, 2000));
    readCaptions(QStringLiteral("bypassed"));
    saveStack(shots, QStringLiteral("painted_mixer.png"));

    // A new, empty mixer view: its desk's hint, on the tab a click opens.
    auto* views = mixer->findChild<MixerViewsTabWidget*>();
    ASSERT_NE(views, nullptr);
    const QString viewName = QStringLiteral("Empty View");
    views->insertMixerViewNamed(viewName);
    int tab = -1;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (int index = 0; index < views->count(); ++index)
            tab = views->tabText(index) == viewName ? index : tab;
        return tab >= 0;
    }, 2000));
    leftClick(views->tabBar(), views->tabBar()->tabRect(tab).center());
    MixingDeskViewController* emptyDesk = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (MixingDeskViewController* shown : mixer->findChildren<MixingDeskViewController*>())
            emptyDesk = shown->isVisible() && shown->hint() && shown->hint()->isVisible() ? shown : emptyDesk;
        return emptyDesk != nullptr;
    }, 5000));
    BlankViewHintMessage* hint = emptyDesk->hint();
    const QImage deskShot = emptyDesk->grab().toImage();
    QFont hintFont(QStringLiteral("Droid Serif"));
    hintFont.setPixelSize(12);
    hintFont.setItalic(true);
    QRectF hintText(QPointF(), QFontMetricsF(hintFont).size(0, hint->text()) + QSizeF(8, 4));
    hintText.moveCenter(QRectF(hint->rect()).center());
    const QRect hintArea = hintText.toAlignedRect().translated(hint->mapTo(emptyDesk, QPoint(0, 0)));
    readings.add(QStringLiteral("Empty mixer view hint \"%1\"").arg(hint->text()), textContrast(deskShot, hintArea));
    saveStack({ deskShot.copy(hintArea.adjusted(-20, -20, 20, 20)) }, QStringLiteral("painted_mixer_hint.png"));

    ASSERT_GT(readings.all().size(), 1);
    for (const Reading& reading : readings.all())
        EXPECT_GE(reading.ratio, kLeastContrast) << reading.what.toStdString();
}

// The preferences dialog from the Edit menu: on each page, shown by a click on its tab, every
// label, button, box and list reads against the dialog behind it, enabled or not.
TEST_F(LegibilityTest, PreferencesPagesReadAtFourAndAHalfToOne)
{
    WorkspaceWindowController* project = openExample();
    ASSERT_NE(project, nullptr);
    WorkspaceWindow* editor = project->windows().first();
    ASSERT_TRUE(QTest::qWaitForWindowActive(editor));
    QAction* preferences = menuAction(editor, QStringLiteral("Edit"), QStringLiteral("Preferences..."));
    ASSERT_NE(preferences, nullptr);
    ASSERT_TRUE(readModalDialog<PreferencesDialog>(preferences, [&](PreferencesDialog* dialog) {
        QTabWidget* pages = dialog->pages();
        for (int tab = 0; tab < pages->count(); ++tab) {
            leftClick(pages->tabBar(), pages->tabBar()->tabRect(tab).center());
            EXPECT_TRUE(QTest::qWaitFor([&] { return pages->currentIndex() == tab && pages->currentWidget()->isVisible(); }, 2000));
            const QString page = pages->tabText(tab);
            if (page == QLatin1String("Build"))
                dialog->grab().save(QDir(QString::fromUtf8(zevo_test_paths::SCREENSHOT_FOLDER)).filePath(QStringLiteral("preferences_build.png")));
            readWidgets(dialog, pages->currentWidget(), QStringLiteral("Preferences \"%1\"").arg(page));
            // A box whose option governs other fields: the page again with the option flipped by a click.
            for (QCheckBox* box : pages->currentWidget()->findChildren<QCheckBox*>()) {
                if (!box->text().startsWith(QLatin1String("Automatically stream")))
                    continue;
                const bool was = box->isChecked();
                QStyleOptionButton option;
                option.initFrom(box);
                leftClick(box, box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box).center());
                EXPECT_TRUE(QTest::qWaitFor([&] { return box->isChecked() != was; }, 2000));
                readWidgets(dialog, pages->currentWidget(),
                    QStringLiteral("Preferences \"%1\", streaming %2").arg(page, box->isChecked() ? QStringLiteral("on") : QStringLiteral("off")));
                leftClick(box, box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box).center());
            }
        }
    }));

    ASSERT_GT(readings.all().size(), 10);
    for (const Reading& reading : readings.all())
        EXPECT_GE(reading.ratio, kLeastContrast) << reading.what.toStdString();
}

// The about box from the Help menu: its version, welcome, release notes and buttons.
TEST_F(LegibilityTest, AboutBoxReadsAtFourAndAHalfToOne)
{
    WorkspaceWindowController* project = openExample();
    ASSERT_NE(project, nullptr);
    WorkspaceWindow* editor = project->windows().first();
    ASSERT_TRUE(QTest::qWaitForWindowActive(editor));
    QAction* about = menuAction(editor, QStringLiteral("Help"), QStringLiteral("About Zevo Sarnel"));
    ASSERT_NE(about, nullptr);
    ASSERT_TRUE(readModalDialog<AboutBox>(about, [&](AboutBox* dialog) {
        dialog->grab().save(QDir(QString::fromUtf8(zevo_test_paths::SCREENSHOT_FOLDER)).filePath(QStringLiteral("about_box.png")));
        readWidgets(dialog, dialog, QStringLiteral("About box"));
    }));

    ASSERT_GT(readings.all().size(), 3);
    for (const Reading& reading : readings.all())
        EXPECT_GE(reading.ratio, kLeastContrast) << reading.what.toStdString();
}

// The event editor as the walk shows it: the example's Engine event open in a window of
// 1600x1000; every text of its track heads, transport bar, ruler, tracks, deck, properties and
// status bar reads against what is behind it.
TEST_F(LegibilityTest, EventEditorReadsAtFourAndAHalfToOne)
{
    WorkspaceWindowController* project = openExample();
    ASSERT_NE(project, nullptr);
    WorkspaceWindow* editor = project->windows().first();
    ASSERT_TRUE(QTest::qWaitForWindowActive(editor));
    editor->resize(1600, 1000);
    ASSERT_NE(openEvent(editor, QStringLiteral("Engine")), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shownItemsOf<BusTrackHeadGraphicsWidget>(editor).isEmpty(); }, 5000));
    readWindow(editor, QStringLiteral("Event editor"), QStringLiteral("event_editor.png"));

    // The deck's toggle whose state is a painted word ("OFF", "ON"), each way by a click.
    QList<QImage> toggleShots;
    for (ButtonControl* toggle : shownItemsOf<ButtonControl>(editor)) {
        if (!toggle->captionLabel() || toggle->captionLabel()->text() != QLatin1String("Doppler"))
            continue;
        SimpleButtonGraphicsWidget* button = toggle->button();
        QGraphicsView* view = shownViewOf(button);
        for (int click = 0; click < 2; ++click) {
            const bool was = button->isChecked();
            QRect area;
            const QImage shot = grabItem(button, &area);
            QString colours;
            const double ratio = textContrast(shot, area.adjusted(2, 2, -2, -2), 3, &colours);
            readings.add(QStringLiteral("Toggle of \"Doppler\" (%1, %2)").arg(was ? QStringLiteral("on") : QStringLiteral("off"), colours),
                ratio);
            toggleShots.append(shot.copy(area.adjusted(-4, -4, 4, 4)));
            QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, area.center());
            ASSERT_TRUE(QTest::qWaitFor([&] { return button->isChecked() != was; }, 2000));
        }
    }
    ASSERT_EQ(toggleShots.size(), 2);
    saveStack(toggleShots, QStringLiteral("event_editor_toggles.png"));

    // The heads highlighted: each by a click on its name block, one after the other.
    QList<QImage> headShots;
    for (BusTrackHeadGraphicsWidget* head : shownItemsOf<BusTrackHeadGraphicsWidget>(editor)) {
        QRect area;
        grabItem(head, &area);
        QTest::mouseClick(shownViewOf(head)->viewport(), Qt::LeftButton, Qt::NoModifier, area.topLeft() + QPoint(12, 8));
        ASSERT_TRUE(QTest::qWaitFor([&] { return head->isHighlighted(); }, 2000)) << head->labelText().toStdString();
        readWindow(editor, QStringLiteral("Highlighted head \"%1\"").arg(head->labelText()), QString(), head);
        headShots.append(grabItem(head, &area).copy(area));
        // The number box of a head on each colour a parameter gives it.
        NumberBoxGraphicsWidget* box = head->numberBox() ? qobject_cast<NumberBoxControl*>(head->numberBox())->numberBox() : nullptr;
        if (!box || !box->isVisible())
            continue;
        const QColor was = box->barColor();
        for (const char* key : { "MixerDialBezel.DefaultNumberBoxColor", "MixerDialBezel.DefaultParameterColor",
                 "MixerDialBezel.TimeParameterColor", "MixerDialBezel.GainParameterColor" }) {
            box->setBarColor(styleColor(QString::fromLatin1(key)));
            readWindow(editor, QStringLiteral("Number box on %1").arg(QLatin1String(key)), QString(), box);
            headShots.append(grabItem(box, &area).copy(area));
        }
        box->setBarColor(was);
    }
    ASSERT_FALSE(headShots.isEmpty());
    saveStack(headShots, QStringLiteral("event_editor_heads.png"));

    ASSERT_GT(readings.all().size(), 20);
    for (const Reading& reading : readings.all())
        EXPECT_GE(reading.ratio, kLeastContrast) << reading.what.toStdString();
}

// An event's automation revealed by a click on its track's reveal button: each automation head
// shows its property's name whole, clear of the heads around it (the master's below them).
TEST_F(LegibilityTest, AutomationHeadsShowTheirPropertiesWhole)
{
    WorkspaceWindowController* project = openExample();
    ASSERT_NE(project, nullptr);
    WorkspaceWindow* editor = project->windows().first();
    ASSERT_TRUE(QTest::qWaitForWindowActive(editor));
    editor->resize(1600, 1000);
    AudioTrackGraphicsView* tracks = openEvent(editor, QStringLiteral("Engine"));
    ASSERT_NE(tracks, nullptr);
    AudioTrackHeadLabel* withAutomation = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (AudioTrackHeadLabel* shown : shownItemsOf<AudioTrackHeadLabel>(editor)) {
            if (!withAutomation && shown->revealButton() && shown->revealButton()->isVisible())
                withAutomation = shown;
        }
        return withAutomation != nullptr;
    }, 5000));
    QGraphicsView* heads = shownViewOf(withAutomation);
    QRect revealArea;
    grabItem(withAutomation->revealButton(), &revealArea);
    QTest::mouseClick(heads->viewport(), Qt::LeftButton, Qt::NoModifier, revealArea.center());
    QList<AutomationTrackHeadGraphicsWidget*> automation;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        automation = shownItemsOf<AutomationTrackHeadGraphicsWidget>(editor);
        return automation.size() >= 2;
    }, 5000));
    heads->viewport()->grab().save(QDir(QString::fromUtf8(zevo_test_paths::SCREENSHOT_FOLDER)).filePath(QStringLiteral("automation_heads.png")));
    for (AutomationTrackHeadGraphicsWidget* head : automation) {
        SimpleLabelGraphicsItem* label = head->propertyLabel();
        ASSERT_NE(label, nullptr);
        const std::string name = label->text().toStdString();
        const QRectF text = QFontMetricsF(label->labelFont())
                                .boundingRect(label->textRect(), int(label->alignment) | Qt::TextSingleLine, label->shownText());
        const QRectF inScene = label->mapRectToScene(text);
        EXPECT_TRUE(label->isVisible()) << name;
        EXPECT_EQ(label->shownText(), label->text());
        EXPECT_TRUE(head->sceneBoundingRect().contains(inScene))
            << name << ": label " << inScene.top() << "-" << inScene.bottom() << ", head "
            << head->sceneBoundingRect().top() << "-" << head->sceneBoundingRect().bottom();
        // No other head covers it.
        for (QGraphicsItem* item : heads->scene()->items(inScene)) {
            QGraphicsObject* object = item->toGraphicsObject();
            auto* other = object ? qobject_cast<TrackHeadGraphicsWidget*>(object) : nullptr;
            if (other && other != head && !other->isAncestorOf(head) && other->isVisible())
                ADD_FAILURE() << name << " covered by the head of " << other->labelText().toStdString() << " at "
                              << other->sceneBoundingRect().top() << "-" << other->sceneBoundingRect().bottom()
                              << "; label " << inScene.top() << "-" << inScene.bottom();
        }
        // The view shows it whole.
        EXPECT_TRUE(QRectF(heads->viewport()->rect()).contains(heads->mapFromScene(inScene).boundingRect())) << name;
    }
    // The lanes beside them: each track's row, its lanes included, ends above the next row.
    const QList<AudioAutomationPairGraphicsWidget*> rows = tracks->audioContainer()->pairRows();
    ASSERT_GE(rows.size(), 2);
    for (int index = 0; index + 1 < rows.size(); ++index) {
        const QRectF row = rows.at(index)->trackWidget()->sceneBoundingRect()
                               .united(rows.at(index)->automationContainer()->isVisible()
                                       ? rows.at(index)->automationContainer()->sceneBoundingRect() : QRectF());
        EXPECT_LE(row.bottom(), rows.at(index + 1)->sceneBoundingRect().top() + 0.5)
            << "row " << index << " ends at " << row.bottom() << ", the next starts at " << rows.at(index + 1)->sceneBoundingRect().top();
    }
}
