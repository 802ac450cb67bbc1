/*
 * Applies changes of course weeks and of a resource's presence in courses, and sets extraction
 * marks. Both changes travel as a packed record followed by two course lists, and the answer is
 * read back into the caller's structure; a local function given beside the request makes the same
 * change on the tables. A period change is cut to what really differs, tried on the record,
 * undone, and applied only when the trial returns 0. Nearly everything works on the current record
 * of shared tables, and walks and evaluations can move it, so functions keep record numbers and
 * return to them, or bracket their moves with Empiler and Depiler. Compaction of a family comes
 * last, once its records are written.
 */
#include "model/placement/SupDomaineCours.h"

#include "model/frame/ServicesModele.h"
#include "model/placement/SupCompactageCours.h"
#include "model/tables/SupCours.h"
#include "model/placement/SupDiagnostic.h"
#include "model/tables/SupDisponibiliteRessource.h"
#include "model/settings/SupDroits.h"
#include "model/placement/SupEvalRess.h"
#include "model/placement/SupFicheCours.h"
#include "model/settings/SupJoursOuvres.h"
#include "model/settings/SupParametre.h"
#include "model/placement/SupParcours.h"
#include "model/placement/SupPlacementCours.h"
#include "model/tables/SupProtection.h"
#include "model/tables/SupRelationCours.h"
#include "model/placement/SupValPlaces.h"
#include "model/placement/SupGroupeDeSalles.h"
#include "model/tables/SupPartition.h"
#include "model/tables/SupRelationParenteCours.h"
#include "model/tables/SupRelationRessource.h"
#include "model/tables/SupRessource.h"
#include "model/frame/ChangementModele.h"
#include "runtime/Journal.h"
#include "runtime/Octets.h"

#include <algorithm>
#include <cstring>

namespace {

// Copies the raw bytes of a week set without any check, so the caller must already know that the
// whole set fits at `p`. Successive sets lie 7 bytes apart in both records.
TypeDomaineHebdomadaire LireSemaines(const uint8_t* p)
{
    TypeDomaineHebdomadaire d{};
    std::memcpy(d.octets, p, sizeof d.octets);
    return d;
}

// The record, then each list as an int32 length and its identifier buffer.
std::vector<uint8_t> AvecListes(std::vector<uint8_t> b, const TListesCours& l)
{
    TTableModele& t = TableCours();
    // LireListes reads the lists by position, so the order Cours, then Refuses must be the same in
    // both functions.
    for (const TypeEnsembleTrie* e : {&l.Cours, &l.Refuses}) {
        const std::vector<uint8_t> tampon = t.ConstruireBufferIdentifiants(*e);
        uint8_t longueur[4];
        // The length counts the whole identifier buffer, including its leading number of entries:
        // three courses give 4 + 3 * 4 = 16.
        PoserI32(longueur, static_cast<int32_t>(tampon.size()));
        b.insert(b.end(), longueur, longueur + 4);
        b.insert(b.end(), tampon.begin(), tampon.end());
    }
    return b;
}

// Reads both lists after a record of `taille` bytes; false when they do not
// fit. What follows them is left (the answer buffer has the size asked).
bool LireListes(std::span<const uint8_t> o, std::size_t taille, TListesCours& l)
{
    std::size_t p = taille;
    std::span<const uint8_t> tampons[2];
    for (auto& tampon : tampons) {
        if (o.size() < p + 4)
            return false;
        const int32_t n = LireI32(o.data() + p);
        p += 4;
        // The order of the tests matters: n >= 4 comes before the cast, which would turn a
        // negative length into a huge one, and the bound comes before the entry count is read. A
        // length of 16 passes only with a count of 3; 14 is refused because 10 is no multiple of
        // 4.
        if (n < 4 || static_cast<std::size_t>(n) > o.size() - p || (n - 4) % 4 != 0 ||
            LireI32(o.data() + p) != (n - 4) / 4)
            return false;
        tampon = o.subspan(p, static_cast<std::size_t>(n));
        p += static_cast<std::size_t>(n);
    }
    TTableModele& t = TableCours();
    // Both buffers have been measured by now, so a list that does not fit leaves the sets of `l`
    // as they were.
    EnsembleVider(l.Cours);
    EnsembleVider(l.Refuses);
    t.DecoderBufferIdentifiants(tampons[0], l.Cours);
    t.DecoderBufferIdentifiants(tampons[1], l.Refuses);
    return true;
}

// The largest answer: the record and both lists holding every course asked.
uint32_t TailleReponse(std::size_t taille, const TListesCours& l)
{
    // Each list costs 8 bytes (its length and its count) plus 4 per course, and each is sized for
    // all courses because a course can pass from Cours to Refuses. With three courses that is 2 *
    // (8 + 12) = 40 bytes after the record.
    return static_cast<uint32_t>(taille + 2 * (8 + 4 * static_cast<std::size_t>(l.Cours.Nombre + l.Refuses.Nombre)));
}

} // namespace

TListesCours::TListesCours()
{
    // LireListes empties these sets and the local changes add to them without preparing them, so
    // they have to be initialised from the start.
    EnsembleInitialiser(Cours);
    EnsembleInitialiser(Refuses);
}

TListesCours::~TListesCours()
{
    EnsembleVider(Cours);
    EnsembleVider(Refuses);
}

// The offsets are a fixed layout that LireModificationDomaine mirrors; a field moved here must
// move there too. The buffer starts at zero, so the bytes between fields (29 to 31, 36, 39) stay
// 0.
std::vector<uint8_t> SerialiserModificationDomaine(const TModificationDomaine& m)
{
    std::vector<uint8_t> b(TailleModificationDomaine, 0);
    PoserSemaines(b.data(), m.SemainesPotentiellesAjoutees);
    PoserSemaines(b.data() + 7, m.SemainesPotentiellesRetirees);
    PoserSemaines(b.data() + 14, m.SemainesAjoutees);
    PoserSemaines(b.data() + 21, m.SemainesRetirees);
    b[28] = m.SansDomaineInitial;
    PoserI32(b.data() + 32, m.NouveauNombreSemaines);
    b[37] = m.EtatsProteges;
    b[38] = m.OptionPlacement;
    PoserI32(b.data() + 40, m.PlaceCours);
    return AvecListes(std::move(b), m);
}

bool LireModificationDomaine(std::span<const uint8_t> o, TModificationDomaine& m)
{
    // The lists are read before any field is assigned, so an answer that is too short or badly
    // formed returns false with `m` unchanged.
    if (o.size() < TailleModificationDomaine || !LireListes(o, TailleModificationDomaine, m))
        return false;
    m.SemainesPotentiellesAjoutees = LireSemaines(o.data());
    m.SemainesPotentiellesRetirees = LireSemaines(o.data() + 7);
    m.SemainesAjoutees = LireSemaines(o.data() + 14);
    m.SemainesRetirees = LireSemaines(o.data() + 21);
    m.SansDomaineInitial = o[28];
    m.NouveauNombreSemaines = LireI32(o.data() + 32);
    m.EtatsProteges = o[37];
    m.OptionPlacement = o[38];
    m.PlaceCours = LireI32(o.data() + 40);
    return true;
}

// Same scheme as the period record: week sets at 0 and 7, three flag bytes from 14, the count at
// 20, and bytes 17 to 19 left at 0. LireModificationPresence must use the same offsets.
std::vector<uint8_t> SerialiserModificationPresence(const TModificationPresence& m)
{
    std::vector<uint8_t> b(TailleModificationPresence, 0);
    PoserSemaines(b.data(), m.SemainesPresenceAjoutees);
    PoserSemaines(b.data() + 7, m.SemainesPresenceRetirees);
    b[14] = m.CreerRelationsManquantes;
    b[15] = m.LimiterAuxSemainesLibres;
    b[16] = m.SansProtectionDerniereRessource;
    PoserI32(b.data() + 20, m.NombreCoursModifies);
    return AvecListes(std::move(b), m);
}

bool LireModificationPresence(std::span<const uint8_t> o, TModificationPresence& m)
{
    // As for the period record, nothing in `m` is touched until the size and both lists have been
    // accepted.
    if (o.size() < TailleModificationPresence || !LireListes(o, TailleModificationPresence, m))
        return false;
    m.SemainesPresenceAjoutees = LireSemaines(o.data());
    m.SemainesPresenceRetirees = LireSemaines(o.data() + 7);
    m.CreerRelationsManquantes = o[14];
    m.LimiterAuxSemainesLibres = o[15];
    m.SansProtectionDerniereRessource = o[16];
    m.NombreCoursModifies = LireI32(o.data() + 20);
    return true;
}

namespace {
bool AppliquerModificationDomaineLocalement(TModificationDomaine& m);
bool ModifierPresenceLocalement(TModificationPresence& m);
} // namespace

bool AppliquerModificationDomaine(TModificationDomaine& m)
{
    if (!DroitModifierCours())
        return false;
    // A change that asks for nothing succeeds without a request. A new number of weeks of 0 or
    // less means that the number is not to change.
    if (m.SemainesPotentiellesAjoutees.EstVide() && m.SemainesPotentiellesRetirees.EstVide() &&
        m.SemainesAjoutees.EstVide() && m.SemainesRetirees.EstVide() && m.NouveauNombreSemaines <= 0)
        return true;
    if (!TableCours().Existe())
        return false;
    // The answer gives back the change as the server made it.
    TChangementModele c = Requete(CM_MODIFIER_PERIODE_COURS, 0, SerialiserModificationDomaine(m));
    c.FenetreAttente = true;
    c.Reponse = TReponseChangement::Donnees;
    // The size is computed from the lists as they are sent; the answer only redistributes these
    // courses between Cours and Refuses.
    c.TailleReponse = TailleReponse(TailleModificationDomaine, m);
    c.Recevoir = [&](std::span<const uint8_t> reponse) { LireModificationDomaine(reponse, m); };
    // The answer handler and the local change both hold `m` by reference, so either way the result
    // ends up in the caller's structure.
    return ExecuterChangement(c, [&] { return AppliquerModificationDomaineLocalement(m); });
}

bool ModifierPresenceRessource(TModificationPresence& m)
{
    TTableModele& r = TableRessource();
    // The resource is taken from the current record of its table, so the caller must have
    // positioned it. The local change likewise works on the current course and its children, not
    // on the list m.Cours.
    if (!r.Existe() || r.NumeroCourant() == 0 || !TableCours().Existe())
        return false;
    // The answer gives back the change as the server made it.
    TChangementModele c = RequeteDuCourant(r, CM_MODIFIER_PRESENCE_RESSOURCE, SerialiserModificationPresence(m));
    c.FenetreAttente = true;
    c.Reponse = TReponseChangement::Donnees;
    c.TailleReponse = TailleReponse(TailleModificationPresence, m);
    c.Recevoir = [&](std::span<const uint8_t> reponse) { LireModificationPresence(reponse, m); };
    return ExecuterChangement(c, [&] { return ModifierPresenceLocalement(m); });
}

// Gives the whole family of the current course the same extraction mark, whichever member is
// current, and leaves the position where it was.
void ExtraireCours(bool extrait, bool force)
{
    TTableModele& t = TableCours();
    if (!t.Existe() || t.NumeroCourant() == 0)
        return;
    const uint8_t valeur = extrait ? 1 : 0;
    // Only the current course is tested. If a child already has the mark and its siblings do not,
    // the call stops here unless `force` is set.
    if (CoursCourant().Extrait == valeur && !force)
        return;
    t.Empiler();
    AllerAuCoursParent(); // a child's parent; any other course stays
    auto marquer = [&] {
        if (CoursCourant().Extrait != valeur) {
            CoursCourant().Extrait = valeur;
            XiModifier(t.Handle());
        }
        return false;
    };
    // Genre 0 is a parent, whose children are walked; a course without a parent is marked
    // directly. The callback returns false so that the walk goes on to the next course.
    if (CoursCourant().GenreCours == 0)
        ParcourirCoursFils(marquer, true);
    else
        marquer();
    t.Depiler();
    ServicesModele().SignalerModificationSession();
}

namespace {

// Writes `valeur` on the current relation when it differs.
void MarquerRelation(uint8_t valeur)
{
    TTableModele& rel = TableRelationRessource();
    if (RelationRessourceCourant().Extrait != valeur) {
        RelationRessourceCourant().Extrait = valeur;
        XiModifier(rel.Handle());
    }
}

// The marker relation of `ressource` takes `valeur`; the relation position
// is kept.
void MarquerMarqueur(uint32_t ressource, uint8_t valeur)
{
    TTableModele& rel = TableRelationRessource();
    rel.Empiler();
    if (SelectionnerRelationMarqueur(ressource))
        MarquerRelation(valeur);
    rel.Depiler();
}

} // namespace

// Sets or clears the extraction mark of the current resource on its marker relation, then passes
// it on to the relations leading to what the resource holds. The resource position is restored at
// the end.
void ExtraireRessource(bool extrait)
{
    TTableModele& t = TableRessource();
    TTableModele& rel = TableRelationRessource();
    if (!t.Existe() || !rel.Existe() || t.NumeroCourant() == 0)
        return;
    const uint8_t valeur = extrait ? 1 : 0;
    t.Empiler();
    uint32_t ressource = t.NumeroCourant();
    // When extracting, a resource other than a room is replaced by the one it is attached to.
    // Clearing works on the current resource itself, without this step.
    if (extrait && RessourceCourant().Genre != GenreSalle)
        ressource = RessourceDeRattachement(ressource);
    const uint8_t genre = GenreRessource(ressource);
    MarquerMarqueur(ressource, valeur);
    // The per-kind setting of the extracted resource itself decides whether
    // what it holds follows.
    const bool sous = !extrait || genre == GenreSalle || (genre < OptionsParGenre.size() && OptionsParGenre[genre] != 0);
    // Clearing goes down whatever the setting, so marks set while the option was on are also
    // removed after it is turned off. A kind beyond the end of OptionsParGenre counts as off.
    if (sous) {
        ParcourirRelationsDeRessource(ressource, false, [&] {
            const TypeRelationRessource& r = RelationRessourceCourant();
            // Keeps the relations that start from this resource and skips those where it is the B
            // side, including its relation with itself, which MarquerMarqueur is left to handle.
            if (r.A != ressource || r.B == ressource)
                return false;
            // Between two rooms the mark goes to the marker of the inner room, and the link itself
            // is set to 0 in both directions of the change. MarquerMarqueur restores the relation
            // position, so MarquerRelation still writes the relation being walked.
            if (r.GenreA == GenreSalle && r.GenreB == GenreSalle) {
                MarquerMarqueur(r.B, valeur);
                MarquerRelation(0);
            } else {
                MarquerRelation(valeur);
            }
            return false;
        });
    }
    t.Depiler();
    ServicesModele().SignalerModificationSession();
}

// ---- Period and presence changes on the local tables ------------------------------

namespace {

using D = TypeDomaineHebdomadaire;

// An empty `petit` is covered by every set, even an empty one.
bool Couvre(const D& grand, const D& petit)
{
    return (petit - grand).EstVide();
}

// The week sets of a period change once cut to what really changes.
struct TSemainesCoupees {
    // AppliquerModificationDomaineCours fills this struct by position, and the four sets have the
    // same type: changing their order here would swap them there without a compile error.
    D Retirees, Ajoutees, PotentiellesAjoutees, PotentiellesRetirees;
    // 0 or less leaves the course's number of weeks alone.
    int32_t Nombre = 0;
};

// The relations of the current course follow its new weeks: they lose the
// weeks removed and gain the weeks added (a relation left without weeks of
// the course goes).
void ActualiserRelations(uint32_t cours, const D& retirees, const D& ajoutees)
{
    if (retirees.EstVide() && ajoutees.EstVide())
        return;
    TTableModele& r = TableRelationCours();
    r.Empiler();
    ParcourirRelationsDuCours(cours, [&] {
        // A copy, because ModifierDomaineRelationCours changes or may remove the relation it came
        // from.
        const D avant = RelationCoursCourant().SemainesRelation;
        // Every relation of the course gains all the added weeks, whatever it covered before.
        // Weeks {3, 4} with 4 removed and 9 added become {3, 9}.
        const D apres = (avant - retirees) + ajoutees;
        if (apres != avant)
            static_cast<void>(ModifierDomaineRelationCours(apres));
        return false;
    });
    r.Depiler();
}

// Applies the cut sets to the current course (a child or simple course).
void ChangerSemainesCours(const TSemainesCoupees& k, bool mobile)
{
    TypeCours& c = CoursCourant();
    const uint32_t numero = TableCours().NumeroCourant();
    // The additions come before the removals so that a full replacement does not pass through an
    // empty set: {3} with 5 added and 3 removed goes to {3, 5}, then {5}.
    c.Domaine = c.Domaine + k.Ajoutees;
    // The sets were cut against the course the change was asked for. When that is a parent, a
    // child may not hold all these weeks, so they are cut again to its own.
    const D retirees = k.Retirees * c.Domaine;
    if (!retirees.EstVide()) {
        // Domaine is not emptied here. If the removal would take its last weeks, the number of
        // weeks is lowered instead, down to 0 at least; an explicit new number set below takes
        // precedence.
        if ((c.Domaine - retirees).EstVide())
            c.NombreSemaines = std::max(0, c.NombreSemaines - TMethodesDomaine::NombreSemaines(retirees));
        else
            c.Domaine = c.Domaine - retirees;
    }
    c.DomainePotentiel = c.DomainePotentiel + k.PotentiellesAjoutees;
    if (k.Nombre > 0)
        c.NombreSemaines = k.Nombre;
    c.DomainePotentiel = c.DomainePotentiel - k.PotentiellesRetirees;
    EcrireCoursCourant();
    ServicesModele().SignalerModificationSession();
    // A mobile course's relations follow its potential weeks as well as its Domaine; those of a
    // fixed course follow the Domaine alone.
    ActualiserRelations(numero, retirees + (mobile ? k.PotentiellesRetirees : D{}),
                        k.Ajoutees + (mobile ? k.PotentiellesAjoutees : D{}));
    // Changing relations can move the current course, and callers go on working with this one.
    TableCours().AllerA(numero);
}

// The weeks of `semaines` left free at `place` for the current course: not
// occupied there, nor in the diagnostics' summary sets 2 (and 1 unless
// `option`) when diagnostics are kept.
D SemainesLibresALaPlace(int32_t place, const D& semaines, uint8_t option)
{
    // The evaluation has to run first: the forbidden weeks and the diagnostic sets read below are
    // its results for the current course.
    EvaluerCours(Diagnostics() != nullptr, false, true, semaines, TypePoidsPlacement{}, option, 0, false);
    D genees = ValPlaces().SemainesInterdites(place);
    if (Diagnostics() != nullptr) {
        genees = genees + Diagnostics()->SemainesEnsemble2(place, 0);
        if (option == 0)
            genees = genees + Diagnostics()->SemainesEnsemble1(place, 0);
    }
    return semaines - genees;
}

bool ChangerPeriodeCours(const TModificationDomaine& m, const TSemainesCoupees& k, uint32_t numero, const TypeCours& c);

} // namespace

// Gives a parent the union of its children's potential and placed weeks. Anything but a parent is
// left alone, and the record is written only when one of the unions differs. It must run after the
// children are written, since it reads their records.
void RecalculerDomainesParent()
{
    TTableModele& t = TableCours();
    if (!t.Existe() || t.NumeroCourant() == 0 || CoursCourant().GenreCours != 0)
        return;
    D potentiel, domaine;
    ParcourirCoursFils(
        [&] {
            potentiel = potentiel + CoursCourant().DomainePotentiel;
            domaine = domaine + CoursCourant().Domaine;
            return false;
        },
        false);
    // The write goes to the current record, so this relies on the walk leaving the parent current
    // again.
    TypeCours& p = CoursCourant();
    if (p.DomainePotentiel == potentiel && p.Domaine == domaine)
        return;
    p.DomainePotentiel = potentiel;
    p.Domaine = domaine;
    EcrireCoursCourant();
}

// Tries a period change on the current course without keeping it. Returns 0 when it can be
// applied, 1 when nothing would change, 2 when the course or the weeks do not allow it, and 3 when
// the number of weeks left or reached does not fit. With `garder`, the sets in `m` are replaced by
// their cut versions, whatever the code, except on the early returns of 2.
int32_t TesterModificationDomaine(TModificationDomaine& m, bool garder)
{
    TTableModele& t = TableCours();
    if (!t.Existe() || t.NumeroCourant() == 0)
        return 2;
    const uint32_t numero = t.NumeroCourant();
    // A full copy and not a reference: the trial overwrites the live record, and this copy is what
    // restores it.
    const TypeCours origine = CoursCourant();
    const uint8_t etat = origine.EtatPlacement;
    // EtatsProteges is a bit mask indexed by placement state, consulted for states 1 and 5 only. A
    // mask of 32 blocks courses in state 5: (32 >> 5) & 1 is 1.
    if (CoursCourantProtege() || ((etat == 1 || etat == 5) && ((m.EtatsProteges >> etat) & 1) != 0))
        return 2;
    const bool cumulable = origine.PlaceVariable == 2;
    TSemainesCoupees k;
    // Removals keep only weeks the course has, additions only weeks it lacks. With Domaine {3, 4},
    // removing {4, 9} becomes {4} and adding {4, 5} becomes {5}.
    k.Retirees = m.SemainesRetirees * origine.Domaine;
    k.Ajoutees = m.SemainesAjoutees - origine.Domaine;
    k.PotentiellesAjoutees = m.SemainesPotentiellesAjoutees - origine.DomainePotentiel;
    k.PotentiellesRetirees = m.SemainesPotentiellesRetirees * origine.DomainePotentiel;
    k.Nombre = m.NouveauNombreSemaines;

    // Each step is applied to the record before the next one is checked
    // against a fresh summary.
    TypeResumeSemainesCours r;
    // The trial values are written to the table before the summary is computed from it. The
    // summary may leave another course current, so the position is restored before the next step
    // touches the record.
    auto resume = [&] {
        XiModifier(t.Handle());
        ResumeSemainesCours(r);
        t.AllerA(numero);
    };
    int32_t code = 0;
    // Fetches the record anew at each use rather than holding a reference across the moves made by
    // the summary.
    auto etape = [&]() -> TypeCours& { return CoursCourant(); };
    // Weeks that take the place of the whole Domaine are checked while
    // it still holds them.
    bool retraitDiffere = false;
    if (!k.Retirees.EstVide()) {
        resume();
        if (r.NombreCoursDansDomaine == 0)
            code = 2;
        else if ((etape().Domaine - k.Retirees).EstVide() && k.Ajoutees.EstVide())
            code = 3;
        else if ((etape().Domaine - k.Retirees).EstVide())
            retraitDiffere = true;
        else
            etape().Domaine = etape().Domaine - k.Retirees;
    }
    // The added weeks must all be ones the summary allows. The limit on the number of weeks
    // applies here to mobile courses only.
    if (code == 0 && !k.Ajoutees.EstVide()) {
        resume();
        if (r.NombreCoursDansDomaine == 0 || !Couvre(r.DomaineAjoutable, k.Ajoutees))
            code = 2;
        else if (etape().Mobile != 0 &&
                 TMethodesDomaine::NombreSemaines(etape().Domaine + k.Ajoutees) > r.MaximumSemaines)
            code = 3;
        else
            etape().Domaine = etape().Domaine + k.Ajoutees;
        // With Domaine {3}, week 3 removed and week 5 added, the record goes from {3} to {3, 5}
        // and then {5}, so the maximum above was compared with two weeks.
        if (retraitDiffere)
            etape().Domaine = etape().Domaine - k.Retirees;
    }
    if (code == 0 && !k.PotentiellesAjoutees.EstVide()) {
        resume();
        if (r.NombreCoursMobiles == 0 || !Couvre(r.PotentielAjoutable, k.PotentiellesAjoutees))
            code = 2;
        else
            etape().DomainePotentiel = etape().DomainePotentiel + k.PotentiellesAjoutees;
    }
    if (code == 0 && k.Nombre > 0) {
        resume();
        // Where PlaceVariable is 2, a number outside the range on either side gives 2. Other
        // courses are only tested against the minimum here; the final check compares the number
        // with the potential weeks.
        if (cumulable && (k.Nombre < r.MinimumSemaines || k.Nombre > r.MaximumSemaines))
            code = 2;
        else if (k.Nombre < r.MinimumSemaines)
            code = 3;
        else
            etape().NombreSemaines = k.Nombre;
    }
    // Potential weeks are removed after the additions, so the test for an empty set already counts
    // the weeks gained. At least one must remain.
    if (code == 0 && !k.PotentiellesRetirees.EstVide()) {
        resume();
        if (r.NombreCoursMobiles == 0)
            code = 2;
        else if ((etape().DomainePotentiel - k.PotentiellesRetirees).EstVide())
            code = 3;
        else
            etape().DomainePotentiel = etape().DomainePotentiel - k.PotentiellesRetirees;
    }
    // The potential weeks must be enough for the number of weeks wanted. For a child both sides
    // are counted over the family.
    if (code == 0 && !cumulable) {
        const TypeCours& c = etape();
        int32_t restantes = TMethodesDomaine::NombreSemaines(c.DomainePotentiel);
        int32_t voulues = k.Nombre > 0 ? k.Nombre : origine.NombreSemaines;
        if (c.GenreCours == 1) {
            restantes =
                TMethodesDomaine::NombreSemaines(c.DomainePotentiel + (PotentielCoursParent() - c.DomainePotentiel));
            // Replaces this child's old share by its new one in the parent's total: a child going
            // from 4 to 5 weeks in a total of 10 needs 5 + 10 - 4 = 11.
            voulues += NombreSemainesCoursParent() - origine.NombreSemaines;
        }
        if (restantes < voulues)
            code = 3;
    }
    if (code == 0) {
        const bool change = !k.Retirees.EstVide() || !k.Ajoutees.EstVide() || !k.PotentiellesAjoutees.EstVide() ||
                            !k.PotentiellesRetirees.EstVide() || k.Nombre > 0;
        code = change ? 0 : 1;
    }
    // The position must be back on the tested course before the copy is written, or another course
    // would be overwritten.
    t.AllerA(numero);
    CoursCourant() = origine;
    XiModifier(t.Handle());
    if (garder) {
        m.SemainesRetirees = k.Retirees;
        m.SemainesAjoutees = k.Ajoutees;
        m.SemainesPotentiellesAjoutees = k.PotentiellesAjoutees;
        m.SemainesPotentiellesRetirees = k.PotentiellesRetirees;
    }
    return code;
}

// Tests, applies and then compacts a change for the current course. A change that would alter
// nothing (code 1) also returns false, so the caller lists such a course as refused.
bool AppliquerModificationDomaineCours(const TModificationDomaine& m)
{
    TTableModele& t = TableCours();
    if (!t.Existe() || t.NumeroCourant() == 0)
        return false;
    // The test replaces the sets by those cut for this one course, while `m` must stay whole for
    // the next courses of the list. The initial-weeks flag and the placement option are not copied
    // because ChangerPeriodeCours reads them from `m`.
    TModificationDomaine copie;
    copie.SemainesPotentiellesAjoutees = m.SemainesPotentiellesAjoutees;
    copie.SemainesPotentiellesRetirees = m.SemainesPotentiellesRetirees;
    copie.SemainesAjoutees = m.SemainesAjoutees;
    copie.SemainesRetirees = m.SemainesRetirees;
    copie.NouveauNombreSemaines = m.NouveauNombreSemaines;
    copie.EtatsProteges = m.EtatsProteges;
    if (TesterModificationDomaine(copie, true) != 0)
        return false;
    const TSemainesCoupees k{copie.SemainesRetirees, copie.SemainesAjoutees, copie.SemainesPotentiellesAjoutees,
                             copie.SemainesPotentiellesRetirees, copie.NouveauNombreSemaines};
    const uint32_t numero = t.NumeroCourant();
    // The course as it was before the change; its old place, state and number of weeks are still
    // needed afterwards.
    const TypeCours c = CoursCourant();
    if (!ChangerPeriodeCours(m, k, numero, c))
        return false;
    // The family is compacted from its parent.
    if (c.GenreCours != 2 && t.AllerA(numero)) {
        // Compaction waits until ChangerPeriodeCours has returned, because that function holds a
        // TGardeCompactage for its whole duration.
        t.Empiler();
        AllerAuCoursParent();
        static_cast<void>(CompacterCours());
        t.Depiler();
    }
    return true;
}

namespace {

bool ChangerPeriodeCours(const TModificationDomaine& m, const TSemainesCoupees& k, uint32_t numero, const TypeCours& c)
{
    TTableModele& t = TableCours();
    // Held until return, so that the record numbers kept below are not disturbed by compaction
    // between two steps.
    TGardeCompactage suspension;

    // A placed course whose weeks grow leaves its place for the change.
    const bool deplace = EtatPlace(c.EtatPlacement) &&
                         ((k.Nombre > 0 && k.Nombre != c.NombreSemaines) || !k.Ajoutees.EstVide());
    // With SansDomaineInitial the earlier weeks are not taken back, and a moved course returns
    // over the added weeks alone.
    const D semainesAvant = m.SansDomaineInitial != 0 ? D{} : c.Domaine;
    // The course is taken off while its record still has the old weeks. NbPlaces lies one past the
    // last valid place, so no place is given.
    if (deplace)
        static_cast<void>(PoserCoursCourant(3, D::Tout(), TypePoidsPlacement{}, m.OptionPlacement, 0, false, D::Tout(),
                                            static_cast<int32_t>(NbPlaces), nullptr, false));

    if (!t.AllerA(numero))
        return false;
    if (c.GenreCours == 0) {
        // The child numbers are collected before any is changed, since changing a child moves the
        // current course.
        const std::vector<uint32_t> fils = NumerosCoursFils();
        for (uint32_t f : fils)
            if (t.AllerA(f))
                ChangerSemainesCours(k, CoursCourant().Mobile != 0);
        if (t.AllerA(numero))
            RecalculerDomainesParent();
    } else {
        ChangerSemainesCours(k, c.Mobile != 0);
        if (c.GenreCours == 1) {
            // The parent's unions are rebuilt from the child just written, then the child is
            // current again for RecalculerPotentielFils.
            t.Empiler();
            if (AllerAuCoursParent())
                RecalculerDomainesParent();
            t.Depiler();
            if (c.Mobile != 0 && c.PlaceVariable != 2)
                RecalculerPotentielFils();
        }
    }

    // Back at its place, over its weeks still there and the new ones left
    // free there.
    if (deplace && t.AllerA(numero) && c.Place >= 0 && c.Place < static_cast<int32_t>(NbPlaces)) {
        // Weeks the course already had are kept without asking whether they are free; only the
        // added ones are filtered. From {3, 4}, with 4 removed, {8, 9} added and week 9 taken at
        // the place, it comes back over {3, 8}.
        const D gardees = semainesAvant - k.Retirees;
        const D libres = SemainesLibresALaPlace(c.Place, gardees + k.Ajoutees, m.OptionPlacement);
        if (t.AllerA(numero)) {
            const D semaines = gardees + k.Ajoutees * libres;
            static_cast<void>(PoserCoursCourant(c.EtatPlacement, D::Tout(), TypePoidsPlacement{}, m.OptionPlacement, 0,
                                                false, semaines, c.Place, nullptr, false));
        }
        // The relations of a fixed course keep only the weeks it came back with.
        if (t.AllerA(numero) && CoursCourant().Mobile == 0)
            ActualiserRelations(numero, D::Tout() - CoursCourant().Domaine, D{});
    }
    t.AllerA(numero);
    ServicesModele().SignalerModificationSession();
    return true;
}

} // namespace

namespace {

// Applied by AppliquerModificationDomaine in exclusive mode.
bool AppliquerModificationDomaineLocalement(TModificationDomaine& m)
{
    TTableModele& t = TableCours();
    // The set is indexed from 1. The numbers are copied so that the loop does not depend on the
    // lists, which change as courses are refused.
    std::vector<uint32_t> cours;
    for (int32_t i = 1; i <= m.Cours.Nombre; ++i)
        cours.push_back(m.Cours[i]);
    bool resultat = false;
    t.Empiler();
    for (uint32_t n : cours) {
        if (!t.AllerA(n)) {
            EnsembleAjouter(n, m.Refuses);
            continue;
        }
        // The value returned is that of the last course found, and false for an empty list;
        // m.Refuses is what tells the outcome course by course.
        resultat = AppliquerModificationDomaineCours(m);
        if (!resultat)
            EnsembleAjouter(n, m.Refuses);
    }
    t.Depiler();
    // Refused courses leave Cours only after the loop, so the two lists end up disjoint and Cours
    // keeps those that were changed.
    for (int32_t i = 1; i <= m.Refuses.Nombre; ++i)
        EnsembleRetirer(m.Refuses[i], m.Cours);
    return resultat;
}

// The weeks of `semaines` in which resource `ressource` is free for the
// current course at its places: not unavailable there and not taken by
// another course placed over them (a room group of several rooms: while
// fewer of its occurrences than its rooms stand there). A room inside a
// room group is free only where the group is too. The weeks in which it
// already takes part in the course stay. An unplaced course has no place:
// every week is free.
D SemainesLibresRessource(uint32_t ressource, const D& semaines)
{
    TTableModele& t = TableCours();
    TTableModele& res = TableRessource();
    const uint32_t cours = t.NumeroCourant();
    const TypeCours c = CoursCourant();
    if (!EtatPlace(c.EtatPlacement) || c.Place < 0 || c.Place >= static_cast<int32_t>(NbPlaces))
        return semaines;
    // `fin` is one past the last place: a course at place 10 lasting 4 covers 10 to 13. An
    // unavailability from 13 to 15 touches it, one starting at 14 does not.
    const int32_t debut = c.Place, fin = c.Place + c.Duree;
    D deja;
    ParcourirRelationsDuCours(cours, [&] {
        if (RelationCoursCourant().RessourceRelation == ressource)
            deja = deja + RelationCoursCourant().SemainesRelation;
        return false;
    });
    D libres = semaines;
    // Takes away the weeks in which resource `numero` is unavailable at the
    // course's places or taken there by other courses; false when it does
    // not exist.
    const auto oterPrises = [&](uint32_t numero) {
        if (!res.AllerA(numero))
            return false;
        const TypeRessource r = RessourceCourant();
        // The number of simultaneous occurrences the resource can bear: its number of rooms for a
        // room group, 1 for anything else.
        const int32_t salles = r.Genre == GenreSalle && r.ReferenceA > 1 ? r.ReferenceA : 1;
        ParcourirIndisponibilitesRessource(
            [&] {
                const TypeIndisponibilite& i = IndisponibiliteCourant();
                if (i.PremierePlace < fin && debut <= i.DernierePlace)
                    libres = libres - i.Semaines;
                return false;
            },
            GenreIndisponibilite, semaines, false);
        // Indexed by week number, 1 to 52; element 0 is not used.
        std::array<int32_t, 53> occupees{};
        ParcourirCoursDeRessource(
            [&] {
                const TypeCours& k = CoursCourant();
                // Skips the course itself, parents (whose weeks are the union of their children's
                // and would count twice), unplaced courses and those that do not overlap the
                // places.
                if (TableCours().NumeroCourant() == cours || k.GenreCours == 0 || !EtatPlace(k.EtatPlacement) ||
                    k.Place + k.Duree <= debut || fin <= k.Place)
                    return false;
                const D w = k.Domaine * RelationCoursCourant().SemainesRelation * semaines;
                // A week goes when its count reaches the capacity: for a group of 3 rooms, at the
                // third occurrence. The count covers the whole span, so two courses touching
                // different parts of it count as two.
                for (int32_t s = 1; s <= 52; ++s)
                    if (w.Contient(s) && ++occupees[static_cast<std::size_t>(s)] >= salles)
                        libres.Exclure(s);
                return false;
            },
            true, semaines, false, true);
        return true;
    };
    res.Empiler();
    if (res.AllerA(ressource)) {
        const TypeRessource r = RessourceCourant();
        oterPrises(ressource);
        if (r.Genre == GenreSalle && r.ReferenceA <= 1)
            if (const uint32_t groupe = GroupeDeSallesDeSalle(ressource); groupe != 0 && groupe != ressource)
                oterPrises(groupe);
    }
    res.Depiler();
    // The walks over the resource's courses have moved the course table. The weeks already held
    // are put back last, so that no exclusion above can take them away.
    t.AllerA(cours);
    return libres + (semaines * deja);
}

// Whether `ressource` is the current course's last resource (see
// ModifierPresenceRessource).
bool DerniereRessource(uint32_t ressource, const TypeRessource& r, const TypeCours& c)
{
    const uint32_t cours = TableCours().NumeroCourant();
    D siennes;
    bool present = false;
    int32_t presentes = 0;
    std::vector<TypeRelationCours> autres;
    ParcourirRelationsDuCours(cours, [&] {
        const TypeRelationCours& rel = RelationCoursCourant();
        if (rel.RessourceRelation == ressource) {
            present = true;
            siennes = siennes + rel.SemainesRelation;
        } else {
            autres.push_back(rel);
        }
        // Counts relations, the tested resource's own included. Those of a fixed course count only
        // if they share a week with its Domaine, since elsewhere they bring nothing to it.
        if (rel.NonTransmisRelation == 0 && (c.Mobile != 0 || !(rel.SemainesRelation * c.Domaine).EstVide()))
            ++presentes;
        return false;
    });
    if (!present)
        return false;
    // Fewer than two means that nothing remains beside the resource's own relation.
    if (r.Genre != GenreRegroupement)
        return presentes < 2;
    std::vector<uint32_t> membres;
    TTableModele& res = TableRessource();
    res.Empiler();
    if (res.AllerA(ressource))
        ParcourirSousRessources(true, [&] {
            membres.push_back(res.NumeroCourant());
            return false;
        });
    res.Depiler();
    // A grouping is the last resource when every other relation belongs to one of its members and
    // has no week beyond the grouping's, locked weeks aside. If the grouping has {3, 4} and a
    // member {3, 4, 5}, the unlocked week 5 makes it not the last.
    for (const TypeRelationCours& a : autres)
        if (std::find(membres.begin(), membres.end(), a.RessourceRelation) == membres.end() ||
            !((a.SemainesRelation - siennes) - ParametresBase().DomaineVerrouillage).EstVide())
            return false;
    return true;
}

// The relations between the current course and `ressource`, record order.
std::vector<uint32_t> Occurrences(uint32_t cours, uint32_t ressource)
{
    std::vector<uint32_t> n;
    TTableModele& rel = TableRelationCours();
    rel.Empiler();
    // Occurrences are numbered from 1 and the first missing one ends the loop. Collecting record
    // numbers lets callers change the relations afterwards without disturbing a walk.
    for (int32_t i = 1; AllerARelationCoursRessource(cours, ressource, i); ++i)
        n.push_back(rel.NumeroCourant());
    rel.Depiler();
    return n;
}

// New weeks for relation `numero`.
void ChangerRelation(uint32_t numero, const D& semaines)
{
    TTableModele& rel = TableRelationCours();
    rel.Empiler();
    if (rel.AllerA(numero) && RelationCoursCourant().SemainesRelation != semaines)
        static_cast<void>(ModifierDomaineRelationCours(semaines));
    rel.Depiler();
}

// The presence change of `ressource` in the current course (a child or
// simple course): false when the course is refused or did not count.
bool ChangerPresenceCours(TModificationPresence& m, uint32_t ressource, const TypeRessource& r)
{
    TTableModele& t = TableCours();
    const uint32_t cours = t.NumeroCourant();
    const TypeCours c = CoursCourant();
    // Local copies, because the rights and limits below cut them for this course while `m` serves
    // the following courses unchanged.
    D ajout = m.SemainesPresenceAjoutees;
    D retrait = m.SemainesPresenceRetirees;
    const bool protege = CoursCourantProtege();
    // A room can be added to a protected course with the matching right, provided the room itself
    // is not protected. Any other resource needs an unprotected course.
    if (r.Genre == GenreSalle ? RessourceProtegee(ressource) || (protege && !DroitAccesSallesDesCoursProteges())
                              : protege)
        ajout = D{};
    if (protege || !DroitModifierCours())
        retrait = D{};
    // Removing the last resource is cancelled only if nothing of its first relation would remain.
    // From {3, 4}, removing {3} goes through, but removing {3, 4} is dropped and only the
    // additions are left.
    if (m.SansProtectionDerniereRessource == 0 && !retrait.EstVide() && DerniereRessource(ressource, r, c)) {
        const std::vector<uint32_t> occ = Occurrences(cours, ressource);
        TypeRelationCours premiere{};
        if (!occ.empty() && XiLire(TableRelationCours().Handle(), occ.front(), &premiere)) {
            D reste = premiere.SemainesRelation - retrait;
            // Weeks outside a fixed course's Domaine do not count as remaining presence.
            if (c.Mobile == 0)
                reste = reste * c.Domaine;
            if (reste.EstVide())
                retrait = D{};
        }
    }
    // A mobile child may still move within the family's weeks, so its limit is the parent's
    // potential and not its own.
    const D potentiel = c.GenreCours == 1 && c.Mobile != 0 ? PotentielCoursParent() : c.DomainePotentiel;
    ajout = ajout * potentiel - ParametresBase().DomaineVerrouillage;
    retrait = retrait * potentiel - ParametresBase().DomaineVerrouillage;
    if (ajout.EstVide() && retrait.EstVide())
        return false;
    if (!ajout.EstVide()) {
        const D libres = SemainesLibresRessource(ressource, ajout);
        // Without the limiting option it is all or nothing: if {5, 6} is asked and 6 is taken, the
        // whole course is refused, its removals included. With the option, only 5 is added.
        if (m.LimiterAuxSemainesLibres == 0 && libres != ajout)
            return false;
        ajout = libres;
        if (ajout.EstVide() && retrait.EstVide())
            return false;
    }

    bool compte = true;
    if (r.Genre == GenreSalle && r.ReferenceA > 1) {
        const std::vector<uint32_t> occ = Occurrences(cours, ressource);
        // For a group of several rooms each added week goes to the first occurrence lacking it.
        // With occurrences {3} and {3, 4}, adding {3, 5} widens the first to {3, 5}; week 3, held
        // by both, remains for a new occurrence.
        D reste = ajout;
        for (uint32_t o : occ) {
            TypeRelationCours rel{};
            if (reste.EstVide() || !XiLire(TableRelationCours().Handle(), o, &rel))
                continue;
            const D prises = reste - rel.SemainesRelation;
            if (!prises.EstVide())
                ChangerRelation(o, rel.SemainesRelation + prises);
            reste = reste - prises;
        }
        // A new occurrence is created only on request and while the course has fewer of them than
        // the group has rooms.
        if (!reste.EstVide() && m.CreerRelationsManquantes != 0 && static_cast<int32_t>(occ.size()) < r.ReferenceA) {
            const D w = EtatPlace(c.EtatPlacement) ? SemainesLibresRessource(ressource, reste) : reste;
            if (!w.EstVide())
                static_cast<void>(AjouterRessourceAuCours(cours, ressource, w));
        }
        D aRetirer = retrait;
        // Removal runs from the last occurrence back and takes each week once: from {3} and {3,
        // 4}, removing {3} leaves {3} and {4}. The course thus loses one room in that week, not
        // all of them.
        for (auto o = occ.rbegin(); o != occ.rend() && !aRetirer.EstVide(); ++o) {
            TypeRelationCours rel{};
            if (!XiLire(TableRelationCours().Handle(), *o, &rel))
                continue;
            const D w = rel.SemainesRelation * aRetirer;
            if (!w.EstVide())
                ChangerRelation(*o, rel.SemainesRelation - w);
            aRetirer = aRetirer - w;
        }
    } else {
        // A grouping takes its sub-resources along; each is treated as a target with its own
        // relation.
        std::vector<uint32_t> cibles{ressource};
        if (r.Genre == GenreRegroupement) {
            TTableModele& res = TableRessource();
            res.Empiler();
            if (res.AllerA(ressource))
                ParcourirSousRessources(false, [&] {
                    cibles.push_back(res.NumeroCourant());
                    return false;
                });
            res.Depiler();
        }
        for (uint32_t cible : cibles) {
            t.AllerA(cours);
            const std::vector<uint32_t> occ = Occurrences(cours, cible);
            if (!occ.empty()) {
                TypeRelationCours rel{};
                // The removal is applied last, so a week both added and removed ends up removed.
                if (XiLire(TableRelationCours().Handle(), occ.front(), &rel))
                    ChangerRelation(occ.front(), (rel.SemainesRelation + ajout) - retrait);
            } else if (m.CreerRelationsManquantes != 0 && !ajout.EstVide()) {
                // Availability is checked again for each target, since a sub-resource can be taken
                // in weeks when the grouping is free.
                const D w = SemainesLibresRessource(cible, ajout);
                if (!w.EstVide())
                    static_cast<void>(AjouterRessourceAuCours(cours, cible, w));
            } else if (!ajout.EstVide() && cible == ressource) {
                // The resource is absent and may not be created, so the course counts as not
                // changed. A missing sub-resource does not have this effect.
                compte = false;
            }
        }
    }
    t.AllerA(cours);
    return compte;
}

// Applied by ModifierPresenceRessource in exclusive mode.
bool ModifierPresenceLocalement(TModificationPresence& m)
{
    TTableModele& t = TableCours();
    TTableModele& res = TableRessource();
    if (t.NumeroCourant() == 0)
        return false;
    const uint32_t ressource = res.NumeroCourant();
    const TypeRessource r = RessourceCourant();
    const uint32_t numero = t.NumeroCourant();
    const TypeCours c = CoursCourant();
    // A parent is replaced by its children, since the change is made on child or simple courses.
    // The numbers are collected before any of them is modified.
    const std::vector<uint32_t> cibles = CoursCourantOuSesFils();
    int32_t compte = 0;
    {
        // The inner block ends the guard before CompacterCours is called below, while keeping it
        // over the whole loop.
        TGardeCompactage suspension;
        for (uint32_t k : cibles) {
            if (!t.AllerA(k))
                continue;
            if (ChangerPresenceCours(m, ressource, r))
                ++compte;
            else
                EnsembleAjouter(k, m.Refuses);
            // The change may have left a sub-resource or a group current; the next course must
            // start from the resource asked.
            res.AllerA(ressource);
        }
    }
    m.NombreCoursModifies = compte;
    // The family is compacted from its parent even when no course was changed; a simple course has
    // no family to compact.
    if (t.AllerA(numero) && c.GenreCours != 2) {
        AllerAuCoursParent();
        static_cast<void>(CompacterCours());
    }
    t.AllerA(numero);
    if (compte != 0)
        ServicesModele().SignalerModificationSession();
    // True as soon as one course counted; the others are in m.Refuses.
    return compte != 0;
}

} // namespace
