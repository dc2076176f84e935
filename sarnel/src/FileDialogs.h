#pragma once

#include <QDir>
#include <QFileDialog>

class QWidget;

// The file dialogs every part of the tool uses: under test automation a grey non-native dialog
// that a test driver can operate, otherwise the toolkit's native one. An empty result means the
// user cancelled.
QString selectExistingDirectory(QWidget* parent, const QString& caption, const QString& startFolder,
    QFileDialog::Options options = QFileDialog::ShowDirsOnly);
QString selectOpenFileName(QWidget* parent, const QString& caption, const QString& startFolder,
    const QString& filter, QString* selectedFilter = nullptr, QFileDialog::Options options = {});
QStringList selectOpenFileNames(QWidget* parent, const QString& caption, const QString& startFolder,
    const QString& filter, QString* selectedFilter = nullptr, QFileDialog::Options options = {});
QString selectSaveFileName(QWidget* parent, const QString& caption, const QString& startFolder,
    const QString& filter, QString* selectedFilter = nullptr, QFileDialog::Options options = {});

// A new folder from a template whose "XXXXXX" parts become six random letters or digits (256
// tries); a QDir with an empty path when none could be made.
QDir makeTemporaryDirectory(const QString& pathTemplate);
// Removes a folder made by makeTemporaryDirectory with everything in it.
void removeTemporaryDirectory(const QDir& directory);
