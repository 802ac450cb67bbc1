/*
 * Keeps one version record for the whole program and turns a record into display text. The record
 * holds default values until InitialiserVersion is run on it, while TexteVersion works on whatever
 * record it is passed.
 */
#include "dataclient/SupVersion.h"

#include "localisation/Traduction.h"

#include <algorithm>

void InitialiserVersion(TypeVersion& version)
{
    version.Nom = "QUARZEL";
    version.Parties = {6, 0, 7, 2};
}

TypeVersion& VersionProduit()
{
    static TypeVersion v;
    return v;
}

std::string TexteVersion(const TypeVersion& version, int nombreParties, bool avecLibelle, bool avecNom,
                         int genreProcessus)
{
    const std::string nom = avecNom ? version.Nom : std::string();
    std::string texte;
    if (avecLibelle) {
        static const char* const cles[] = {"SupConstMonoposte1", "SupVersionControleur", "SupVersionServeur",
                                           "SupVersionClient", "SupVersionNet", "SupVersionServiceWeb"};
        const int genre = genreProcessus == 0 ? 6 : genreProcessus;
        const std::string libelle = genre >= 1 && genre <= 6 ? TexteCle(cles[genre - 1]) : std::string();
        if (genre == 1)
            texte = nom + " " + libelle + " ";
        else if (genre == 5)
            texte = nom + libelle + " ";
        else
            texte = libelle + " " + nom + " ";
    } else if (!nom.empty()) {
        texte = nom + " ";
    }
    // With no parts asked for, the text ends here and keeps the space that follows the label or
    // name.
    if (nombreParties <= 0)
        return texte;
    const uint32_t p1 = version.Parties[0];
    int parties = std::min(nombreParties, 4);
    // With {6, 0, 7, 2}, 6 gives "2008" and four parts then add " - 0", ".7" and ".2". A first
    // part of 3 followed by 0 gives "3.0" even when one part is asked for.
    if (p1 >= 4 && p1 <= 6)
        texte += std::to_string(2002 + p1);
    else {
        texte += std::to_string(p1);
        parties = std::max(parties, 2);
    }
    for (int i = 1; i < parties; ++i) {
        texte += i == 1 ? (p1 < 4 ? "." : " - ") : ".";
        texte += std::to_string(version.Parties[static_cast<size_t>(i)]);
    }
    return texte;
}
