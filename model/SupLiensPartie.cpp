/*
 * Keeps links between pairs of resources, each stored as two rows, A to B and B to A, so that a
 * walk from either side finds it. Creation, change and deletion send a request to the server when
 * HorsModeExclusif is true and write the table themselves otherwise. A local creation first asks
 * RaisonLienPartieImpossible, which compares genres, attachments, common groupings and the placed
 * courses of both resources. These functions share the current record of the link and resource
 * tables, so several of them stack the position before moving it.
 */
#include "model/SupLiensPartie.h"

#include "model/ServicesModele.h"
#include "model/SupCours.h"
#include "model/SupDroits.h"
#include "model/SupJoursOuvres.h"
#include "model/SupParcours.h"
#include "model/SupPartition.h"
#include "model/SupRelationCours.h"
#include "model/SupRelationRessource.h"
#include "model/SupRessource.h"
#include "runtime/Comparai.h"

#include <algorithm>
#include <cstddef>
#include <set>
#include <vector>

namespace {

#define LP(champ) static_cast<int32_t>(offsetof(TypeLienPartie, champ))

// Network record of 12 bytes: both resources, the Obligatoire byte at 8 and three zero bytes, the
// same layout as RequeteLien.
const std::vector<TChampReseau> Champs = {
    ChampReference(0, SlotRessource, LP(A)),
    ChampReference(4, SlotRessource, LP(B)),
    ChampOctet(8, LP(Obligatoire)),
    ChampZero(9, 3),
};

bool VersLocal(const void* source, void* destination, int32_t identifiant, uint8_t genre)
{
    if (genre == 2)
        return true;
    TypeLienPartie l{};
    // A link with a side left at 0 is rejected. Filling a local record first keeps the destination
    // unchanged on failure.
    if (!ChampsVersLocal(Champs, static_cast<const uint8_t*>(source), TailleReseauLienPartie, &l, sizeof l) ||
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
    // Indexes count from 1: the searches and walks below use the first, A then B, and
    // IndexIdentifiant names the third. Changing the order here means changing those numbers.
    d.Index = {
        {{{LP(A), 4, ComparerCardinaux}, {LP(B), 4, ComparerCardinaux}}, true},
        {{{LP(B), 4, ComparerCardinaux}, {LP(A), 4, ComparerCardinaux}}, false},
        {{{LP(Identifiant), 4, ComparerEntiers32}}, false},
    };
    d.IndexIdentifiant = 3;
    d.Dispositions = {{false, {}, TailleReseauLienPartie, VersLocal, nullptr, Champs}};
    d.CreationsParDefaut = CreerLiensPartieParDefaut;
    return d;
}

bool EstLiable(uint8_t genre)
{
    // The range relies on the order of the enumerators: a genre inserted between these two becomes
    // linkable.
    return genre >= GenreDiplome && genre <= GenreOption;
}

// The rights of creation and deletion: a diploma needs the diploma right,
// a group the TD right.
bool DroitsLien(uint8_t ga, uint8_t gb)
{
    if ((ga == GenreDiplome || gb == GenreDiplome) && !DroitModifierDiplome())
        return false;
    const auto groupe = [](uint8_t g) { return g == GenreTD || g == GenreOption; };
    // An option counts as a group as well, so a link between a diploma and an option needs both
    // rights.
    return !((groupe(ga) || groupe(gb)) && !DroitModifierTD());
}

// The 12-byte request of the link operations.
std::vector<uint8_t> RequeteLien(uint32_t a, uint32_t b, uint8_t octet)
{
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
    // The deletion is marked while the row is still current; insertion and change are marked after
    // the write succeeds.
    s.MarquerArticleModifie(2, t.NumeroTable());
    const bool ok = XiSupprimer(t.Handle());
    s.SignalerModificationSession();
    return ok;
}

// Writes one direction; CreerLienPartie calls this twice to get the pair of rows.
bool InsererLien(uint32_t a, uint32_t b, uint8_t obligatoire)
{
    TTableModele& t = TableLiensPartie();
    InitialiserLienPartie();
    TypeLienPartie& l = LiensPartieCourant();
    l.Obligatoire = obligatoire;
    l.A = a;
    l.B = b;
    if (!XiInserer(t.Handle()) || XiStatut() != 1)
        return false;
    ServicesModele().MarquerArticleModifie(0, t.NumeroTable());
    ServicesModele().SignalerModificationSession();
    return true;
}

} // namespace

QZ_DEFINIR_UNITE_TABLE(LiensPartie, TypeLienPartie, Definir)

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
    // SupprimerLienPartie passes false, so that a link can be found whatever the genres of its
    // resources.
    if (testGenre && (!EstLiable(GenreRessource(a)) || !EstLiable(GenreRessource(b))))
        return false;
    // The search key is written into the work record, whose former A and B are lost. After a
    // success the row found is current, and callers read Obligatoire from it.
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
    // The first reason that applies is returned. A resource paired with itself gets the same code
    // as a missing one.
    if (a == b || !RessourceExiste(a) || !RessourceExiste(b))
        return LienRessourceAbsente;
    const uint8_t ga = GenreRessource(a);
    const uint8_t gb = GenreRessource(b);
    if (!EstLiable(ga) || !EstLiable(gb))
        return LienGenresIncompatibles;
    // Attachments are compared when one side is a diploma. Two other resources attached to the
    // same diploma pass these tests and can be linked if the later ones pass too.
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
    std::set<uint32_t> deA;
    ParcourirRessourcesParentes(a, GenreRegroupement, [&] {
        deA.insert(RelationRessourceCourant().A);
        return false;
    });
    // The second walk stops at the first parent already seen for a; it is skipped when a has none.
    return !deA.empty() &&
           ParcourirRessourcesParentes(b, GenreRegroupement, [&] { return deA.count(RelationRessourceCourant().A) != 0; });
}

namespace {

// A course with the resource it was reached from: its places and the weeks
// it holds with that resource.
struct TCoursOccupant {
    // 64 bits, so that Place + Duree is computed without overflow.
    int64_t Debut;
    int64_t Fin; // past the last place, within the week
    TypeDomaineHebdomadaire Semaines;
};

bool Rencontre(const TypeDomaineHebdomadaire& x, const TypeDomaineHebdomadaire& y)
{
    return !(x * y).EstVide();
}

// The courses of the current resource that start within the week grid
// (with `etatPlace`, only the child or simple courses in a placed state),
// with the weeks of their relation that they hold.
std::vector<TCoursOccupant> CoursPlacesDeRessourceCourante(bool etatPlace)
{
    std::vector<TCoursOccupant> v;
    ParcourirCoursDeRessource(
        [&] {
            const TypeCours& c = CoursCourant();
            if (etatPlace && (c.GenreCours == 0 || (c.EtatPlacement != 1 && c.EtatPlacement != 2 &&
                                                    c.EtatPlacement != 5)))
                return false;
            if (c.Place < 0 || static_cast<uint32_t>(c.Place) >= NbPlaces || c.Duree <= 0)
                return false;
            // The course may hold weeks in which this resource does not take part; the weeks in
            // both sets count, and a course with none is dropped.
            const TypeDomaineHebdomadaire semaines = c.Domaine * RelationCoursCourant().SemainesRelation;
            // The end is cut at the limit of the week: with 100 places, a course of 4 at place 98
            // gets Fin = 100 and holds places 98 and 99.
            if (!semaines.EstVide())
                v.push_back({c.Place, std::min<int64_t>(static_cast<int64_t>(c.Place) + c.Duree, NbPlaces),
                             semaines});
            return false;
        },
        true, TypeDomaineHebdomadaire::Tout(), false, true);
    return v;
}

} // namespace

// A placed course of A clashes with B when, in the weeks it holds with A,
// a placed course of B holds one of its places. (Unplaced courses of A are
// not judged here.)
bool AucunCoursEnConflit(uint32_t a, uint32_t b)
{
    TTableModele& r = TableRessource();
    if (!r.Existe() || !RessourceExiste(a))
        return false;
    EmpilerRessource();
    r.AllerA(a);
    const std::vector<TCoursOccupant> deA = CoursPlacesDeRessourceCourante(false);
    std::vector<TCoursOccupant> deB;
    // Without placed courses of a there is nothing to compare, so b is not read.
    if (!deA.empty() && r.AllerA(b))
        deB = CoursPlacesDeRessourceCourante(true);
    DepilerRessource();
    // Fin is exclusive: courses at 10 to 14 and 14 to 16 do not clash because 14 < 14 fails, while
    // 10 to 14 and 13 to 16 do if they share a week.
    for (const TCoursOccupant& x : deA)
        for (const TCoursOccupant& y : deB)
            if (x.Debut < y.Fin && y.Debut < x.Fin && Rencontre(x.Semaines, y.Semaines))
                return false;
    return true;
}

bool AucunCoursSurIndisponibilites(uint32_t, uint32_t b)
{
    return RessourceExiste(b);
}

bool CreerLienPartie(uint32_t a, uint32_t b, uint8_t obligatoire)
{
    TTableModele& t = TableLiensPartie();
    if (!t.Existe())
        return false;
    const uint8_t ga = GenreRessource(a);
    const uint8_t gb = GenreRessource(b);
    if (!DroitsLien(ga, gb) || a == b)
        return false;
    if ((ga == GenreDiplome || gb == GenreDiplome) && RessourceDeRattachement(a) == RessourceDeRattachement(b))
        return false;
    // A link with an option is never created as mandatory, whatever the caller asks; the request
    // carries the corrected value.
    if (ga == GenreOption || gb == GenreOption)
        obligatoire = 0;
    TGardeTraitementModele garde(CM_CREER_LIENS_PARTIE_ENTRE_LES_RESSOURCES);
    IServicesModele& s = ServicesModele();
    if (s.HorsModeExclusif())
        return s.EnvoyerRequeteAuServeur(CM_CREER_LIENS_PARTIE_ENTRE_LES_RESSOURCES, 0, RequeteLien(a, b, obligatoire),
                                         nullptr, 0, false);
    EmpilerRessource();
    const bool possible = RaisonLienPartieImpossible(a, b) == LienPossible;
    if (possible) {
        uint8_t existant = 0;
        if (LireLienPartie(a, b, existant)) {
            // Creating an existing link can make it mandatory but does not lower it back to
            // optional, and true is returned in both cases.
            if (obligatoire != 0 && existant == 0)
                ModifierObligatoireLienPartie(a, b, obligatoire);
        } else if (InsererLien(a, b, obligatoire)) {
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
}

bool ModifierObligatoireLienPartie(uint32_t a, uint32_t b, uint8_t obligatoire)
{
    TTableModele& t = TableLiensPartie();
    if (!t.Existe())
        return false;
    t.Empiler();
    const auto tient = [&](uint32_t x, uint32_t y) {
        return TrouverLienPartie(x, y, true) && LiensPartieCourant().Obligatoire == obligatoire;
    };
    // False here means that both rows already hold the value, so nothing is sent or written.
    if (tient(a, b) && tient(b, a)) {
        t.Depiler();
        return false;
    }
    bool resultat = false;
    {
        TGardeTraitementModele garde(CM_MODIFIER_OBLIGATOIRE_LIENSPARTIESDECLASSE);
        IServicesModele& s = ServicesModele();
        if (s.HorsModeExclusif()) {
            resultat = s.EnvoyerRequeteAuServeur(CM_MODIFIER_OBLIGATOIRE_LIENSPARTIESDECLASSE, 0,
                                                 RequeteLien(a, b, obligatoire), nullptr, 0, false);
        } else {
            for (const auto& [x, y] : {std::pair{a, b}, std::pair{b, a}}) {
                // The two rows are treated apart: if only B to A differs, it alone is written. A
                // missing row is skipped, not created.
                if (!TrouverLienPartie(x, y, true) || LiensPartieCourant().Obligatoire == obligatoire)
                    continue;
                LiensPartieCourant().Obligatoire = obligatoire;
                resultat = XiModifier(t.Handle());
                if (resultat) {
                    s.MarquerArticleModifie(1, t.NumeroTable());
                    s.SignalerModificationSession();
                }
            }
        }
    }
    t.Depiler();
    return resultat;
}

bool SupprimerLienPartie(uint32_t a, uint32_t b, bool force)
{
    TTableModele& t = TableLiensPartie();
    if (!t.Existe() || !DroitsLien(GenreRessource(a), GenreRessource(b)))
        return false;
    TGardeTraitementModele garde(CM_SUPPRIMER_LIENS_PARTIE_ENTRE_LES_RESSOURCES);
    IServicesModele& s = ServicesModele();
    if (s.HorsModeExclusif()) {
        // True here says that the request was issued, not that a link was removed.
        s.EnvoyerRequeteAuServeur(CM_SUPPRIMER_LIENS_PARTIE_ENTRE_LES_RESSOURCES, 0, RequeteLien(a, b, force ? 1 : 0),
                                  nullptr, 0, false);
        return true;
    }
    bool trouve = TrouverLienPartie(a, b, false);
    if (trouve && (force || LiensPartieCourant().Obligatoire == 0)) {
        SupprimerLienCourantLocal();
        // The current row is gone, so the mirror row needs a search of its own; the result tells
        // whether it was found.
        trouve = TrouverLienPartie(b, a, false);
        if (trouve)
            SupprimerLienCourantLocal();
    }
    return trouve;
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
        IServicesModele& s = ServicesModele();
        if (s.HorsModeExclusif()) {
            const uint8_t octet = force ? 1 : 0;
            s.EnvoyerRequeteAuServeur(CM_SUPPRIMER_LIENS_PARTIES_DE_RESSOURCE, RessourceCourant().Identifiant,
                                      std::span<const uint8_t>(&octet, 1), nullptr, 0, false);
            resultat = true;
        } else {
            // The partners are collected first because SupprimerLienPartie deletes rows of the
            // very index being walked and moves the current link.
            std::set<uint32_t> autres;
            ParcourirLiensPartie(
                [&] {
                    autres.insert(LiensPartieCourant().B);
                    return false;
                },
                false, false);
            for (uint32_t x : autres)
                SupprimerLienPartie(ressource, x, force);
        }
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
    const uint32_t courante = r.NumeroCourant();
    const uint32_t rattachement = RessourceDeRattachement(courante);
    TypeLienPartie cle{};
    cle.A = courante;
    r.Empiler();
    const bool arrete = t.Parcourir(1, 1, &cle, [&] {
        const uint32_t b = LiensPartieCourant().B;
        // The routine runs with the partner as current resource and the link row as current link.
        // Partners that cannot be reached are skipped.
        if (b == courante || !r.AllerA(b))
            return false;
        // Without either flag nothing is filtered; with both set no link passes, since meme cannot
        // be true and false at once.
        if (memeRattachement || autreRattachement) {
            const bool meme = RessourceDeRattachement(b) == rattachement;
            if ((memeRattachement && !meme) || (autreRattachement && meme))
                return false;
        }
        // True from the routine stops the walk and becomes the result.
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
    const bool arrete = r.AllerA(ressource) && ParcourirLiensPartie(routine, memeRattachement, autreRattachement);
    r.Depiler();
    return arrete;
}
