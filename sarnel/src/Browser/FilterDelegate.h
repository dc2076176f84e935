#pragma once

#include <QObject>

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
};
