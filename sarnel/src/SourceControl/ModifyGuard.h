#pragma once

class ProjectFileClassifier;
class QString;
struct SourceControlFileStat;

// Whether a file in this state may be changed here. Refusals leave their message in the error
// text: a file another user has open, a file out of date and not opened here, a file that
// exists in the depot but was never synced. Object files always pass: their changes are merged.
bool checkModifiable(const SourceControlFileStat& stat, const ProjectFileClassifier* classifier, QString& error);
