#pragma once

class MigrationModel;
class MigrationTask;

// Runs one migration step over a task's files: selected files are decoded with the step's
// source schema, rebuilt in three passes by the mappings' policies and written as patch
// files into the staging folder; other files pass on unchanged. Throws Exception.
void runMigrationStep(MigrationModel& model, MigrationTask& task);
