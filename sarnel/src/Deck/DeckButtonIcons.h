#pragma once

#include <QIcon>
#include <QString>

// The face of a button that chooses one named value: the text in black on a plate of the given
// size, grey while unchecked and gold while checked. Equal texts and sizes share one icon.
QIcon createTextButtonIcon(const QString& text, int width, int height);
// A face of two pictures at their own size: one while unchecked, the other while checked.
QIcon createTwoStateIcon(const QString& offImage, const QString& onImage);
// The face of the buttons that link an effect's channels.
QIcon createLinkIcon();
// The standard face of an on/off toggle that has no images of its own.
QIcon createToggleIcon();
