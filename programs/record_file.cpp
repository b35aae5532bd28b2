// Choosing, creating and locking the recording's file, before the front end
// takes the screen: whatever is refused is said on a plain terminal.
#include "programs/record_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "console/outside_text.h"

namespace crawlie {
namespace {

// Names tried in a folder within one second before giving up.
constexpr int kMostNamesASecond = 100;

std::string shown(const std::string& path) { return visibleText(path, 400); }

RecordFile refuse(const std::string& path, const std::string& reason, int fd = -1) {
    if (fd >= 0) ::close(fd);
    return RecordFile{-1, path, shown(path) + ": " + reason};
}

std::string cannotWrite(int error) {
    return "the recording cannot be written (" + std::string(std::strerror(error)) + ")";
}

// Another program recording into the same file would mix its lines with
// ours: the lock is taken at once or not at all. Only a file is locked: a
// device such as /dev/null is one for the whole machine, and every program
// may write to it at once.
RecordFile lockAndKeep(int fd, const std::string& path, bool empty) {
    struct stat file {};
    bool regular = fstat(fd, &file) == 0 && S_ISREG(file.st_mode);
    if (regular && flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) return refuse(path, "another program is recording into it", fd);
        // A file system without locks still records.
    }
    if (empty && regular && ftruncate(fd, 0) != 0)
        return refuse(path, cannotWrite(errno), fd);
    // Opened without waiting (a FIFO nobody reads is refused, not waited
    // for); writes from here on block as a file's do.
    int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return RecordFile{fd, path, ""};
}

std::string stampedName(const std::string& folder, int nth) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "crawlie-%Y%m%d-%H%M%S", &local);
    std::string name = folder;
    if (name.back() != '/') name += '/';
    return name + stamp + (nth > 1 ? "-" + std::to_string(nth) : "") + ".replay";
}

RecordFile newFileIn(const std::string& folder) {
    for (int nth = 1; nth <= kMostNamesASecond; ++nth) {
        std::string path = stampedName(folder, nth);
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd >= 0) return lockAndKeep(fd, path, false);
        if (errno != EEXIST) return refuse(path, cannotWrite(errno));
    }
    return refuse(folder, "no new name for a recording is left in this folder");
}

}  // namespace

RecordFile openRecordFile(const std::string& asked, bool overwrite) {
    struct stat there {};
    bool exists = ::stat(asked.c_str(), &there) == 0;
    if (exists && S_ISDIR(there.st_mode)) return newFileIn(asked);
    if (asked.empty() || asked.back() == '/')
        return refuse(asked, "there is no such folder to record into");
    if (exists && S_ISREG(there.st_mode) && !overwrite)
        return refuse(asked, "a file of that name is already there (--overwrite replaces it)");
    int flags = O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_CREAT;
    if (!exists) flags |= O_EXCL;  // made since: it is someone else's
    int fd = ::open(asked.c_str(), flags, 0666);
    if (fd < 0 && errno == EEXIST)
        return refuse(asked, "a file of that name is already there (--overwrite replaces it)");
    if (fd < 0 && errno == ENXIO) return refuse(asked, "no program reads from it");
    if (fd < 0) return refuse(asked, cannotWrite(errno));
    return lockAndKeep(fd, asked, overwrite);
}

}  // namespace crawlie
