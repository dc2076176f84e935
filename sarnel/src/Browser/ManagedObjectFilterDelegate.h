#pragma once

#include "Browser/FilterDelegate.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QVariant>

class Entity;
class ManagedObjectDataSet;
class ManagedObjectFileMapper;
class PropertyDescription;

// One "#query:(...)" term: a type query (an entity and those derived from it) or a field query
// comparing a searchable property of those entities with a value.
struct FilterQueryTerm
{
    enum QueryOperator
    {
        Equal = 0,
        NotEqual = 1,
        Greater = 2,
        GreaterOrEqual = 3,
        Less = 4,
        LessOrEqual = 5,
    };

    // Empty when the schema has no entity of the name: the term then rejects every file.
    QSet<Entity*> entities;
    // Empty for a type query.
    QSet<const PropertyDescription*> properties;
    QueryOperator op = Equal;
    QVariant value;
};

// The search of a browser pane. The text is parsed once into plain words (substrings of the
// row's search text before its first "#"), "#" words (anywhere in it), the keywords the pane
// supports (flags the row publishes), GUID restrictions ("{guid}", "#references:{guid}",
// "#referencedBy:{guid}") and queries over the objects of the row's file ("#query:(Entity)",
// "#query:(Entity.property op value)"). A row passes when it meets every term; GUID terms
// together admit the union of their files.
class ManagedObjectFilterDelegate : public FilterDelegate
{
    Q_OBJECT
public:
    ManagedObjectFilterDelegate(ManagedObjectDataSet* dataSet, QObject* parent);
    ~ManagedObjectFilterDelegate() override;

    // The keyword of a flag ("#missing" for 1), empty for none.
    static QString keyword(int flag);
    // The flags (OR of keyword bits) whose keywords this pane understands; other "#" words are
    // text terms. Leaves the parsed text as it is.
    void setSupportedKeywords(int flags);

    void setFilterText(const QString& text) override;
    bool acceptsIndex(const QModelIndex& index) const override;
    QString refusal() const override { return mRefusal; }
    // Forgets the parsed text: every row passes.
    void reset();

protected:
    void addQueryTerm(const QString& query);
    bool termMatches(const FilterQueryTerm& term, const ManagedObjectFileMapper* mapper) const;

private:
    bool textMatches(const QString& searchText, const QString& name) const;
    // The text as the search compares it: case-folded, the dotted and dotless I as "i", "ß" as "ss".
    static QString searchFolded(const QString& text);

    QPointer<ManagedObjectDataSet> mDataSet;
    QHash<QString, int> mKeywords;
    QRegularExpression mTextPattern;
    // The same text terms for the common case of a one-line search text: each must occur in
    // it, before its first "#" unless the term itself begins with "#". A substring search is
    // several times faster than the look-ahead pattern over thousands of rows.
    struct TextTerm
    {
        QString text;
        bool beforeTags;
    };
    QList<TextTerm> mTextTerms;
    int mRequiredFlags = 0;
    bool mRestricted = false;
    QSet<const ManagedObjectFileMapper*> mAllowedFiles;
    QList<FilterQueryTerm*> mQueryTerms;
    QString mRefusal;
};

// The tokens of a search text: split at blanks outside double quotes and parentheses, quotes
// and parentheses kept, empty tokens dropped.
QStringList splitSearchText(const QString& text);
// The token without one double quote at its start and one at its end.
QString unquoteSearchToken(const QString& token);
