// The settings store's file is replaced whole or not at all.
#include "platform/SettingsStore.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using platform::SettingsScope;
using platform::SettingsStatus;
using platform::SettingsBatch;
using platform::SettingsStore;

namespace {

// The bytes are read in binary, so two results can be compared byte for byte. A file that cannot
// be opened gives an empty string, not an error.
std::string contenuSettingsStore(const fs::path& p)
{
    std::ifstream f(p, std::ios::binary);
    std::ostringstream o;
    o << f.rdbuf();
    return o.str();
}

// The file's inode: every replacement puts a new file in place, made while
// the old one still existed.
ino_t inode(const fs::path& p)
{
    struct stat st {};
    // A file that is gone gives 0, which also differs from an earlier real number. The checks that
    // the inode has changed are therefore followed by a read of a value.
    return ::stat(p.c_str(), &st) == 0 ? st.st_ino : 0;
}

// Any status but Ok comes back as "<absent>", not just ValueNotFound, so a test that must tell
// them apart calls readString itself. An integer is read as its decimal text: 8080 gives "8080".
std::string lire(SettingsScope scope, const std::string& cle, const std::string& nom)
{
    std::string valeur;
    return SettingsStore::readString(scope, cle, nom, valeur) == SettingsStatus::Ok ? valeur : "<absent>";
}

// Nothing but the file and the lock is left in its folder.
void rienDAutre(const fs::path& fichier)
{
    // The walk does not go into subfolders, and it throws if the folder itself is missing. A
    // temporary file left over from a replacement would show up here.
    for (const auto& e : fs::directory_iterator(fichier.parent_path()))
        EXPECT_TRUE(e.path() == fichier || e.path().extension() == ".lock") << e.path();
}

// Each test starts from a user file holding Nom = "ancien" and Port = 8080, with its exact bytes
// kept in avant. The two scopes get separate folders, so a write to the machine scope cannot
// disturb the user file being compared.
class SettingsBatchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // This comes before the first write, because the folders decide which file the writes
        // below create and which path fileName returns.
        SettingsStore::setFolders((dossier.path() / "u").string(), (dossier.path() / "m").string());
        ASSERT_EQ(SettingsStatus::Ok, SettingsStore::writeString(SettingsScope::User, cle, "Nom", "ancien"));
        ASSERT_EQ(SettingsStatus::Ok, SettingsStore::writeInteger(SettingsScope::User, cle, "Port", 8080));
        fichier = SettingsStore::fileName(SettingsScope::User);
        avant = contenuSettingsStore(fichier);
    }
    // The folders are static state of the store and outlive the fixture. TearDown runs before
    // dossier is destroyed, so the store has stopped pointing into the temporary folder by then.
    void TearDown() override { SettingsStore::setFolders("", ""); }

    qztest::TempDir dossier;
    const std::string cle = "Software\\Ostral Logiciels\\Essai";
    fs::path fichier;
    std::string avant;
};

} // namespace

// The inode and the bytes are sampled before, during and after the batch. Both must stay the same
// while changes are pending, and the inode must change once commit has run.
TEST_F(SettingsBatchTest, TheFileIsReplacedOnceAtTheCommit)
{
    const ino_t premier = inode(fichier);
    {
        SettingsBatch lot(SettingsScope::User);
        EXPECT_EQ(SettingsStatus::Ok, SettingsStore::writeString(SettingsScope::User, cle, "Nom", "nouveau"));
        EXPECT_EQ(SettingsStatus::Ok, SettingsStore::writeInteger(SettingsScope::User, cle, "Port", 9090));
        EXPECT_EQ(SettingsStatus::Ok, SettingsStore::writeString(SettingsScope::User, cle + "\\Sous", "Autre", "x"));
        // Names are matched without regard to case, and changes apply in order. Nom goes from
        // "ancien" to "nouveau", is removed as "NOM", then comes back as "nom" with "dernier",
        // which is what a read of "Nom" must find.
        EXPECT_EQ(SettingsStatus::Ok, SettingsStore::removeValue(SettingsScope::User, cle, "NOM"));
        EXPECT_EQ(SettingsStatus::Ok, SettingsStore::writeString(SettingsScope::User, cle, "nom", "dernier"));
        // This thread reads what it wrote; the file has not moved.
        EXPECT_EQ("dernier", lire(SettingsScope::User, cle, "Nom"));
        EXPECT_EQ("9090", lire(SettingsScope::User, cle, "port"));
        EXPECT_TRUE(SettingsStore::keyExists(SettingsScope::User, cle + "\\sous"));
        EXPECT_EQ(avant, contenuSettingsStore(fichier));
        EXPECT_EQ(premier, inode(fichier));
        // Another thread reads the file as it stands.
        std::string ailleurs;
        // Joining in the same statement makes the read finish while the batch is still open. It
        // shows that pending changes belong to the thread that made them, and that a reader
        // elsewhere does not wait for the commit.
        std::thread([&] { ailleurs = lire(SettingsScope::User, cle, "Nom"); }).join();
        EXPECT_EQ("ancien", ailleurs);
        // The other scope is not part of the batch.
        EXPECT_EQ(SettingsStatus::Ok, SettingsStore::writeString(SettingsScope::Machine, cle, "Nom", "machine"));
        EXPECT_EQ("machine", lire(SettingsScope::Machine, cle, "Nom"));

        EXPECT_EQ(SettingsStatus::Ok, lot.commit());
        // A second commit with nothing new to write is accepted and still reports Ok.
        EXPECT_EQ(SettingsStatus::Ok, lot.commit());
    }
    EXPECT_NE(premier, inode(fichier));
    EXPECT_EQ("dernier", lire(SettingsScope::User, cle, "Nom"));
    EXPECT_EQ("9090", lire(SettingsScope::User, cle, "Port"));
    EXPECT_EQ("x", lire(SettingsScope::User, cle + "\\Sous", "Autre"));
    rienDAutre(fichier);

    // A batch that writes values back as they are, or nothing, leaves the
    // file alone; so does a single write of the same value.
    const ino_t second = inode(fichier);
    const std::string ecrit = contenuSettingsStore(fichier);
    {
        SettingsBatch lot(SettingsScope::User);
        EXPECT_EQ(SettingsStatus::Ok, SettingsStore::writeString(SettingsScope::User, cle, "Nom", "dernier"));
        EXPECT_EQ(SettingsStatus::Ok, SettingsStore::writeInteger(SettingsScope::User, cle, "Port", 9090));
        // Removing a value that does not exist succeeds and does not count as a change.
        EXPECT_EQ(SettingsStatus::Ok, SettingsStore::removeValue(SettingsScope::User, cle, "Absente"));
        EXPECT_EQ(SettingsStatus::Ok, lot.commit());
    }
    { SettingsBatch vide(SettingsScope::User); }
    EXPECT_EQ(SettingsStatus::Ok, SettingsStore::writeInteger(SettingsScope::User, cle, "Port", 9090));
    // Both checks are needed: the inode would reveal a replacement by identical bytes, the content
    // a change made in place.
    EXPECT_EQ(second, inode(fichier));
    EXPECT_EQ(ecrit, contenuSettingsStore(fichier));

    // After the batch, a write goes to the file at once.
    EXPECT_EQ(SettingsStatus::Ok, SettingsStore::writeInteger(SettingsScope::User, cle, "Port", 1));
    EXPECT_NE(second, inode(fichier));
    EXPECT_EQ("1", lire(SettingsScope::User, cle, "Port"));
}

// However a batch ends short of a successful commit, the file keeps every
// old value and none of the new ones, nothing is left beside it, and the
// next write works (the lock was let go).
TEST_F(SettingsBatchTest, ABatchThatFailsLeavesTheOldFile)
{
    // Each fin opens its own batch, calls the function it is given to make the changes, then ends
    // the batch in its own way. It returns the status that the loop below compares with
    // WriteFailed.
    struct Cas {
        const char* nom;
        std::function<SettingsStatus(const std::function<void()>&)> fin;
    };
    const std::vector<Cas> cas = {
        {"the disk refuses the commit's write",
         [&](const std::function<void()>& ecrire) {
             SettingsBatch lot(SettingsScope::User);
             ecrire();
             // The limit is set after the changes, so the commit is what meets it. The 1000
             // characters of "Long" far exceed the 100 spare bytes. Being declared after lot, the
             // limit is destroyed before it.
             qztest::FileSizeLimit limite(avant.size() + 100);
             return lot.commit();
         }},
        {"an exception before the commit",
         [&](const std::function<void()>& ecrire) {
             try {
                 SettingsBatch lot(SettingsScope::User);
                 ecrire();
                 throw std::runtime_error("interrompu");
             } catch (const std::runtime_error&) {
             }
             // No commit was reached, so there is no status to pass on. This value merely
             // satisfies the common check; the checks on the file are what test this case.
             return SettingsStatus::WriteFailed;
         }},
        {"a joined batch dropped",
         [&](const std::function<void()>& ecrire) {
             SettingsBatch lot(SettingsScope::User);
             {
                 // This batch joins the outer one on the same scope. Leaving its block without a
                 // commit spoils the whole, so the outer commit must fail although it is called
                 // normally.
                 SettingsBatch interieur(SettingsScope::User);
                 ecrire();
             }
             return lot.commit();
         }},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        // The changes are one overwrite, one addition and one removal, so a partial write of any
        // kind would show. They return Ok inside the open batch; the failure appears when it ends.
        const SettingsStatus fin = c.fin([&] {
            EXPECT_EQ(SettingsStatus::Ok, SettingsStore::writeString(SettingsScope::User, cle, "Nom", "nouveau"));
            EXPECT_EQ(SettingsStatus::Ok,
                      SettingsStore::writeString(SettingsScope::User, cle, "Long", std::string(1000, 'x')));
            EXPECT_EQ(SettingsStatus::Ok, SettingsStore::removeValue(SettingsScope::User, cle, "Port"));
        });
        EXPECT_EQ(SettingsStatus::WriteFailed, fin);
        EXPECT_EQ(avant, contenuSettingsStore(fichier));
        EXPECT_EQ("ancien", lire(SettingsScope::User, cle, "Nom"));
        EXPECT_EQ("8080", lire(SettingsScope::User, cle, "Port"));
        EXPECT_EQ("<absent>", lire(SettingsScope::User, cle, "Long"));
        rienDAutre(fichier);
        EXPECT_EQ(SettingsStatus::Ok, SettingsStore::writeString(SettingsScope::User, cle, "Apres", "oui"));
        EXPECT_EQ("oui", lire(SettingsScope::User, cle, "Apres"));
        ASSERT_EQ(SettingsStatus::Ok, SettingsStore::removeValue(SettingsScope::User, cle, "Apres"));
        // The write and removal of "Apres" went through the file, so its bytes are sampled again
        // instead of being assumed equal to the old ones. The next case compares with this state.
        avant = contenuSettingsStore(fichier);
    }
}

// A batch that cannot start (the folder cannot be made) fails every change
// and its commit; the reads still answer from the file.
TEST_F(SettingsBatchTest, ABatchThatCannotStartFailsEveryChange)
{
    // A regular file takes the place of a parent folder, so the "u" folder below it cannot be
    // created.
    std::ofstream(dossier.path() / "bloque") << "x";
    SettingsStore::setFolders((dossier.path() / "bloque" / "u").string(), (dossier.path() / "m").string());
    SettingsBatch lot(SettingsScope::User);
    EXPECT_EQ(SettingsStatus::WriteFailed, SettingsStore::writeString(SettingsScope::User, cle, "Nom", "x"));
    // The store now looks under the blocked folder, where there is no file, so the "ancien"
    // written by SetUp is out of sight. The refused "x" must not be visible to this thread either.
    EXPECT_EQ("<absent>", lire(SettingsScope::User, cle, "Nom"));
    EXPECT_EQ(SettingsStatus::WriteFailed, SettingsStore::writeString(SettingsScope::User, cle, "Nom", "y"));
    EXPECT_EQ(SettingsStatus::WriteFailed, lot.commit());
}

// The same refusal for a single write outside any batch. It does not use the fixture, so it sets
// the folders and puts them back itself.
TEST(SettingsStore, AWriteTheDiskRefusesKeepsTheOldFile)
{
    qztest::TempDir dossier;
    SettingsStore::setFolders((dossier.path() / "u").string(), (dossier.path() / "m").string());
    const std::string cle = "Software\\Ostral Logiciels\\Essai";
    ASSERT_EQ(SettingsStatus::Ok, SettingsStore::writeString(SettingsScope::User, cle, "Nom", "ancien"));
    const fs::path fichier = SettingsStore::fileName(SettingsScope::User);
    const std::string avant = contenuSettingsStore(fichier);
    // Without this, an unreadable file would give two empty strings, and the comparison after the
    // refused write would prove nothing.
    ASSERT_FALSE(avant.empty());
    {
        // The inner block ends the limit before the later writes, which have to succeed.
        qztest::FileSizeLimit limite(avant.size() + 100);
        EXPECT_EQ(SettingsStatus::WriteFailed,
                  SettingsStore::writeString(SettingsScope::User, cle, "Long", std::string(1000, 'x')));
    }
    EXPECT_EQ(avant, contenuSettingsStore(fichier));
    std::string valeur;
    EXPECT_EQ(SettingsStatus::Ok, SettingsStore::readString(SettingsScope::User, cle, "Nom", valeur));
    EXPECT_EQ("ancien", valeur);
    for (const auto& e : fs::directory_iterator(fichier.parent_path()))
        EXPECT_TRUE(e.path() == fichier || e.path().extension() == ".lock") << e.path();

    // Removing a value takes the same road, and leaves the others.
    ASSERT_EQ(SettingsStatus::Ok, SettingsStore::writeString(SettingsScope::User, cle, "Autre", "garde"));
    EXPECT_EQ(SettingsStatus::Ok, SettingsStore::removeValue(SettingsScope::User, cle, "nom"));
    // The key still exists through "Autre", so the status must name the missing value. The removal
    // was asked for as "nom" and has to reach "Nom".
    EXPECT_EQ(SettingsStatus::ValueNotFound, SettingsStore::readString(SettingsScope::User, cle, "Nom", valeur));
    EXPECT_EQ(SettingsStatus::Ok, SettingsStore::readString(SettingsScope::User, cle, "Autre", valeur));
    EXPECT_EQ("garde", valeur);
    EXPECT_EQ(SettingsStatus::Ok, SettingsStore::removeValue(SettingsScope::User, cle, "Absente"));
    SettingsStore::setFolders("", "");
}
