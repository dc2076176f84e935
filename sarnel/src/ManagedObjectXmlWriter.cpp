/*
 * Writes a graph of objects as a flat XML list and reads the version back from such a file's
 * header. The calls must run in order: writeHeader opens the stream and sets the filter,
 * writeObject walks from each root and writes elements, and finish closes the document. The sets
 * of written, marked and examined objects last across roots, so a later root does not repeat what
 * an earlier one wrote. A text XML cannot hold is skipped and the first such problem is kept in
 * the error, which is complete only after finish. Reading the header needs no writer.
 */
#include "ManagedObjectXmlWriter.h"

#include "Entity.h"
#include "ManagedObject.h"
#include "ManagedObjectWriteFilter.h"
#include "ManagedProperty.h"
#include "ManagedRelationship.h"
#include "PropertyDescription.h"

#include <QFile>
#include <QStringList>
#include <QXmlStreamWriter>

#include <pugixml.hpp>

#include <cstring>

ManagedObjectXmlWriter::ManagedObjectXmlWriter() = default;

ManagedObjectXmlWriter::~ManagedObjectXmlWriter() = default;

void ManagedObjectXmlWriter::writeHeader(
    QIODevice* device, const QString& modelName, const ManagedObjectWriteFilter* filter)
{
    mFilter = filter;
    mStream = std::make_unique<QXmlStreamWriter>(device);
    mStream->setAutoFormatting(true);
    mStream->setAutoFormattingIndent(4);
    mStream->writeStartDocument(QStringLiteral("1.0"));
    mStream->writeStartElement(QStringLiteral("objects"));
    mStream->writeAttribute(QStringLiteral("serializationModel"), modelName);
}

namespace {

// The walk of a root: each object met is examined once; those an embedding draws in are written (`write`),
// each once.
template <typename Write>
void walkFrom(ManagedObject* root, const ManagedObjectWriteFilter& filter, QList<ManagedObjectPtr>& queue,
    QSet<ManagedObject*>& written, QSet<ManagedObject*>& marked, QSet<ManagedObject*>& examined, Write write)
{
    // The root is marked before the loop starts, so it is written first and without asking the
    // filter.
    queue.clear();
    queue.append(ManagedObjectPtr(root));
    marked.insert(root);
    // Walks by index and asks for the size on each turn, because the body appends to the queue.
    // Iterators would not survive that.
    for (int i = 0; i < queue.size(); ++i) {
        ManagedObject* object = queue.at(i).data();
        // Writing and examining are tested apart because an object can be walked through first and
        // embedded later. Say A only visits B but embeds C, and C embeds B: the queue becomes A,
        // B, C, B. The first B is unmarked and only examined; C then marks it, and the second B is
        // written.
        if (marked.contains(object) && !written.contains(object)) {
            write(object);
            written.insert(object);
        }
        // Ends cycles: an object that is met again adds no destinations to the queue.
        if (examined.contains(object))
            continue;
        for (const ManagedRelationship* relationship : object->relationships()) {
            const bool embed = filter.embedDestinations(*relationship);
            if (!embed && !filter.visitDestinations(*relationship))
                continue;
            for (ManagedObject* destination : relationship->destinations(true)) {
                queue.append(ManagedObjectPtr(destination));
                if (embed)
                    marked.insert(destination);
            }
        }
        examined.insert(object);
    }
    // Lets go of the references that kept the walked objects alive. The sets stay filled for the
    // next root.
    queue.clear();
}

} // namespace

void ManagedObjectXmlWriter::writeObject(ManagedObject* root)
{
    // A root that an earlier walk only passed through is not in mWritten, so it is still written
    // here. Before writeHeader and after finish there is no stream, and the call does nothing.
    if (!root || !mStream || !mFilter || mWritten.contains(root))
        return;
    walkFrom(root, *mFilter, mQueue, mWritten, mMarked, mExamined, [this](ManagedObject* object) { writeElement(object); });
}

QList<ManagedObject*> ManagedObjectXmlWriter::objectsWritten(ManagedObject* root, const ManagedObjectWriteFilter& filter)
{
    QList<ManagedObject*> objects;
    if (!root)
        return objects;
    // Starts from empty sets of its own, so the answer does not depend on what any writer has
    // already written.
    QList<ManagedObjectPtr> queue;
    QSet<ManagedObject*> written;
    QSet<ManagedObject*> marked;
    QSet<ManagedObject*> examined;
    walkFrom(root, filter, queue, written, marked, examined, [&objects](ManagedObject* object) { objects.append(object); });
    return objects;
}

void ManagedObjectXmlWriter::writeObjects(const QList<ManagedObject*>& roots)
{
    for (ManagedObject* root : roots)
        writeObject(root);
}

void ManagedObjectXmlWriter::writeElement(ManagedObject* object)
{
    // An object without an entity has no class name to write and gets no element, yet the walk
    // still counts it as written and follows its relationships.
    const Entity* entity = object->entity();
    if (!entity)
        return;
    QXmlStreamWriter& stream = *mStream;
    stream.writeStartElement(QStringLiteral("object"));
    stream.writeAttribute(QStringLiteral("class"), entity->name());
    stream.writeAttribute(QStringLiteral("id"), object->id().toString());

    for (const ManagedProperty* property : object->properties()) {
        if (!mFilter->includeProperty(*property))
            continue;
        // The element is opened before the text is looked at. A string changed from a default of
        // "x" to empty thus leaves a property element without a value, which differs from a
        // property left out because it is at its default.
        stream.writeStartElement(QStringLiteral("property"));
        stream.writeAttribute(QStringLiteral("name"), QString::fromLatin1(property->description()->name));
        const QVariant text = property->valueText();
        if (text.userType() == QMetaType::QStringList) {
            const QStringList entries = text.toStringList();
            for (const QString& entry : entries) {
                if (!entry.isEmpty())
                    writeValue(*object, property->description()->name, entry);
            }
        } else {
            const QString value = text.toString();
            if (!value.isEmpty())
                writeValue(*object, property->description()->name, value);
        }
        stream.writeEndElement();
    }

    for (const ManagedRelationship* relationship : object->relationships()) {
        if (!mFilter->includeRelationship(*relationship))
            continue;
        stream.writeStartElement(QStringLiteral("relationship"));
        stream.writeAttribute(QStringLiteral("name"), QString::fromLatin1(relationship->name()));
        // Only ids are written here. Embedded destinations get object elements of their own later
        // in the walk, beside this one and not nested in it.
        for (const ManagedObjectPtr& destination : relationship->storedDestinations())
            stream.writeTextElement(QStringLiteral("destination"), destination->id().toString());
        stream.writeEndElement();
    }
    stream.writeEndElement();
}

void ManagedObjectXmlWriter::writeValue(const ManagedObject& object, const QByteArray& property, const QString& text)
{
    // The whole text is checked before the value element is opened, so a refused text leaves no
    // half-written element behind.
    const QString reason = unstorableTextReason(text);
    if (!reason.isEmpty()) {
        // The stream would drop the character, or lose its encoder's state and write the rest of the
        // document without element names.
        if (mError.isEmpty()) {
            // The object's name goes into the message only when it is not empty and is itself
            // storable; otherwise the id identifies the object. Later refusals keep the first
            // message.
            const ManagedProperty* name = object.property("name");
            const QString kind = object.entity() ? object.entity()->name() : QStringLiteral("Object");
            const QString shown = name && !name->value().toString().isEmpty() && unstorableTextReason(name->value().toString()).isEmpty()
                ? QStringLiteral("%1 \"%2\"").arg(kind, name->value().toString())
                : QStringLiteral("%1 %2").arg(kind, object.id().toString());
            mError = QStringLiteral("The property %1 of %2 holds a text that a project file cannot store: %3.")
                         .arg(QString::fromLatin1(property), shown, reason);
        }
        return;
    }
    QXmlStreamWriter& stream = *mStream;
    stream.writeStartElement(QStringLiteral("value"));
    // A carriage return written as it is reads back as a line feed (the reader normalises line ends):
    // it is written as a character reference.
    int start = 0;
    // For "a\rb" this writes "a", then the reference, and leaves start at 2 so that "b" follows
    // after the loop. Between two adjacent carriage returns end equals start, and no empty piece
    // is written.
    for (int end = text.indexOf(QLatin1Char('\r')); end >= 0; end = text.indexOf(QLatin1Char('\r'), start)) {
        if (end > start)
            stream.writeCharacters(text.mid(start, end - start));
        stream.writeEntityReference(QStringLiteral("#13"));
        start = end + 1;
    }
    // A text ending in a carriage return has start equal to its size and nothing left to write.
    // One without any is passed on whole, with no copy made by mid.
    if (start < text.size())
        stream.writeCharacters(start == 0 ? text : text.mid(start));
    stream.writeEndElement();
}

void ManagedObjectXmlWriter::finish()
{
    if (!mStream)
        return;
    mStream->writeEndElement();
    mStream->writeEndDocument();
    // Write errors of the stream are picked up only here, and an earlier message about a refused
    // text takes precedence.
    if (mStream->hasError() && mError.isEmpty())
        mError = QStringLiteral("The object file could not be written whole.");
    // Dropping the stream makes a second finish and any later writeObject return at once.
    mStream.reset();
}

QString unstorableTextReason(const QString& text)
{
    const int size = text.size();
    for (int i = 0; i < size; ++i) {
        const char16_t c = text.at(i).unicode();
        const QString code = QStringLiteral("U+%1").arg(uint(c), 4, 16, QLatin1Char('0')).toUpper();
        // A complete pair is one valid character: both halves are skipped, one here and one by the
        // loop. Positions still count UTF-16 units, so a control character right after a leading
        // emoji made of one pair is reported at character 3.
        if (QChar::isHighSurrogate(c) && i + 1 < size && QChar::isLowSurrogate(text.at(i + 1).unicode())) {
            ++i;
            continue;
        }
        if (QChar::isSurrogate(c))
            return QStringLiteral("half of a surrogate pair (%1) at character %2").arg(code).arg(i + 1);
        if (c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r')
            return QStringLiteral("the control character %1 at character %2").arg(code).arg(i + 1);
        if (c == 0xFFFE || c == 0xFFFF)
            return QStringLiteral("the non-character %1 at character %2").arg(code).arg(i + 1);
    }
    return QString();
}

namespace {

// The first start tag of the file (prolog, comments and declarations skipped), read up to its end and
// made an empty element; empty when the file has none.
QByteArray firstStartTag(QFile& file)
{
    QByteArray tag;
    char quote = 0;
    enum { Outside, Markup, Skipped, Tag } state = Outside;
    QByteArray markup;
    char c = 0;
    while (file.getChar(&c)) {
        switch (state) {
        case Outside:
            if (c == '<') {
                state = Markup;
                markup = "<";
            }
            break;
        case Markup:
            markup.append(c);
            if (c == '?' || c == '!') {
                state = Skipped;
            } else {
                state = Tag;
                tag = markup;
            }
            break;
        case Skipped:
            // A processing instruction, comment or declaration: up to its ">" (a comment's "-->").
            markup.append(c);
            if (c == '>' && (!markup.startsWith("<!--") || markup.endsWith("-->")))
                state = Outside;
            break;
        case Tag:
            // Inside quotes a ">" belongs to the attribute value and must not end the tag. Only
            // the quote character that opened the value closes it, so an apostrophe within double
            // quotes is harmless.
            if (quote) {
                if (c == quote)
                    quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>') {
                // Turns <objects a="1"> into <objects a="1"/>, which parses as a complete document
                // without the rest of the file. A tag that already closes itself gets no second
                // slash.
                if (!tag.endsWith('/'))
                    tag.append('/');
                tag.append('>');
                return tag;
            }
            tag.append(c);
            break;
        }
    }
    // Reached when the input ends before a start tag is complete, and also when a read fails; the
    // caller tells the two apart by file.error().
    return QByteArray();
}

} // namespace

QString readObjectFileHeader(const QString& path, QString* readError)
{
    // Only the root element's start tag is parsed, in one pass over its attributes: the stream
    // reader checks every attribute against all before it, which takes minutes for a root that
    // has a hundred thousand.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (readError)
            *readError = file.errorString();
        return QString();
    }
    const QByteArray tag = firstStartTag(file);
    if (tag.isEmpty() && file.error() != QFileDevice::NoError) {
        if (readError)
            *readError = file.errorString();
        return QString();
    }
    pugi::xml_document document;
    // No start tag, or one that does not parse, means this is not an object file: the result is
    // empty and readError stays untouched, since the system reported no failure.
    if (tag.isEmpty()
        || !document.load_buffer(tag.constData(), size_t(tag.size()), pugi::parse_default, pugi::encoding_utf8))
        return QString();
    const pugi::xml_node root = document.first_child();
    if (std::strcmp(root.name(), "objects") != 0)
        return QString();
    // A missing attribute reads as an empty string in pugixml, so a file without this one falls
    // through to serializationModel, the attribute writeHeader writes.
    const QString version = QString::fromUtf8(root.attribute("managedObjectVersionString").value());
    if (!version.isEmpty())
        return version;
    return QString::fromUtf8(root.attribute("serializationModel").value());
}
