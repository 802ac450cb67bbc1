/*
 * Works out what a user may do by turning a group's stored bit set into the flags of TypeDroits,
 * and turns edited flags back into a set. A guard starts from the connected user's code, finds the
 * user, then the group through the assignment to the current profile, masks the group's set
 * according to its kind and expands it. For an ordinary user, a missing user, assignment or group
 * ends in the restricted rights. The steps hand over to each other through the current records of
 * the user and group tables, which is why position guards surround them.
 */
#include "model/settings/SupDroits.h"

#include "messaging/AdministrationUtilisateurs.h"
#include "messaging/BaseUtilisateurs.h"

// Must stay in the field order of TypeDroits, because both conversions pair the two by index:
// index 6 is bit 102, index 7 is bit 101 and index 34 is bit 33.
const std::array<int, TypeDroits::Nombre> BitsDroits = {1,  2,  3,  4,  5,  100, 102, 101, 50, 51, 52,
                                                        53, 6,  7,  8,  9,  10,  11,  12,  13, 14, 15,
                                                        16, 17, 18, 19, 20, 21,  22,  23,  24, 25, 26,
                                                        27, 33, 28, 103, 29, 30, 31,  32,  54};

namespace {

// Both ends of a pair are included, so {50, 54} sets five bits.
TypeEnsembleDroits Plages(std::initializer_list<std::pair<int, int>> plages)
{
    TypeEnsembleDroits e;
    for (auto [debut, fin] : plages)
        for (int b = debut; b <= fin; ++b)
            e.Inclure(b);
    return e;
}

// Saves the current record of a user-base table and restores it.
template <typename R>
class TPositionUtilisateurs {
public:
    explicit TPositionUtilisateurs(TTableUtilisateurs<R>& t) : t_(t), position_(t.PositionCourante()) {}
    ~TPositionUtilisateurs()
    {
        // A saved position at or past the record count stands for "no current record" and is
        // restored as such.
        if (position_ < t_.Nombre())
            t_.DefinirCourant(position_);
        else
            t_.AucunCourant();
    }
    TPositionUtilisateurs(const TPositionUtilisateurs&) = delete;
    TPositionUtilisateurs& operator=(const TPositionUtilisateurs&) = delete;

private:
    TTableUtilisateurs<R>& t_;
    std::size_t position_;
};

TypeDroits Restreints()
{
    // The restricted set contains bit 54, so the conversion adds nothing to it.
    return EnsembleVersDroits(DroitsRestreints());
}

} // namespace

TypeEnsembleDroits TypeEnsembleDroits::operator*(const TypeEnsembleDroits& autre) const
{
    TypeEnsembleDroits r;
    for (std::size_t i = 0; i < Octets.size(); ++i)
        r.Octets[i] = static_cast<uint8_t>(Octets[i] & autre.Octets[i]);
    return r;
}

TypeEnsembleDroits TousLesDroits()
{
    return Plages({{1, 33}, {50, 54}});
}

TypeEnsembleDroits DroitsRestreints()
{
    return Plages({{50, 54}, {100, 103}});
}

TypeEnsembleDroits EnsembleCompletDroits()
{
    return Plages({{1, 255}});
}

// Bits without a field do not survive a round trip: bit 60 of a stored set is lost once it has
// gone through TypeDroits.
TypeEnsembleDroits DroitsVersEnsemble(const TypeDroits& droits)
{
    TypeEnsembleDroits e;
    for (int i = 0; i < TypeDroits::Nombre; ++i)
        if (droits.Champ(i))
            e.Inclure(BitsDroits[i]);
    return e;
}

TypeDroits EnsembleVersDroits(const TypeEnsembleDroits& ensemble)
{
    TypeEnsembleDroits e = ensemble;
    // A former set {2} comes out with 2, 6 to 26, 30 to 32, 54 and 103, but without 27 and 33,
    // which need bit 1. Bit 54 is itself added, so converting the result again does not upgrade it
    // a second time.
    if (!e.Contient(54)) {
        for (int b = 6; b <= 23; ++b)
            e.Inclure(b);
        for (int b : {26, 30, 31, 32, 54, 103})
            e.Inclure(b);
        if (e.Contient(1)) {
            e.Inclure(27);
            e.Inclure(33);
        }
        if (e.Contient(2)) {
            e.Inclure(24);
            e.Inclure(25);
        }
    }
    TypeDroits d;
    for (int i = 0; i < TypeDroits::Nombre; ++i)
        d.Champ(i) = e.Contient(BitsDroits[i]) ? 1 : 0;
    return d;
}

void DefinirProfilServeurCourant(uint32_t profil)
{
    DefinirNumeroProfilEnUtilisation(profil);
}

uint32_t ProfilServeurCourant()
{
    return NumeroProfilEnUtilisation();
}

TypeDroits DroitsGroupeCourant()
{
    const TypeGroupeUtilisateurs* g = BaseUtilisateurs().Groupes.Courant();
    if (!g)
        return Restreints();
    TypeEnsembleDroits stocke;
    stocke.Octets = g->Droits;
    // TousLesDroits contains bit 54, so the mask leaves the format mark as stored and the
    // conversion can still tell a former set.
    if (g->Type == TG_Administration || g->Type == TG_Modification)
        return EnsembleVersDroits(stocke * TousLesDroits());
    // Any other kind: the upgrade of a former-format set would add creation
    // rights after the restriction, so the result is restricted once more.
    const TypeEnsembleDroits limite = DroitsRestreints();
    // Stored {3, 50} is masked to {50}; lacking bit 54 it is upgraded with 6 to 23, 26, 30 to 32,
    // 54 and 103; the second mask leaves {50, 54, 103}.
    return EnsembleVersDroits(DroitsVersEnsemble(EnsembleVersDroits(stocke * limite)) * limite);
}

TypeDroits DroitsUtilisateurEnCours()
{
    TBaseUtilisateurs& base = BaseUtilisateurs();
    const TypeUtilisateur* u = base.Utilisateurs.Courant();
    if (!u)
        return Restreints();
    // Declared before a group is made current, so the caller's group comes back only after the
    // rights have been computed.
    TPositionUtilisateurs<TypeGroupeUtilisateurs> pg(base.Groupes);
    if (base.EstSuperviseur()) {
        // The supervisor group name kept by the user base is empty.
        for (std::size_t i = 0; i < base.Groupes.Nombre(); ++i)
            if (base.Groupes.Enregistrement(i).Nom.empty()) {
                base.Groupes.DefinirCourant(i);
                return DroitsGroupeCourant();
            }
        return EnsembleVersDroits(TousLesDroits());
    }
    const uint32_t numero = u->Numero;
    TPositionUtilisateurs<TypeUtilisateur> pu(base.Utilisateurs);
    // DroitsGroupeCourant reads the current group, so it relies on this call having selected the
    // group of the assignment.
    if (base.AffectationUtilisateur(numero, ProfilServeurCourant()))
        return DroitsGroupeCourant();
    return Restreints();
}

TypeDroits DroitsUtilisateurCourant()
{
    TBaseUtilisateurs& base = BaseUtilisateurs();
    if (base.CodeUtilisateurConnecte.empty())
        return Restreints();
    // Must exist before the search below, which moves the current user; the destructor puts the
    // caller's user back on both return paths.
    TPositionUtilisateurs<TypeUtilisateur> pu(base.Utilisateurs);
    if (!base.TrouverUtilisateurParCode(base.CodeUtilisateurConnecte))
        return Restreints();
    return DroitsUtilisateurEnCours();
}

#define QZ_GARDE(nom, champ)                                                                                           \
    bool nom() { return DroitsUtilisateurCourant().champ != 0; }
QZ_GARDE(DroitAccesSallesDesCoursProteges, AccesSallesDesCoursProteges)
QZ_GARDE(DroitCreerMatiere, CreerMatiere)
QZ_GARDE(DroitSupprimerMatiere, SupprimerMatiere)
QZ_GARDE(DroitModifierMatiere, ModifierMatiere)
QZ_GARDE(DroitCreerProf, CreerProf)
QZ_GARDE(DroitSupprimerProf, SupprimerProf)
QZ_GARDE(DroitModifierProf, ModifierProf)
QZ_GARDE(DroitCreerDiplome, CreerDiplome)
QZ_GARDE(DroitSupprimerDiplome, SupprimerDiplome)
QZ_GARDE(DroitModifierDiplome, ModifierDiplome)
QZ_GARDE(DroitCreerTD, CreerTD)
QZ_GARDE(DroitSupprimerTD, SupprimerTD)
QZ_GARDE(DroitModifierTD, ModifierTD)
QZ_GARDE(DroitCreerEleve, CreerEleve)
QZ_GARDE(DroitSupprimerEleve, SupprimerEleve)
QZ_GARDE(DroitModifierEleve, ModifierEleve)
QZ_GARDE(DroitCreerSalle, CreerSalle)
QZ_GARDE(DroitSupprimerSalle, SupprimerSalle)
QZ_GARDE(DroitModifierSalle, ModifierSalle)
QZ_GARDE(DroitCreerCours, CreerCours)
QZ_GARDE(DroitSupprimerCours, SupprimerCours)
QZ_GARDE(DroitModifierCours, ModifierCours)
QZ_GARDE(DroitCreerCursus, CreerCursus)
QZ_GARDE(DroitSupprimerCursus, SupprimerCursus)
QZ_GARDE(DroitModifierCursus, ModifierCursus)
#undef QZ_GARDE

bool DroitActivationServiceWeb()
{
    return DroitsUtilisateurEnCours().ActivationServiceWeb != 0;
}

namespace {
TypeEnvoiGroupe envoiGroupe = nullptr;
}

void DefinirEnvoiGroupe(TypeEnvoiGroupe envoi)
{
    envoiGroupe = envoi;
}

bool EnregistrerDroitsProfil(const TypeDroits& droits)
{
    TypeGroupeUtilisateurs* g = BaseUtilisateurs().Groupes.Courant();
    if (!g)
        return false;
    // The whole set is replaced, so stored bits without a field are cleared. If DroitsFormatActuel
    // is 0, bit 54 is absent and the next reading treats the set as a former one and upgrades it.
    g->Droits = DroitsVersEnsemble(droits).Octets;
    return envoiGroupe ? envoiGroupe(*g) : ModifierGroupeUtilisateurs(*g);
}
