#include "datamgmt/copy_job.h"

#include "datamgmt/datamgmt_log.h"
#include "datamgmt/posix_files.h"

#include <cerrno>

namespace korvane {
namespace fsx = posixfs;

QString TemporaryCopyName(const QString& name)
{
    return QLatin1Char('.') + name + QLatin1String(kCopySuffix);
}

QString SummarizeErrors(const std::vector<JobError>& errors)
{
    if (errors.empty())
        return {};
    QString text = errors.front().Text();
    if (errors.size() > 1)
        text += QStringLiteral(" (and %1 more)").arg(errors.size() - 1);
    return text;
}

namespace {

QString CopyFailure(int error)
{
    switch (error) {
    case ELOOP: return QStringLiteral("symbolic link, not copied");
    case EINVAL: return QStringLiteral("not a regular file, not copied");
    default: return fsx::ErrorText(error);
    }
}

// The folders of the file in hand, opened in the card folder and made and opened in the backup
// folder; kept while the next file lies in the same folder.
struct OpenFolders {
    QStringList folders;
    fsx::Fd source, target;
    bool open = false;

    // 0 or an errno; *inTarget tells whether it arose in the backup folder.
    int Open(int srcRoot, int dstRoot, const QStringList& wanted, bool* inTarget)
    {
        if (open && folders == wanted)
            return 0;
        if (const int e = Flush(); e != 0) {
            *inTarget = true;
            return e;
        }
        int error = 0;
        source = fsx::OpenFolderAt(srcRoot, wanted, false, &error);
        if (!source.valid()) {
            *inTarget = false;
            return error;
        }
        target = fsx::OpenFolderAt(dstRoot, wanted, true, &error);
        if (!target.valid()) {
            *inTarget = true;
            return error;
        }
        folders = wanted;
        open = true;
        return 0;
    }
    // Flushes the renames of a folder below the backup folder (the backup folder's own are
    // flushed at the end of the job).
    int Flush()
    {
        const bool below = open && !folders.isEmpty();
        open = false;
        const int e = below ? fsx::SyncFolder(target.get()) : 0;
        source = fsx::Fd();
        target = fsx::Fd();
        return e;
    }
};

} // namespace

JobOutcome CopyRecordings(const QString& source, const QString& target, const QStringList& names,
                          JobProgress& progress)
{
    JobOutcome out;
    out.names = names;
    out.sourceSizes.assign(std::size_t(names.size()), -1);
    progress.total = int(names.size());
    progress.done = 0;
    progress.bytesDone = 0;

    auto fail = [&](const QString& name, const QString& reason) {
        out.errors.push_back({name, reason});
        qCWarning(lcDataMgmt) << "copy" << (name.isEmpty() ? source : name) << "->" << target << ":" << reason;
    };

    int error = 0;
    fsx::Fd src = fsx::OpenFolder(source, &error);
    if (!src.valid()) {
        fail({}, QStringLiteral("cannot open %1: %2").arg(source, fsx::ErrorText(error)));
        out.sourceGone = !fsx::IsFolder(source);
        return out;
    }
    fsx::Fd dst = fsx::OpenFolder(target, &error);
    if (!dst.valid()) {
        fail({}, QStringLiteral("cannot open %1: %2").arg(target, fsx::ErrorText(error)));
        out.targetGone = !fsx::IsFolder(target);
        return out;
    }

    // The sizes the verdict compares with, taken before anything is copied.
    std::uint64_t bytesTotal = 0;
    for (qsizetype i = 0; i < names.size(); ++i) {
        std::int64_t size = -1;
        if (fsx::TypeAtPath(src.get(), names[i], &size) == fsx::EntryType::File) {
            out.sourceSizes[std::size_t(i)] = size;
            bytesTotal += std::uint64_t(size);
        }
    }
    progress.bytesTotal = bytesTotal;

    OpenFolders folders;
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QString& name = names[i];
        const std::optional<QStringList> parts = fsx::PathComponents(name);
        if (!parts) {
            progress.done += 1;
            fail(name, QStringLiteral("not a path inside the card folder, not copied"));
            continue;
        }
        // The same layout below the backup folder: the copy of "DCIM/Movie/x.MP4" goes into
        // its DCIM/Movie, under a temporary name in that folder.
        bool inTarget = false;
        int result = folders.Open(src.get(), dst.get(), parts->mid(0, parts->size() - 1), &inTarget);
        if (result == 0)
            result = fsx::CopyFileAt(folders.source.get(), folders.target.get(), parts->back(),
                                     TemporaryCopyName(parts->back()), progress.stopRequested, progress.bytesDone);
        progress.done += 1;
        if (result == ECANCELED || progress.stopRequested.load()) {
            out.stopped = true;
            break;
        }
        if (result == 0)
            continue;
        fail(name, inTarget ? QStringLiteral("cannot make its folder in the backup: %1").arg(fsx::ErrorText(result))
                            : CopyFailure(result));
        if (!fsx::IsFolder(source)) {
            out.sourceGone = true;
            fail({}, QStringLiteral("the card folder %1 is gone").arg(source));
            break;
        }
        if (!fsx::IsFolder(target)) {
            out.targetGone = true;
            fail({}, QStringLiteral("the backup folder %1 is gone").arg(target));
            break;
        }
    }
    if (const int e = folders.Flush(); e != 0 && !out.targetGone)
        fail({}, QStringLiteral("cannot flush a folder of %1: %2").arg(target, fsx::ErrorText(e)));
    if (const int e = fsx::SyncFolder(dst.get()); e != 0 && !out.targetGone)
        fail({}, QStringLiteral("cannot flush %1: %2").arg(target, fsx::ErrorText(e)));
    return out;
}

} // namespace korvane
