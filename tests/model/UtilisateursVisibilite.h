// The user base of the visibility tests: users SPR (1), DUP (2) in group
// 10, LEC (4) in group 20, MAR (3) in no group, on server profile 7
// ("DEMO"), DUP connected. The groups' names are the test's.
#pragma once

#include "messaging/BaseUtilisateurs.h"
#include "model/settings/SupDroits.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace utilisateursvisibilite {

inline void Utilisateur(uint32_t n, const std::string& code)
{
    TypeUtilisateur u;
    u.Numero = n;
    u.Code = code;
    u.Nom = code;
    u.MotDePasse.AffecterEnClair(MotDePasseStocke(""));
    ASSERT_TRUE(BaseUtilisateurs().InsererUtilisateur(u));
}
inline void Groupe(uint32_t n, const std::string& nom)
{
    TypeGroupeUtilisateurs g = TBaseUtilisateurs::PreparerNouveauGroupe();
    g.Numero = n;
    g.Nom = nom;
    ASSERT_TRUE(BaseUtilisateurs().InsererGroupe(g));
}
// Assigns the user to profile 7 in that group.
inline void Affecter(uint32_t n, uint32_t groupe, uint32_t utilisateur)
{
    TypeAffectation a;
    a.Numero = n;
    a.Profil = 7;
    a.Groupe = groupe;
    a.Utilisateur = utilisateur;
    ASSERT_TRUE(BaseUtilisateurs().InsererAffectation(a));
}

inline void Peupler(const std::string& groupe10 = "G10", const std::string& groupe20 = "G20")
{
    TBaseUtilisateurs& b = BaseUtilisateurs();
    b.Vider();
    DefinirProfilServeurCourant(7);
    TypeProfilServeur p = TBaseUtilisateurs::PreparerNouveauProfilServeur();
    p.DefinirNumero(7);
    p.DefinirNom("DEMO");
    ASSERT_TRUE(b.InsererProfilServeur(p));
    for (auto [n, code] : {std::pair{1u, "SPR"}, {2u, "DUP"}, {3u, "MAR"}, {4u, "LEC"}})
        ASSERT_NO_FATAL_FAILURE(Utilisateur(n, code));
    ASSERT_NO_FATAL_FAILURE(Groupe(10, groupe10));
    ASSERT_NO_FATAL_FAILURE(Groupe(20, groupe20));
    ASSERT_NO_FATAL_FAILURE(Affecter(31, 10, 2));
    ASSERT_NO_FATAL_FAILURE(Affecter(32, 20, 4));
    b.CodeUtilisateurConnecte = "DUP";
}

// Records 1 to 6 owned by these codes, and the visibility each owner's
// preference gives them once InitialiserPreferencesVisibilite has made the
// preferences (groups 10 shown, 20 hidden; the supervisor shown).
struct CasProprietaire {
    uint32_t numero;
    const char* proprietaire;
    uint8_t visible;
};
inline constexpr CasProprietaire CasProprietaires[] = {
    {1, "", 1}, // no user has the code
    {2, "XYZ", 1},
    {3, "SPR", 1}, // the supervisor's preference
    {4, "DUP", 1}, // group 10
    {5, "LEC", 0}, // group 20
    {6, "MAR", 0}, // a user without group
};

inline void Vider()
{
    BaseUtilisateurs().Vider();
    DefinirProfilServeurCourant(0);
}

} // namespace utilisateursvisibilite
