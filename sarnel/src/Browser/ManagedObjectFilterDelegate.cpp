#include "ManagedObjectFilterDelegate.h"

#include "AudioBin/ModelHelpers.h"
#include "BrowserItemAdapter.h"
#include "BrowserWidget.h"
#include "Entity.h"
#include "Log.h"
#include "ManagedObject.h"
#include "ManagedObjectBrowserController.h"
#include "ManagedObjectDataSet.h"

#include <QAbstractItemModel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTimer>

namespace {

constexpr int SearchFlagsRole = Qt::UserRole + 4;

const QPair<int, const char*> kKeywords[] = {
    { 1, "#missing" },    { 2, "#unused" },      { 4, "#customized" }, { 8, "#streaming" },
    { 16, "#unimported" }, { 32, "#referenced" }, { 64, "#unassigned" }, { 128, "#modified" },
    { 256, "#default" },
};

QStringList splitTerms(const QString& text)
{
    static const QRegularExpression term(QStringLiteral("#query:\\([^)]*\\)|\\S+"));
    QStringList terms;
    auto it = term.globalMatch(text);
    while (it.hasNext())
        terms << it.next().captured(0);
    return terms;
}

} // namespace

ManagedObjectFilterDelegate::ManagedObjectFilterDelegate(ManagedObjectDataSet* dataSet,
                                                         ManagedObjectBrowserController* controller)
    : QObject(controller)
    , mDataSet(dataSet)
    , mController(controller)
{
    QLineEdit* box = controller->browser()->searchBox();
    connect(box, &QLineEdit::textChanged, this, &ManagedObjectFilterDelegate::applyFilter);
    // Rows that come later are filtered too.
    QAbstractItemModel* model = controller->model();
    connect(model, &QAbstractItemModel::rowsInserted, this, &ManagedObjectFilterDelegate::scheduleFilter);
    connect(model, &QAbstractItemModel::modelReset, this, &ManagedObjectFilterDelegate::scheduleFilter);
    connect(model, &QAbstractItemModel::dataChanged, this, &ManagedObjectFilterDelegate::scheduleFilter);
}

ManagedObjectFilterDelegate::~ManagedObjectFilterDelegate() = default;

QString ManagedObjectFilterDelegate::keyword(int flag)
{
    for (const auto& entry : kKeywords) {
        if (entry.first == flag)
            return QString::fromLatin1(entry.second);
    }
    return QString();
}

void ManagedObjectFilterDelegate::applyFilter()
{
    mScheduled = false;
    const QStringList terms = splitTerms(mController->browser()->searchBox()->text());
    if (terms.isEmpty() && !mFiltered)
        return;
    applyBelow(QModelIndex(), terms);
    mFiltered = !terms.isEmpty();
}

void ManagedObjectFilterDelegate::scheduleFilter()
{
    if (mScheduled)
        return;
    mScheduled = true;
    QTimer::singleShot(0, this, &ManagedObjectFilterDelegate::applyFilter);
}

bool ManagedObjectFilterDelegate::applyBelow(const QModelIndex& parent, const QStringList& terms)
{
    QAbstractItemModel* model = mController->model();
    bool any = false;
    const int rows = model->rowCount(parent);
    for (int row = 0; row < rows; ++row) {
        const QModelIndex index = model->index(row, 0, parent);
        const bool below = applyBelow(index, terms);
        const bool visible = terms.isEmpty() || below || matchesTerms(index, terms);
        // Only changes: the view re-lays its rows out on every call.
        if (mController->view()->isRowHidden(row, parent) == visible)
            mController->view()->setRowHidden(row, parent, !visible);
        any = any || visible;
    }
    return any;
}

bool ManagedObjectFilterDelegate::matches(const QModelIndex& index, const QString& searchText) const
{
    return matchesTerms(index, splitTerms(searchText));
}

bool ManagedObjectFilterDelegate::matchesTerms(const QModelIndex& index, const QStringList& terms) const
{
    const ManagedObject* object = objectFromIndex<ManagedObject>(index);
    // The flags cost model lookups (references, banks): read only for a keyword.
    int flags = 0;
    bool haveFlags = false;
    QString text;
    bool haveText = false;
    for (const QString& term : terms) {
        if (term.startsWith(QLatin1String("#query:("))) {
            if (!evaluateSearchQuery(term.mid(8, term.size() - 9), object))
                return false;
            continue;
        }
        int flag = 0;
        for (const auto& entry : kKeywords) {
            if ((mEnabledFlags & entry.first) && term.compare(QLatin1String(entry.second), Qt::CaseInsensitive) == 0)
                flag = entry.first;
        }
        if (flag) {
            if (!haveFlags) {
                flags = index.data(SearchFlagsRole).toInt() | BrowserItemAdapter::searchFlags(object);
                haveFlags = true;
            }
            if (!(flags & flag))
                return false;
            continue;
        }
        if (!haveText) {
            text = index.data(Qt::DisplayRole).toString();
            haveText = true;
        }
        if (!text.contains(term, Qt::CaseInsensitive))
            return false;
    }
    return true;
}

bool evaluateSearchQuery(const QString& query, const ManagedObject* object)
{
    static const QRegularExpression form(
        QStringLiteral("^\\s*(\\w+)\\.(\\w+)\\s*(>=|<=|!=|==|=|>|<)\\s*(-?[0-9]+(?:\\.[0-9]+)?)\\s*$"));
    const QRegularExpressionMatch match = form.match(query);
    if (!match.hasMatch()) {
        writeLog(LogCategoryGeneral, LogLevelWarning, QStringLiteral("Unsupported search query: %1").arg(query));
        return false;
    }
    if (!object || !object->entity() || !object->entity()->isOfType(match.captured(1), true))
        return false;
    const QByteArray name = match.captured(2).toLatin1();
    if (!object->property(name))
        return false;
    const double value = object->doublePropertyValue(name);
    const double limit = match.captured(4).toDouble();
    const QString op = match.captured(3);
    if (op == QLatin1String(">"))
        return value > limit;
    if (op == QLatin1String("<"))
        return value < limit;
    if (op == QLatin1String(">="))
        return value >= limit;
    if (op == QLatin1String("<="))
        return value <= limit;
    if (op == QLatin1String("!="))
        return value != limit;
    return value == limit;
}
