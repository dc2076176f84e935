/*
 * Converts between a path with a QVariant and the bytes of one datagram: the address, a tag string
 * that starts with a comma, then big-endian arguments, each part padded to four bytes. Encoding
 * gathers tags and arguments in separate buffers because all tags precede the first argument.
 * Parsing walks the tags while an offset moves through the arguments.
 */
#include "ControlSurfaces/OscMessage.h"

#include <QtEndian>

#include <cstring>

namespace {

// Pads by the size of the whole buffer, so the buffer must already be a multiple of four on entry.
// "/a" takes 4 bytes; "/abc" takes 8, because its NUL is the fifth.
void appendOscString(QByteArray& out, const QByteArray& text)
{
    out.append(text);
    out.append('\0');
    while (out.size() % 4)
        out.append('\0');
}

void appendArguments(QByteArray& tags, QByteArray& arguments, const QVariant& value)
{
    switch (static_cast<int>(value.type())) {
    case QMetaType::Int: {
        tags.append('i');
        char bytes[4];
        qToBigEndian<qint32>(value.toInt(), bytes);
        arguments.append(bytes, 4);
        break;
    }
    case QMetaType::Float: {
        tags.append('f');
        const float f = value.toFloat();
        quint32 bits;
        std::memcpy(&bits, &f, 4);
        char bytes[4];
        qToBigEndian<quint32>(bits, bytes);
        arguments.append(bytes, 4);
        break;
    }
    case QMetaType::QString:
        tags.append('s');
        appendOscString(arguments, value.toString().toUtf8());
        break;
    case QMetaType::QVariantList:
        // Nested lists are flattened: an int followed by a list of one float gives the tags ",if".
        for (const QVariant& element : value.toList())
            appendArguments(tags, arguments, element);
        break;
    default:
        // Invalid values and other kinds carry nothing.
        break;
    }
}

} // namespace

QByteArray encodeOscMessage(const QString& path, const QVariant& value)
{
    // The comma is written even without arguments, so "/a" with an invalid value becomes 8 bytes
    // and parses back to an invalid value.
    QByteArray tags(",");
    QByteArray arguments;
    appendArguments(tags, arguments, value);
    QByteArray out;
    appendOscString(out, path.toUtf8());
    appendOscString(out, tags);
    out.append(arguments);
    return out;
}

// Use path and value only after a true result: both are already overwritten when a fault in the
// tags or arguments returns false.
bool parseOscMessage(const char* data, int length, QString* path, QVariant* value)
{
    if (!data || length < 1 || data[0] != '/')
        return false;
    const char* end = data + length;
    const auto* addressEnd = static_cast<const char*>(std::memchr(data, '\0', size_t(length)));
    if (!addressEnd)
        return false;
    *path = QString::fromUtf8(data, int(addressEnd - data));
    *value = QVariant();
    const auto* comma = static_cast<const char*>(std::memchr(addressEnd, ',', size_t(end - addressEnd)));
    if (!comma)
        return true;
    const char* tags = comma + 1;
    const auto* tagsEnd = static_cast<const char*>(std::memchr(tags, '\0', size_t(end - tags)));
    if (!tagsEnd)
        return false;
    // Arguments follow the tag string's terminating NUL: reading from the last tag character
    // would take the padding of a tag string of 4, 8, ... characters (",fff") as data.
    qint64 at = (tagsEnd - data) + 1;
    QVariantList values;
    QVariant previous;
    for (const char* tag = tags; tag < tagsEnd; ++tag) {
        // Rounds up to a multiple of four from the datagram's start: 7 becomes 8, and 8 stays. An
        // offset equal to the length passes, since a tag that reads nothing may come last.
        at = (at + 3) & ~qint64(3);
        if (at > length)
            return false;
        const char* here = data + at;
        switch (*tag) {
        case 'i':
        case 'f': {
            if (length - at < 4)
                return false;
            const quint32 bits = qFromBigEndian<quint32>(here);
            if (*tag == 'i') {
                previous = static_cast<int>(static_cast<qint32>(bits));
            } else {
                float f;
                std::memcpy(&f, &bits, 4);
                previous = f;
            }
            at += 4;
            break;
        }
        case 's': {
            const auto* stringEnd = static_cast<const char*>(std::memchr(here, '\0', size_t(length - at)));
            if (!stringEnd)
                return false;
            previous = QString::fromUtf8(here, int(stringEnd - here));
            // The padding is skipped by the next tag's rounding, so a final string may end right
            // at its NUL.
            at = (stringEnd - data) + 1;
            break;
        }
        default:
            // Unknown tags read nothing and repeat the previous argument.
            break;
        }
        // With ",iT" and the int 5 this gives the list (5, 5); an unknown first tag adds an
        // invalid value.
        values.append(previous);
    }
    if (values.size() == 1)
        *value = values.first();
    else if (values.size() > 1)
        *value = values;
    return true;
}
