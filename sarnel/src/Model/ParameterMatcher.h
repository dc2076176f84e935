#pragma once

#include "ManagedObjectPtr.h"

#include <QList>
#include <QObject>

class Event;
class Parameter;

// Finds, among potential matches, the parameter whose name equals the target's without
// regard to letter case; built-in parameters never match. The last one evaluated wins, and
// renames of the target or of a candidate are followed.
class ParameterMatcher : public QObject
{
    Q_OBJECT
public:
    explicit ParameterMatcher(QObject* parent = nullptr);
    ~ParameterMatcher() override;

    Parameter* targetParameter() const;
    Parameter* match() const;
    void setTargetParameter(Parameter* target);
    void addPotentialMatches(const QList<Parameter*>& parameters);
    void removePotentialMatches(const QList<Parameter*>& parameters);

public slots:
    void addPotentialMatch(Parameter* parameter);
    void removePotentialMatch(Parameter* parameter);

signals:
    void matchChanged(Parameter* match);

private slots:
    void evalPotentialMatchWithSender();
    void evalPotentialMatches();

private:
    void evaluate(Parameter* candidate);
    void clearMatch();

    ManagedObjectPtr mTarget;
    ManagedObjectPtr mMatch;
    // In insertion order, so the last added of equally named candidates wins.
    QList<ManagedObjectPtr> mPotentialMatches;
};

// Matches a target parameter against the parameters of an event, following the parameters
// the event gains and loses.
class EventParameterMatcher : public QObject
{
    Q_OBJECT
public:
    explicit EventParameterMatcher(QObject* parent = nullptr);
    ~EventParameterMatcher() override;

    ParameterMatcher* matcher() const { return mMatcher; }

public slots:
    void setTargetParameter(Parameter* target);
    void setEvent(Event* event);

signals:
    void matchChanged(Parameter* match);

private:
    ParameterMatcher* mMatcher;
    ManagedObjectPtr mEvent;
};
