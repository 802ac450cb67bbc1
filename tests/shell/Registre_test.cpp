/*
 * Exercises the settings registry and the login credentials. The Session tests run on a settings
 * store moved to temporary folders; each initialises the registry itself, and the fixture frees
 * it. The credential tests need no fixture: one text form, a length, a space, the user code and
 * then the password, is followed through parsing, encryption, a file and a command line parameter.
 * Bad input matters as much as the round trip: it gives an empty result or a status, while
 * characters that are not hexadecimal make ChiffrerIdentifiants throw.
 */
#include "platform/SettingsStore.h"
#include "runtime/SysUtils.h"
#include "shell/Identifiants.h"
#include "shell/Registre.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>

namespace {

// Handed to InitialiserRegistre as a callback that fills in the version. CheminBase() uses the
// name and the first two parts: {6, 0, 7, 2} gives "QUARZEL\6.0".
void versionEssai(TypeVersion& v)
{
    v.Nom = "QUARZEL";
    v.Parties = {6, 0, 7, 2};
}

struct Session : ::testing::Test {
    qztest::TempDir utilisateur, machine;
    void SetUp() override { platform::SettingsStore::setFolders(utilisateur.path().string(), machine.path().string()); }
    void TearDown() override
    {
        // Freed while the store still points at the temporary folders; the folders are reset
        // afterwards so that the next test does not inherit them.
        LibererRegistre();
        platform::SettingsStore::setFolders("", "");
    }
};

} // namespace

TEST_F(Session, InitialiserRegistreEcritLeNombreParDefaut)
{
    InitialiserRegistre(versionEssai, 10);
    EXPECT_EQ(CheminBase(), "Software\\Ostral Logiciels\\QUARZEL\\6.0\\");
    EXPECT_EQ(NombreBasesMemorisees(), 5);
    // Read straight from the store, not through NombreBasesMemorisees(), to show that the default
    // was written, and in the Machine scope.
    std::string v;
    platform::SettingsStore::readString(platform::SettingsScope::Machine, CheminBase() + "Session",
                                        "NombreBasesMemorisees", v);
    EXPECT_EQ(v, "5");
    LibererRegistre();
    // A value that is not a number keeps the default instead of ending start-up.
    ASSERT_EQ(platform::SettingsStatus::Ok,
              platform::SettingsStore::writeString(platform::SettingsScope::Machine,
                                                   "Software\\Ostral Logiciels\\QUARZEL\\6.0\\Session",
                                                   "NombreBasesMemorisees", "douze"));
    // Initialised a second time, after LibererRegistre(), so that the count comes from the stored
    // "douze" and not from the first start.
    InitialiserRegistre(versionEssai, 10);
    EXPECT_EQ(NombreBasesMemorisees(), 5);
}

TEST_F(Session, LireValeurSessionRetombeSurLUtilisateur)
{
    InitialiserRegistre(versionEssai, 10);
    // Written in the User scope alone, so a read that stopped at the Machine scope would return an
    // empty text.
    ASSERT_EQ(platform::SettingsStatus::Ok, platform::SettingsStore::writeString(
                                                platform::SettingsScope::User, CheminBase() + "Session", "Seul", "u"));
    EXPECT_EQ(LireValeurSession("Seul"), "u");
    EXPECT_EQ(LireValeurSession("Absent"), "");
    Registre::TRegistre r;
    // Starts non-empty so that the check below proves a failed read clears the variable instead of
    // leaving it as it was.
    std::string v = "x";
    r.LireValeurMachine("Software\\Nulle\\Part", "N", v);
    EXPECT_TRUE(r.Erreur);
    EXPECT_EQ(v, "");
    EXPECT_EQ(r.MessageErreur, "OpenKey failed for path \"Software\\Nulle\\Part\"");
    // This path exists, since InitialiserRegistre wrote NombreBasesMemorisees there; the failure
    // moves from the path to the value and the message changes with it.
    r.LireValeurMachine(CheminBase() + "Session", "N", v);
    EXPECT_EQ(r.MessageErreur, "Key \"N\" not found in path \"" + CheminBase() + "Session\"");
}

TEST(ChiffrerIdentifiants, LongueursEtAllerRetour)
{
    struct Cas {
        std::string texte;
        size_t longueur;
    };
    // The lengths fit 96 digits plus 64 for each started group of 16 characters: 0 characters give
    // 96, 16 give 96 + 64 = 160, and 17 give 96 + 128 = 224. The last text also has 17 characters.
    for (const Cas& c : {Cas{"", 96}, Cas{std::string(16, 'A'), 160}, Cas{std::string(17, 'B'), 224},
                         Cas{"3 ADMmot de passe", 224}}) {
        const std::string chiffre = ChiffrerIdentifiants(c.texte, true);
        EXPECT_EQ(chiffre.size(), c.longueur) << c.texte;
        EXPECT_EQ(chiffre.find_first_not_of("0123456789ABCDEF"), std::string::npos);
        EXPECT_EQ(ChiffrerIdentifiants(c.texte, true), chiffre); // no random part
        EXPECT_EQ(ChiffrerIdentifiants(chiffre, false), c.texte);
        EXPECT_EQ(ChiffrerIdentifiants(LowerCase(chiffre), false), c.texte);
    }
}

TEST(ChiffrerIdentifiants, TexteAltereDonneVide)
{
    const std::string chiffre = ChiffrerIdentifiants("3 ADMsecret", true);
    // One digit fewer here and one more below: both leave an odd number of digits, which gives an
    // empty text and no exception.
    EXPECT_EQ(ChiffrerIdentifiants(chiffre.substr(1), false), "");
    EXPECT_EQ(ChiffrerIdentifiants("0" + chiffre, false), "");
    std::string altere = chiffre;
    // Swaps one digit for a different hexadecimal one, so length and alphabet stay valid and only
    // the content can cause the refusal.
    altere[40] = altere[40] == 'A' ? 'B' : 'A';
    EXPECT_EQ(ChiffrerIdentifiants(altere, false), "");
    // The length is unchanged; only the two letters outside the hexadecimal alphabet differ, and
    // that case throws.
    EXPECT_THROW(ChiffrerIdentifiants("ZZ" + chiffre.substr(2), false), EConvertError);
    // A count of ten zeros gives nothing even when blocks follow.
    const std::string emballe = Emballer("abc", "cle");
    EXPECT_EQ(Deballer(emballe, "cle"), "abc");
    // The count occupies positions 32 to 41: the first 32 characters are kept, ten are replaced
    // and the rest resumes at 42, so the total length does not change.
    EXPECT_EQ(Deballer(emballe.substr(0, 32) + "0000000000" + emballe.substr(42), "cle"), "");
}

TEST(IdentifiantsLancement, AnalyseDuTexte)
{
    struct Cas {
        const char* texte;
        const char* code;
        const char* mdp;
    };
    // The number says how many characters after the space form the code. "x" counts as zero, so
    // all that follows the space is password; "5" has no space and gives nothing; "3 AD" promises
    // three characters, and the code takes the two there are.
    for (const Cas& c : {Cas{"3 ADMsecret", "ADM", "secret"}, Cas{"0 tout le reste", "", "tout le reste"},
                         Cas{"x ADMsecret", "", "ADMsecret"}, Cas{"", "", ""}, Cas{"5", "", ""},
                         Cas{"3 AD", "AD", ""}}) {
        const TIdentifiants r = AnalyserIdentifiants(c.texte);
        EXPECT_EQ(r.CodeUtilisateur, c.code) << c.texte;
        EXPECT_EQ(r.MotDePasse, c.mdp) << c.texte;
    }
    // The spaces in the password must survive: only the first space of the formatted text
    // separates anything.
    TIdentifiants i{"ADM", "mot de passe"};
    const TIdentifiants retour = AnalyserIdentifiants(FormaterIdentifiants(i));
    EXPECT_EQ(retour.CodeUtilisateur, "ADM");
    EXPECT_EQ(retour.MotDePasse, "mot de passe");
    // A password is cut at 255 characters: 300 go in, 255 come out.
    EXPECT_EQ(AnalyserIdentifiants("3 ADM" + std::string(300, 'p')).MotDePasse.size(), 255u);
}

TEST(IdentifiantsLancement, FichierDuService)
{
    qztest::TempDir dossier;
    // The name "login" is not free: CheminIdentifiantsService() is expected to give this same path
    // once the environment variable names the folder.
    const std::string chemin = (dossier.path() / "login").string();
    TIdentifiants lu;
    EXPECT_EQ(LireFichierIdentifiants(chemin, lu), ResultatLectureIdentifiants::Absent);
    ASSERT_TRUE(EcrireFichierIdentifiants(chemin, TIdentifiants{"ADM", "p:w d"}));
    struct stat st {};
    ASSERT_EQ(::stat(chemin.c_str(), &st), 0);
    // The mask drops the file type bits and keeps the permissions: read and write for the owner,
    // nothing for others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(LireFichierIdentifiants(chemin, lu), ResultatLectureIdentifiants::Lu);
    EXPECT_EQ(lu.CodeUtilisateur, "ADM");
    EXPECT_EQ(lu.MotDePasse, "p:w d");
    // Readable by others: refused, nothing read.
    ::chmod(chemin.c_str(), 0644);
    // A new object, because lu still holds the credentials read above and could not show that
    // nothing was read.
    TIdentifiants refuse;
    EXPECT_EQ(LireFichierIdentifiants(chemin, refuse), ResultatLectureIdentifiants::TropOuvert);
    EXPECT_TRUE(refuse.Vide());

    ::setenv("CREDENTIALS_DIRECTORY", dossier.path().c_str(), 1);
    EXPECT_EQ(CheminIdentifiantsService(), chemin);
    ::unsetenv("CREDENTIALS_DIRECTORY");
    EXPECT_EQ(CheminIdentifiantsService(), "");
}

// The file is opened once and checked as opened: a link to a good file, a
// folder or an oversized file is refused without being read.
TEST(IdentifiantsLancement, FichierDuServiceRefuseCeQuiNEstPasUnFichierSimple)
{
    qztest::TempDir dossier;
    const std::filesystem::path d = dossier.path();
    // A file that reads well by its own path, so that refusing "lien" can only be due to the link.
    ASSERT_TRUE(EcrireFichierIdentifiants((d / "vrai").string(), TIdentifiants{"ADM", "secret"}));
    std::filesystem::create_symlink(d / "vrai", d / "lien");
    std::filesystem::create_directory(d / "dossier");
    ::chmod((d / "dossier").c_str(), 0700);
    {
        // The content starts like valid credentials and the mode is set to 0600 below, which
        // leaves the size, 5005 bytes, as the reason for refusal. The block closes the stream, and
        // so flushes it, before the file is read.
        std::ofstream f(d / "gros", std::ios::binary);
        f << "3 ADM" << std::string(5000, 'p');
    }
    ::chmod((d / "gros").c_str(), 0600);
    for (const char* nom : {"lien", "dossier", "gros"}) {
        TIdentifiants lu;
        // The folder and the big file are closed to other users, so the expected status is
        // Illisible and not TropOuvert.
        EXPECT_EQ(LireFichierIdentifiants((d / nom).string(), lu), ResultatLectureIdentifiants::Illisible) << nom;
        EXPECT_TRUE(lu.Vide()) << nom;
    }
    TIdentifiants lu;
    // The counterpart of the loop: the target of the link, opened directly, is still accepted.
    EXPECT_EQ(LireFichierIdentifiants((d / "vrai").string(), lu), ResultatLectureIdentifiants::Lu);
    EXPECT_EQ(lu.MotDePasse, "secret");
}

TEST(IdentifiantsLancement, AncienneLigneDeCommande)
{
    const std::string parametre = ChiffrerIdentifiants("3 ADMsecret", true);
    const TIdentifiants i = DechiffrerIdentifiantsLigneDeCommande(parametre);
    EXPECT_EQ(i.CodeUtilisateur, "ADM");
    EXPECT_EQ(i.MotDePasse, "secret");
    // The same text makes ChiffrerIdentifiants throw; here the caller gets empty credentials
    // instead.
    EXPECT_TRUE(DechiffrerIdentifiantsLigneDeCommande("ZZ" + parametre.substr(2)).Vide());
    // 64 digits are fewer than the 96 that even an empty text takes once encrypted.
    EXPECT_TRUE(DechiffrerIdentifiantsLigneDeCommande(parametre.substr(0, 64)).Vide());
    EXPECT_TRUE(DechiffrerIdentifiantsLigneDeCommande("").Vide());
}
