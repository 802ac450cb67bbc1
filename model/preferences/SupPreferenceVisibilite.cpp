/*
 * Keeps a table of visibility preferences, one record per owner, where the owner is a user group
 * or a user, and answers whether what an owner made is visible. The table follows the group list
 * through a subscription that adds a preference for a new group and removes that of a deleted one.
 * Searches and changes go through the table's single work record, so a search must come just
 * before the change that relies on it. Changes made during the session are signalled, while
 * records loaded from a stream are inserted silently. Groups and users must be loaded before the
 * preferences, because a record without an existing owner is refused.
 */
#include "model/preferences/SupPreferenceVisibilite.h"

#include "messaging/AdministrationUtilisateurs.h"
#include "messaging/BaseUtilisateurs.h"
#include "model/frame/ServicesModele.h"
#include "model/settings/SupDroits.h"
#include "model/preferences/SupParametresUtilisateur.h"
#include "runtime/Comparai.h"
#include "runtime/Octets.h"
#include "runtime/SysUtils.h"
#include "runtime/TracerModule.h"

#include <cstddef>

namespace {

// Null while no table exists; the functions test it before they touch the table. Its address also
// serves as the subscriber key on the group list.
TypeHandleXi gTable = nullptr;

namespace preferencevisibilite {

// Makes current the preference (kind, number); the position is not kept.
bool Chercher(uint8_t genre, uint32_t numero)
{
    // The key travels in the work record, which is cleared first. Callers that must not disturb
    // the current record put XiEmpiler and XiDepiler around the call.
    if (!gTable)
        return false;
    TypePreferenceVisibilite& p = PreferenceVisibiliteCourante();
    p = TypePreferenceVisibilite{};
    p.Genre = genre;
    p.Numero = numero;
    XiChercher(gTable, 1);
    return XiStatut() == 1;
}

bool GroupeExiste(uint32_t numero)
{
    for (const TypeGroupeUtilisateurs& g : BaseUtilisateurs().Groupes.Donnees())
        if (g.Numero == numero)
            return true;
    return false;
}

bool UtilisateurExiste(uint32_t numero)
{
    for (const TypeUtilisateur& u : BaseUtilisateurs().Utilisateurs.Donnees())
        if (u.Numero == numero)
            return true;
    return false;
}

bool ProprietaireExiste(uint8_t genre, uint32_t numero)
{
    // Any kind other than the group kind is looked up among the users.
    return genre == GenrePreferenceGroupe ? GroupeExiste(numero) : UtilisateurExiste(numero);
}

// Inserts (kind, number, visible) when the group or user exists.
bool Inserer(uint8_t genre, uint32_t numero, uint8_t visible)
{
    // Also what drops, while a stream is read, the preferences of groups and users that are gone.
    if (!gTable || !ProprietaireExiste(genre, numero))
        return false;
    TypePreferenceVisibilite& p = PreferenceVisibiliteCourante();
    p = TypePreferenceVisibilite{};
    p.Genre = genre;
    p.Numero = numero;
    p.Visible = visible ? 1 : 0;
    return XiInserer(gTable);
}

} // namespace preferencevisibilite
} // namespace

void InitialiserSupPreferenceVisibilite()
{
    TracerModule("Initialisation du module SupPreferenceVisibilite.");
    CreerTablePreferencesVisibilite();
    // Unsubscribing first keeps a repeated initialisation from leaving two subscriptions under the
    // same key.
    BaseUtilisateurs().Groupes.Desabonner(&gTable);
    BaseUtilisateurs().Groupes.Abonner(&gTable, [](TypeGenreModif genre, uint32_t numero,
                                                  const TypeGroupeUtilisateurs*) {
        // The group must already be in the list when this notice comes, otherwise the insertion
        // finds no owner and creates nothing.
        if (genre == GM_Creation)
            PreferenceDuGroupe(numero);
        else if (genre == GM_Suppression && gTable) {
            XiEmpiler(gTable);
            if (preferencevisibilite::Chercher(GenrePreferenceGroupe, numero)) {
                XiSupprimer(gTable);
                ServicesModele().SignalerModificationSession();
            }
            XiDepiler(gTable);
        }
    });
}

void FinaliserSupPreferenceVisibilite()
{
    TracerModule("Finalisation du module SupPreferenceVisibilite.");
    // Unsubscribed before the table is freed, so that no group notice arrives for a table that is
    // gone.
    BaseUtilisateurs().Groupes.Desabonner(&gTable);
    LibererTablePreferencesVisibilite();
}

void CreerTablePreferencesVisibilite()
{
    LibererTablePreferencesVisibilite();
    XiCreer(gTable, 0, sizeof(TypePreferenceVisibilite), 1);
    // Index 1 has two segments, kind then number. Chercher fills exactly these two fields, and the
    // writer walks the records in this order.
    XiDefinirIndex(gTable, 1, 2, true);
    XiDefinirSegmentDecalage(gTable, 1, 1, offsetof(TypePreferenceVisibilite, Genre), 1, ComparerOctets);
    XiDefinirSegmentDecalage(gTable, 1, 2, offsetof(TypePreferenceVisibilite, Numero), 4, ComparerCardinaux);
}

void LibererTablePreferencesVisibilite()
{
    if (gTable)
        XiLiberer(gTable);
    // Back to null so that a second call does nothing and the tests on gTable hold.
    gTable = nullptr;
}

TypeHandleXi TablePreferencesVisibilite() { return gTable; }

// Needs an existing table. Each search reuses the same record, so copy what must outlive the next
// one.
TypePreferenceVisibilite& PreferenceVisibiliteCourante()
{
    return *static_cast<TypePreferenceVisibilite*>(XiTravail(gTable));
}

// Returns 0 when nobody is connected, for the supervisor, for an unknown user, and when the user
// has no assignment in the current server profile or one to a missing group. PreferenceDuGroupe
// takes 0 as no restriction.
uint32_t GroupeUtilisateurConnecte()
{
    TBaseUtilisateurs& b = BaseUtilisateurs();
    const std::string& code = b.CodeUtilisateurConnecte;
    if (code.empty() || CompareText(code, CODE_SUPERVISEUR) == 0)
        return 0;
    for (const TypeUtilisateur& u : b.Utilisateurs.Donnees())
        if (CompareText(u.Code, code) == 0) {
            for (const TypeAffectation& a : b.Affectations.Donnees())
                if (a.Profil == ProfilServeurCourant() && a.Utilisateur == u.Numero)
                    return preferencevisibilite::GroupeExiste(a.Groupe) ? a.Groupe : 0;
            return 0;
        }
    return 0;
}

void PreferenceDuGroupe(uint32_t numero)
{
    if (!gTable)
        return;
    XiEmpiler(gTable);
    const uint32_t groupe = GroupeUtilisateurConnecte();
    // For a user of group 3, a missing preference is created visible for group 3 and hidden for
    // group 5; with group 0 it is created visible for both. An existing preference changes only if
    // it hides the user's own group.
    if (!preferencevisibilite::Chercher(GenrePreferenceGroupe, numero))
        static_cast<void>(CreerPreferenceVisibilite(GenrePreferenceGroupe, numero, groupe == 0 || numero == groupe));
    else if (numero == groupe && PreferenceVisibiliteCourante().Visible == 0)
        ModifierPreferenceVisibilite(1);
    XiDepiler(gTable);
}

void InitialiserPreferencesVisibilite()
{
    if (!gTable)
        return;
    XiEmpiler(gTable);
    for (const TypeGroupeUtilisateurs& g : BaseUtilisateurs().Groupes.Donnees())
        PreferenceDuGroupe(g.Numero);
    // Only the supervisor gets a preference of the user kind here; other users are judged by their
    // group. An existing hidden one is shown again only when the current user is an administrator.
    for (const TypeUtilisateur& u : BaseUtilisateurs().Utilisateurs.Donnees()) {
        if (CompareText(u.Code, CODE_SUPERVISEUR) != 0)
            continue;
        const uint32_t numero = u.Numero;
        if (!preferencevisibilite::Chercher(GenrePreferenceUtilisateur, numero))
            static_cast<void>(CreerPreferenceVisibilite(GenrePreferenceUtilisateur, numero, 1));
        else if (PreferenceVisibiliteCourante().Visible == 0 && UtilisateurCourantAdministrateur())
            ModifierPreferenceVisibilite(1);
        break;
    }
    XiDepiler(gTable);
}

bool CreerPreferenceVisibilite(uint8_t genre, uint32_t numero, uint8_t visible)
{
    if (!preferencevisibilite::Inserer(genre, numero, visible))
        return false;
    // Signalled only after a successful insertion. The stream reader calls Inserer directly, so
    // that loading does not count as a session change.
    ServicesModele().SignalerModificationSession();
    return true;
}

void ModifierPreferenceVisibilite(uint8_t visible)
{
    // Acts on the record made current by an earlier search; without one it does nothing.
    if (!gTable || XiNumeroCourant(gTable) == 0)
        return;
    PreferenceVisibiliteCourante().Visible = visible ? 1 : 0;
    XiModifier(gTable);
    ServicesModele().SignalerModificationSession();
}

// Leaves the preference found as the current record, without restoring the former position:
// SupprimerPreferenceGroupe deletes what this selects.
bool SelectionnerPreferenceVisibilite(uint8_t genre)
{
    TBaseUtilisateurs& b = BaseUtilisateurs();
    if (genre == GenrePreferenceGroupe) {
        const TypeGroupeUtilisateurs* g = b.Groupes.Courant();
        return g && preferencevisibilite::Chercher(genre, g->Numero);
    }
    const TypeUtilisateur* u = b.Utilisateurs.Courant();
    return u && preferencevisibilite::Chercher(genre, u->Numero);
}

void SupprimerPreferenceGroupe()
{
    // The filter is tested first, so the table's position does not move when filtering is off.
    if (!ParametresUtilisateur().FiltrageVisibilite || !SelectionnerPreferenceVisibilite(GenrePreferenceGroupe))
        return;
    XiSupprimer(gTable);
    ServicesModele().SignalerModificationSession();
}

uint8_t VisibilitePreference(uint8_t genre, uint32_t numero)
{
    if (!gTable)
        return 0;
    XiEmpiler(gTable);
    // A missing preference reads as hidden. The value is copied out before XiDepiler, since the
    // work record is shared.
    const uint8_t visible = preferencevisibilite::Chercher(genre, numero) ? PreferenceVisibiliteCourante().Visible : 0;
    XiDepiler(gTable);
    return visible;
}

// The supervisor is judged by his own preference, another user by that of his group in the current
// profile. A known user without a group there is hidden (0), an owner code that matches no user is
// visible (1).
uint8_t VisibiliteProprietaire(const std::string& proprietaire)
{
    TBaseUtilisateurs& b = BaseUtilisateurs();
    for (const TypeUtilisateur& u : b.Utilisateurs.Donnees()) {
        if (CompareText(u.Code, proprietaire) != 0)
            continue;
        if (CompareText(u.Code, CODE_SUPERVISEUR) == 0)
            return VisibilitePreference(GenrePreferenceUtilisateur, u.Numero);
        for (const TypeAffectation& a : b.Affectations.Donnees())
            if (a.Profil == ProfilServeurCourant() && a.Utilisateur == u.Numero)
                return VisibilitePreference(GenrePreferenceGroupe, a.Groupe);
        return 0;
    }
    return 1;
}

bool LirePreferencesVisibilite(Stream& flux, int32_t nombre, const TypeVersion& version)
{
    // Older streams have no header, so the count then comes from the caller and the record size is
    // taken as the expected one.
    const bool entete = !VersionAnterieureA(version, 3, 1, 14, 0, 4);
    return LirePartieVisibilite(flux, nombre, entete, sizeof(TypePreferenceVisibilite), [](const uint8_t* r) {
        const uint8_t genre = r[0];
        const uint32_t numero = LireU32(r + 4);
        // Records of another kind are skipped, and the result of the insertion is ignored, so
        // neither makes the reading fail.
        if (genre == GenrePreferenceGroupe || genre == GenrePreferenceUtilisateur)
            preferencevisibilite::Inserer(genre, numero, r[8]);
    });
}

bool EcrirePreferencesVisibilite(Stream& flux)
{
    std::vector<uint8_t> images;
    if (gTable) {
        XiEmpiler(gTable);
        for (bool ok = XiPremier(gTable, 1); ok && XiStatut() > 0; ok = XiSuivant(gTable, 1)) {
            const TypePreferenceVisibilite& p = PreferenceVisibiliteCourante();
            // Image of 12 bytes: kind at 0, number in little-endian at 4, visibility at 8, zeros
            // between. The reader uses the same offsets, so change both together.
            uint8_t r[12] = {};
            r[0] = p.Genre;
            PoserPetitBoutiste<uint32_t>(r + 4, p.Numero);
            r[8] = p.Visible;
            images.insert(images.end(), r, r + 12);
        }
        XiDepiler(gTable);
    }
    // Without a table the part is still written, as a header with a count of 0.
    return EcrirePartieVisibilite(flux, sizeof(TypePreferenceVisibilite), images);
}

bool LirePartieVisibilite(Stream& flux, int32_t nombre, bool avecEntete, int32_t taille,
                          const std::function<void(const uint8_t*)>& garder)
{
    int32_t tailleLue = taille;
    if (avecEntete) {
        uint8_t entete[8];
        if (flux.Read(entete, 8) != 8)
            return false;
        nombre = LireI32(entete);
        tailleLue = LireI32(entete + 4);
    }
    if (nombre < 0 || tailleLue < 0)
        return false;
    const int64_t debut = flux.Position();
    // Computed in 64 bits, as the product of two int32 values can exceed 32 bits.
    const int64_t total = static_cast<int64_t>(nombre) * tailleLue;
    if (tailleLue != taille) {
        // The header tells where the part ends, so 10 records of an unexpected 16 bytes are
        // skipped as 160 bytes and the stream stands at the next part, though the result is false.
        if (avecEntete)
            flux.SetPosition(debut + total);
        return false;
    }
    std::vector<uint8_t> r(static_cast<size_t>(taille));
    for (int32_t i = 0; i < nombre; ++i) {
        // Records handed to garder before a short read stay kept; only the result tells that the
        // part was incomplete.
        if (flux.Read(r.data(), taille) != taille) {
            if (avecEntete)
                flux.SetPosition(debut + total);
            return false;
        }
        garder(r.data());
    }
    return true;
}

bool EcrirePartieVisibilite(Stream& flux, int32_t taille, const std::vector<uint8_t>& images)
{
    uint8_t entete[8];
    // The count is derived from the buffer, so images must hold whole records of taille bytes: 36
    // bytes at 12 each give 3.
    PoserPetitBoutiste<int32_t>(entete, static_cast<int32_t>(images.size() / static_cast<size_t>(taille)));
    PoserPetitBoutiste<int32_t>(entete + 4, taille);
    const int64_t n = static_cast<int64_t>(images.size());
    return flux.Write(entete, 8) == 8 && (n == 0 || flux.Write(images.data(), n) == n);
}
