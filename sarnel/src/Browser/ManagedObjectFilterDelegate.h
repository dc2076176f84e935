#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>

class ManagedObject;
class ManagedObjectBrowserController;
class ManagedObjectDataSet;
class QModelIndex;

// The search box of a browser: hides the rows that do not match every term of the search
// text. A term is a keyword the browser enabled ("#missing" ...; compared with the row's search
// flags), a property query "#query:(Entity.property > number)", or text the row's name
// contains. A row stays visible while a row below it matches.
class ManagedObjectFilterDelegate : public QObject
{
    Q_OBJECT
public:
    ManagedObjectFilterDelegate(ManagedObjectDataSet* dataSet, ManagedObjectBrowserController* controller);
    ~ManagedObjectFilterDelegate() override;

    // The keyword of a flag ("#missing" for 1), empty for none.
    static QString keyword(int flag);
    // The flags whose keywords this browser understands; other "#" terms are plain text.
    void setEnabledFlags(int flags) { mEnabledFlags = flags; }
    int enabledFlags() const { return mEnabledFlags; }

    // Whether the row itself (not its children) matches the search text.
    bool matches(const QModelIndex& index, const QString& searchText) const;

public slots:
    void applyFilter();
    // Filters again once the event loop runs: model changes come in bursts (a check of many
    // files changes one row at a time).
    void scheduleFilter();

private:
    bool applyBelow(const QModelIndex& parent, const QStringList& terms);
    bool matchesTerms(const QModelIndex& index, const QStringList& terms) const;

    QPointer<ManagedObjectDataSet> mDataSet;
    ManagedObjectBrowserController* mController;
    int mEnabledFlags = 0;
    bool mScheduled = false;
    // Rows are hidden now; without terms and hidden rows there is nothing to redo.
    bool mFiltered = false;
};

// A property query of the search box over one object: "Entity.property op number" with op
// one of >, <, >=, <=, =, == and !=. False for another entity or a malformed query.
bool evaluateSearchQuery(const QString& query, const ManagedObject* object);
