#pragma once
// The delete job: removes the listed files from the card folder and nothing else. Each is named
// by its path relative to the card folder and looked up inside the folder the job opened, one
// folder at a time, never through a link; the folders on the way stay, a folder of the listed
// name stays, and a symbolic link of that name is removed itself, never what it points to.
#include "datamgmt/job_progress.h"

namespace korvane {

// Deletes `names` (paths relative to `folder`) from `folder`. `progress.total` and `progress.done` follow the job; the stop
// request is checked after each file. Runs on any thread.
JobOutcome DeleteRecordings(const QString& folder, const QStringList& names, JobProgress& progress);

} // namespace korvane
