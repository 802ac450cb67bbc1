// Replacing a file: the new content is in place only when all of it reached
// the disk; a write refused part-way, a full device or a refused rename keep
// the old file, leave no temporary file and say why.
#include "platform/FileReplacement.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using platform::FileReplacement;

namespace {

std::string contenu(const fs::path& p)
{
    std::ifstream f(p, std::ios::binary);
    std::ostringstream o;
    o << f.rdbuf();
    return o.str();
}

void ecrire(const fs::path& p, const std::string& texte)
{
    std::ofstream(p, std::ios::binary) << texte;
}

} // namespace

TEST(FileReplacement, NewContentReplacesTheOldWithExactPermissions)
{
    qztest::TempDir dossier;
    const fs::path cible = dossier.path() / "fichier.RYN";
    ecrire(cible, "ancien contenu");
    const mode_t masque = ::umask(0077);
    std::string erreur = "inchange";
    const bool ok = platform::replaceFile(cible.string(), "nouveau", 0644, &erreur);
    ::umask(masque);
    ASSERT_TRUE(ok);
    EXPECT_EQ("inchange", erreur);
    EXPECT_EQ("nouveau", contenu(cible));
    EXPECT_FALSE(fs::exists(cible.string() + ".tmp"));
    EXPECT_EQ(fs::perms(0644), fs::status(cible).permissions() & fs::perms::mask);

    // A missing file is created; a leftover temporary file (here a link to
    // the file itself) is removed, not followed.
    const fs::path autre = dossier.path() / "autre";
    fs::create_symlink(cible, autre.string() + ".tmp");
    ASSERT_TRUE(platform::replaceFile(autre.string(), "a", 0600));
    EXPECT_EQ("a", contenu(autre));
    EXPECT_EQ("nouveau", contenu(cible));
    EXPECT_EQ(fs::perms(0600), fs::status(autre).permissions() & fs::perms::mask);
}

TEST(FileReplacement, AWriteRefusedPartWayKeepsTheOldFile)
{
    qztest::TempDir dossier;
    const fs::path cible = dossier.path() / "base.RYN";
    const std::string ancien(100, 'a');
    ecrire(cible, ancien);
    {
        FileReplacement f(cible.string());
        ASSERT_FALSE(f.failed());
        {
            // The file system takes 1000 bytes and refuses the rest.
            qztest::FileSizeLimit limite(1000);
            EXPECT_TRUE(f.write(std::string(600, 'b')));
            EXPECT_FALSE(f.write(std::string(600, 'c')));
        }
        EXPECT_EQ(EFBIG, f.errorNumber());
        EXPECT_EQ(cible.string() + ": write: File too large", f.errorText());
        // The failure sticks: nothing more is written and nothing replaced.
        EXPECT_FALSE(f.write("d", 1));
        EXPECT_FALSE(f.commit());
    }
    EXPECT_EQ(ancien, contenu(cible));
    EXPECT_FALSE(fs::exists(cible.string() + ".tmp"));

    // The one-call form reports it the same way.
    std::string erreur;
    {
        qztest::FileSizeLimit limite(10);
        EXPECT_FALSE(platform::replaceFile(cible.string(), std::string(11, 'x'), 0644, &erreur));
    }
    EXPECT_EQ(cible.string() + ": write: File too large", erreur);
    EXPECT_EQ(ancien, contenu(cible));
    EXPECT_FALSE(fs::exists(cible.string() + ".tmp"));
}

TEST(FileReplacement, AFullDeviceIsReported)
{
    // Every Linux system has it, a chroot or a container too.
    const int fd = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0) << "/dev/full: " << std::strerror(errno);
    int erreur = 0;
    EXPECT_FALSE(platform::writeAll(fd, "octets", 6, erreur));
    EXPECT_EQ(ENOSPC, erreur);
    ::close(fd);
}

TEST(FileReplacement, AFullFileSystemKeepsTheOldFile)
{
    // No room for more than 16 KiB in a file: the old file fits, the new
    // content does not. The system refuses the write past the limit the
    // way a full disk does (EFBIG here, ENOSPC there).
    qztest::TempDir dossier;
    const fs::path cible = dossier.path() / "base.RYN";
    const std::string ancien(3000, 'a');
    ASSERT_TRUE(platform::replaceFile(cible.string(), ancien));
    {
        qztest::FileSizeLimit limite(16 * 1024);
        std::string erreur;
        EXPECT_FALSE(platform::replaceFile(cible.string(), std::string(64 * 1024, 'b'), 0644, &erreur));
        EXPECT_EQ(cible.string() + ": write: File too large", erreur);
        EXPECT_EQ(ancien, contenu(cible));
        EXPECT_FALSE(fs::exists(cible.string() + ".tmp"));
        // What fits goes through.
        ASSERT_TRUE(platform::replaceFile(cible.string(), std::string(8 * 1024, 'c')));
    }
    EXPECT_EQ(std::string(8 * 1024, 'c'), contenu(cible));
    EXPECT_FALSE(fs::exists(cible.string() + ".tmp"));
}

TEST(FileReplacement, FailuresBeforeTheRenameKeepTheOldFile)
{
    qztest::TempDir dossier;
    const fs::path cible = dossier.path() / "f";
    ecrire(cible, "ancien");

    // Abandoned, or destroyed without a commit.
    {
        FileReplacement f(cible.string());
        ASSERT_TRUE(f.write("nouveau"));
        f.abandon();
        EXPECT_FALSE(f.commit());
    }
    {
        FileReplacement f(cible.string());
        ASSERT_TRUE(f.write("nouveau"));
    }
    EXPECT_EQ("ancien", contenu(cible));
    EXPECT_FALSE(fs::exists(cible.string() + ".tmp"));

    // A rename refused (the target is a folder that is not empty).
    const fs::path occupe = dossier.path() / "occupe";
    fs::create_directories(occupe / "dedans");
    std::string erreur;
    EXPECT_FALSE(platform::replaceFile(occupe.string(), "x", 0644, &erreur));
    EXPECT_EQ(0u, erreur.rfind(occupe.string() + ": rename: ", 0)) << erreur;
    EXPECT_TRUE(fs::is_directory(occupe / "dedans"));
    EXPECT_FALSE(fs::exists(occupe.string() + ".tmp"));

    // A folder that does not exist: nothing to create the file in.
    EXPECT_FALSE(platform::replaceFile((dossier.path() / "absent" / "f").string(), "x", 0644, &erreur));
    EXPECT_EQ((dossier.path() / "absent" / "f").string() + ": create: No such file or directory", erreur);

    // The temporary name taken over by someone else before the commit: their
    // file is neither put in place nor removed.
    {
        FileReplacement f(cible.string());
        ASSERT_TRUE(f.write("nouveau"));
        fs::remove(f.temporaryPath());
        ecrire(f.temporaryPath(), "autre");
        EXPECT_FALSE(f.commit());
        EXPECT_EQ(cible.string() + ": rename: File exists", f.errorText());
    }
    EXPECT_EQ("ancien", contenu(cible));
    EXPECT_EQ("autre", contenu(cible.string() + ".tmp"));
}
