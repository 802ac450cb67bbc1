/*
 * Finds headers in a parsed request and turns an answer into the bytes to send. TexteReponseHttp
 * obtains the head from EnteteReponseHttp with the body's own size, then appends the body, so
 * Content-Length agrees with what follows.
 */
#include "webservice/RequeteHttp.h"

#include <charconv>

namespace {

// Folds only A to Z, whatever the locale; bytes above 127 must be identical.
bool MemeNomEntete(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z')
            x = static_cast<unsigned char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<unsigned char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

} // namespace

// Returns a copy. A header present with an empty value gives an empty string, which differs from
// nullopt.
std::optional<std::string> TRequeteHttp::Entete(std::string_view nom) const
{
    for (const auto& [n, v] : Entetes)
        if (MemeNomEntete(n, nom))
            return v;
    return std::nullopt;
}

std::string TexteReponseHttp(const std::string& version, const TReponseHttp& reponse)
{
    std::string texte = EnteteReponseHttp(version, reponse, reponse.Corps.size());
    texte.reserve(texte.size() + reponse.Corps.size());
    texte += reponse.Corps;
    return texte;
}

std::string EnteteReponseHttp(const std::string& version, const TReponseHttp& reponse, std::size_t tailleCorps)
{
    using namespace std::string_view_literals;
    const std::string_view connexion = reponse.GarderConnexion ? "keep-alive"sv : "Close"sv;
    // The two numbers written in place (no text of their own).
    char statut[16], taille[24];
    // std::to_chars writes no terminating zero, so the end pointers delimit the digits. The
    // buffers exceed the longest values, 11 characters for a 32-bit int and 20 for a 64-bit size,
    // so the error code is not tested.
    const auto finStatut = std::to_chars(statut, statut + sizeof statut, reponse.Statut).ptr;
    const auto finTaille = std::to_chars(taille, taille + sizeof taille, tailleCorps).ptr;
    std::string texte;
    texte.reserve(256);
    texte += version;
    texte += ' ';
    texte.append(statut, finStatut);
    texte += ' ';
    texte += reponse.Raison;
    texte += "\r\nContent-Type: "sv;
    texte += reponse.TypeContenu;
    texte += "\r\nContent-Length: "sv;
    texte.append(taille, finTaille);
    texte += "\r\nConnection: "sv;
    texte += connexion;
    texte += "\r\nProxy-Connection: "sv;
    texte += connexion;
    texte += "\r\n"sv;
    for (const auto& [nom, valeur] : reponse.EntetesSupplementaires) {
        texte += nom;
        texte += ": "sv;
        texte += valeur;
        texte += "\r\n"sv;
    }
    // This empty line ends the head and is needed even when there are no extra headers or body.
    texte += "\r\n"sv;
    return texte;
}
