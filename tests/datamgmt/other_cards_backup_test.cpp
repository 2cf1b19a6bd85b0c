// Backup and clean of other cameras' cards, on the cards the sample generator writes for the
// eight name forms: what is listed, what korvane-cli backup copies (byte for byte, the card's
// folder layout kept), what clean deletes, and the faults on the way.
#include "card_fixture.h"
#include "scripted_ui.h"

#include "datamgmt/card_scan.h"
#include "datamgmt/copy_job.h"
#include "datamgmt/data_management.h"
#include "datamgmt/delete_job.h"
#include "datamgmt/destination.h"
#include "library/camera_moments.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

namespace korvane {
namespace {
using namespace korvane::test;
namespace fs = std::filesystem;

// What a folder holds below it: regular files by relative path with their SHA-256, folders, and
// every other entry (links, FIFOs) by relative path. Links are listed, never followed.
struct Tree {
    QMap<QString, QByteArray> files;
    QStringList folders, others;
};

Tree ReadTree(const QString& root)
{
    Tree tree;
    const fs::path base(Native(root));
    for (auto it = fs::recursive_directory_iterator(base); it != fs::recursive_directory_iterator(); ++it) {
        const QString relative = QString::fromStdString(it->path().lexically_relative(base).generic_string());
        const fs::file_status status = it->symlink_status();
        if (fs::is_directory(status))
            tree.folders << relative;
        else if (fs::is_regular_file(status))
            tree.files.insert(relative, QCryptographicHash::hash(ReadAll(it->path().c_str()), QCryptographicHash::Sha256).toHex());
        else
            tree.others << relative;
    }
    tree.folders.sort();
    tree.others.sort();
    return tree;
}

QString LastLine(const QString& text)
{
    const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return lines.isEmpty() ? QString() : lines.back();
}

struct CliRun {
    int exitCode = -1;
    QString out, err;
};

CliRun RunBackupCli(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral(KORVANE_CLI), QStringList{QStringLiteral("backup")} + args);
    EXPECT_TRUE(p.waitForFinished(60000));
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromLocal8Bit(p.readAllStandardOutput()), QString::fromLocal8Bit(p.readAllStandardError())};
}

// The eight cards, written once for all tests of this file.
class SampleCards {
public:
    static const SampleCards& Get()
    {
        static const std::unique_ptr<SampleCards> cards(new SampleCards);
        return *cards;
    }
    QString Card(int form) const { return dir_.path() + QStringLiteral("/form%1").arg(form); }
    QString error;

private:
    SampleCards()
    {
        QProcess p;
        p.start(QStringLiteral(KORVANE_MAKE_SAMPLES), {QStringLiteral("--other-cards"), dir_.path()});
        if (!p.waitForFinished(300000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            error = QString::fromLocal8Bit(p.readAllStandardError());
    }
    QTemporaryDir dir_;
};

// A copy of one form's card in a temporary folder, with what a user's card also holds: a
// stray file of no recording (notes.txt), a picture the camera wrote beside a recording, and
// links planted on the card that lead off it (named like a side-car, and to a folder holding a
// recording of the card's own form).
struct FormCard {
    QString folder, outsideFile, outsideFolder;
    QString firstRecording;  // relative
    QStringList links;       // relative

    FormCard(const QString& root, int form)
    {
        folder = root + QStringLiteral("/card");
        outsideFile = root + QStringLiteral("/outside.txt");
        outsideFolder = root + QStringLiteral("/outside");
        fs::copy(Native(SampleCards::Get().Card(form)), Native(folder), fs::copy_options::recursive);
        const Tree tree = ReadTree(folder);
        for (auto it = tree.files.cbegin(); it != tree.files.cend() && firstRecording.isEmpty(); ++it)
            if (it.key().endsWith(QStringLiteral(".mp4"), Qt::CaseInsensitive))
                firstRecording = it.key();
        const QString stem = folder + QLatin1Char('/') + firstRecording.left(firstRecording.lastIndexOf(QLatin1Char('.')));
        const QString beside = QFileInfo(folder + QLatin1Char('/') + firstRecording).path();

        WriteFile(folder + QStringLiteral("/notes.txt"), 10, 1);
        WriteFile(stem + QStringLiteral(".THM"), 300, 2);
        if (form == 8)
            WriteFile(folder + QStringLiteral("/SavedClips/2023-01-01_12-10-00/thumb.png"), 400, 3);

        WriteFile(outsideFile, 20, 4);
        QDir().mkpath(outsideFolder);
        QFile::copy(folder + QLatin1Char('/') + firstRecording, outsideFolder + QLatin1Char('/') + QFileInfo(firstRecording).fileName());
        QFile::link(outsideFile, stem + QStringLiteral(".jpg"));
        QFile::link(outsideFolder, beside + QStringLiteral("/elsewhere"));
        for (const QString& link : {stem + QStringLiteral(".jpg"), beside + QStringLiteral("/elsewhere")})
            links << link.mid(folder.size() + 1);
        links.sort();
    }

    // Every regular file of the card but the stray one: what a backup must hold.
    QMap<QString, QByteArray> Expected() const
    {
        QMap<QString, QByteArray> files = ReadTree(folder).files;
        files.remove(QStringLiteral("notes.txt"));
        return files;
    }
};

// The folders that hold the files of `files`, each with all its parents.
QStringList FoldersOf(const QStringList& files)
{
    QStringList folders;
    for (const QString& f : files)
        for (qsizetype slash = f.indexOf(QLatin1Char('/')); slash >= 0; slash = f.indexOf(QLatin1Char('/'), slash + 1))
            if (!folders.contains(f.left(slash)))
                folders << f.left(slash);
    folders.sort();
    return folders;
}

class OtherCardData : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        if (!SampleCards::Get().error.isEmpty())
            GTEST_FAIL() << "make_samples --other-cards failed: " << qPrintable(SampleCards::Get().error);
    }
    QTemporaryDir tmp;
};

TEST_P(OtherCardData, BackupCopiesEveryFileByteForByteInTheCardsLayoutAndCleanDeletesExactlyThem)
{
    const FormCard card(tmp.path(), GetParam());
    const QMap<QString, QByteArray> expected = card.Expected();
    const QString outsideBefore = QString::fromLatin1(ReadAll(card.outsideFile).toHex());

    // The list backup and clean work on: every file of every moment, each once.
    QStringList listed = ScanCard(card.folder).AllNames();
    EXPECT_EQ(listed.size(), QSet<QString>(listed.cbegin(), listed.cend()).size());
    listed.sort();
    EXPECT_EQ(listed, expected.keys());

    const QString dest = tmp.path() + QStringLiteral("/dest");
    QDir().mkpath(dest);
    const CliRun r = RunBackupCli({card.folder, dest});
    ASSERT_EQ(r.exitCode, 0) << qPrintable(r.err);
    EXPECT_TRUE(r.err.isEmpty()) << qPrintable(r.err);
    const QString dated = LastLine(r.out);
    ASSERT_EQ(QFileInfo(dated).absolutePath(), dest);
    const Tree backup = ReadTree(dated);
    EXPECT_EQ(backup.files, expected);  // same paths, same SHA-256, nothing else
    EXPECT_EQ(backup.folders, FoldersOf(expected.keys()));
    EXPECT_TRUE(backup.others.isEmpty()) << qPrintable(backup.others.join(QLatin1Char(' ')));

    // Clean through Setup > CleanApp: exactly the listed files go; the stray file, the links
    // and the card's folders stay, and nothing off the card is touched.
    ScriptedHost host;
    ScriptedUi ui;
    host.folder = card.folder;
    DataManagement dm(host, ui);
    dm.SetCleanSettleMs(0);
    ui.cleanAnswers = {kModalOk};
    dm.miCleanClick();
    EXPECT_EQ(ui.log.back(), QStringLiteral("Info:<CleanupCompleted>")) << qPrintable(ui.log.join(QLatin1Char('\n')));
    const Tree left = ReadTree(card.folder);
    EXPECT_EQ(left.files.keys(), QStringList{QStringLiteral("notes.txt")});
    EXPECT_EQ(left.others, card.links);
    for (const QString& folder : FoldersOf(expected.keys()))
        EXPECT_TRUE(left.folders.contains(folder)) << qPrintable(folder);
    EXPECT_EQ(QString::fromLatin1(ReadAll(card.outsideFile).toHex()), outsideBefore);
    EXPECT_EQ(Entries(card.outsideFolder), QStringList{QFileInfo(card.firstRecording).fileName()});
    // The backup is untouched.
    EXPECT_EQ(ReadTree(dated).files, expected);
}

INSTANTIATE_TEST_SUITE_P(Forms, OtherCardData, ::testing::Range(1, 9),
                         [](const ::testing::TestParamInfo<int>& info) { return "Form" + std::to_string(info.param); });

struct OtherCardFaults : ::testing::Test {
    void SetUp() override
    {
        if (!SampleCards::Get().error.isEmpty())
            GTEST_FAIL() << "make_samples --other-cards failed: " << qPrintable(SampleCards::Get().error);
        dest = tmp.path() + QStringLiteral("/dest");
        QDir().mkpath(dest);
    }
    QTemporaryDir tmp;
    QString dest;
};

// A listed file that cannot be read: the backup copies the others and is not completed, naming it.
TEST_F(OtherCardFaults, AnUnreadableFileMakesTheBackupNotCompletedAndIsNamed)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads a file of mode 000";
    const FormCard card(tmp.path(), 2);
    const QString unreadable = QStringLiteral("20230101_120000_N.3gf");
    ASSERT_EQ(::chmod(Native(card.folder + QLatin1Char('/') + unreadable).c_str(), 0), 0);
    const CliRun r = RunBackupCli({card.folder, dest});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(unreadable + QStringLiteral(": Permission denied"))) << qPrintable(r.err);
    EXPECT_TRUE(r.err.contains(QStringLiteral("backup not completed"))) << qPrintable(r.err);
    QMap<QString, QByteArray> copied = card.Expected();
    copied.remove(unreadable);
    EXPECT_EQ(ReadTree(LastLine(r.out)).files, copied);
}

// A file standing where the backup must make a folder of the card's layout: the files below it
// cannot be copied, the backup is not completed (status 1) and names each of them.
TEST_F(OtherCardFaults, AFolderThatCannotBeMadeInTheBackupNamesItsFiles)
{
    const FormCard card(tmp.path(), 1);
    // Whatever second the command reads, its dated folder holds a file named DCIM.
    const QDateTime now = QDateTime::currentDateTime();
    for (int s = 0; s < 10; ++s) {
        const QString dated = DatedFolderPath(dest, now.addSecs(s));
        QDir().mkpath(dated);
        WriteFile(dated + QStringLiteral("/DCIM"), 3);
    }
    const CliRun r = RunBackupCli({card.folder, dest});
    EXPECT_EQ(r.exitCode, 1) << qPrintable(r.err);
    EXPECT_TRUE(r.err.contains(QStringLiteral("DCIM/Movie/2023_0101_120000_0001F.MP4: cannot make its folder in the backup: Not a directory")))
        << qPrintable(r.err);
    EXPECT_TRUE(r.err.contains(QStringLiteral("backup not completed: 0 of ")));
}

// Between the listing and the job, a listed folder of a form-8 card becomes a link to that
// folder moved off the card, and a listed file a link to a file off the card.
struct LinkedAway {
    QString away;  // where SentryClips went
    static inline const QString kEvent = QStringLiteral("SavedClips/2023-01-01_12-10-00/event.json");
    static inline const QString kRecent = QStringLiteral("SentryClips");

    explicit LinkedAway(const FormCard& card, const QString& root)
        : away(root + QStringLiteral("/away"))
    {
        QDir().mkpath(away);
        const QString recent = card.folder + QLatin1Char('/') + kRecent;
        EXPECT_TRUE(QDir().rename(recent, away + QLatin1Char('/') + kRecent));
        EXPECT_TRUE(QFile::link(away + QLatin1Char('/') + kRecent, recent));
        EXPECT_TRUE(QFile::remove(card.folder + QLatin1Char('/') + kEvent));
        EXPECT_TRUE(QFile::link(card.outsideFile, card.folder + QLatin1Char('/') + kEvent));
    }
};

TEST_F(OtherCardFaults, AListedFileOrFolderThatBecameALinkIsNotCopiedThroughAndIsNamed)
{
    const FormCard card(tmp.path(), 8);
    const qsizetype listed = card.Expected().size();
    ScriptedHost host;
    ScriptedUi ui;
    host.folder = card.folder;
    DataManagement dm(host, ui);
    const auto choose = ScriptedUi::Choose(dest);
    std::unique_ptr<LinkedAway> linked;
    ui.backupAnswers = {[&](BackupDestination& d) {
        linked = std::make_unique<LinkedAway>(card, tmp.path());  // listed when the command started
        return choose(d);
    }};
    dm.miBackupClick();
    ASSERT_GE(ui.log.size(), 4);
    EXPECT_EQ(ui.log[2], QStringLiteral("Info:<BackupNotCompleted>"));
    EXPECT_EQ(ui.log[3], QStringLiteral("Detail:") + LinkedAway::kEvent + QStringLiteral(": symbolic link, not copied (and 3 more)"))
        << qPrintable(ui.log[3]);
    const Tree backup = ReadTree(dm.BackupFolder());
    for (const QString& f : backup.files.keys())
        EXPECT_FALSE(f.startsWith(LinkedAway::kRecent) || f == LinkedAway::kEvent) << qPrintable(f);
    EXPECT_TRUE(backup.files.contains(QStringLiteral("SavedClips/2023-01-01_12-10-00/thumb.png")));
    EXPECT_EQ(backup.files.size(), listed - 4);  // SentryClips' three files and the event.json
    EXPECT_TRUE(backup.others.isEmpty());
}

TEST_F(OtherCardFaults, TheDeleteJobNeverDeletesThroughALinkThatReplacedAListedFolder)
{
    const FormCard card(tmp.path(), 8);
    const QStringList names = ScanCard(card.folder).AllNames();
    const LinkedAway linked(card, tmp.path());
    const Tree awayBefore = ReadTree(linked.away);
    ASSERT_EQ(awayBefore.files.size(), 3);
    JobProgress progress;
    const JobOutcome out = DeleteRecordings(card.folder, names, progress);
    EXPECT_EQ(ReadTree(linked.away).files, awayBefore.files);
    EXPECT_EQ(ReadAll(card.outsideFile).size(), 20);
    ASSERT_EQ(out.errors.size(), 3u);
    EXPECT_EQ(out.errors.front().Text(),
              QStringLiteral("SentryClips/2023-01-01_13-00-00/2023-01-01_12-59-00-front.mp4: a folder on its way is a symbolic link, not deleted"));
    // The link of the listed file's name went itself; the card holds only the links left.
    const Tree left = ReadTree(card.folder);
    EXPECT_EQ(left.files.keys(), QStringList{QStringLiteral("notes.txt")});
    QStringList links = card.links + QStringList{LinkedAway::kRecent};
    links.sort();
    EXPECT_EQ(left.others, links);
}

// A card whose walk stops at its entry limit holds files in no list: the backup copies what it
// listed but is not completed (status 1) and says why, instead of reporting a whole card.
TEST_F(OtherCardFaults, ACardBeyondTheWalksEntryLimitIsNeverReportedAsWhollyCopied)
{
    const FormCard card(tmp.path(), 2);
    const QString crowd = card.folder + QStringLiteral("/crowd");
    ASSERT_TRUE(QDir().mkpath(crowd));
    for (int i = 0; i <= kMaxEntries; ++i) {
        QFile f(crowd + QStringLiteral("/%1.txt").arg(i));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const CliRun r = RunBackupCli({card.folder, dest});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(WalkCutReason())) << qPrintable(r.err);
}

} // namespace
} // namespace korvane
