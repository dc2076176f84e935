#pragma once

#include <QList>
#include <QObject>

class ManagedObject;

// A rule that maps candidate objects to the matching ones, keeping the input order.
class Matcher : public QObject
{
    Q_OBJECT
public:
    explicit Matcher(QObject* parent = nullptr)
        : QObject(parent)
    {
    }

    QList<ManagedObject*> match(const QList<ManagedObject*>& input) const { return doMatch(input); }

protected:
    virtual QList<ManagedObject*> doMatch(const QList<ManagedObject*>& input) const = 0;
};
