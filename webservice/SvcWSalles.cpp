/*
 * Implements the operations on rooms and room groups and declares them in the port's operation
 * table. Checking a key also moves the shared resource table to that record, and the small readers
 * and predicates, which take no parameter, look at whatever record is current; a key check
 * therefore has to come before them. Operations on arrays gather the offending keys in composite
 * messages and raise the fault after the loop. DeclarerOperationsSalles finally joins the static
 * methods, readers, predicates, text rules and model setters to their public names.
 */
#include "webservice/SvcWSalles.h"

#include "messaging/BaseUtilisateurs.h"
#include "messaging/AdministrationUtilisateurs.h"
#include "model/placement/SupDomaineCours.h"
#include "model/placement/SupGroupeDeSalles.h"
#include "model/tables/SupLibelleSalle.h"
#include "model/tables/SupRelationCours.h"
#include "model/tables/SupRelationRessource.h"
#include "model/tables/SupRessource.h"
#include "runtime/EnsembleTrie.h"
#include "webservice/CadreOperations.h"
#include "webservice/ClesElementsSvcW.h"
#include "webservice/CoursCommunSvcW.h"

#include <algorithm>
#include <climits>
#include <set>
#include <tuple>

namespace {
namespace salles_svcw {

constexpr const char* Mot = "Salles";
constexpr int32_t IndexNomCode = 1;         // kind, partition number, name, first name, code
constexpr int32_t IndexIdentifiant = 14;    // kind, identifier
// It comes first in the sorting tuple of TrierTableauDeSallesParGroupeDeSalles. As the largest
// positive 32-bit signed value it compares above any smaller place, which pushes the rooms without
// a group to the end.
constexpr uint32_t SansGroupe = 0x7FFFFFFF; // the place of the group of a room without one

// Each definition is used twice, once to build the checking rule and once to declare the field's
// messages with the port, so a limit changed here changes in both places.
const ChampTexteSvcW ChampNom{"Nom", 30, true};
const ChampTexteSvcW ChampLibelleLong{"LibelleLong", 73, false};

std::string Cle(std::string_view cause) { return CleMessageSvcW(Mot, cause); }

// Frees a sorted set on every path.
struct EnsembleLocal {
    TypeEnsembleTrie e;
    EnsembleLocal() { EnsembleInitialiser(e); }
    ~EnsembleLocal() { EnsembleVider(e); }
    // Copying is refused because both copies would run EnsembleVider on the same contents when
    // they are destroyed.
    EnsembleLocal(const EnsembleLocal&) = delete;
    EnsembleLocal& operator=(const EnsembleLocal&) = delete;
};

// The composite of a cause for rooms: UneSalle + cause, DeuxSalles + cause2,
// TroisSalles + cause2.
TypeChaineComposee Composite(const std::string& un, const std::string& deux, const std::string& trois)
{
    TypeChaineComposee c;
    InitialiserChaineComposeeCles(Cle(un), Cle(deux), Cle(trois), c);
    return c;
}

// The text rules; the code and the identifier take their length refusal
// under "ACode" and "AIdentifiant".
const RegleTexteSvcW RegleNom = RegleTexteSvcW::DuChamp(Mot, ChampNom);
const RegleTexteSvcW RegleLibelleLong = RegleTexteSvcW::DuChamp(Mot, ChampLibelleLong);
// The second member, which the name rules of the TD port fill with a key for an empty text, is
// left blank here and in the identifier's rule: an empty code or identifier has no refusal
// message.
const RegleTexteSvcW RegleCode{16, {}, Cle("CodeAvecEspaces"), Cle("ACodeTropLong_D")};
const RegleTexteSvcW RegleIdentifiant{80, {}, Cle("IdentifiantAvecEspaces"), Cle("AIdentifiantTropLong_D")};

// Readers of the current room.
TypeRessource& R() { return RessourceCourant(); }
// The record number of the current resource, which is also the key callers hold. It changes with
// each move of the table, so code that needs it later keeps a copy.
uint32_t Courante() { return TableRessource().NumeroCourant(); }
std::string Nom() { return std::string(R().Nom.Texte()); }
std::string Code() { return std::string(R().Code.Texte()); }
std::string Identifiant() { return std::string(R().IdentifiantExterne.Texte()); }
std::string Proprietaire() { return std::string(R().Proprietaire.Texte()); }
std::string LibelleLong() { return LibelleSalleRessourceCourante(); }
// The model stores this as a signed number while the port publishes it unsigned. The conversion
// keeps ordinary values and would turn a negative one into a very large one.
uint32_t Capacite() { return static_cast<uint32_t>(R().EffectifSaisi); }
uint32_t NombreSallesMax() { return static_cast<uint32_t>(R().ReferenceA); }
// This reader and the next return the stored signed values. The setters need them because their
// modifier pairs an unsigned public type with a signed model type, whereas the getters use the
// unsigned readers.
int32_t CapaciteActuelle() { return R().EffectifSaisi; }
int32_t NombreSallesActuel() { return R().ReferenceA; }

// ReferenceA holds the number of rooms: 1 is a single room, 4 is a group of four. These predicates
// read the current record and do not check its kind, so they rely on a key check made beforehand.
bool EstGroupe() { return R().ReferenceA > 1; }
bool EstDansUnGroupe() { return GroupeDeSallesDeRessourceCourante() != 0; }
// A single room belongs to one of two classes. With ReferenceA at 1 and no group it is simple;
// with ReferenceA at 1 and a group it answers to EstDansUnGroupe instead.
bool EstSimple() { return R().ReferenceA == 1 && !EstDansUnGroupe(); }
// Accepts groups as well as single rooms and rejects the placeholder record. It filters the
// enumeration, while the narrower SalleDUneSalle filters the count.
bool Salle() { return R().Genre == GenreSalle && !EstRessourceVide(); }
bool SalleDUneSalle() { return Salle() && R().ReferenceA == 1; }

// The extraction mark of the room's group when it has one, else its own.
bool Extraite()
{
    // The number is taken first and both look-ups below work from it. For room 12 in group 40 the
    // mark searched is that of 40; for room 12 without a group it is that of 12.
    const uint32_t salle = Courante();
    const uint32_t groupe = GroupeDeSallesDeSalle(salle);
    TTableModele& relations = TableRelationRessource();
    if (!relations.Existe())
        return false;
    // The relation table is shared, so its position is saved before the search and restored after
    // it. An exit added between the two calls would have to restore it too.
    relations.Empiler();
    // The mark is read only once a marker relation has been selected; without one the room counts
    // as not extracted. The reading must precede Depiler, which makes another relation current.
    const bool extraite =
        SelectionnerRelationMarqueur(groupe != 0 ? groupe : salle) && RelationRessourceCourant().Extrait != 0;
    relations.Depiler();
    return extraite;
}

// Gives the label setter the one-argument form the modifier expects. The label is assigned by
// record number and not through a field of the current record, hence the call to Courante.
bool ModifierLibelleLong(const std::string& v) { return AffecterLibelleSalle(Courante(), v); }

// Deletes the rooms of the set; the set then holds, once each and
// ascending, those that are still rooms.
void SupprimerEnsembleSalles(TypeEnsembleTrie& ensemble)
{
    // The deletion can leave rooms behind, which is why each key is tested again afterwards. From
    // {3, 8, 11} with 8 refused, the caller gets back {8}.
    SupprimerEnsembleRessources(ensemble);
    // The loop reads from a copy because the caller's set is emptied and refilled at the same
    // time. Positions in these sets run from 1 to Nombre.
    TypeEnsembleTrie copie{};
    EnsembleCopier(ensemble, copie);
    // Without this reset the deleted rooms would stay in the answer, since the loop below adds
    // keys and removes none.
    EnsembleReinitialiser(ensemble);
    for (int32_t i = 1; i <= copie.Nombre; ++i)
        if (CleSalleValideSvcW(copie[i]))
            EnsembleAjouter(copie[i], ensemble);
    // The copy has its own storage and is released by hand, as it is not wrapped in EnsembleLocal.
    EnsembleVider(copie);
}

// Checks a key that must be a room group.
void VerifierGroupe(uint32_t groupe)
{
    // The order separates two faults: an unknown key is refused as an invalid room, and a valid
    // key of a single room as not being a group. It also makes the record current for EstGroupe.
    TSvcWSalles::Entite().VerifierCle(groupe);
    if (!EstGroupe())
        LeverErreurCleSvcW(Cle("PasUnGroupeDeSalles_D"), {groupe});
}

// The rank of a room's occurrence in a course: always 1 for a room of one room.
int32_t Rang(uint32_t salle, uint32_t rang)
{
    TSvcWSalles::Entite().VerifierCle(salle);
    // For a group the rank is capped before it becomes signed: 4000000000 gives 2147483647 and not
    // a negative number. For a single room the caller's rank is ignored, so 7 becomes 1.
    return R().ReferenceA == 1 ? 1 : static_cast<int32_t>(std::min<uint32_t>(rang, INT32_MAX));
}

// Turns a key into its position in the name and code index, so that comparing two numbers orders
// two rooms without reading their names again.
uint32_t Place(uint32_t salle) { return XiPositionDeNumero(TableRessource().Handle(), salle, IndexNomCode); }

} // namespace salles_svcw
} // namespace

const EntiteSvcW& TSvcWSalles::Entite() { return SallesSvcW(); }

CleSalle TSvcWSalles::CreerSalle(std::string nom, std::string code)
{
    using namespace salles_svcw;
    // Both texts are checked before the model is called, so a refused name or code creates
    // nothing. When both are wrong, the name's fault is the one reported.
    RegleNom.Verifier(nom);
    RegleCode.Verifier(code);
    return {CreerRessourceNomCodeSvcW(GenreSalle, nom, code, Cle("CreationImpossible_SS"))};
}

CleSalle TSvcWSalles::AccederSalleParNomEtCode(std::string nom, std::string code)
{
    using namespace salles_svcw;
    RegleNom.Verifier(nom);
    RegleCode.Verifier(code);
    // Fills the index key before the search. The index also covers the partition number and the
    // first name, set here to 0 and to an empty text; the name and code passed to ChercherExact
    // serve the fault message.
    PoserCleNomRessourceSvcW(GenreSalle, 0, nom, "", code);
    return {Entite().ChercherExact(IndexNomCode, Cle("Introuvable_SS"), {nom, code})};
}

CleSalle TSvcWSalles::GroupeDeSallesSalle(CleSalle salle)
{
    // Goes through the array version to share its checks and faults. Position 0 is present
    // whenever the call returns, because an invalid room or a room without a group raises a fault
    // there.
    return {GroupesDeSallesTableauDeSalles({{salle.Valeur}}).Valeurs.at(0)};
}

ClesSalle TSvcWSalles::GroupesDeSallesTableauDeSalles(ClesSalle salles)
{
    std::vector<uint32_t> groupes;
    groupes.reserve(salles.Valeurs.size());
    TypeChaineComposee invalides = Entite().CompositeInvalides();
    TypeChaineComposee sansGroupe =
        salles_svcw::Composite("UneSalleSansGroupe", "DeuxSallesSansGroupe", "TroisSallesSansGroupe");
    // The result follows the input position by position, and two rooms of one group give that
    // group twice. No sorting or merging may be added here, or callers could no longer match rooms
    // with groups.
    for (uint32_t salle : salles.Valeurs) {
        if (!Entite().CleValide(salle)) {
            AjouterAChaineComposee(IntToStr(salle), invalides);
            continue;
        }
        const uint32_t groupe = GroupeDeSallesDeSalle(salle);
        if (groupe == 0)
            AjouterAChaineComposee(IntToStr(salle), sansGroupe);
        // A 0 may be pushed here for a room without a group, but it does not reach the caller: the
        // same room was noted in sansGroupe, which raises a fault after the loop.
        groupes.push_back(groupe);
    }
    // Invalid keys win over missing groups. An array with both kinds of problem reports only the
    // invalid keys.
    if (invalides.Nombre > 0)
        LeverChaineComposee(invalides);
    if (sansGroupe.Nombre > 0)
        LeverChaineComposee(sansGroupe);
    return {groupes};
}

ClesSalle TSvcWSalles::SallesGroupeDeSalles(CleSalle groupe)
{
    // Besides refusing single rooms, this makes the group current, and the walk below depends on
    // that since it receives no key.
    salles_svcw::VerifierGroupe(groupe.Valeur);
    std::set<uint32_t> salles;
    // The callback answers false to let the walk go on to the next room. The set drops repeats and
    // gives the keys in ascending order.
    ParcourirSousRessources(false, [&salles] {
        salles.insert(salles_svcw::Courante());
        return false;
    });
    return {{salles.begin(), salles.end()}};
}

void TSvcWSalles::AjouterSalleAuGroupeDeSalles(CleSalle salle, CleSalle groupe)
{
    using namespace salles_svcw;
    Entite().VerifierCle(salle.Valeur);
    VerifierGroupe(groupe.Valeur);
    // A room already in this group is a success with nothing to do, so the call can be repeated.
    if (GroupeDeSallesDeSalle(salle.Valeur) == groupe.Valeur)
        return;
    // The set is wrapped because the refusal below leaves the method by a fault; its destructor
    // still frees the storage.
    EnsembleLocal ensemble;
    EnsembleAjouter(salle.Valeur, ensemble.e);
    if (!AffecterSallesAuGroupe(ensemble.e, groupe.Valeur))
        LeverRefusModeleSvcW(Cle("EchecAjoutSalleAGroupeDeSalles_DD"), {salle.Valeur, groupe.Valeur});
}

void TSvcWSalles::EnleverSalleDuGroupeDeSalles(CleSalle salle, CleSalle groupe)
{
    Entite().VerifierCle(salle.Valeur);
    salles_svcw::VerifierGroupe(groupe.Valeur);
    // This test does two jobs. It lets a room outside the group pass without a fault, and it makes
    // the relation current for the deletion on the next step, which names no record.
    if (!RelationRessourceExiste(groupe.Valeur, salle.Valeur))
        return;
    static_cast<void>(SupprimerRelationRessource());
    // The deletion answers nothing of its own: a relation still there was refused.
    if (RelationRessourceExiste(groupe.Valeur, salle.Valeur))
        LeverRefusModeleSvcW(salles_svcw::Cle("EchecRetraitSalleDuGroupeDeSalles_DD"), {salle.Valeur, groupe.Valeur});
}

uint32_t TSvcWSalles::NombreOccurencesSalleDansLeCours(CleSalle salle, CleCours cours)
{
    return NombresOccurencesTableauDeSallesDansLeCours({{salle.Valeur}}, cours).at(0);
}

std::vector<uint32_t> TSvcWSalles::NombresOccurencesTableauDeSallesDansLeCours(ClesSalle salles, CleCours cours)
{
    // The course is checked once, ahead of the rooms, so a bad course is reported even when the
    // array also holds bad rooms.
    VerifierCleCours(cours.Valeur);
    // Lire calls the lambda with each room as the current record, which is why the lambda can use
    // Courante instead of receiving a key.
    return Entite().Lire<uint32_t>(salles.Valeurs, [&] {
        return static_cast<uint32_t>(NombreOccurrencesRessourceDansCours(salles_svcw::Courante(), cours.Valeur));
    });
}

std::vector<SemaineSvcW> TSvcWSalles::DomaineSalleDansLeCours(CleSalle salle, uint32_t rang, CleCours cours)
{
    // The room is checked inside Rang, before the course. A caller may pass any rank for a single
    // room and still gets occurrence 1.
    const int32_t n = salles_svcw::Rang(salle.Valeur, rang);
    VerifierCleCours(cours.Valeur);
    return DomaineRessourceDansLeCoursSvcW(salle.Valeur, cours.Valeur, n);
}

void TSvcWSalles::ModifierDomaineSalleDansLeCours(CleSalle salle, uint32_t rang, CleCours cours,
                                                  std::vector<SemaineSvcW> domaine)
{
    using namespace salles_svcw;
    const int32_t n = Rang(salle.Valeur, rang);
    VerifierCleCours(cours.Valeur);
    const TypeDomaineHebdomadaire semaines = SemainesEnDomaineSvcW(domaine);
    bool ok = true;
    // An existing occurrence has its weeks changed in place. The search leaves the course relation
    // current, and ModifierDomaineRelationCours works on it.
    if (AllerARelationCoursRessource(cours.Valeur, salle.Valeur, n))
        ok = ModifierDomaineRelationCours(semaines);
    else {
        // A new occurrence can only take the next free rank. With two occurrences in the course,
        // ranks 1 and 2 are changed above, rank 3 is added, and rank 5 is refused with 3 given as
        // the expected rank. With none, the message says that the rank must be one.
        const int32_t suivant = NombreOccurrencesRessourceDansCours(salle.Valeur, cours.Valeur) + 1;
        if (n != suivant) {
            if (suivant == 1)
                LeverErreurCleSvcW(Cle("RangDoitEtreUn_DD"), {salle.Valeur, cours.Valeur});
            LeverErreurCleSvcW(Cle("RangIncorrect_DDD"), {salle.Valeur, cours.Valeur, suivant});
        }
        // Adding an occurrence without any week would mean nothing, so an empty domain leaves the
        // course as it is and counts as success.
        if (!semaines.EstVide())
            ok = AjouterRessourceAuCours(cours.Valeur, salle.Valeur, semaines);
    }
    // This refusal takes its key under the word "Cours" and not under this port's own, and it
    // names the course alone.
    if (!ok)
        LeverRefusModeleSvcW(CleMessageSvcW("Cours", "EchecModificationDomaine_D"), {cours.Valeur});
}

bool TSvcWSalles::SalleEstExtraite(CleSalle salle)
{
    Entite().VerifierCle(salle.Valeur);
    return salles_svcw::Extraite();
}

ClesSalle TSvcWSalles::RestreindreTableauDeSallesAuxSallesExtraites(ClesSalle salles)
{
    return {Entite().Restreindre(salles.Valeurs, salles_svcw::Extraite)};
}

void TSvcWSalles::ExtraireSalle(CleSalle salle, bool extraite) { ExtraireTableauDeSalles({{salle.Valeur}}, extraite); }

void TSvcWSalles::ExtraireTableauDeSalles(ClesSalle salles, bool extraites)
{
    TypeChaineComposee invalides = Entite().CompositeInvalides();
    TypeChaineComposee dansGroupe =
        salles_svcw::Composite("ExtractionUneSalleDansGroupeDeSalles", "ExtractionDeuxSallesDansGroupesDeSalles",
                               "ExtractionTroisSallesDansGroupesDeSalles");
    // Each eligible room is marked during this pass and the faults come after it. With a valid
    // room followed by an unknown key, the first is marked and the fault then names the second.
    // CleValide makes the room current for ExtraireRessource, which takes no key.
    for (uint32_t salle : salles.Valeurs) {
        if (!Entite().CleValide(salle))
            AjouterAChaineComposee(IntToStr(salle), invalides);
        else if (GroupeDeSallesDeSalle(salle) != 0)
            AjouterAChaineComposee(IntToStr(salle), dansGroupe);
        else
            ExtraireRessource(extraites);
    }
    if (invalides.Nombre > 0)
        LeverChaineComposee(invalides);
    // A room in a group is refused because its mark is read from the group: marking the room
    // itself would not change what SalleEstExtraite answers.
    if (dansGroupe.Nombre > 0)
        LeverChaineComposee(dansGroupe);
}

ClesSalle TSvcWSalles::TrierTableauDeSallesParGroupeDeSalles(ClesSalle salles)
{
    using namespace salles_svcw;
    // (the group's place, 0 for the group itself and 1 for a room, the
    // room's own place, the key)
    std::vector<std::tuple<uint32_t, int, uint32_t, uint32_t>> entrees;
    TypeChaineComposee invalides = Entite().CompositeInvalides();
    for (uint32_t salle : salles.Valeurs) {
        if (!Entite().CleValide(salle)) {
            AjouterAChaineComposee(IntToStr(salle), invalides);
            continue;
        }
        // Take a group at place 10, its room at place 12 and a lone room at place 3. Their tuples
        // start (10, 0, 0), (10, 1, 12) and (SansGroupe, 1, 3), which gives group, room, lone
        // room. A room whose group is absent from the array still sorts at that group's place.
        if (R().ReferenceA == 1) {
            const uint32_t groupe = GroupeDeSallesDeSalle(salle);
            entrees.emplace_back(groupe != 0 ? Place(groupe) : SansGroupe, 1, Place(salle), salle);
        } else
            entrees.emplace_back(Place(salle), 0, 0, salle);
    }
    if (invalides.Nombre > 0)
        LeverChaineComposee(invalides);
    // The key is the last element of the tuple, so repeated keys are equal and come out side by
    // side; none is dropped.
    std::sort(entrees.begin(), entrees.end());
    std::vector<uint32_t> r;
    r.reserve(entrees.size());
    for (const auto& e : entrees)
        r.push_back(std::get<3>(e));
    return {r};
}

void DeclarerOperationsSalles(TableOperationsSoap& table, size_t port)
{
    using namespace salles_svcw;
    using T = TSvcWSalles;
    PortEntiteSvcW<TypeScalaireSoap::CleSalle> p(table, port, T::Entite(), {"Salle", "Salles", true});
    p.InitialiseurTrois("Invalide"); // notes the three invalid-key templates
    p.ChampsTexte({ChampNom, ChampLibelleLong});
    // These causes are used by the methods above or by the fields and setters declared below. The
    // domain refusal is absent because it belongs to the courses' messages.
    for (const char* cause :
         {"CodeAvecEspaces", "ACodeTropLong_D", "IdentifiantAvecEspaces", "AIdentifiantTropLong_D",
          "UneSalleSansGroupe", "DeuxSallesSansGroupe", "TroisSallesSansGroupe",
          "ExtractionUneSalleDansGroupeDeSalles", "ExtractionDeuxSallesDansGroupesDeSalles",
          "ExtractionTroisSallesDansGroupesDeSalles", "CreationImpossible_SS", "Introuvable_SS",
          "IdentifiantIntrouvable_S", "PasUnGroupeDeSalles_D", "EchecAjoutSalleAGroupeDeSalles_DD",
          "EchecRetraitSalleDuGroupeDeSalles_DD", "RangDoitEtreUn_DD", "RangIncorrect_DDD",
          "EchecModificationProprietaireNonAdmin", "EchecModificationNombreSallesMax_D"})
        p.CleMessage(cause);

    // The stored function outlives this call, so it captures the entity's address and the
    // predicate by value. Capturing the local port object would leave a dangling reference.
    auto test = [&p](const char* nom, bool (*garder)()) {
        const EntiteSvcW* e = &p.Entite();
        p.Fonction(nom, {"ASalle"}, std::function<bool(CleSalle)>([e, garder](CleSalle c) {
                       e->VerifierCle(c.Valeur);
                       return garder();
                   }));
    };
    // Offers the same predicates over an array: the keys whose record satisfies the predicate are
    // kept.
    auto restreindre = [&p](const char* nom, bool (*garder)()) {
        const EntiteSvcW* e = &p.Entite();
        p.Fonction(nom, {"ATableau"}, std::function<ClesSalle(ClesSalle)>([e, garder](ClesSalle c) {
                       return ClesSalle{e->Restreindre(c.Valeurs, garder)};
                   }));
    };

    p.Validite().Filtres();
    test("SalleEstUnGroupeDeSalles", EstGroupe);
    test("SalleEstDansUnGroupeDeSalles", EstDansUnGroupe);
    test("SalleEstUneSalleSimple", EstSimple);
    restreindre("RestreindreTableauDeSallesAuxGroupesDeSalles", EstGroupe);
    restreindre("RestreindreTableauDeSallesAuxSallesDansUnGroupeDeSalles", EstDansUnGroupe);
    restreindre("RestreindreTableauDeSallesAuxSallesSimples", EstSimple);

    using Texte = ModificateurSvcW<std::string, std::string>;
    using Nombre = ModificateurSvcW<uint32_t, int32_t>;
    // Creation with an identifier and access by identifier share this rule and setter. The
    // callback moves the resource table to the record it is given and answers true without looking
    // at the outcome of the move.
    const IdentifiantSvcW identifiant{RegleIdentifiant, ModifierIdentifiantRessource, [](uint32_t cle) {
                                          XiAllerA(TableRessource().Handle(), cle);
                                          return true;
                                      }};
    const EntiteSvcW::Candidats salles = RessourcesDesGenresSvcW({GenreSalle});
    p.Compte(SalleDUneSalle, salles)
        .Enumeration(Salle, salles)
        .Operation("CreerSalle", {"ANom", "ACode"}, &T::CreerSalle)
        .CreationAvecIdentifiant(
            {"ANom", "ACode"}, identifiant, &T::CreerSalle,
            [](const std::string& nom, const std::string& code) {
                // Repeats the checks of CreerSalle in the same order without creating anything, so
                // the texts can be judged apart from the creation.
                RegleNom.Verifier(nom);
                RegleCode.Verifier(code);
            },
            "SupSvcWSalleCreationIdentifiantImpossible_SSS")
        .Suppression(true, SupprimerEnsembleSalles)
        .Operation("AccederSalleParNomEtCode", {"ANom", "ACode"}, &T::AccederSalleParNomEtCode)
        .AccesParIdentifiant(identifiant,
                             [](const std::string& v) {
                                 // The search key is written into the current record's buffer,
                                 // with the two fields that index 14 covers. This must precede
                                 // ChercherExact, which receives only the index, the fault key and
                                 // the message values.
                                 if (TableRessource().Existe()) {
                                     R().Genre = GenreSalle;
                                     R().IdentifiantExterne.Affecter(v);
                                 }
                                 const uint32_t salle =
                                     T::Entite().ChercherExact(IndexIdentifiant, Cle("IdentifiantIntrouvable_S"), {v});
                                 // The placeholder room is never an answer.
                                 if (!CleSalleValideSvcW(salle))
                                     LeverErreurCleSvcW(Cle("IdentifiantIntrouvable_S"), {v});
                                 return salle;
                             })
        .Champ({"Nom", "Noms"}, {}, Nom, Texte{RegleNom, Nom, ModifierNomRessource})
        .Champ({"LibelleLong", "LibellesLongs"}, {}, LibelleLong,
               Texte{RegleLibelleLong, LibelleLong, ModifierLibelleLong})
        .Champ({"Code", "Codes"}, {}, Code, Texte{RegleCode, Code, ModifierCodeRessource})
        .Champ({"Identifiant", "Identifiants"}, {}, Identifiant,
               Texte{RegleIdentifiant, Identifiant, ModifierIdentifiantRessource})
        .Champ({"Capacite", "Capacites"}, {}, Capacite,
               Nombre{{}, CapaciteActuelle, ModifierEffectifSaisiRessource});

    // The number of rooms: its setter's parameter does not follow the
    // field's name, and its refusal key is not one of the port's.
    const NomsChampSvcW nombreSalles{"NombreSallesMax", "NombreSallesMax"};
    p.Getter(nombreSalles, {}, NombreSallesMax)
        .Setter("ModifierNombreSallesMaxSalle", "ANombreMaxSalles",
                Nombre{{}, NombreSallesActuel, ModifierNombreSallesRessource},
                Cle("EchecModificationNombreSallesMax_D"))
        .TableauGetter(nombreSalles, {}, NombreSallesMax);

    // The owner has a preparation step where the other text fields have a rule; it is built from
    // the port's word so that its refusal carries this port's key.
    p.Champ({"Proprietaire", "Proprietaires"}, {}, Proprietaire,
            Texte{PreparationProprietaireSvcW(Mot), Proprietaire, ModifierProprietaireRessource})
        .Operation("GroupeDeSallesSalle", {"ASalle"}, &T::GroupeDeSallesSalle)
        .Operation("GroupesDeSallesTableauDeSalles", {"ATableau"}, &T::GroupesDeSallesTableauDeSalles)
        .Operation("SallesGroupeDeSalles", {"AGroupeDeSalles"}, &T::SallesGroupeDeSalles)
        .Operation("AjouterSalleAuGroupeDeSalles", {"ASalle", "AGroupeDeSalles"}, &T::AjouterSalleAuGroupeDeSalles)
        .Operation("EnleverSalleDuGroupeDeSalles", {"ASalle", "AGroupeDeSalles"}, &T::EnleverSalleDuGroupeDeSalles)
        // A room's weeks in a course go by the rank of its relation (below).
        .CoursDesArticles(CoursDesRessourcesSvcW({GenreSalle}, false))
        .Operation("NombreOccurencesSalleDansLeCours", {"ASalle", "ACours"}, &T::NombreOccurencesSalleDansLeCours)
        .Operation("NombresOccurencesTableauDeSallesDansLeCours", {"ATableau", "ACours"},
                   &T::NombresOccurencesTableauDeSallesDansLeCours)
        .Operation("DomaineSalleDansLeCours", {"ASalle", "ARang", "ACours"}, &T::DomaineSalleDansLeCours)
        .Operation("ModifierDomaineSalleDansLeCours", {"ASalle", "ARang", "ACours", "ADomaine"},
                   &T::ModifierDomaineSalleDansLeCours)
        .Operation("SalleEstExtraite", {"ASalle"}, &T::SalleEstExtraite)
        .Operation("RestreindreTableauDeSallesAuxSallesExtraites", {"ATableau"},
                   &T::RestreindreTableauDeSallesAuxSallesExtraites)
        .Operation("ExtraireSalle", {"ASalle", "AEstExtraite"}, &T::ExtraireSalle)
        .Operation("ExtraireTableauDeSalles", {"ATableau", "ASontExtraites"}, &T::ExtraireTableauDeSalles)
        .Tris({{"Cle", 0}, {"NomEtCode", IndexNomCode}})
        .Operation("TrierTableauDeSallesParGroupeDeSalles", {"ATableau"}, &T::TrierTableauDeSallesParGroupeDeSalles)
        .Tris({{"Identifiant", IndexIdentifiant}});
}
