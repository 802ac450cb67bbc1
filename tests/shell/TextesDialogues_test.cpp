// The dictionary texts the shell's screens and dialogs show: every one that
// marks a line break with the dictionary's marker reaches the user-interface
// service with line feeds in its place, no marker left.
#include "localisation/Traduction.h"
#include "runtime/InterfaceUtilisateur.h"
#include "runtime/SautsDeLigne.h"
#include "tests/shell/MessagesRetenus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// The keys of the dictionary named in the shell's sources, its rooms included.
std::set<std::string> clesDuShell()
{
    // Matches a quoted word of at least four characters that starts with a letter and holds only
    // letters, digits and underscores. The group leaves the quotes out, and messages with spaces
    // do not match.
    const std::regex litteral("\"([A-Za-z][A-Za-z0-9_]{3,})\"");
    std::set<std::string> cles;
    for (const auto& f : fs::recursive_directory_iterator(fs::path(QZ_DOSSIER_SOURCES) / "shell")) {
        if (f.path().extension() != ".cpp")
            continue;
        std::ifstream in(f.path());
        const std::string source{std::istreambuf_iterator<char>(in), {}};
        for (std::sregex_iterator i(source.begin(), source.end(), litteral), fin; i != fin; ++i) {
            const std::string cle = (*i)[1];
            // A word the dictionary does not know is taken to come back unchanged, which weeds out
            // ordinary literals.
            if (TexteCle(cle) != cle)
                cles.insert(cle);
        }
    }
    return cles;
}

std::size_t occurrences(const std::string& texte, const std::string& morceau)
{
    std::size_t n = 0;
    // The search resumes after each match, so two adjacent markers count as two. The piece must
    // not be empty, or the position would never advance.
    for (std::size_t p = texte.find(morceau); p != std::string::npos; p = texte.find(morceau, p + morceau.size()))
        ++n;
    return n;
}

} // namespace

TEST(TextesDialogues, LesMarquesDeSautDeLigneArriventEnSautsDeLigne)
{
    const std::set<std::string> cles = clesDuShell();
    // Without this floor, a wrong source folder or an unloaded dictionary would leave the loop
    // with nothing to check.
    ASSERT_GT(cles.size(), 100u) << "the shell's dictionary texts are found";
    qztest::MessagesRetenus messages;
    std::vector<std::string> marquees;
    for (const std::string& cle : cles) {
        const std::string texte = TexteCle(cle);
        const std::size_t marques = occurrences(texte, MarqueSautDeLigne);
        if (marques == 0)
            continue;
        marquees.push_back(cle);
        AfficherMessage(true, texte, "", GMInformation, MDBOk);
        ASSERT_EQ(messages.Textes.size(), 1u) << cle;
        const std::string& montre = messages.Textes.back();
        EXPECT_EQ(montre.find(MarqueSautDeLigne), std::string::npos) << cle << ": " << montre;
        // Line feeds already in the text must survive beside the replaced ones: one of its own and
        // two markers make three.
        EXPECT_EQ(occurrences(montre, "\n"), occurrences(texte, "\n") + marques) << cle;
        EXPECT_EQ(montre, AvecSautsDeLigne(texte)) << cle;
        // Emptied on each turn, so the size of 1 checked above belongs to the current key alone.
        messages.Textes.clear();
    }
    // The systemd unit's text and the services' list mark their lines.
    EXPECT_NE(std::find(marquees.begin(), marquees.end(), "EcrSvcWPrincipalFormatUniteSystemd"), marquees.end());
    EXPECT_NE(std::find(marquees.begin(), marquees.end(), "EcrSvcWPrincipalFormatServiceASupprimer"), marquees.end());
}

TEST(TextesDialogues, SautsDeLigne)
{
    // The marker is matched exactly: without its closing backslash, or in capitals, it stays as it
    // is. Adjacent markers give one line feed each.
    const struct {
        const char *texte, *montre;
    } cas[] = {
        {"", ""},
        {"sans marque", "sans marque"},
        {"A\\crlf\\B", "A\nB"},
        {"\\crlf\\\\crlf\\", "\n\n"},
        {"A\\crlf\\\\crlf\\B\\crlf\\", "A\n\nB\n"},
        {"\\crlf", "\\crlf"},
        {"\\CRLF\\", "\\CRLF\\"},
    };
    for (const auto& c : cas)
        EXPECT_EQ(AvecSautsDeLigne(c.texte), c.montre) << c.texte;
}
