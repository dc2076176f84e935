/*
 * Keeps one process-wide table of style values behind a read-write lock. Loading fills a separate
 * table, which readers see only once it is passed to the setter.
 */
#include "AppStyleProperties.h"

#include <QReadWriteLock>
#include <QSettings>

static void initAppStyleResourceOnce()
{
    // The static's initialiser runs once, even when several threads call first.
    static const bool initialised = [] {
        Q_INIT_RESOURCE(AppStyle);
        // The pictures the table names.
        Q_INIT_RESOURCE(AppStyleIcons);
        return true;
    }();
    Q_UNUSED(initialised)
}

namespace {

struct StyleTable
{
    QReadWriteLock lock;
    AppStyleTable table;
};

StyleTable& styleTable()
{
    // Built on first use, so static initialisers elsewhere can already call in.
    static StyleTable table;
    return table;
}

// Registers the resource before main, so that the file opens for anyone who links the table.
const bool sResourceRegistered = (initAppStyleResourceOnce(), true);

} // namespace

void initAppStyleResource()
{
    initAppStyleResourceOnce();
}

AppStyleTable loadAppStyleProperties(QSettings& settings)
{
    AppStyleTable table;
    // Keys carry their group: "size" under [Font] is listed as "Font/size".
    const QStringList keys = settings.allKeys();
    for (const QString& key : keys)
        table.insert(key, settings.value(key));
    return table;
}

void setAppStyleProperties(const AppStyleTable& table)
{
    StyleTable& style = styleTable();
    QWriteLocker locker(&style.lock);
    style.table = table;
}

void setAppStyleProperty(const QString& key, const QVariant& value)
{
    StyleTable& style = styleTable();
    QWriteLocker locker(&style.lock);
    if (value.isNull())
        style.table.remove(key);
    else
        style.table.insert(key, value);
}

QString appStyleString(const QString& key)
{
    return appStyleStringOr(key, QString());
}

QString appStyleStringOr(const QString& key, const QString& defaultText)
{
    StyleTable& style = styleTable();
    QReadLocker locker(&style.lock);
    const auto it = style.table.constFind(key);
    if (it == style.table.constEnd())
        return defaultText;
    // Converted while the lock is held, since a writer could invalidate the iterator. A present
    // value with no text form gives an empty string, not the default.
    return it->toString();
}
