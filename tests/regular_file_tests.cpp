// Whole-file reading and replacing, and what the program does with files that are not regular
// files: FIFOs and devices under the names it reads or writes, writes that fail half-way, and the
// temporary files a killed rewrite leaves behind.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "files/RegularFile.h"
#include "support/FileSizeLimit.h"
#include "support/ReadPng.h"
#include "support/Session.h"
#include "text/FatalError.h"

namespace velorin {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// The mask keeps the nine access bits plus setuid, setgid and sticky, and drops the file type that
// st_mode also carries. stat follows links, so a link reports the mode of its target. If stat
// fails, the zeroed structure makes the result 0 after the failure is recorded.
mode_t permissions(const fs::path& path) {
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}

// Hidden names are listed too, so a temporary file left behind shows up in every comparison with
// this list. The order of a directory iterator is unspecified, hence the sort; expected lists must
// be in byte order, with "." before capitals and capitals before small letters.
std::vector<std::string> entries(const TempDir& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.path()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A process ID that no process has: a child's, after it has ended and been reaped.
pid_t deadPid() {
    const pid_t child = ::fork();
    // _exit skips the exit handlers and the flushing of stdio buffers, which the child has as
    // copies of the test runner's and would otherwise run or print a second time.
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

// The FIFO has no writer, so a plain blocking open for reading would hang the test here instead of
// failing it. "zeros" is a link to an endless device: the kind has to be judged by the link's
// target, before any attempt to read to the end. A path that goes on below a regular file counts
// as missing.
TEST(ReadRegularFile, ReadsOnlyRegularFilesAndNeverBlocks) {
    TempDir dir;
    dir.write("plain", "bytes\r\n");
    dir.write("big", std::string(100, 'x'));
    fs::create_directory(dir.path() / "folder");
    ASSERT_EQ(::mkfifo((dir.path() / "fifo").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", dir.path() / "zeros");
    using Kind = FileFault::Kind;
    const struct {
        const char* name;
        Kind fault;
    } cases[] = {
        {"plain", Kind::None},       {"missing", Kind::Missing}, {"plain/below", Kind::Missing},
        {"folder", Kind::Directory}, {"fifo", Kind::NotRegular}, {"zeros", Kind::NotRegular},
        {"big", Kind::TooLarge},
    };
    for (const auto& c : cases) {
        // The limit of 99 is one byte less than "big" holds. The read with a limit of 100 after
        // the loop succeeds, so the limit itself is still allowed.
        const FileBytes file = readRegularFile(dir.path() / c.name, 99);
        EXPECT_EQ(file.fault.kind, c.fault) << c.name;
        EXPECT_EQ(file.bytes, c.fault == Kind::None ? "bytes\r\n" : "") << c.name;
    }
    EXPECT_EQ(readRegularFile(dir.path() / "big", 100).bytes.size(), 100u);
}

TEST(ReplaceRegularFile, KeepsTheModeFollowsLinksAndLeavesNothingBeside) {
    TempDir dir;
    dir.write("settings", "old");
    fs::permissions(dir.path() / "settings", fs::perms(0640));
    fs::create_symlink("settings", dir.path() / "link");
    // A FileFault converts to true when there is a fault, so ASSERT_FALSE means success. The
    // link's target is relative and has to be resolved against the folder of the link, not the
    // working directory.
    ASSERT_FALSE(replaceRegularFile(dir.path() / "link", "new"));
    EXPECT_EQ(dir.read("settings"), "new");
    EXPECT_TRUE(fs::is_symlink(dir.path() / "link"));
    EXPECT_EQ(permissions(dir.path() / "settings"), 0640u);

    // The mask is fixed so that the mode of a new file doesn't depend on the environment of the
    // test: 0666 without the bits of 022 is 0644.
    const mode_t mask = ::umask(022);
    ASSERT_FALSE(replaceRegularFile(dir.path() / "fresh", "x"));
    ::umask(mask);
    EXPECT_EQ(permissions(dir.path() / "fresh"), 0644u);
    EXPECT_EQ(entries(dir), (std::vector<std::string>{"fresh", "link", "settings"}));
}

TEST(ReplaceRegularFile, RefusesWhatIsNotARegularFileAndLeavesIt) {
    TempDir dir;
    ASSERT_EQ(::mkfifo((dir.path() / "fifo").c_str(), 0600), 0);
    fs::create_directory(dir.path() / "folder");
    fs::create_symlink("/dev/null", dir.path() / "device");
    using Kind = FileFault::Kind;
    EXPECT_EQ(replaceRegularFile(dir.path() / "fifo", "x").kind, Kind::NotRegular);
    EXPECT_EQ(replaceRegularFile(dir.path() / "device", "x").kind, Kind::NotRegular);
    EXPECT_EQ(replaceRegularFile(dir.path() / "folder", "x").kind, Kind::Directory);
    // Unlike reading, replacing doesn't report a missing folder as Missing: the file itself may be
    // absent, as "fresh" was above, but without its folder there is nowhere to create it, which is
    // a System fault.
    EXPECT_EQ(replaceRegularFile(dir.path() / "missing/file", "x").kind, Kind::System);
    EXPECT_TRUE(fs::is_fifo(dir.path() / "fifo"));
    EXPECT_TRUE(fs::is_character_file(dir.path() / "device"));
    EXPECT_TRUE(fs::is_empty(dir.path() / "folder"));
    EXPECT_EQ(entries(dir), (std::vector<std::string>{"device", "fifo", "folder"}));
}

TEST(ReplaceRegularFile, FailedWriteKeepsTheOldFile) {
    TempDir dir;
    dir.write("shot.png", "old picture");
    FileFault fault;
    {
        // The limit object lives only for this block, so the checks below run outside it. 5000
        // bytes against a limit of 1000 make the write fail after it has begun, and the old
        // picture survives only if the new bytes went somewhere else first.
        const test::FileSizeLimit limit(1000);
        fault = replaceRegularFile(dir.path() / "shot.png", std::string(5000, 'p'));
    }
    EXPECT_EQ(fault.kind, FileFault::Kind::System);
    EXPECT_EQ(fault.error, EFBIG);
    EXPECT_EQ(dir.read("shot.png"), "old picture");
    EXPECT_EQ(entries(dir), std::vector<std::string>{"shot.png"});
}

TEST(StaleTemporaries, OnlyThoseOfEndedProcessesAreRemoved) {
    TempDir dir;
    // A temporary's name is a dot, the name of the file, the ID of the writing process and six
    // characters, joined by dots. The parent's ID serves as the running process, since it belongs
    // to a process other than the one doing the cleaning.
    const std::string dead = ".velorin5.cfg." + std::to_string(deadPid()) + ".Ab12Cd";
    const std::string running = ".velorin5.cfg." + std::to_string(::getppid()) + ".Ab12Cd";
    // Besides the running one, each name misses the pattern in some way: no process ID, an ID that
    // isn't all digits, something after the six characters, or no leading dot. Matching by prefix
    // alone would delete the user's own files.
    const std::vector<std::string> kept = {
        running,
        ".velorin5.cfg.notes",
        ".velorin5.cfg.1x.Ab12Cd",
        ".velorin5.cfg.12.Ab12Cd.old",
        "velorin5.cfg",
        "velorin5.cfg.1.Ab12Cd",
    };
    dir.write(dead, "half");
    for (const std::string& name : kept) dir.write(name, "x");
    removeStaleTemporaries(dir.path(), "velorin5.cfg");
    std::vector<std::string> expected = kept;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(entries(dir), expected);
}

// A folder as /tmp is: anyone may add names, only their owners remove them.
fs::path sharedFolder(const TempDir& dir) {
    const fs::path folder = dir.path() / "shared";
    fs::create_directory(folder);
    // The mode is set with chmod because the one given when a folder is created is reduced by the
    // umask, which would usually take away the write permission for others.
    EXPECT_EQ(::chmod(folder.c_str(), 01777), 0);
    return folder;
}

// The link in the shared folder belongs to the test's own user and is still refused: the place
// where it lies is enough. Each refusal has to come before anything is written, so the victim
// keeps its text.
TEST(ReplaceRegularFile, FollowsOnlyLinksNobodyElseCanHaveMade) {
    TempDir dir;
    dir.write("victim", "notes");
    const fs::path shared = sharedFolder(dir);
    fs::create_symlink(dir.path() / "victim", shared / "settings");
    EXPECT_EQ(replaceRegularFile(shared / "settings", "x").kind, FileFault::Kind::UnsafeLink);
    // Through a link of our own to one in the shared folder: refused as well.
    fs::create_symlink(shared / "settings", dir.path() / "mine");
    EXPECT_EQ(replaceRegularFile(dir.path() / "mine", "x").kind, FileFault::Kind::UnsafeLink);
    if (::geteuid() == 0) {  // only root can give a link to another user
        fs::create_symlink("victim", dir.path() / "foreign");
        // lchown changes the owner of the link itself; chown would follow it and give away the
        // victim instead.
        ASSERT_EQ(::lchown((dir.path() / "foreign").c_str(), 4321, 4321), 0);
        EXPECT_EQ(replaceRegularFile(dir.path() / "foreign", "x").kind,
                  FileFault::Kind::UnsafeLink);
    }
    EXPECT_EQ(dir.read("victim"), "notes");
    EXPECT_TRUE(fs::is_symlink(shared / "settings"));
}

// Outputs are stricter than replaceRegularFile, which follows a link of one's own in a private
// folder: here that link is refused too. The dangling one matters because writing through it would
// create nowhere.png.
TEST(OutputFile, NeverWritesThroughALink) {
    TempDir dir;
    dir.write("notes.txt", "my notes");
    const fs::path shared = sharedFolder(dir);
    fs::create_symlink(dir.path() / "notes.txt", shared / "impact.png");
    fs::create_symlink(dir.path() / "notes.txt", dir.path() / "own-link.png");
    fs::create_symlink(dir.path() / "nowhere.png", dir.path() / "dangling.png");
    for (const fs::path& link :
         {shared / "impact.png", dir.path() / "own-link.png", dir.path() / "dangling.png"}) {
        try {
            writeOutputFile(link, "PNG");
            ADD_FAILURE() << link << " was written";
        } catch (const OutputFileError& error) {
            EXPECT_EQ(std::string(error.what()),
                      link.string() + ": " + describe({FileFault::Kind::Link}));
        }
        EXPECT_TRUE(fs::is_symlink(link)) << link;
        // Opening for streamed output refuses the link at once, not only at the commit, when all
        // the data would already have been produced.
        EXPECT_THROW(openOutputFile(link), OutputFileError) << link;
    }
    EXPECT_EQ(dir.read("notes.txt"), "my notes");
    EXPECT_FALSE(dir.exists("nowhere.png"));
    // A plain name in the shared folder is written as anywhere else.
    writeOutputFile(shared / "fresh.png", "PNG");
    EXPECT_EQ(TempDir::readFile(shared / "fresh.png"), "PNG");
}

TEST(PendingFile, StreamedOutputAppearsWholeOnlyAtCommit) {
    TempDir dir;
    dir.write("rec.gif", "old recording");
    PendingFile file = openOutputFile(dir.path() / "rec.gif");
    ASSERT_FALSE(file.write("GIF89a"));
    ASSERT_FALSE(file.write(" frames;"));
    EXPECT_EQ(dir.read("rec.gif"), "old recording");
    commitOutputFile(file, dir.path() / "rec.gif");
    EXPECT_EQ(dir.read("rec.gif"), "GIF89a frames;");
    {
        // This one goes out of scope without a commit, which has to discard its bytes: neither the
        // finished recording nor the listing of the folder may show a trace of them.
        PendingFile dropped = openOutputFile(dir.path() / "rec.gif");
        ASSERT_FALSE(dropped.write("half"));
    }
    EXPECT_EQ(dir.read("rec.gif"), "GIF89a frames;");
    EXPECT_EQ(entries(dir), std::vector<std::string>{"rec.gif"});
}

TEST(PendingFile, NewNameOnlyWhereNothingIsYet) {
    TempDir dir;
    dir.write("taken.png", "keep me");
    // A link to nowhere is taken as well: writing through it would create its target.
    fs::create_symlink(dir.path() / "target.png", dir.path() / "link.png");
    PendingFile file;
    // openNew takes the folder, not the final name; that is given only to commitAsNew. A commit
    // refused with Exists leaves the pending file intact, so the caller can try the next name
    // without writing the data again, as the three commits below do.
    ASSERT_FALSE(file.openNew(dir.path(), "new"));
    ASSERT_FALSE(file.write("picture"));
    EXPECT_EQ(file.commitAsNew("taken.png").kind, FileFault::Kind::Exists);
    EXPECT_EQ(file.commitAsNew("link.png").kind, FileFault::Kind::Exists);
    EXPECT_FALSE(file.commitAsNew("new.png"));
    EXPECT_EQ(dir.read("taken.png"), "keep me");
    EXPECT_FALSE(dir.exists("target.png"));
    EXPECT_EQ(dir.read("new.png"), "picture");
    EXPECT_EQ(entries(dir), (std::vector<std::string>{"link.png", "new.png", "taken.png"}));
    EXPECT_EQ(file.openNew(dir.path() / "no", "new").kind, FileFault::Kind::System);
}

// A child that opens the file, writes half of it and is killed before it commits.
void killedWhileWriting(const std::function<void(PendingFile&)>& open) {
    // The file is opened inside the child, so the parent holds no PendingFile whose destructor
    // could tidy up. SIGKILL can't be caught, so no destructor runs in the child either, and what
    // remains is just what the kernel leaves.
    const pid_t child = ::fork();
    if (child == 0) {
        PendingFile file;
        open(file);
        (void)file.write("half");
        ::raise(SIGKILL);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
}

// A killed openNew must leave its folder empty, because no later write of the same name can be
// counted on to clean up there. For a named output a hidden leftover is allowed, but only until
// the next write of that name.
TEST(PendingFile, AKilledWriteLeavesNothingALaterWriteDoesNotRemove) {
    TempDir dir;
    dir.write("shot.png", "old");
    killedWhileWriting(
        [&](PendingFile& file) { (void)file.open(dir.path() / "shot.png", AtLink::Refuse); });
    fs::create_directory(dir.path() / "captures");
    killedWhileWriting(
        [&](PendingFile& file) { (void)file.openNew(dir.path() / "captures", "c"); });
    EXPECT_EQ(dir.read("shot.png"), "old");
    EXPECT_TRUE(fs::is_empty(dir.path() / "captures"));
    // Where the file system has no unnamed files, the hidden one a killed write leaves goes at
    // the next write of that name.
    const std::string leftover = ".shot.png." + std::to_string(deadPid()) + ".Ab12Cd";
    dir.write(leftover, "half");
    writeOutputFile(dir.path() / "shot.png", "new");
    EXPECT_EQ(entries(dir), (std::vector<std::string>{"captures", "shot.png"}));
}

// --- the program with such files ---

TEST(SpecialFiles, FifoOrDeviceAsAnInputFileIsRefused) {
    const struct {
        const char* name;
        std::string error;
    } cases[] = {
        {"velorin5.cfg", "Gerät-E/A-Fehler: velorin5.cfg (keine gewöhnliche Datei)"},
        {"VELORIN5.DAT", "Gerät-E/A-Fehler: VELORIN5.DAT (keine gewöhnliche Datei)"},
        {"tracks.csv", "tracks.csv: cannot be read, it is not a regular file"},
    };
    for (const auto& c : cases) {
        for (const bool fifo : {true, false}) {
            test::Session session;
            const fs::path path = session.dir().path() / c.name;
            // The session may already have put a file under this name, and mkfifo and symlink both
            // fail on a name that exists. Removing a name that isn't there is no error.
            fs::remove(path);
            if (fifo) {
                ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
            } else {
                fs::create_symlink("/dev/zero", path);
            }
            const HeadlessResult& result = session.run("\\r");
            EXPECT_EQ(result.exitStatus, 1) << c.name;
            EXPECT_EQ(result.error, c.error);
        }
    }
}

TEST(SpecialFiles, OutputsThatAreNotRegularFilesOrAreLinksAreRefusedAndKept) {
    test::Session session;
    const fs::path dir = session.dir().path();
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    fs::create_directory(dir / "folder");
    fs::create_symlink("/dev/null", dir / "device");
    session.dir().write("notes.txt", "my notes");
    fs::create_symlink("notes.txt", dir / "link");
    // Each target is tried in four ways: as the screenshot and text options, and through the shot
    // and text commands in the keys. The reason given differs with the kind of file, so only the
    // target's name is looked for in the message.
    for (const char* target : {"fifo", "folder", "device", "link"}) {
        HeadlessOptions screenshot = session.options("");
        screenshot.screenshot = target;
        HeadlessOptions text = session.options("");
        text.text = target;
        for (const HeadlessOptions& options : {screenshot, text}) {
            const HeadlessResult& result = session.run(options);
            EXPECT_EQ(result.exitStatus, 1) << target;
            EXPECT_NE(result.error.find(target), std::string::npos) << result.error;
        }
        EXPECT_EQ(session.run(std::string("{shot ") + target + "}").exitStatus, 1) << target;
        EXPECT_EQ(session.run(std::string("{text ") + target + "}").exitStatus, 1) << target;
    }
    EXPECT_TRUE(fs::is_fifo(dir / "fifo"));
    EXPECT_TRUE(fs::is_empty(dir / "folder"));
    EXPECT_TRUE(fs::is_character_file(dir / "device"));
    EXPECT_EQ(session.dir().read("notes.txt"), "my notes");
}

// The program itself killed at moments spread over a run that writes pictures and text dumps:
// each leaves the outputs whole, and what is beside them goes at the next run of the same outputs.
TEST(KilledRuns, LeaveNoPartOfAnOutputAndNothingALaterRunKeeps) {
    test::Session session;
    const fs::path dir = session.dir().path();
    std::string script = "\\r";
    // Sixty pairs make 120 writes to the same two names, so that a kill has many chances to fall
    // in the middle of one.
    for (int i = 0; i < 60; ++i) script += "{shot a.png}{text a.txt}";
    session.dir().write("keys.txt", script);
    auto start = [&] {
        const pid_t child = ::fork();
        if (child == 0) {
            // The folder is changed in the child, so the relative names land in the session's
            // folder while the test process stays where it is. The exit codes 126 and 127 keep a
            // child whose chdir or exec failed from running on as a second copy of the tests.
            if (::chdir(dir.c_str()) != 0) ::_exit(126);
            ::freopen("/dev/null", "w", stdout);
            ::freopen("/dev/null", "w", stderr);
            ::execl(VELORIN_BINARY, "velorin", "--headless", "--keys-file", "keys.txt", "--clock",
                    "1994-07-16 20:00:00", "--screenshot", "a.png", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        return child;
    };
    // The product is taken before the remainder, so the delays run from 5000 microseconds in round
    // 0 to 375000 in round 10; in round 11, 407000 wraps to 7000, giving 12000.
    for (int round = 0; round < 12; ++round) {
        const pid_t child = start();
        ::usleep(static_cast<useconds_t>(5000 + round * 37000 % 400000));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        // An early kill can come before the first picture exists, which is fine; one that exists
        // must be readable as a whole picture.
        if (fs::exists(dir / "a.png")) {
            EXPECT_EQ(readPng(dir / "a.png").width, 640) << "round " << round;
        }
    }
    // The last run isn't killed. Only after it does the listing have to be free of leftovers, and
    // its exit status shows that none of them got in its way.
    int status = 0;
    ::waitpid(start(), &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(entries(session.dir()), (std::vector<std::string>{"VELORIN5.DAT", "a.png", "a.txt",
                                                                "keys.txt", "velorin5.cfg"}));
}

TEST(SettingsRewrite, KeepsTheModeAndRemovesWhatAKilledRewriteLeft) {
    test::Session session;
    const fs::path settings = session.dir().path() / "velorin5.cfg";
    // 0604 is a mode that a newly created file would hardly get by default, so finding it
    // afterwards shows that it was carried over from the old file.
    fs::permissions(settings, fs::perms(0604));
    const std::string leftover = ".velorin5.cfg." + std::to_string(deadPid()) + ".Xy34Zw";
    session.dir().write(leftover, "Zo");
    EXPECT_EQ(session.run("3\\r").exitStatus, 0);
    EXPECT_EQ(session.dir().read("velorin5.cfg"), "Zone\r\n 3 \r\n");
    EXPECT_EQ(permissions(settings), 0604u);
    EXPECT_FALSE(session.dir().exists(leftover));
}

TEST(SettingsRewrite, FileSizeLimitIsADiskFullErrorAndKeepsTheOldFile) {
    // The session writes these 3007 bytes before the limit of 1000 is set; the other way round,
    // preparing the test would itself run into the limit.
    const std::string before = std::string(3000, 'z') + "\r\n 5 \r\n";
    test::Session session(before);
    HeadlessResult result;
    {
        const test::FileSizeLimit limit(1000);
        result = session.run("3\\r");
    }
    EXPECT_EQ(result.exitStatus, 1);
    // rfind with position 0 tests only for a prefix, so whatever follows the disk-full text is
    // left open.
    EXPECT_EQ(result.error.rfind(fatal::kDiskFull, 0), 0u) << result.error;
    EXPECT_EQ(session.dir().read("velorin5.cfg"), before);
    EXPECT_EQ(entries(session.dir()), (std::vector<std::string>{"VELORIN5.DAT", "velorin5.cfg"}));
}

}  // namespace
}  // namespace velorin
