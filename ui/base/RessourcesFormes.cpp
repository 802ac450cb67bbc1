/*
 * Finds an embedded form description by name and parses it line by line into a name, a class and a
 * list of typed properties. RessourceForme returns the raw text from a constant table,
 * LireDescriptionForme cuts it into lines and reads them, and TitreRessourceForme chains the two
 * to get one title. The helpers work on views into the caller's text; what the result keeps is
 * copied into strings. Syntax errors go through Refuser, which throws, and TitreRessourceForme
 * turns that into an empty title.
 */
#include "ui/base/RessourcesFormes.h"

#include <algorithm>
#include <array>
#include <cctype>

// The form resources, embedded by ui/CMakeLists.txt (qz_embed).
namespace qzembed {
extern const std::string_view FormeMFicheAffectationUtilisateurs;
} // namespace qzembed

namespace ressourcesformes {
namespace {

// Texte points at the embedded view instead of copying it: the address is a constant, while the
// view itself may be initialised after this table, so it is read only at lookup. The array's size
// must match its entries, since a spare one would have an empty name and a null Texte.
struct TRessource {
    std::string_view Nom;
    const std::string_view* Texte;
};

// In alphabetical order.
const std::array<TRessource, 1> Ressources{{
    {"MFicheAffectationUtilisateurs", &qzembed::FormeMFicheAffectationUtilisateurs},
}};

bool MemesNoms(std::string_view a, std::string_view b)
{
    // The size test comes first because std::equal is given no end for b. The casts matter for
    // accented bytes: std::tolower is undefined for a negative char.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

bool LettreDeNom(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool ChiffreDecimal(char c) { return c >= '0' && c <= '9'; }

std::string_view Rogner(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    // Only this end drops CR, which Lignes leaves on lines ended by CR LF.
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// The lines of the text, without their ends (LF or CR LF).
std::vector<std::string_view> Lignes(std::string_view texte)
{
    std::vector<std::string_view> lignes;
    while (!texte.empty()) {
        const std::size_t fin = texte.find('\n');
        // On a last line without LF, fin is npos and substr takes the rest. A final LF adds no
        // empty line after it.
        lignes.push_back(texte.substr(0, fin));
        if (fin == std::string_view::npos)
            break;
        texte.remove_prefix(fin + 1);
    }
    return lignes;
}

[[noreturn]] void Refuser(std::size_t ligne, const std::string& raison)
{
    throw EDescriptionForme("description de fiche, ligne " + std::to_string(ligne + 1) + " : " + raison);
}

// An identifier at the start of s (letters, digits, "_", and "." between
// parts); empty when none.
std::string_view Identifiant(std::string_view s)
{
    if (s.empty() || !LettreDeNom(s.front()))
        return {};
    std::size_t n = 1;
    const auto suite = [&](std::size_t k) {
        // A dot counts only before a letter or "_": "Font.Name" is one identifier, while "Font.1"
        // stops after "Font".
        return LettreDeNom(s[k]) || ChiffreDecimal(s[k]) || (s[k] == '.' && k + 1 < s.size() && LettreDeNom(s[k + 1]));
    };
    while (n < s.size() && suite(n))
        ++n;
    return s.substr(0, n);
}

// The pieces of a text on one line; true when the line ends with "+" (the
// text goes on on the next line).
bool LireMorceaux(std::string_view s, std::size_t ligne, std::string& texte)
{
    if (s.empty() || (s.front() != '\'' && s.front() != '#'))
        Refuser(ligne, "texte attendu");
    while (!s.empty()) {
        if (s.front() == '\'') {
            s.remove_prefix(1);
            for (;;) {
                if (s.empty())
                    Refuser(ligne, "texte sans apostrophe de fin");
                if (s.front() == '\'') {
                    // In 'l''aide' the second quote is followed by a third, so one quote is added
                    // and both are skipped; the last quote has no twin and ends the piece.
                    if (s.size() > 1 && s[1] == '\'') {
                        texte += '\'';
                        s.remove_prefix(2);
                        continue;
                    }
                    s.remove_prefix(1);
                    break;
                }
                texte += s.front();
                s.remove_prefix(1);
            }
        } else if (s.front() == '#') {
            s.remove_prefix(1);
            int code = 0;
            std::size_t n = 0;
            // Stopping once code passes 255 keeps a long run of digits from overflowing the int:
            // #99999 stops at 999 and is refused.
            while (n < s.size() && ChiffreDecimal(s[n]) && code <= 255)
                code = code * 10 + (s[n++] - '0');
            if (n == 0 || code > 255)
                Refuser(ligne, "code de caractere invalide");
            texte += static_cast<char>(code);
            s.remove_prefix(n);
        } else {
            // After a piece, only another piece directly against it or a lone "+" is accepted, so
            // 'a' 'b' with a space between is refused.
            s = Rogner(s);
            if (s == "+")
                return true;
            Refuser(ligne, "caracteres en trop apres un texte");
        }
    }
    return false;
}

} // namespace
} // namespace ressourcesformes

const TProprieteForme* TDescriptionForme::Propriete(std::string_view nom) const
{
    // With duplicate names the first one wins. The pointer aims into Proprietes and is no longer
    // valid once that vector changes or the description is destroyed.
    for (const TProprieteForme& p : Proprietes)
        if (ressourcesformes::MemesNoms(p.Nom, nom))
            return &p;
    return nullptr;
}

TDescriptionForme LireDescriptionForme(std::string_view texte)
{
    using namespace ressourcesformes;
    const std::vector<std::string_view> lignes = Lignes(texte);
    std::size_t i = 0;
    while (i < lignes.size() && Rogner(lignes[i]).empty())
        ++i;
    if (i == lignes.size())
        Refuser(0, "description vide");
    TDescriptionForme d;
    {
        std::string_view entete = Rogner(lignes[i]);
        if (entete.substr(0, 7) != "object ")
            Refuser(i, "\"object\" attendu");
        entete = Rogner(entete.substr(7));
        const std::size_t deuxPoints = entete.find(':');
        if (deuxPoints == std::string_view::npos)
            Refuser(i, "\"nom: classe\" attendu");
        const std::string_view nom = Rogner(entete.substr(0, deuxPoints));
        const std::string_view classe = Rogner(entete.substr(deuxPoints + 1));
        // Identifiant stops at the first character that does not fit, so a name such as "Fiche 1"
        // differs from what it returns and is refused.
        if (Identifiant(nom) != nom || Identifiant(classe) != classe)
            Refuser(i, "\"nom: classe\" attendu");
        d.Nom = nom;
        d.Classe = classe;
    }
    bool fin = false;
    for (++i; i < lignes.size(); ++i) {
        std::string_view s = Rogner(lignes[i]);
        if (fin) {
            if (!s.empty())
                Refuser(i, "texte apres \"end\"");
            continue;
        }
        if (s.empty())
            continue;
        if (s == "end") {
            fin = true;
            continue;
        }
        TProprieteForme p;
        const std::string_view nom = Identifiant(s);
        if (nom.empty())
            Refuser(i, "nom de propriete attendu");
        p.Nom = nom;
        s = Rogner(s.substr(nom.size()));
        if (s.empty() || s.front() != '=')
            Refuser(i, "\"=\" attendu apres " + p.Nom);
        s = Rogner(s.substr(1));
        // A long text starts on the next line.
        if (s.empty() && i + 1 < lignes.size() && Rogner(lignes[i + 1]).substr(0, 1) == "'")
            s = Rogner(lignes[++i]);
        if (s.empty())
            Refuser(i, "valeur attendue pour " + p.Nom);
        if (s.front() == '\'' || s.front() == '#') {
            p.Genre = TProprieteForme::TGenre::Texte;
            // Each call appends to the same p.Texte. i moves with the continuation lines so that
            // errors name the right one; past the last line, i - 1 steps back to it.
            while (LireMorceaux(s, i, p.Texte)) {
                if (++i == lignes.size())
                    Refuser(i - 1, "suite du texte attendue");
                s = Rogner(lignes[i]);
            }
        } else if (s.front() == '-' || ChiffreDecimal(s.front())) {
            const bool negatif = s.front() == '-';
            const std::string_view chiffres = negatif ? s.substr(1) : s;
            // Ten digits at most fit a long long, so std::stoll cannot overflow. A lone "-" leaves
            // no digits and is refused.
            if (chiffres.empty() || chiffres.size() > 10 || !std::all_of(chiffres.begin(), chiffres.end(), ChiffreDecimal))
                Refuser(i, "entier invalide pour " + p.Nom);
            p.Genre = TProprieteForme::TGenre::Entier;
            p.Entier = std::stoll(std::string(chiffres)) * (negatif ? -1 : 1);
        } else if (Identifiant(s) == s) {
            p.Genre = TProprieteForme::TGenre::Identifiant;
            p.Texte = s;
        } else {
            Refuser(i, "valeur invalide pour " + p.Nom);
        }
        d.Proprietes.push_back(std::move(p));
    }
    if (!fin)
        Refuser(lignes.size() - 1, "\"end\" attendu");
    return d;
}

std::optional<std::string_view> RessourceForme(std::string_view nom)
{
    for (const auto& r : ressourcesformes::Ressources)
        if (ressourcesformes::MemesNoms(r.Nom, nom))
            return *r.Texte;
    return std::nullopt;
}

std::vector<std::string> NomsRessourcesFormes()
{
    std::vector<std::string> noms;
    for (const auto& r : ressourcesformes::Ressources)
        noms.emplace_back(r.Nom);
    return noms;
}

std::string TitreRessourceForme(std::string_view nom)
{
    try {
        const std::optional<std::string_view> texte = RessourceForme(nom);
        if (!texte)
            return {};
        const TDescriptionForme d = LireDescriptionForme(*texte);
        const TProprieteForme* titre = d.Propriete("Titre");
        // A "Titre" given as an integer or an identifier counts as no title.
        return titre && titre->Genre == TProprieteForme::TGenre::Texte ? titre->Texte : std::string();
    } catch (...) {
        return {};
    }
}
