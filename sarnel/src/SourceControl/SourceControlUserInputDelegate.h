#pragma once

#include <QList>
#include <QObject>
#include <QString>

class SourceControlDataSet;
class SourceControlUnitOfWork;
class SubmitItem;

// What source-control work asks the user, and the answers that the work states read: the
// submit items (owned here), the conflicting ones among them and the submit description.
class SourceControlUserInputDelegate : public QObject
{
    Q_OBJECT

public:
    explicit SourceControlUserInputDelegate(SourceControlDataSet* dataSet, QObject* parent = nullptr);
    ~SourceControlUserInputDelegate() override;

    SourceControlDataSet* dataSet() const { return mDataSet; }
    // The unit of work whose check-in and unlock the submit prompt goes on with.
    void setUnitOfWork(SourceControlUnitOfWork* unit) { mUnit = unit; }

    QString description() const { return mDescription; }
    void setDescription(const QString& text) { mDescription = text; }
    QList<SubmitItem*> items() const { return mItems; }
    // Deletes the items held so far and takes the new ones.
    void setItemsToSubmit(const QList<SubmitItem*>& items);
    // Empties the description and deletes the items.
    void clearItems();
    QList<SubmitItem*> conflictItems() const { return mConflictItems; }
    // A subset of the items; not owned.
    void setConflictItems(const QList<SubmitItem*>& items) { mConflictItems = items; }
    void clearConflictItems() { mConflictItems.clear(); }

    // Where in the repository the project folder goes: 1 save without source control (the
    // provider was removed), 2 abandon the save, anything else goes on.
    virtual int promptForLocationInDepot(const QString& path) = 0;
    // True when the user submits.
    virtual bool showSubmitDialog() = 0;
    // True when the user chose how to resolve every conflict.
    virtual bool showConflictDialog() = 0;

public slots:
    void promptForItemsConflictResolutionMethod();
    void promptForItemsToSubmit();

signals:
    void submitCancelled();
    void conflictResolutionMethodSelected();
    void conflictResolutionCancelled();

private:
    SourceControlDataSet* mDataSet;
    SourceControlUnitOfWork* mUnit = nullptr;
    QString mDescription;
    QList<SubmitItem*> mItems;
    QList<SubmitItem*> mConflictItems;
};
