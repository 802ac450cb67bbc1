/*
 * Covers version comparison and its fixed-size record, number and text conversion, file queries
 * and copies, and the creation of desktop entries. Text passed to the helpers is Windows-1252,
 * while file names and desktop entries on disk are UTF-8, so several cases check that conversion.
 * The file tests work in temporary directories, and the shortcut test redirects the shell folders
 * and resets them at the end.
 */
#include "runtime/BureauWindows.h"
#include "runtime/ConversionChaine.h"
#include "runtime/OLFile.h"
#include "runtime/SysUtils.h"
#include "runtime/Version.h"

#include "platform/ShellFolders.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

TypeVersion version(uint32_t a, uint32_t b, uint32_t c, uint32_t d)
{
    TypeVersion v;
    v.Nom = "QUARZEL";
    v.Parties = {a, b, c, d};
    return v;
}

TEST(Version, Comparisons)
{
    const TypeVersion v = version(3, 1, 4, 0);
    // The last argument is the index of the last part compared. Up to index 2, 4 is below 5; up to
    // index 1, 3.1 equals 3.1 and nothing is earlier.
    EXPECT_TRUE(VersionAnterieure(v, {3, 1, 5, 0}, 2));
    EXPECT_FALSE(VersionAnterieure(v, {3, 1, 5, 0}, 1));
    EXPECT_FALSE(VersionAnterieure(v, {3, 1, 5, 0}, -1));
    EXPECT_FALSE(VersionAnterieure(v, {3, 0, 9, 9}, 3)); // above at the minor part
    for (int n = 0; n <= 3; ++n) {
        EXPECT_TRUE(VersionAnterieureOuEgale(v, v.Parties, n)) << n;
        EXPECT_FALSE(VersionAnterieure(v, v.Parties, n)) << n;
        EXPECT_TRUE(VersionIdentique(v, v.Parties, n)) << n;
    }
    // With -1 no part is compared, and the answer is false even for "earlier or equal" on
    // identical versions.
    EXPECT_FALSE(VersionAnterieureOuEgale(v, v.Parties, -1));
    EXPECT_TRUE(VersionAnterieure(version(1, 0, 0, 0), {0x80000000u, 0, 0, 0}, 0)); // unsigned
    // Here the last argument is a number of parts, not an index: 3 reaches the third part and 2
    // stops before it. Zero parts give false, for equality too.
    EXPECT_TRUE(VersionAnterieureA(v, 3, 1, 5, 0, 3));
    EXPECT_FALSE(VersionAnterieureA(v, 3, 1, 5, 0, 2));
    EXPECT_FALSE(VersionAnterieureA(v, 9, 9, 9, 9, 0));
    EXPECT_TRUE(VersionIdentiqueA(v, 3, 1, 9, 9, 2));
    EXPECT_FALSE(VersionIdentiqueA(v, 3, 1, 4, 0, 0));
    EXPECT_FALSE(VersionsIdentiques(v, v, 0));
    EXPECT_TRUE(VersionsIdentiques(v, version(3, 1, 4, 7), 3));
    EXPECT_FALSE(VersionsIdentiques(v, version(3, 1, 4, 7), 4));
}

TEST(Version, RecordRoundTrip)
{
    TypeVersion v = version(3, 1, 0x01020304, 0xFFFFFFFF);
    std::string o = VersionEnOctets(v);
    // 272 is a 256-byte name field, made of a length byte and up to 255 characters, plus four
    // 32-bit parts.
    ASSERT_EQ(o.size(), 272u);
    EXPECT_EQ(o.substr(0, 8), std::string("\x07QUARZEL", 8));
    EXPECT_EQ(o[8], '\0');
    // Parts are little-endian, so 0x01020304 is stored as 04 03 02 01. The explicit length is
    // needed because the literal contains zero bytes.
    EXPECT_EQ(o.substr(256), std::string("\x03\0\0\0\x01\0\0\0\x04\x03\x02\x01\xFF\xFF\xFF\xFF", 16));
    TypeVersion lu = VersionDepuisOctets(o);
    EXPECT_EQ(lu.Nom, v.Nom);
    EXPECT_EQ(lu.Parties, v.Parties);

    v.Nom = std::string(300, 'n'); // a short string keeps 255 bytes
    EXPECT_EQ(VersionDepuisOctets(VersionEnOctets(v)).Nom, std::string(255, 'n'));
    EXPECT_THROW(VersionDepuisOctets(o.substr(0, 271)), EReadError);
}

TEST(ConversionChaine, Examples)
{
    EXPECT_EQ(TMethodesConversionChaine::EntierEnChaine(7, 3), "007");
    EXPECT_EQ(TMethodesConversionChaine::EntierEnChaine(98765, 2), "98765");
    // The value is printed as unsigned 32-bit, so -1 gives 4294967295. The second argument is a
    // minimum width filled with zeros and does not cut longer numbers.
    EXPECT_EQ(TMethodesConversionChaine::EntierEnChaine(-1, 1), "4294967295");
    EXPECT_EQ(TMethodesConversionChaine::EntierEnChaine(0, 0), "0");
    EXPECT_EQ(TMethodesConversionChaine::ChaineEnEntier("x"), 0);
    EXPECT_EQ(TMethodesConversionChaine::ChaineEnEntier("-42"), -42);
    // Overflow gives 0, like unreadable text, so the caller cannot tell either from a real zero.
    EXPECT_EQ(TMethodesConversionChaine::ChaineEnEntier("99999999999"), 0);
    EXPECT_EQ(TMethodesConversionChaine::BooleenEnChaine(true), "vrai");
    EXPECT_EQ(TMethodesConversionChaine::BooleenEnChaine(false), "faux");
}

TEST(FichiersVersion, ExistenceSizeNamesAndCopies)
{
    qztest::TempDir dir;
    const std::string d = dir.path().string();
    // The helpers receive byte E9, while the file created below carries the UTF-8 form C3 A9. The
    // literal is split because the following "e" would be read as part of the hex escape.
    const std::string f = d + "/donn\xE9" "es.txt"; // 1252 name
    std::ofstream(dir.path() / "donn\xC3\xA9" "es.txt") << "12345";
    EXPECT_TRUE(TFile::Existe(f));
    EXPECT_FALSE(TDirectory::Existe(f));
    EXPECT_TRUE(TDirectory::Existe(d));
    EXPECT_TRUE(TPath::Existe(f));
    EXPECT_TRUE(TPath::Existe(d));
    EXPECT_FALSE(TPath::Existe(d + "/absent"));
    EXPECT_EQ(TFile::Taille(f), 5);
    EXPECT_THROW(TFile::Taille(d + "/absent"), EFOpenError);

    EXPECT_EQ(TFile::NomComplet("/a/b.txt"), "/a/b.txt");
    EXPECT_EQ(TFile::NomComplet("b.txt"), std::filesystem::current_path().string() + "/b.txt");

    const std::string copie = d + "/copie.txt";
    EXPECT_TRUE(CopierFichier(f, copie, 0));
    std::ofstream(dir.path() / "autre.txt") << "xy";
    EXPECT_FALSE(CopierFichier(d + "/autre.txt", copie, 0)); // exists, not replaced
    // Of the three modes tried, 1 replaces an existing target; 0 and 2 refuse and leave its 5
    // bytes alone.
    EXPECT_FALSE(CopierFichier(d + "/autre.txt", copie, 2));
    EXPECT_EQ(TFile::Taille(copie), 5);
    EXPECT_TRUE(CopierFichier(d + "/autre.txt", copie, 1));
    EXPECT_EQ(TFile::Taille(copie), 2);
    EXPECT_FALSE(CopierFichier(d + "/absent", d + "/x", 1));
}

std::string contenuVersion(const std::filesystem::path& p)
{
    std::ifstream f(p);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

TEST(Raccourcis, DesktopFiles)
{
    qztest::TempDir dir;
    // These folders are process-wide settings, hence the reset at the end of the test.
    platform::setShellFolder(platform::ShellFolder::Desktop, (dir.path() / "Bureau").string());
    platform::setShellFolder(platform::ShellFolder::Applications, (dir.path() / "applications").string());
    std::filesystem::create_directories(dir.path() / "Bureau");

    // The entry is named after the last component of the path given. The program path is quoted
    // because it contains a space, and % is doubled because a single one starts a field code in
    // Exec.
    EXPECT_EQ(CreerRaccourci("/opt/x/Serveur QZ", "/opt/x/mon prog", "-v %1", "/opt/x/icone.png",
                             "Service web \xE9t\xE9", "/opt/x", RaccourciBureau, ""),
              0);
    const auto fichier = dir.path() / "Bureau" / "Serveur QZ.desktop";
    const std::string texte = contenuVersion(fichier);
    EXPECT_NE(texte.find("[Desktop Entry]\nType=Application\n"), std::string::npos);
    EXPECT_NE(texte.find("Name=Serveur QZ\n"), std::string::npos);
    EXPECT_NE(texte.find("Exec=\"/opt/x/mon prog\" -v %%1\n"), std::string::npos);
    EXPECT_NE(texte.find("Comment=Service web \xC3\xA9t\xC3\xA9\n"), std::string::npos);
    EXPECT_NE(texte.find("Icon=/opt/x/icone.png\n"), std::string::npos);
    EXPECT_NE(texte.find("Path=/opt/x\n"), std::string::npos);

    // A second time: 2, and the first one stays as it was.
    EXPECT_EQ(CreerRaccourci("Serveur QZ", "/autre", "", "", "", "", RaccourciBureau, ""), 2);
    EXPECT_EQ(contenuVersion(fichier), texte);

    // A write the file system refuses part-way: 1, and neither a cut entry
    // nor a temporary file is left.
    {
        // The first two lines of an entry already exceed 20 bytes, so the write must fail midway.
        // The limit ends with the block, before the checks that nothing remains.
        qztest::FileSizeLimit limite(20);
        EXPECT_EQ(CreerRaccourci("Coupe", "/opt/x/qz", "", "", "", "", RaccourciBureau, ""), 1);
    }
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "Bureau" / "Coupe.desktop"));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "Bureau" / "Coupe.desktop.tmp"));

    // The applications menu, below a sub-folder.
    EXPECT_EQ(CreerRaccourci("QZ", "/opt/x/qz", "", "", "", "", RaccourciMenuDemarrer, "Ostral"), 0);
    // Neither "applications" nor "Ostral" existed, so the call creates the missing folders itself.
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "applications" / "Ostral" / "QZ.desktop"));

    // No folder for these locations: 0 and nothing written.
    for (uint8_t e : {RaccourciLancementRapide, RaccourciEnvoyerVers, uint8_t(9)})
        EXPECT_EQ(CreerRaccourci("Rien", "/x", "", "", "", "", e, ""), 0);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "Bureau" / "Rien.desktop"));

    // A folder that cannot be written: 1.
    std::ofstream(dir.path() / "fichier") << "x";
    // The desktop folder now names a regular file, so no entry can be created beneath it.
    platform::setShellFolder(platform::ShellFolder::Desktop, (dir.path() / "fichier").string());
    EXPECT_EQ(CreerRaccourci("Y", "/x", "", "", "", "", RaccourciBureau, ""), 1);

    platform::setShellFolder(platform::ShellFolder::Desktop, "");
    platform::setShellFolder(platform::ShellFolder::Applications, "");
}

} // namespace
