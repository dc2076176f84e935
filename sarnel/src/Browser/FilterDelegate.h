#pragma once

#include <QObject>
#include <QString>

class QModelIndex;

// What a filtering tree view asks of its search: the text to filter by and, row by row,
// whether a row passes by itself. The view keeps the ancestors of passing rows visible.
class FilterDelegate : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual void setFilterText(const QString& text) = 0;
    virtual bool acceptsIndex(const QModelIndex& index) const = 0;
    // Why the text can match no row whatever the rows hold (a query of what cannot be queried),
    // for the view to say instead of "No matches"; null when it can match.
    virtual QString refusal() const { return QString(); }
};
