/*
 * Decides whether the connected user is barred from changing a course or a room, and defines the
 * two protection tables behind that answer. Converters turn identifiers from the network into
 * local record numbers and back, and the table definitions hook them in. The public checks take
 * the current course or resource, gather its flag and owner, and hand the shared rule a callback
 * that searches index 1 of the matching table. Those searches use the work record as their key, so
 * each one runs between a push and a pop of the table position.
 */
#include "model/tables/SupProtection.h"

#include "messaging/AdministrationUtilisateurs.h"
#include "messaging/BaseUtilisateurs.h"
#include "model/frame/ServicesModele.h"
#include "model/tables/SupCours.h"
#include "model/tables/SupRelationParenteCours.h"
#include "model/tables/SupRessource.h"
#include "model/frame/ChangementModele.h"
#include "runtime/Comparai.h"

#include <cstddef>
#include <functional>

namespace {
namespace protection {

using C = TypeProtectionCours;
using R = TypeProtectionRessource;

// ---- Course protections ----

bool VersLocalCours(const void* source, void* destination, int32_t identifiant, uint8_t)
{
    const auto* n = static_cast<const uint8_t*>(source);
    auto* p = static_cast<C*>(destination);
    p->Identifiant = identifiant;
    // The identifier at offset 0 becomes a local record number, or 0 when the course is not known.
    // In that case kind and name stay as the destination had them, and the converter still reports
    // success.
    p->Cours = NumeroDeReference(SlotCours, LireI32(n), 0);
    if (p->Cours != 0) {
        p->Genre = n[4];
        CopierChaineCourte(n + 5, 32, &p->Nom, 32);
    }
    return true;
}

// Inverse of VersLocalCours, on the same offsets: identifier at 0, kind at 4, name from 5 to 37 (a
// length byte and 32 characters). Bytes 38 and 39 are not written here.
bool VersReseauCours(const void* source, void* destination, int32_t, uint8_t)
{
    const auto* p = static_cast<const C*>(source);
    auto* n = static_cast<uint8_t*>(destination);
    PoserI32(n, IdentifiantDeReference(SlotCours, p->Cours));
    n[4] = p->Genre;
    CopierChaineCourte(&p->Nom, 32, n + 5, 32);
    return true;
}

TDefinitionTable DefinirCours()
{
    TDefinitionTable d;
    d.Nom = ".PRC";
    d.Slot = SlotProtectionCours;
    d.TailleLocale = sizeof(C);
    // The segment order matters: with the course first, SupprimerProtectionsCours can walk one
    // course's records on a single segment, while ProtectionCoursExiste fills the three segments
    // for an exact search.
    d.Index = {
        {{{offsetof(C, Cours), 4, ComparerCardinaux},
          {offsetof(C, Genre), 1, ComparerOctets},
          {offsetof(C, Nom), sizeof(TypeChaineCourte<32>), ComparerChainesCourtes}},
         true},
        {{{offsetof(C, Identifiant), 4, ComparerEntiers32}}, false},
    };
    d.IndexIdentifiant = 2;
    d.Dispositions = {{false, {}, 40, VersLocalCours, nullptr}};
    d.VersReseau = VersReseauCours;
    d.PileUnite = true;
    d.CreationsParDefaut = CreerProtectionsCoursParDefaut;
    return d;
}

// ---- Room protections ----

bool VersLocalRessource(const void* source, void* destination, int32_t identifiant, bool ancien)
{
    const auto* n = static_cast<const uint8_t*>(source);
    auto* p = static_cast<R*>(destination);
    p->Identifiant = identifiant;
    p->Ressource = NumeroDeReference(SlotRessource, LireI32(n + 4), 0);
    TypeRessource r{};
    // The resource kind comes from the local resource record, not from byte 0 of the message, so
    // the resource has to be present before its protections are read. Without it, resource kind,
    // kind and name are not set.
    if (LireRessource(p->Ressource, r)) {
        p->GenreRessource = r.Genre;
        // The older layout has no kind byte: offset 8 is already the length byte of the user code,
        // so the kind is set to user. In the current layout offset 8 is the kind and the name
        // starts at 9.
        p->Genre = ancien ? GenreProtectionUtilisateur : n[8];
        if (ancien)
            CopierChaineCourte(n + 8, 3, &p->Nom, 32);
        else
            CopierChaineCourte(n + 9, 32, &p->Nom, 32);
    }
    return true;
}

bool VersLocalRessourceAncien(const void* s, void* d, int32_t identifiant, uint8_t)
{
    return VersLocalRessource(s, d, identifiant, true);
}

bool VersLocalRessourceCourant(const void* s, void* d, int32_t identifiant, uint8_t)
{
    return VersLocalRessource(s, d, identifiant, false);
}

bool VersReseauRessource(const void* source, void* destination, int32_t, uint8_t)
{
    const auto* p = static_cast<const R*>(source);
    auto* n = static_cast<uint8_t*>(destination);
    n[0] = p->GenreRessource;
    PoserI32(n + 4, IdentifiantDeReference(SlotRessource, p->Ressource));
    n[8] = p->Genre;
    CopierChaineCourte(&p->Nom, 32, n + 9, 32);
    return true;
}

TDefinitionTable DefinirRessource()
{
    TDefinitionTable d;
    d.Nom = ".RRU";
    d.Slot = SlotProtectionRessource;
    d.TailleLocale = sizeof(R);
    d.Index = {
        {{{offsetof(R, GenreRessource), 1, ComparerOctets},
          {offsetof(R, Ressource), 4, ComparerCardinaux},
          {offsetof(R, Genre), 1, ComparerOctets},
          {offsetof(R, Nom), sizeof(TypeChaineCourte<32>), ComparerChainesCourtes}},
         true},
        {{{offsetof(R, Identifiant), 4, ComparerEntiers32}}, false},
    };
    d.IndexIdentifiant = 2;
    d.Dispositions = {
        {true, {3, 0, 4}, 12, VersLocalRessourceAncien, nullptr},
        {false, {}, 44, VersLocalRessourceCourant, nullptr},
    };
    d.VersReseau = VersReseauRessource;
    d.PileUnite = true;
    d.CreationsParDefaut = CreerProtectionsRessourceParDefaut;
    return d;
}

// The protection rule: free when not protected, when the connected user
// administers the profile in use or owns the record, or when `existe`
// finds a record naming the user (kind 1) or the group the user is
// assigned to on that profile (kind 0).
bool Protege(bool drapeau, const std::string& proprietaire,
             const std::function<bool(uint8_t genre, const std::string& nom)>& existe)
{
    TBaseUtilisateurs& b = BaseUtilisateurs();
    const std::string u = b.CodeUtilisateurConnecte;
    if (!drapeau || UtilisateurAdministrateurDuProfilCourant(u) || u == proprietaire)
        return false;
    if (existe(GenreProtectionUtilisateur, u))
        return false;
    // The order of these tests matters: the search by code must succeed before the current user's
    // number is read, and the assignment lookup must come before the current group is used. A
    // failure at one step leaves the protection in force.
    if (b.TrouverUtilisateurParCode(u) &&
        b.AffectationUtilisateur(b.Utilisateurs.Courant()->Numero, NumeroProfilEnUtilisation()) &&
        b.Groupes.Courant() && existe(GenreProtectionGroupe, b.Groupes.Courant()->Nom))
        return false;
    return true;
}

// Looks for an exact match on the three parts of index 1. A table that does not exist counts as no
// match, so a flagged course then stays closed to a user who is neither administrator nor owner.
bool ProtectionCoursExiste(uint32_t cours, uint8_t genre, const std::string& nom)
{
    TTableModele& t = TableProtectionCours();
    if (!t.Existe())
        return false;
    t.Empiler();
    C& c = ProtectionCoursCourant();
    c.Cours = cours;
    c.Genre = genre;
    c.Nom.Affecter(nom);
    XiChercher(t.Handle(), 1);
    // The status is saved before Depiler puts back the position the table had on entry.
    const bool trouve = XiStatut() == 1;
    t.Depiler();
    return trouve;
}

// Same search as ProtectionCoursExiste but on four parts: a wrong resource kind misses the record
// even when the resource number is right.
bool ProtectionRessourceExiste(uint8_t genreRessource, uint32_t ressource, uint8_t genre, const std::string& nom)
{
    TTableModele& t = TableProtectionRessource();
    if (!t.Existe())
        return false;
    t.Empiler();
    R& r = ProtectionRessourceCourant();
    r.GenreRessource = genreRessource;
    r.Ressource = ressource;
    r.Genre = genre;
    r.Nom.Affecter(nom);
    XiChercher(t.Handle(), 1);
    const bool trouve = XiStatut() == 1;
    t.Depiler();
    return trouve;
}

} // namespace protection
} // namespace

QZ_DEFINIR_UNITE_TABLE(ProtectionCours, TypeProtectionCours, protection::DefinirCours)
QZ_DEFINIR_UNITE_TABLE(ProtectionRessource, TypeProtectionRessource, protection::DefinirRessource)

bool CoursCourantProtege()
{
    using namespace protection;
    TTableModele& cours = TableCours();
    if (!cours.Existe() || cours.NumeroCourant() == 0)
        return false;
    // Taken by value because the step to the parent below changes the current course, while the
    // flag and the owner that are judged remain those of the child.
    const TypeCours c = CoursCourant();
    // A child is judged on its parent's records.
    uint32_t juge = cours.NumeroCourant();
    if (c.GenreCours == 1) {
        cours.Empiler();
        // When the parent cannot be reached the child's own number is kept. A child 12 with parent
        // 7 is searched under 7, or under 12 if the move fails.
        juge = AllerAuCoursParent() ? cours.NumeroCourant() : juge;
        cours.Depiler();
    }
    return Protege(c.Protege != 0, std::string(c.Proprietaire.Texte()),
                   [juge](uint8_t genre, const std::string& nom) { return ProtectionCoursExiste(juge, genre, nom); });
}

bool RessourceCouranteProtegee()
{
    using namespace protection;
    TTableModele& ressources = TableRessource();
    if (!ressources.Existe() || ressources.NumeroCourant() == 0)
        return false;
    const TypeRessource& r = RessourceCourant();
    if (r.Genre != GenreSalle)
        return false;
    const uint32_t n = ressources.NumeroCourant();
    const uint8_t genre = r.Genre;
    // The flag is the low byte of ReferenceB: 0x0100 leaves the room free, 0x0101 goes on to the
    // other tests. Number and kind are captured by value for the searches.
    return Protege((r.ReferenceB & 0xFF) != 0, std::string(r.Proprietaire.Texte()), [=](uint8_t g, const std::string& nom) {
        return ProtectionRessourceExiste(genre, n, g, nom);
    });
}

bool RessourceProtegee(uint32_t ressource)
{
    TTableModele& ressources = TableRessource();
    if (!ressources.Existe())
        return false;
    ressources.Empiler();
    // A number that AllerA cannot reach gives false, the same answer as for an unprotected
    // resource.
    const bool protegee = ressources.AllerA(ressource) && RessourceCouranteProtegee();
    ressources.Depiler();
    return protegee;
}

bool SupprimerProtectionCourante()
{
    return TableProtectionCours().SupprimerCourant(CM_SUPPRIMER_PROTECTION_COURS);
}

bool SupprimerProtectionsCours(uint32_t cours)
{
    TTableModele& t = TableProtectionCours();
    TTableModele& tc = TableCours();
    if (!t.Existe() || !tc.Existe())
        return false;
    // Outside exclusive mode the server's answer; locally false.
    TChangementModele c =
        RequeteNommee(tc, CM_SUPPRIMER_PROTECTIONS_DU_COURS, IdentifiantDeReference(SlotCours, cours));
    c.EmpilerPourRequeteSeule = true;
    return ExecuterChangement(c, [&] {
        protection::C cle{};
        cle.Cours = cours;
        // One segment of the key is compared, so the zero kind and empty name in it do not narrow
        // the walk. The callback returns false to go on to the next record.
        t.Parcourir(1, 1, &cle, [] {
            static_cast<void>(SupprimerProtectionCourante());
            return false;
        });
        return false;
    });
}

bool SupprimerProtectionsRessource(uint32_t ressource)
{
    const int32_t id = IdentifiantDeReference(SlotRessource, ressource);
    TypeRessource r{};
    // The key below needs the kind read here, so this has to run while the resource still exists.
    // Once the resource is gone the call returns false before touching its protections.
    if (!LireRessource(ressource, r))
        return false;
    // Outside exclusive mode the server's answer. In exclusive mode the
    // server is not asked (it takes this client's base, room protections
    // included, when the mode ends): the resource's protections go here.
    TChangementModele c = RequeteNommee(TableRessource(), CM_SUPPRIMER_PROTECTIONS_DE_RESSOURCE, id);
    c.EmpilerPourRequeteSeule = true;
    return ExecuterChangement(c, [&] {
        TTableModele& t = TableProtectionRessource();
        if (!t.Existe())
            return true;
        protection::R cle{};
        cle.GenreRessource = r.Genre;
        cle.Ressource = ressource;
        // Two segments are given because index 1 begins with the resource kind: the pair selects
        // one resource, whatever the kind and name of its protections.
        t.Parcourir(1, 2, &cle, [&t] {
            static_cast<void>(t.SupprimerCourant(CM_SUPPRIMER_PROTECTIONS_DE_RESSOURCE));
            return false;
        });
        return true;
    });
}

void CreerProtectionsCoursParDefaut()
{
    TableProtectionCours().CreerParDefaut(CM_VALEURS_PAR_DEFAUT_PROTECTIONS_COURS, {});
}

void CreerProtectionsRessourceParDefaut()
{
    // Room protections come from the server: asked outside exclusive mode
    // only, no local default.
    TableProtectionRessource().CreerParDefaut(CM_VALEURS_PAR_DEFAUT_PROTECTIONS_RESSOURCE, {});
}
