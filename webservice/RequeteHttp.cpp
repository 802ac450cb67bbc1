#include "webservice/RequeteHttp.h"

namespace {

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
    const char* connexion = reponse.GarderConnexion ? "keep-alive" : "Close";
    std::string texte;
    texte.reserve(256);
    texte += version;
    texte += ' ';
    texte += std::to_string(reponse.Statut);
    texte += ' ';
    texte += reponse.Raison;
    texte += "\r\nContent-Type: ";
    texte += reponse.TypeContenu;
    texte += "\r\nContent-Length: ";
    texte += std::to_string(tailleCorps);
    texte += "\r\nConnection: ";
    texte += connexion;
    texte += "\r\nProxy-Connection: ";
    texte += connexion;
    texte += "\r\n";
    for (const auto& [nom, valeur] : reponse.EntetesSupplementaires) {
        texte += nom;
        texte += ": ";
        texte += valeur;
        texte += "\r\n";
    }
    texte += "\r\n";
    return texte;
}
