/*
 * Parses the search text of a browser pane into terms and tests rows against them. setFilterText()
 * splits a text into tokens, sorts each into keyword flags, allowed files, query terms or text
 * terms, and keeps the result in the members. acceptsIndex() only reads those members, so a new
 * text has to start from reset(), or terms of the old one would linger. A query that names an
 * unknown kind or property keeps its term, which rejects files, and leaves the reason in the
 * refusal text. GUID and query terms look at the file of the row's object, keywords and words at
 * what the model publishes for the row.
 */
#include "ManagedObjectFilterDelegate.h"

#include "AudioBin/ModelHelpers.h"
#include "DataTypeConversion.h"
#include "Entity.h"
#include "ManagedObject.h"
#include "ManagedObjectDataSet.h"
#include "ManagedObjectDataSetRegistry.h"
#include "ManagedObjectFileMapper.h"
#include "Model.h"
#include "PropertyDescription.h"
#include "SchemaEnumerations.h"
#include "TypedNumber.h"

#include <QModelIndex>

#include <algorithm>
#include <optional>

namespace {

// Each keyword owns one bit, so that a set of them fits one int: "#missing #customized" needs 1 |
// 4 = 5. The flags a row publishes under FilterFlagsRole are tested against the same bits, so a
// number changed here has to change there too.
const QPair<int, const char*> kKeywords[] = {
    { 1, "#missing" },    { 2, "#unused" },      { 4, "#customized" }, { 8, "#streaming" },
    { 16, "#unimported" }, { 32, "#referenced" }, { 64, "#unassigned" }, { 128, "#modified" },
    { 256, "#default" },
};

// Group 1 is the id without its braces, which setFilterText() passes to QUuid::fromString(). The
// patterns built from this text add no group of their own, so the number holds for all three.
const QString kGuid = QStringLiteral("\\{(\\w{8}-\\w{4}-\\w{4}-\\w{4}-\\w{12})\\}");

const QRegularExpression& guidTerm()
{
    // Built on the first call and kept, so that tokens share one compiled pattern. With both ends
    // anchored, a token that has anything before or after the GUID is left to the later tests.
    static const QRegularExpression pattern(QStringLiteral("^%1$").arg(kGuid));
    return pattern;
}

const QRegularExpression& referencesTerm()
{
    static const QRegularExpression pattern(QStringLiteral("^#references:%1$").arg(kGuid));
    return pattern;
}

const QRegularExpression& referencedByTerm()
{
    static const QRegularExpression pattern(QStringLiteral("^#referencedBy:%1$").arg(kGuid));
    return pattern;
}

const QRegularExpression& queryTerm()
{
    static const QRegularExpression pattern(QStringLiteral("^#query:\\((.*)\\)$"));
    return pattern;
}

void collectSelfAndDerived(Entity* entity, QSet<Entity*>& into)
{
    // The set doubles as the list of visited entities: one that is reachable over two inheritance
    // paths is walked once. A null entity adds nothing.
    if (!entity || into.contains(entity))
        return;
    into.insert(entity);
    for (Entity* derived : entity->derivedEntities())
        collectSelfAndDerived(derived, into);
}

// A null entity gives the empty set, by which addQueryTerm() notices a name the model does not
// know.
QSet<Entity*> selfAndDerived(Entity* entity)
{
    QSet<Entity*> entities;
    collectSelfAndDerived(entity, entities);
    return entities;
}

// Whether a super entity already offers the property to queries (a derived entity may describe it again).
bool searchableAbove(const Entity* entity, const QByteArray& name)
{
    // Walks up the super entities until one offers the name as searchable. A description that is
    // not searchable does not end the walk, since one further up may be.
    for (const Entity* super : entity->superEntities()) {
        const PropertyDescription* description = super->propertyDescription(name);
        if ((description && description->isSearchable) || searchableAbove(super, name))
            return true;
    }
    return false;
}

// "Entity.property" of every property a query can test, sorted: those the project's files index.
QString queryableProperties(const Model* model)
{
    QStringList names;
    // A property is listed under the topmost entity that makes it searchable, so that the message
    // does not repeat it for each entity derived from that one.
    for (const Entity* entity : model->entities()) {
        for (const PropertyDescription* description : entity->properties()) {
            if (description->isSearchable && !searchableAbove(entity, description->name))
                names.append(QStringLiteral("%1.%2").arg(entity->name(), QString::fromLatin1(description->name)));
        }
    }
    names.sort();
    names.removeDuplicates();
    return names.join(QStringLiteral(", "));
}

// A bool counts as a number, true comparing as 1 and false as 0. A string of digits does not, and
// sends the comparison to text.
bool isNumber(const QVariant& value)
{
    switch (value.userType()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Float:
    case QMetaType::Double:
        return true;
    default:
        return false;
    }
}

// Numbers compare numerically, anything else by its text, case-sensitively.
int compareValues(const QVariant& left, const QVariant& right)
{
    // Both sides have to be numbers, because text orders differently: the number 10 is above 9,
    // while the text "10" comes before "9".
    if (isNumber(left) && isNumber(right)) {
        const double a = left.toDouble();
        const double b = right.toDouble();
        return a < b ? -1 : (b < a ? 1 : 0);
    }
    return left.toString().compare(right.toString(), Qt::CaseSensitive);
}

bool holds(const QVariant& fileValue, FilterQueryTerm::QueryOperator op, const QVariant& termValue)
{
    const int order = compareValues(fileValue, termValue);
    switch (op) {
    case FilterQueryTerm::NotEqual:
        return order != 0;
    case FilterQueryTerm::Greater:
        return order > 0;
    case FilterQueryTerm::GreaterOrEqual:
        return order >= 0;
    case FilterQueryTerm::Less:
        return order < 0;
    case FilterQueryTerm::LessOrEqual:
        return order <= 0;
    case FilterQueryTerm::Equal:
    default:
        return order == 0;
    }
}

} // namespace

QStringList splitSearchText(const QString& text)
{
    // A blank splits only at depth 0 and outside quotes, so the text kick #query:(A.b >= 3) gives
    // two tokens. Parentheses within quotes are not counted, and a ")" with nothing open is plain
    // text. A quote or "(" left open keeps the rest of the text in one token.
    QStringList tokens;
    bool quoted = false;
    int depth = 0;
    int start = 0;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
        } else if (c == QLatin1Char(')') && depth > 0 && !quoted) {
            --depth;
        } else if (c == QLatin1Char('(') && !quoted) {
            ++depth;
        } else if (c == QLatin1Char(' ') && !quoted && depth == 0) {
            tokens << text.mid(start, i - start);
            start = i + 1;
        }
    }
    // The last token has no blank behind it to end it. Neighbouring blanks have left empty tokens,
    // which go here.
    tokens << text.mid(start);
    tokens.removeAll(QString());
    return tokens;
}

QString unquoteSearchToken(const QString& token)
{
    static const QRegularExpression ends(QStringLiteral("^\"|\"$"));
    QString text = token;
    return text.remove(ends);
}

ManagedObjectFilterDelegate::ManagedObjectFilterDelegate(ManagedObjectDataSet* dataSet, QObject* parent)
    : FilterDelegate(parent)
    , mDataSet(dataSet)
{
    reset();
}

ManagedObjectFilterDelegate::~ManagedObjectFilterDelegate()
{
    qDeleteAll(mQueryTerms);
}

// Compares with the whole number, so a combination of bits such as 5 finds no entry and gives the
// empty string.
QString ManagedObjectFilterDelegate::keyword(int flag)
{
    for (const auto& entry : kKeywords) {
        if (entry.first == flag)
            return QString::fromLatin1(entry.second);
    }
    return QString();
}

// Has to run before setFilterText() parses a text with these keywords, as one unknown at that time
// becomes a text term. With flags 5, "#missing" and "#customized" are known.
void ManagedObjectFilterDelegate::setSupportedKeywords(int flags)
{
    mKeywords.clear();
    for (const auto& entry : kKeywords) {
        if (flags & entry.first)
            mKeywords.insert(QString::fromLatin1(entry.second), entry.first);
    }
}

// The list owns its query terms, so they are deleted before it is cleared. The supported keywords
// stay, as they belong to the pane and not to the text.
void ManagedObjectFilterDelegate::reset()
{
    mTextPattern = QRegularExpression();
    mTextTerms.clear();
    mRequiredFlags = 0;
    mRestricted = false;
    mAllowedFiles.clear();
    qDeleteAll(mQueryTerms);
    mQueryTerms.clear();
    mRefusal.clear();
}

void ManagedObjectFilterDelegate::setFilterText(const QString& text)
{
    reset();
    // Without a data set or registry no GUID finds a file. Such a token still sets the
    // restriction, so a GUID that is not found admits no file rather than being ignored.
    ManagedObjectDataSetRegistry* registry = mDataSet ? mDataSet->registry() : nullptr;
    auto mapperFor = [registry](const QRegularExpressionMatch& match) -> ManagedObjectFileMapper* {
        return registry ? registry->fileMapperForId(QUuid::fromString(match.captured(1))) : nullptr;
    };
    QString pattern;
    for (const QString& token : splitSearchText(text)) {
        // The order of the tests matters: references, queries and keywords begin with "#" as well,
        // so the general "#" branch has to come after them.
        QRegularExpressionMatch match;
        if ((match = referencesTerm().match(token)).hasMatch()) {
            mRestricted = true;
            if (ManagedObjectFileMapper* mapper = mapperFor(match)) {
                for (ManagedObjectFileMapper* other : mapper->referencingFiles())
                    mAllowedFiles.insert(other);
            }
        } else if ((match = referencedByTerm().match(token)).hasMatch()) {
            // The direction turns here: allowed are the files that the named file refers to, where
            // "#references" allows those that refer to it.
            mRestricted = true;
            if (ManagedObjectFileMapper* mapper = mapperFor(match)) {
                for (ManagedObjectFileMapper* other : mapper->referencedFiles())
                    mAllowedFiles.insert(other);
            }
        } else if ((match = guidTerm().match(token)).hasMatch()) {
            mRestricted = true;
            if (ManagedObjectFileMapper* mapper = mapperFor(match))
                mAllowedFiles.insert(mapper);
        } else if ((match = queryTerm().match(token)).hasMatch()) {
            addQueryTerm(match.captured(1).trimmed());
        } else if (mKeywords.contains(token)) {
            // The bits add up, and acceptsIndex() wants all of them. The lookup is exact, case
            // included, so "#Missing" is searched as text.
            mRequiredFlags |= mKeywords.value(token);
        } else if (token.startsWith(QLatin1Char('#'))) {
            // A text term goes into both the pattern and the list, because textMatches() picks one
            // of the two by the row's text. The text drum #Loud becomes the pattern
            // (?=[^#]*drum)(?=.*\#loud)^ and the terms "drum" and "#loud".
            const QString folded = searchFolded(token);
            pattern += QStringLiteral("(?=.*%1)").arg(QRegularExpression::escape(folded));
            mTextTerms.append({ folded, false });
        } else {
            // Plain words belong to the path and name, before the tags.
            const QString word = searchFolded(unquoteSearchToken(token));
            pattern += QStringLiteral("(?=[^#]*%1)").arg(QRegularExpression::escape(word));
            mTextTerms.append({ word, true });
        }
    }
    if (!pattern.isEmpty()) {
        // Anchored at the start, so that every look-ahead is tried from there. Terms and texts
        // are folded alike.
        pattern += QLatin1Char('^');
        mTextPattern = QRegularExpression(pattern);
        mTextPattern.optimize();
    }
}

void ManagedObjectFilterDelegate::addQueryTerm(const QString& query)
{
    // The blanks around the operator are required. They also settle ">=": the alternative ">" is
    // tried first, finds "=" where a blank must follow, and gives way to ">=".
    static const QRegularExpression field(
        QStringLiteral("^([a-zA-Z]+)\\.([a-zA-Z]+)\\s+(==|!=|>|>=|<=|<)\\s+(.+)$"));
    // The term joins the list before any check, and its entities stay empty until the query is
    // understood. An early return thus leaves a term that rejects every file, instead of a query
    // that is silently ignored.
    auto* term = new FilterQueryTerm;
    mQueryTerms.append(term);
    Model* model = mDataSet ? mDataSet->model() : nullptr;
    if (!model)
        return;
    const QRegularExpressionMatch match = field.match(query);
    // A term that can match nothing says why, once: the first such term of the text.
    const auto refuse = [this](const QString& why) {
        if (mRefusal.isEmpty())
            mRefusal = why;
    };
    // Without a field comparison the whole text is looked up as an entity name. A.b>=3, which
    // lacks the blanks, ends up here too.
    if (!match.hasMatch()) {
        term->entities = selfAndDerived(model->entity(query));
        if (term->entities.isEmpty())
            refuse(tr("The query names \"%1\", which is no kind of object.").arg(query));
        return;
    }
    Entity* entity = model->entity(match.captured(1));
    if (!entity) {
        refuse(tr("The query names \"%1\", which is no kind of object.").arg(match.captured(1)));
        return;
    }
    const QByteArray name = match.captured(2).toLatin1();
    const PropertyDescription* description = entity->propertyDescription(name);
    if (!description) {
        refuse(tr("%1 has no property \"%2\".").arg(entity->name(), match.captured(2)));
        return;
    }
    // The files index only some properties, which are all a query can test without loading every file.
    if (!description->isSearchable) {
        refuse(tr("%1.%2 cannot be queried. Properties that can: %3.")
                   .arg(entity->name(), match.captured(2), queryableProperties(model)));
        return;
    }
    // The pattern admits six operators, so "==" is the one left for the last branch.
    const QString op = match.captured(3);
    term->op = op == QLatin1String("!=")  ? FilterQueryTerm::NotEqual
        : op == QLatin1String(">")        ? FilterQueryTerm::Greater
        : op == QLatin1String(">=")       ? FilterQueryTerm::GreaterOrEqual
        : op == QLatin1String("<")        ? FilterQueryTerm::Less
        : op == QLatin1String("<=")       ? FilterQueryTerm::LessOrEqual
                                          : FilterQueryTerm::Equal;
    // The quotes go before the value is read, so a quoted 3 still counts as the number 3 for a
    // numeric property.
    const QString typed = unquoteSearchToken(match.captured(4));
    const int type = description->dataType;
    if (type == DataType::Float || type == DataType::Double || type == DataType::Int || type == DataType::UInt) {
        // A number in the user's notation, or said why not: text read as 0 would match without a word.
        const std::optional<double> number = readTypedNumber(typed);
        if (!number) {
            const QString ambiguity = typedNumberAmbiguity(typed);
            refuse(ambiguity.isEmpty()
                    ? tr("%1.%2 holds a number, which \"%3\" is not.").arg(entity->name(), match.captured(2), typed)
                    : tr("%1.%2 holds a number: %3").arg(entity->name(), match.captured(2), ambiguity));
            return;
        }
        term->value = convertToDataType(type, QVariant(*number));
    } else {
        term->value = convertToDataType(type, QVariant(typed));
    }
    // The set includes the entity itself, whose description was found above, so the properties of
    // a field query are not empty. termMatches() relies on that, as it takes empty properties for
    // a type query.
    term->entities = selfAndDerived(entity);
    // A derived entity may describe the inherited name on its own.
    for (Entity* each : qAsConst(term->entities)) {
        if (const PropertyDescription* own = each->propertyDescription(name))
            term->properties.insert(own);
    }
}

bool ManagedObjectFilterDelegate::termMatches(const FilterQueryTerm& term,
                                              const ManagedObjectFileMapper* mapper) const
{
    // The file needs an object of one of the entities. The empty set of a refused query meets
    // none.
    if (!mapper->objectEntities().intersects(term.entities))
        return false;
    if (term.properties.isEmpty())
        return true;
    // One value that holds is enough, also for "!=": a file with the values 1 and 2 passes "!= 1"
    // because of the 2.
    for (const PropertyDescription* description : term.properties) {
        for (const QVariant& value : mapper->searchableValues(description)) {
            // An unset value reads as the description's default.
            if (holds(value.isValid() ? value : description->defaultValue, term.op, term.value))
                return true;
        }
    }
    return false;
}

namespace {

// Where the tags begin in a row's search text (its path and name, then a blank, "#" and the name
// of each tag): after the row's own name, which may hold a "#" itself. The first "#" of the text
// stands in when the name is not found there.
int tagsStart(const QString& searchText, const QString& name)
{
    if (!name.isEmpty()) {
        // Goes on until an occurrence of the name ends the path. In "Hit/Hit #x" the one at 0 is
        // followed by "/", the one at 4 by " #", so the result is 7.
        for (int at = searchText.indexOf(name); at >= 0; at = searchText.indexOf(name, at + 1)) {
            const int end = at + int(name.size());
            const bool afterPath = at == 0 || searchText.at(at - 1) == QLatin1Char('/');
            if (afterPath && (end == searchText.size() || searchText.midRef(end).startsWith(QLatin1String(" #"))))
                return end;
        }
    }
    return int(searchText.indexOf(QLatin1Char('#')));
}

} // namespace

QString ManagedObjectFilterDelegate::searchFolded(const QString& text)
{
    // Case folding alone keeps the dotted capital I apart from "i" and "ß" apart from "ss",
    // where a designer typing either expects to find the other.
    QString folded = text.toCaseFolded();
    // The replacement makes the text one longer, so at++ steps onto the second "s" and the loop
    // goes on behind it: "maße" becomes "masse" and "e" is next.
    for (int at = 0; at < folded.size(); ++at) {
        const ushort code = folded.at(at).unicode();
        if (code == 0x0130 || code == 0x0131)
            folded[at] = QLatin1Char('i');
        else if (code == 0x00DF)
            folded.replace(at++, 1, QStringLiteral("ss"));
    }
    return folded;
}

bool ManagedObjectFilterDelegate::textMatches(const QString& text, const QString& rowName) const
{
    // An ASCII text (most rows) compares with the folded terms as it is, ignoring case; any
    // other is folded first.
    const bool ascii = std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
    const QString searchText = ascii ? text : searchFolded(text);
    // "." of the pattern stops at a line feed; such texts take the pattern itself.
    if (searchText.contains(QLatin1Char('\n')))
        return mTextPattern.match(ascii ? searchFolded(text) : searchText).hasMatch();
    // -1 stands for a row without tags, where a word may be found anywhere. The name is folded
    // only if the text was, or it could be missed there.
    const int tags = searchText.contains(QLatin1Char('#')) ? tagsStart(searchText, ascii ? rowName : searchFolded(rowName)) : -1;
    for (const TextTerm& term : mTextTerms) {
        // The first occurrence decides, since no other lies further left. In "Music/A#1 #Loud"
        // with the name "A#1" the tags start at 9, so the word "loud", found at 11, fails, while
        // "#loud" at 10 passes.
        const int at = searchText.indexOf(term.text, 0, ascii ? Qt::CaseInsensitive : Qt::CaseSensitive);
        if (at < 0 || (term.beforeTags && tags >= 0 && at > tags))
            return false;
    }
    return true;
}

// Does a lookup only for the kinds of terms the text holds; with no terms the row passes. All
// required flags must be present: with 5 required, a row publishing 4 is rejected at once.
bool ManagedObjectFilterDelegate::acceptsIndex(const QModelIndex& index) const
{
    // The flags may cost model lookups (references, banks): read only for a keyword.
    if (mRequiredFlags && (index.data(FilterFlagsRole).toInt() & mRequiredFlags) != mRequiredFlags)
        return false;
    // The file of the row's object, looked up only when a term asks for it.
    const bool needsFile = mRestricted || !mQueryTerms.isEmpty();
    // A row without an object, or whose object has no file, leaves the mapper null. GUID and query
    // terms then do not reject it, while keywords and words still apply.
    const ManagedObject* object = needsFile ? objectFromIndex<ManagedObject>(index) : nullptr;
    const ManagedObjectFileMapper* mapper = object ? object->fileMapper() : nullptr;
    if (mapper && mRestricted && !mAllowedFiles.contains(mapper))
        return false;
    if (!mTextTerms.isEmpty() && !textMatches(index.data(SearchTextRole).toString(), index.data(Qt::DisplayRole).toString()))
        return false;
    if (mapper) {
        for (const FilterQueryTerm* term : mQueryTerms) {
            if (!termMatches(*term, mapper))
                return false;
        }
    }
    return true;
}
