#pragma once

class QString;
class QWidget;

// Fills a view that this build cannot show yet with a centred grey note saying so, in place of
// a blank area that would pass for an empty editor.
void showPendingViewNote(QWidget* view, const QString& text);
