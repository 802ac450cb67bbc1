// The desktop shortcut of a server profile: a launcher that starts this
// program with the profile's name as its one argument, whatever the name
// holds, and the message that tells how it went.
#include "localisation/Traduction.h"
#include "messaging/AdministrationUtilisateurs.h"
#include "platform/CodePage.h"
#include "platform/ShellFolders.h"
#include "runtime/ServiceControlManager.h"
#include "runtime/SysUtils.h"
#include "tests/support/InterfaceEssai.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The value of a key of a desktop entry, its string escapes undone.
std::string valeur(const std::string& entree, const std::string& cle)
{
    std::istringstream lignes(entree);
    std::string l;
    // The "=" belongs to the prefix, so a longer key that merely begins with cle does not match.
    // The first matching line wins.
    while (std::getline(lignes, l))
        if (l.rfind(cle + "=", 0) == 0) {
            std::string v = l.substr(cle.size() + 1), r;
            for (std::size_t i = 0; i < v.size(); ++i) {
                // The backslash takes the next character with it, so an escaped backslash followed
                // by "s" gives a backslash and an "s", not a blank. A backslash at the very end is
                // kept.
                if (v[i] == '\\' && i + 1 < v.size()) {
                    const char c = v[++i];
                    r.push_back(c == 's' ? ' ' : c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c);
                } else {
                    r.push_back(v[i]);
                }
            }
            return r;
        }
    // A missing key is told apart from a key with an empty value.
    return "<absent>";
}

// The command line of an Exec value split as a launcher splits it:
// blanks separate arguments, a quoted argument keeps everything up to its
// closing quote with \" \` \$ \\ undone, "%%" is a plain "%".
std::vector<std::string> arguments(const std::string& exec)
{
    std::vector<std::string> r;
    std::size_t i = 0;
    while (i < exec.size()) {
        if (exec[i] == ' ') {
            ++i;
            continue;
        }
        std::string a;
        // Blanks inside the quotes do not end the argument, and an escaped quote does not close
        // it. Any character after a backslash is taken as it stands.
        if (exec[i] == '"') {
            for (++i; i < exec.size() && exec[i] != '"'; ++i) {
                if (exec[i] == '\\' && i + 1 < exec.size())
                    ++i;
                a.push_back(exec[i]);
            }
            // Steps over the closing quote.
            ++i;
        } else {
            for (; i < exec.size() && exec[i] != ' '; ++i)
                a.push_back(exec[i]);
        }
        // Done after the quotes are undone: "50%%" becomes "50%" and "%%%%" becomes "%%". A lone
        // "%" stays, so a percent sign the launcher left undoubled next to another one would show
        // as a difference.
        std::string sansPourcents;
        for (std::size_t k = 0; k < a.size(); ++k) {
            sansPourcents.push_back(a[k]);
            if (a[k] == '%' && k + 1 < a.size() && a[k + 1] == '%')
                ++k;
        }
        r.push_back(sansPourcents);
    }
    return r;
}

std::string lire(const fs::path& f)
{
    // A file that cannot be opened gives an empty string, which the tests use to notice a missing
    // launcher.
    std::ifstream in(f);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Gives each test an empty profile base and a desktop folder of its own inside a temporary
// directory. The base and the folder setting outlive the fixture, so TearDown resets both.
struct RaccourciProfil : ::testing::Test {
    qztest::TempDir dossier;
    qztest::InterfaceEssai ui;
    fs::path bureau;
    void SetUp() override
    {
        BaseUtilisateurs().Vider();
        bureau = dossier.path() / "Bureau";
        platform::setShellFolder(platform::ShellFolder::Desktop, bureau.string());
    }
    void TearDown() override
    {
        platform::setShellFolder(platform::ShellFolder::Desktop, "");
        BaseUtilisateurs().Vider();
    }
    // Returns void because ASSERT_TRUE needs it; a failure there leaves this helper but not the
    // calling test. The port follows the number: profile 4 gets 49204.
    static void profil(std::uint32_t numero, const std::string& nom)
    {
        TypeProfilServeur p = TBaseUtilisateurs::PreparerNouveauProfilServeur();
        p.DefinirNumero(numero);
        p.DefinirNom(nom);
        p.DefinirPort(std::to_string(49200 + numero));
        ASSERT_TRUE(BaseUtilisateurs().InsererProfilServeur(p));
    }
    fs::path fichier(const std::string& nom) const
    {
        // The title is formatted in Windows-1252 and converted as a whole, since file names on
        // disk are UTF-8: byte E9 becomes C3 A9.
        return bureau / (platform::windows1252ToUtf8(
                             Format(TexteCle("ProfilServeurEcrSvcWPrincipalFormatNomRaccourci"), {nom})) +
                         ".desktop");
    }
    std::vector<std::string> messages() const
    {
        std::vector<std::string> r;
        for (const auto& a : ui.appels)
            r.push_back(a.texte);
        return r;
    }
};

} // namespace

TEST_F(RaccourciProfil, TheNameIsTheProgramsOneArgumentWhateverItHolds)
{
    // The names hold what a launcher or a shell could take as its own: quotes, "$", backticks, a
    // backslash, "%", ";" and "#". The last one also has Windows-1252 accents, which must come out
    // as UTF-8.
    const std::vector<std::string> noms = {
        "UFR Sciences",
        "A \"B\" $HOME `id` \\x 50% --svc",
        "d\xE9j\xE0 ; rm -rf ~ #",
    };
    std::uint32_t numero = 1;
    for (const std::string& nom : noms) {
        SCOPED_TRACE(nom);
        profil(numero, nom);
        // Cleared each time, so the comparison below sees the messages of one call only.
        ui.appels.clear();
        CreerRaccourciProfilServeur(numero);
        ++numero;
        EXPECT_EQ(messages(), std::vector<std::string>{TexteCle("ProfilServeurListeSimpleProfilsServeurRaccourciOK")});
        const std::string entree = lire(fichier(nom));
        ASSERT_FALSE(entree.empty());
        // Two layers are undone in order: valeur removes the string escapes, then arguments the
        // quoting. Two backslashes and a "$" in the file become one backslash and a "$", then "$"
        // alone.
        EXPECT_EQ(arguments(valeur(entree, "Exec")),
                  (std::vector<std::string>{TServiceControlManager::CheminExecutable(),
                                            platform::windows1252ToUtf8(nom)}));
        EXPECT_EQ(valeur(entree, "Comment"),
                  platform::windows1252ToUtf8(
                      Format(TexteCle("ProfilServeurEcrSvcWPrincipalFormatDescriptionRaccourci"), {nom})));
    }
}

TEST_F(RaccourciProfil, ExistingShortcutSystemErrorAndUnknownProfile)
{
    profil(4, "Droit");
    profil(5, "Autre");
    // Makes profile 5 current, so the last check can tell whether creating a shortcut for another
    // number moves the current profile.
    BaseUtilisateurs().TrouverProfilServeurParNumero(5);
    CreerRaccourciProfilServeur(4);
    const std::string premier = lire(fichier("Droit"));
    // The added line marks the file: a rewrite by the second call would lose it, even one with
    // identical content.
    std::ofstream(fichier("Droit"), std::ios::app) << "# local\n";

    ui.appels.clear();
    CreerRaccourciProfilServeur(4);
    EXPECT_EQ(messages(),
              std::vector<std::string>{TexteCle("ProfilServeurListeSimpleProfilsServeurErreurDoublonRaccourci")});
    EXPECT_EQ(lire(fichier("Droit")), premier + "# local\n") << "left as it was";

    // A file where the desktop folder should be: the launcher cannot be written.
    fs::remove_all(bureau);
    std::ofstream(bureau) << "x";
    ui.appels.clear();
    CreerRaccourciProfilServeur(4);
    EXPECT_EQ(messages(),
              std::vector<std::string>{TexteCle("ProfilServeurListeSimpleProfilsServeurErreurSystemRaccourci")});

    // No such profile: nothing at all. The current profile is kept throughout.
    ui.appels.clear();
    // Only 4 and 5 were inserted, so 99 finds no profile.
    CreerRaccourciProfilServeur(99);
    EXPECT_TRUE(ui.appels.empty());
    EXPECT_EQ(BaseUtilisateurs().ProfilsServeurs.Courant()->Numero(), 5u);
}
