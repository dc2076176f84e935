#pragma once

#include <QStringList>

class QXmlStreamReader;
class QXmlStreamWriter;

// The "Attachment" elements with a "Path" attribute that crash report and e-mail files list.
void writeAttachmentElements(QXmlStreamWriter& xml, const QStringList& paths);
// The paths of the "Attachment" elements below the current element, in document order.
QStringList readAttachmentElements(QXmlStreamReader& xml);
