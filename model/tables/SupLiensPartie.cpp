/*
 * Keeps a table of symmetric links between resources, each stored as two records, and decides when
 * a link may exist. A change first checks rights and the present state, then goes through
 * ExecuterChangement, which either sends a 12-byte request or runs the local routine. Creation
 * asks RaisonLienPartieImpossible, which compares hierarchy, groupings and course clashes. Most
 * routines share the current link and the current resource, so they save and restore these
 * positions around searches and walks. The last routines raise or clear the obligatory flag for a
 * whole diploma.
 */
#include "model/tables/SupLiensPartie.h"

#include "model/frame/ServicesModele.h"
#include "model/tables/SupCours.h"
// The students and places two groups share come from placement's week
// grids and walks (model/placement/AppelsDesTables.h lists why).
#include "model/placement/AppelsDesTables.h"
#include "model/tables/SupDisponibiliteRessource.h"
#include "model/settings/SupDroits.h"
#include "model/settings/SupJoursOuvres.h"
#include "model/settings/SupParametre.h"
#include "model/tables/SupPartition.h"
#include "model/tables/SupRelationCours.h"
#include "model/tables/SupRelationRessource.h"
#include "model/tables/SupRelationRessourceEleve.h"
#include "model/tables/SupRessource.h"
#include "model/frame/ChangementModele.h"
#include "runtime/Comparai.h"

#include <algorithm>
#include <cstddef>
#include <set>
#include <vector>

namespace {
namespace lienspartie {

// Offset of a field in the local record, used by both the network field list and the index keys;
// undefined again at the end.
#define LP(champ) static_cast<int32_t>(offsetof(TypeLienPartie, champ))

// The fields cover the network record without a gap: 4 + 4 + 1 + 3 = 12 bytes, which is
// TailleReseauLienPartie. A and B travel as references into the resource slot and not as local
// record numbers.
const std::vector<TChampReseau> Champs = {
    ChampReference(0, SlotRessource, LP(A)),
    ChampReference(4, SlotRessource, LP(B)),
    ChampOctet(8, LP(Obligatoire)),
    ChampZero(9, 3),
};

bool VersLocal(const void* source, void* destination, int32_t identifiant, uint8_t genre)
{
    // Kind 2 is accepted without reading the source or writing the destination.
    if (genre == 2)
        return true;
    // The record is built aside and copied only at the end, so a refused one leaves the
    // destination untouched. A zero A or B means a resource that could not be resolved.
    TypeLienPartie l{};
    if (!ChampsVersLocal(Champs, static_cast<const uint8_t*>(source), TailleReseauLienPartie, &l,
                         sizeof l) ||
        l.A == 0 || l.B == 0)
        return false;
    l.Identifiant = identifiant;
    *static_cast<TypeLienPartie*>(destination) = l;
    return true;
}

TDefinitionTable Definir()
{
    TDefinitionTable d;
    d.Nom = ".LPP";
    d.Slot = SlotLiensPartie;
    d.TailleLocale = sizeof(TypeLienPartie);
    // Index 1 serves both the exact search for (A, B) and the walk over all links of one A, which
    // is why A comes first. Being unique, it allows one record per direction. Obligatoire is in no
    // key, so changing the flag moves no index entry.
    d.Index = {
        {{{LP(A), 4, ComparerCardinaux}, {LP(B), 4, ComparerCardinaux}}, true},
        {{{LP(B), 4, ComparerCardinaux}, {LP(A), 4, ComparerCardinaux}}, false},
        {{{LP(Identifiant), 4, ComparerEntiers32}}, false},
    };
    // Counts from 1: the third index above is the one on the identifier.
    d.IndexIdentifiant = 3;
    d.Dispositions = {{false, {}, TailleReseauLienPartie, VersLocal, nullptr, Champs}};
    d.CreationsParDefaut = CreerLiensPartieParDefaut;
    return d;
}

bool EstLiable(uint8_t genre)
{
    // A range test, so it relies on the diploma, TD and option kinds having consecutive values.
    return genre >= GenreDiplome && genre <= GenreOption;
}

// The rights of creation and deletion: a diploma needs the diploma right,
// a group the TD right.
bool DroitsLien(uint8_t ga, uint8_t gb)
{
    // Both rights may be needed: linking a diploma with a TD asks for the diploma right here and
    // the TD right below.
    if ((ga == GenreDiplome || gb == GenreDiplome) && !DroitModifierDiplome())
        return false;
    const auto groupe = [](uint8_t g) { return g == GenreTD || g == GenreOption; };
    return !((groupe(ga) || groupe(gb)) && !DroitModifierTD());
}

// The 12-byte request of the link operations.
std::vector<uint8_t> RequeteLien(uint32_t a, uint32_t b, uint8_t octet)
{
    // Bytes 9 to 11 stay zero. The request carries identifiers obtained from CleRessource, since
    // record numbers are local. The byte at 8 is the obligatory flag for creation and
    // modification, but the force flag for deletion.
    std::vector<uint8_t> r(12, 0);
    PoserI32(r.data(), CleRessource(a));
    PoserI32(r.data() + 4, CleRessource(b));
    r[8] = octet;
    return r;
}

// Deletes the current link locally.
bool SupprimerLienCourantLocal()
{
    TTableModele& t = TableLiensPartie();
    IServicesModele& s = ServicesModele();
    // The mark is made while the link is still the current record, so it has to come before the
    // deletion. Insertion does the reverse and marks once the record exists.
    s.MarquerArticleModifie(2, t.NumeroTable());
    const bool ok = XiSupprimer(t.Handle());
    s.SignalerModificationSession();
    return ok;
}

bool InsererLien(uint32_t a, uint32_t b, uint8_t obligatoire)
{
    TTableModele& t = TableLiensPartie();
    // Clears the work record first, so nothing from the previously current link gets into the new
    // one. Only the direction (a, b) is written; the caller must insert (b, a) as well.
    InitialiserLienPartie();
    TypeLienPartie& l = LiensPartieCourant();
    l.Obligatoire = obligatoire;
    l.A = a;
    l.B = b;
    // A failed insertion leaves before the mark and the session signal, so only a record really
    // written is announced.
    if (!XiInserer(t.Handle()) || XiStatut() != 1)
        return false;
    ServicesModele().MarquerArticleModifie(0, t.NumeroTable());
    ServicesModele().SignalerModificationSession();
    return true;
}

} // namespace lienspartie
} // namespace

QZ_DEFINIR_UNITE_TABLE(LiensPartie, TypeLienPartie, lienspartie::Definir)

void InitialiserLienPartie()
{
    TableLiensPartie().Initialiser();
}

void CreerLiensPartieParDefaut()
{
    TableLiensPartie().CreerParDefaut(CM_CREER_LIENS_PARTIE_PAR_DEFAUT, {});
}

bool TrouverLienPartie(uint32_t a, uint32_t b, bool testGenre)
{
    TTableModele& t = TableLiensPartie();
    if (!t.Existe())
        return false;
    if (testGenre && (!lienspartie::EstLiable(GenreRessource(a)) || !lienspartie::EstLiable(GenreRessource(b))))
        return false;
    // The key is put in the work record itself, so A and B there are overwritten even when the
    // search fails. Callers that still need the current link must save its position first.
    LiensPartieCourant().A = a;
    LiensPartieCourant().B = b;
    XiChercher(t.Handle(), 1);
    return XiStatut() == 1;
}

bool LireLienPartie(uint32_t a, uint32_t b, uint8_t& obligatoire)
{
    TTableModele& t = TableLiensPartie();
    obligatoire = 0;
    t.Empiler();
    // The second direction is tried only when the first is missing. The flag is then read from
    // whichever record was found, before Depiler brings back the caller's link.
    const bool existe = TrouverLienPartie(a, b, true) || TrouverLienPartie(b, a, true);
    if (existe)
        obligatoire = LiensPartieCourant().Obligatoire;
    t.Depiler();
    return existe;
}

bool ExisteLienPartie(uint32_t a, uint32_t b)
{
    uint8_t o = 0;
    return LireLienPartie(a, b, o);
}

uint8_t RaisonLienPartieImpossible(uint32_t a, uint32_t b)
{
    // The tests run from the cheapest to the dearest, and the first that fails gives the reason.
    // Existence comes first because the later tests read the kind and the attachment of both
    // resources.
    if (a == b || !RessourceExiste(a) || !RessourceExiste(b))
        return LienRessourceAbsente;
    const uint8_t ga = GenreRessource(a);
    const uint8_t gb = GenreRessource(b);
    if (!lienspartie::EstLiable(ga) || !lienspartie::EstLiable(gb))
        return LienGenresIncompatibles;
    // Taken with the next test, this covers both orders: for a TD T attached to diploma D, (D, T)
    // stops here and (T, D) stops below.
    if (ga == GenreDiplome && RessourceDeRattachement(b) == a)
        return LienMemeHierarchie;
    if (ga != GenreDiplome && gb == GenreDiplome && RessourceDeRattachement(a) == b)
        return LienMemeHierarchie;
    if (RegroupementCommun(a, b))
        return LienMemeHierarchie;
    if (!AucunCoursEnConflit(a, b))
        return LienCoursEnConflit;
    return LienPossible;
}

bool RegroupementCommun(uint32_t a, uint32_t b)
{
    // Collects the groupings that hold A, then walks those of B and stops at the first one already
    // in the set. If A has no grouping, B is not walked at all.
    std::set<uint32_t> deA;
    ParcourirRessourcesParentes(a, GenreRegroupement, [&] {
        deA.insert(RelationRessourceCourant().A);
        return false;
    });
    return !deA.empty() &&
           ParcourirRessourcesParentes(b, GenreRegroupement, [&] { return deA.count(RelationRessourceCourant().A) != 0; });
}

namespace {
namespace lienspartie {

using D = TypeDomaineHebdomadaire;

// A course of A as the clash test reads it: its number, its places and the
// weeks it holds with A.
struct TCoursDeA {
    uint32_t Numero;
    // Chooses the clash test: true compares the fixed places, false tries every possible start.
    // Debut has a meaning only when this is true.
    bool Place;
    int32_t Debut;
    int32_t Duree;
    D Semaines;
};

// Whether one of the places [debut, debut + duree) of the week holds a
// course other than `numero` in B's occupation words. A course that B
// shares with A is no clash.
bool PlacesPrises(const std::vector<uint32_t>& mots, uint32_t numero, int64_t debut, int64_t duree)
{
    // Clips the range to the week, so the words are never indexed outside 0 to NbPlaces - 1. A
    // course of 4 places starting at NbPlaces - 2 has only its first 2 places tested. The sum is
    // done in 64 bits so that it cannot overflow.
    const int64_t fin = std::min<int64_t>(debut + duree, static_cast<int64_t>(NbPlaces));
    for (int64_t j = std::max<int64_t>(debut, 0); j < fin; ++j) {
        TypePlaceDecodee p;
        DecoderPlace(mots[static_cast<std::size_t>(j)], p);
        // 0 marks a free place, and the course's own number is one that B shares with A.
        if (p.Valeur != 0 && p.Valeur != numero)
            return true;
    }
    return false;
}

// The clash test of an unplaced course: it clashes with B when it could
// start somewhere in a day of the week grid, but every such start meets a
// course of B in B's words.
bool CoursNonPlaceEnConflit(const std::vector<uint32_t>& mots, uint32_t numero, int32_t duree)
{
    // A course with no length, or longer than a day, has no possible start, so it gives no clash.
    // This also keeps the cast to unsigned below correct.
    if (duree <= 0 || PlacesParJour == 0 || static_cast<uint32_t>(duree) > PlacesParJour)
        return false;
    // A course may not run over the end of a day. With 10 places a day and a length of 3, the
    // starts tried are 0 to 7 of each day. One start without a clash is enough to answer false.
    for (uint32_t jour = 0; jour < NbJours; ++jour)
        for (uint32_t debut = 0; debut + static_cast<uint32_t>(duree) <= PlacesParJour; ++debut)
            if (!PlacesPrises(mots, numero, static_cast<int64_t>(jour * PlacesParJour + debut), duree))
                return false;
    return true;
}

// The courses of A (made current; the resource position is kept): each
// with the weeks of its relation to A among its own (Domaine when placed,
// DomainePotentiel otherwise); with `placesSeulement` only those whose
// start lies within the week grid.
std::vector<TCoursDeA> CoursDeRessource(uint32_t a, bool placesSeulement)
{
    std::vector<TCoursDeA> v;
    TTableModele& r = TableRessource();
    // The walk reads the courses of the current resource, so A is made current here and the
    // caller's position is restored after it. If A cannot be reached the list stays empty.
    r.Empiler();
    if (r.AllerA(a))
        ParcourirCoursDeRessource(
            [&] {
                const TypeCours& c = CoursCourant();
                const bool place = c.Place >= 0 && static_cast<uint32_t>(c.Place) < NbPlaces;
                if (!place && placesSeulement)
                    return false;
                // Keeps only the weeks common to the course and to its relation with A. With a
                // course in weeks 1 to 10 and a relation in weeks 6 to 20, weeks 6 to 10 remain. A
                // course left with no week is dropped, as it cannot clash.
                const D semaines = (place ? c.Domaine : c.DomainePotentiel) * RelationCoursCourant().SemainesRelation;
                if (!semaines.EstVide())
                    v.push_back({TableCours().NumeroCourant(), place, c.Place, c.Duree, semaines});
                return false;
            },
            true, D::Tout(), false, true);
    r.Depiler();
    return v;
}

bool AucunConflit(uint32_t a, uint32_t b, bool placesSeulement)
{
    TTableModele& r = TableRessource();
    if (!r.Existe() || !RessourceExiste(a))
        return false;
    // The test is one-sided: the courses come from A and the occupation from B. With no course to
    // judge, the answer is true without looking at B.
    const std::vector<TCoursDeA> deA = CoursDeRessource(a, placesSeulement);
    if (deA.empty())
        return true;
    r.Empiler();
    bool conflit = false;
    // B must be current before the loop, because the occupation call is not given its number.
    if (r.AllerA(b)) {
        std::vector<uint32_t> mots;
        for (const TCoursDeA& x : deA) {
            // Computed again for each course, since the words depend on the weeks that course
            // holds with A. Words from another course could show a clash in weeks this one does
            // not use.
            CalculerOccupationPlacesRessource(nullptr, x.Semaines, mots, false);
            conflit = x.Place ? PlacesPrises(mots, x.Numero, x.Debut, x.Duree)
                              : CoursNonPlaceEnConflit(mots, x.Numero, x.Duree);
            if (conflit)
                break;
        }
    }
    r.Depiler();
    return !conflit;
}

} // namespace lienspartie
} // namespace

bool AucunCoursEnConflit(uint32_t a, uint32_t b)
{
    return lienspartie::AucunConflit(a, b, false);
}

bool AucunCoursPlaceEnConflit(uint32_t a, uint32_t b)
{
    return lienspartie::AucunConflit(a, b, true);
}

bool AucunCoursSurIndisponibilites(uint32_t a, uint32_t b)
{
    using namespace lienspartie;
    TTableModele& r = TableRessource();
    if (!r.Existe() || !RessourceExiste(b))
        return false;
    const uint8_t genreA = GenreRessource(a);
    // A TD or an option is judged on the unavailabilities of the resource it is attached to; other
    // kinds on their own.
    const uint32_t cible = genreA == GenreTD || genreA == GenreOption ? RessourceDeRattachement(a) : a;
    struct TCoursPlace {
        int32_t Debut;
        int32_t Fin; // the last place
        D Semaines;
    };
    std::vector<TCoursPlace> deB;
    r.Empiler();
    r.AllerA(b);
    ParcourirCoursDeRessource(
        [&] {
            const TypeCours& c = CoursCourant();
            // Only courses in a placed state, starting within the week and with a positive length
            // are kept, so Fin is never before Debut.
            if (EtatPlace(c.EtatPlacement) && c.Place >= 0 && static_cast<uint32_t>(c.Place) < NbPlaces &&
                c.Duree > 0)
                deB.push_back({c.Place, c.Place + c.Duree - 1, c.Domaine});
            return false;
        },
        false, D::Tout(), false, true);
    bool arrete = false;
    // The courses of B were collected first because the resource table now moves to the other
    // resource, whose unavailabilities are walked.
    if (r.AllerA(cible))
        for (const TCoursPlace& x : deB) {
            // Starts with all the course's weeks, and each overlapping unavailability removes its
            // own. For a course in weeks 1 to 10 and an unavailability in weeks 8 to 20, weeks 1
            // to 7 remain; the lost weeks 8 to 10 make the answer false.
            D reste = x.Semaines;
            ParcourirIndisponibilitesRessource(
                [&] {
                    const TypeIndisponibilite& i = IndisponibiliteCourant();
                    if (i.PremierePlace <= x.Fin && x.Debut <= i.DernierePlace)
                        reste = reste - i.Semaines;
                    return false;
                },
                GenreIndisponibilite, x.Semaines, false);
            arrete = !(x.Semaines - reste).EstVide();
            if (arrete)
                break;
        }
    r.Depiler();
    return !arrete;
}

bool CreerLienPartie(uint32_t a, uint32_t b, uint8_t obligatoire)
{
    using namespace lienspartie;
    TTableModele& t = TableLiensPartie();
    if (!t.Existe())
        return false;
    const uint8_t ga = GenreRessource(a);
    const uint8_t gb = GenreRessource(b);
    if (!DroitsLien(ga, gb) || a == b)
        return false;
    // Tested only when one side is a diploma. Two TD of the same diploma also share an attachment,
    // but they may be linked.
    if ((ga == GenreDiplome || gb == GenreDiplome) && RessourceDeRattachement(a) == RessourceDeRattachement(b))
        return false;
    // Done before the request is built, so the server and the local routine both receive the
    // optional flag.
    if (ga == GenreOption || gb == GenreOption)
        obligatoire = 0;
    return ExecuterChangement(Requete(CM_CREER_LIENS_PARTIE_ENTRE_LES_RESSOURCES, 0, RequeteLien(a, b, obligatoire)),
                              [&] {
        // The checks below move through the resource table. Each way out of this routine pops the
        // position exactly once, and a new exit must do the same.
        EmpilerRessource();
        const bool possible = RaisonLienPartieImpossible(a, b) == LienPossible;
        if (possible) {
            uint8_t existant = 0;
            // An existing link can be raised from optional to obligatory here, never lowered.
            // Asking for an optional link where an obligatory one exists changes nothing and still
            // answers true.
            if (LireLienPartie(a, b, existant)) {
                if (obligatoire != 0 && existant == 0)
                    static_cast<void>(ModifierObligatoireLienPartie(a, b, obligatoire));
            } else if (InsererLien(a, b, obligatoire)) {
                // The reverse record, with the same flag; its insertion gives the result.
                const bool second = InsererLien(b, a, obligatoire);
                DepilerRessource();
                return second;
            } else {
                DepilerRessource();
                return false;
            }
        }
        DepilerRessource();
        return possible;
    });
}

bool ModifierObligatoireLienPartie(uint32_t a, uint32_t b, uint8_t obligatoire)
{
    using namespace lienspartie;
    TTableModele& t = TableLiensPartie();
    if (!t.Existe())
        return false;
    t.Empiler();
    // Compares one direction with the wanted flag. Both must match to skip the change, so a pair
    // whose two records differ still goes through.
    const auto tient = [&](uint32_t x, uint32_t y) {
        return TrouverLienPartie(x, y, true) && LiensPartieCourant().Obligatoire == obligatoire;
    };
    if (tient(a, b) && tient(b, a)) {
        t.Depiler();
        return false;
    }
    const bool resultat =
        ExecuterChangement(Requete(CM_MODIFIER_OBLIGATOIRE_LIENSPARTIESDECLASSE, 0, RequeteLien(a, b, obligatoire)), [&] {
            // Both directions; the result is the last write's.
            bool ecrit = false;
            // A missing direction, or one that already holds the flag, is passed over and leaves
            // the result alone. If (a, b) has 1 and (b, a) has 0, asking for 1 writes only the
            // second. When neither link exists, nothing is written and the result is false.
            for (const auto& [x, y] : {std::pair{a, b}, std::pair{b, a}}) {
                if (!TrouverLienPartie(x, y, true) || LiensPartieCourant().Obligatoire == obligatoire)
                    continue;
                LiensPartieCourant().Obligatoire = obligatoire;
                ecrit = XiModifier(t.Handle());
                if (ecrit) {
                    IServicesModele& s = ServicesModele();
                    s.MarquerArticleModifie(1, t.NumeroTable());
                    s.SignalerModificationSession();
                }
            }
            return ecrit;
        });
    // Restored only after the change, because the searches inside the routine move the current
    // link too.
    t.Depiler();
    return resultat;
}

bool SupprimerLienPartie(uint32_t a, uint32_t b, bool force)
{
    using namespace lienspartie;
    TTableModele& t = TableLiensPartie();
    if (!t.Existe() || !DroitsLien(GenreRessource(a), GenreRessource(b)))
        return false;
    // Outside exclusive mode the result is the server's answer.
    const TChangementModele c =
        Requete(CM_SUPPRIMER_LIENS_PARTIE_ENTRE_LES_RESSOURCES, 0, RequeteLien(a, b, force ? 1 : 0));
    return ExecuterChangement(c, [&] {
        // The kinds are not tested, so a link can be removed even when one end is no longer of a
        // linkable kind.
        bool trouve = TrouverLienPartie(a, b, false);
        if (trouve && (force || LiensPartieCourant().Obligatoire == 0)) {
            SupprimerLienCourantLocal();
            // Deleting the first record does not touch the second, so it is searched by its own
            // key. From here the result tells whether that reverse record was found.
            trouve = TrouverLienPartie(b, a, false);
            if (trouve)
                SupprimerLienCourantLocal();
        }
        return trouve;
    });
}

bool SupprimerLiensPartieDeRessource(uint32_t ressource, bool force)
{
    TTableModele& r = TableRessource();
    if (!TableLiensPartie().Existe() || !r.Existe())
        return false;
    TGardeTraitementModele garde(CM_SUPPRIMER_LIENS_PARTIES_DE_RESSOURCE);
    r.Empiler();
    bool resultat = false;
    if (ressource != 0 && r.AllerA(ressource)) {
        // Outside exclusive mode the server's answer; locally false.
        const uint8_t octet = force ? 1 : 0;
        TChangementModele c =
            RequeteDuCourant(r, CM_SUPPRIMER_LIENS_PARTIES_DE_RESSOURCE, std::span<const uint8_t>(&octet, 1));
        c.Empiler = false;
        resultat = ExecuterChangement(c, [&] {
            // The linked resources are gathered before any deletion, because deleting during the
            // walk would change the index being walked. With links to 4 and 7, the set holds {4,
            // 7}, and each call below removes both directions of one link.
            std::set<uint32_t> autres;
            ParcourirLiensPartie(
                [&] {
                    autres.insert(LiensPartieCourant().B);
                    return false;
                },
                false, false);
            for (uint32_t x : autres)
                static_cast<void>(SupprimerLienPartie(ressource, x, force));
            return false;
        });
    }
    r.Depiler();
    return resultat;
}

bool ParcourirLiensPartie(const std::function<bool()>& routine, bool memeRattachement, bool autreRattachement)
{
    TTableModele& t = TableLiensPartie();
    TTableModele& r = TableRessource();
    if (!t.Existe() || !r.Existe() || r.NumeroCourant() == 0)
        return false;
    // Number and attachment are read before the walk, which makes each B current in the resource
    // table in turn.
    const uint32_t courante = r.NumeroCourant();
    const uint32_t rattachement = RessourceDeRattachement(courante);
    // Only the first key field is matched, so the walk covers each record whose A is the current
    // resource. The reverse records have the other resource as A and are not met.
    TypeLienPartie cle{};
    cle.A = courante;
    r.Empiler();
    const bool arrete = t.Parcourir(1, 1, &cle, [&] {
        const uint32_t b = LiensPartieCourant().B;
        // AllerA does two jobs: it skips a B that is no longer live, and it makes B current for
        // the routine.
        if (b == courante || !r.AllerA(b))
            return false;
        if (memeRattachement || autreRattachement) {
            const bool meme = RessourceDeRattachement(b) == rattachement;
            // The two flags exclude each other: with both set, no link passes, as any B fails one
            // of the two conditions.
            if ((memeRattachement && !meme) || (autreRattachement && meme))
                return false;
        }
        return routine();
    });
    r.Depiler();
    return arrete;
}

bool ParcourirLiensPartieDeRessource(uint32_t ressource, const std::function<bool()>& routine,
                                     bool memeRattachement, bool autreRattachement)
{
    TTableModele& r = TableRessource();
    if (!r.Existe() || ressource == 0)
        return false;
    r.Empiler();
    // A resource that cannot be reached is not walked and gives false, the same answer as a walk
    // that ran to its end.
    const bool arrete = r.AllerA(ressource) && ParcourirLiensPartie(routine, memeRattachement, autreRattachement);
    r.Depiler();
    return arrete;
}

void MettreAJourLiensSelonEleves()
{
    TTableModele& r = TableRessource();
    if (!TableLiensPartie().Existe() || !r.Existe() || r.NumeroCourant() == 0)
        return;
    const uint32_t diplome = r.NumeroCourant();
    // These conditions leave early when there is nothing to derive from students. The low byte of
    // ValeurC is the diploma's flag for links by students.
    if (RessourceCourant().Genre != GenreDiplome || EstRessourceVide() || (RessourceCourant().ValeurC & 0xFF) == 0 ||
        NombreElevesDeRessource(GenreDiplome, diplome) == 0)
        return;
    // The numbers are copied out first, so that the pair tests below can move the resource table
    // without disturbing this walk.
    std::vector<uint32_t> groupes;
    ParcourirSousRessources(false, [&] {
        if (RessourceCourant().Genre == GenreTD)
            groupes.push_back(r.NumeroCourant());
        return false;
    });
    // Both sets are lent to every comparison as working space and are emptied once, at the end.
    TypeEnsembleTrie elevesA{}, elevesB{};
    const auto partagent = [&](uint32_t x, uint32_t y) { return RessourcesPartagentEleves(x, y, elevesA, elevesB); };
    r.Empiler();
    // Each unordered pair is met once: three groups give (0, 1), (0, 2) and (1, 2). That is
    // enough, since the change writes both directions. The link is looked up first, so students
    // are compared only for linked groups. The flag is only raised here, never cleared.
    for (std::size_t i = 0; i < groupes.size(); ++i)
        for (std::size_t j = i + 1; j < groupes.size(); ++j)
            if (TrouverLienPartie(groupes[i], groupes[j], true) && partagent(groupes[i], groupes[j]))
                static_cast<void>(ModifierObligatoireLienPartie(groupes[i], groupes[j], 1));
    if (ParametresBase().LienSelonAutresClasses != 0) {
        std::vector<uint32_t> diplomes;
        // The walk starts from the current resource, and the comparisons above may have left
        // another one current.
        r.AllerA(diplome);
        ParcourirLiensPartie(
            [&] {
                // During this walk the current resource is the far end of the link, so this tests
                // the kind of the other side.
                if (RessourceCourant().Genre == GenreDiplome)
                    diplomes.push_back(r.NumeroCourant());
                return false;
            },
            false, false);
        for (uint32_t x : diplomes)
            if (partagent(diplome, x))
                static_cast<void>(ModifierObligatoireLienPartie(diplome, x, 1));
    }
    r.Depiler();
    EnsembleVider(elevesA);
    EnsembleVider(elevesB);
}

void RecalculerLiensPartieSelonEleves()
{
    MettreAJourLiensSelonEleves();
}

void EffacerObligatoireLiensPartiesDeClasse()
{
    TTableModele& t = TableLiensPartie();
    TTableModele& r = TableRessource();
    if (!t.Existe() || !r.Existe() || r.NumeroCourant() == 0 || RessourceCourant().Genre != GenreDiplome)
        return;
    const uint32_t diplome = r.NumeroCourant();
    // Each link is held both ways: one change per pair.
    std::vector<std::pair<uint32_t, uint32_t>> paires;
    // Walks the whole table without a key. For a link between 5 and 9, held as (5, 9) and (9, 5),
    // the test A < B keeps only the first. Both ends must be attached to this diploma, so links
    // across diplomas keep their flag.
    t.Parcourir(1, 0, nullptr, [&] {
        const TypeLienPartie& l = LiensPartieCourant();
        if (l.A < l.B && l.Obligatoire != 0 && RessourceDeRattachement(l.A) == diplome &&
            RessourceDeRattachement(l.B) == diplome)
            paires.emplace_back(l.A, l.B);
        return false;
    });
    // The changes wait until the walk is over, because each one searches the same table and moves
    // its current link.
    for (auto [a, b] : paires)
        static_cast<void>(ModifierObligatoireLienPartie(a, b, 0));
}

#undef LP
