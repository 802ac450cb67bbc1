/*
 * Serves the SOAP operations on diplomas, which are stored as resources of the genre GenreDiplome
 * in the resource table shared with other genres. DeclarerOperationsDiplomes registers them,
 * mostly by handing the port small readers and modifiers that work on the current resource record,
 * so the key has to be checked and the record selected before they run. Groupings are relations
 * with the grouping on side A and the diploma on side B. Deletions and searches check again that a
 * key is a real diploma, because the table also holds a placeholder record.
 */
#include "webservice/SvcWDiplomes.h"

#include "localisation/Traduction.h"
#include "messaging/AdministrationUtilisateurs.h"
#include "messaging/BaseUtilisateurs.h"
#include "model/tables/SupCalendrier.h"
#include "model/placement/SupComposanteGroupe.h"
#include "model/placement/SupDomaineCours.h"
#include "model/settings/SupJoursOuvres.h"
#include "model/tables/SupLibelleClasse.h"
#include "model/tables/SupRelationRessource.h"
#include "model/tables/SupRessource.h"
#include "runtime/EnsembleTrie.h"
#include "webservice/CadreOperations.h"
#include "webservice/ClesElementsSvcW.h"
#include "webservice/CoursCommunSvcW.h"
#include "webservice/SvcWModulesCursus.h"
#include "webservice/SvcWMatieres.h"

#include <set>

namespace {
namespace diplomes_svcw {

using S = TypeScalaireSoap;
using PortDiplomes = PortEntiteSvcW<S::CleDiplome>;

constexpr const char* Mot = "Diplomes";
// Number of the resource index used for the exact search by name and code; the sort "NomEtCode" is
// declared with the same number.
constexpr int32_t IndexNomCode = 1;
constexpr int32_t IndexGenreIdentifiant = 14;
// This and the next three limits are text lengths, applied through the rules below;
// MaximumEffectif bounds a number instead.
constexpr int MaximumNom = 30;
constexpr int MaximumCode = 16;
constexpr int MaximumIdentifiant = 80;
constexpr int MaximumLibelleLong = 73;
constexpr uint32_t MaximumEffectif = 999;

std::string Cle(std::string_view cause) { return CleMessageSvcW(Mot, cause); }

// The shared description of the diploma entity, used here to check keys, search and modify.
const EntiteSvcW& Diplomes() { return DiplomesSvcW(); }

// The text rules. The code and the identifier take their length refusal
// under "ACode" and "AIdentifiant"; blanks at either end are allowed in a
// long label: only its length counts.
const RegleTexteSvcW RegleNom{MaximumNom, Cle("NomVide"), Cle("NomAvecEspaces"), Cle("NomTropLong_D")};
const RegleTexteSvcW RegleCode{MaximumCode, {}, Cle("CodeAvecEspaces"), Cle("ACodeTropLong_D")};
const RegleTexteSvcW RegleIdentifiant{MaximumIdentifiant, {}, Cle("IdentifiantAvecEspaces"),
                                      Cle("AIdentifiantTropLong_D")};
const RegleTexteSvcW RegleLibelleLong{MaximumLibelleLong, {}, {}, Cle("LibelleLongTropLong_D")};

// Field readers of the current diploma.
TypeRessource& R() { return RessourceCourant(); }
// The text is copied out of the record, so the result stays valid after another resource becomes
// current.
std::string Nom() { return std::string(R().Nom.Texte()); }
std::string Code() { return std::string(R().Code.Texte()); }
std::string Identifiant() { return std::string(R().IdentifiantExterne.Texte()); }
std::string LibelleLong() { return LibelleClasseRessourceCourante(); }
uint32_t EffectifSaisi() { return static_cast<uint32_t>(R().EffectifSaisi); }
// Reads the computed headcount, a different field from the entered one above; it is published for
// reading only, while the entered one can be changed.
uint32_t NombreEtudiants() { return static_cast<uint32_t>(R().EffectifCalcule); }
CleCursus Cursus() { return {static_cast<uint32_t>(R().ReferenceB)}; }
// The same field as Cursus, as a plain number: the modifier works on the stored type, the reader
// on the wire type.
uint32_t CursusActuel() { return static_cast<uint32_t>(R().ReferenceB); }
// The stored maximum is turned into text with the caller's separator; MHJActuel below returns the
// raw number for the modifier.
std::string MHJ(std::string separateur) { return TSvcWMatieres::TexteHeures(R().MaxHeuresJour, separateur); }
std::string MHH(std::string separateur) { return TSvcWMatieres::TexteHeures(R().MaxHeuresHebdo, separateur); }
int32_t MHJActuel() { return R().MaxHeuresJour; }
int32_t MHHActuel() { return R().MaxHeuresHebdo; }
std::string Proprietaire() { return std::string(R().Proprietaire.Texte()); }
// Only the low byte of ValeurC decides: 0x0101 means automatic, 0x0100 manual. Comparing the whole
// field would mix in the other bits.
bool GestionAutomatique() { return (R().ValeurC & 0xFF) != 0; }
bool GestionManuelle() { return !GestionAutomatique(); }

// The name of the diploma's calendar; the default calendar has no name.
std::string Calendrier()
{
    std::string nom;
    const auto calendrier = static_cast<uint32_t>(R().ReferenceA);
    TTableModele& t = TableCalendrier();
    if (calendrier != 0 && t.Existe()) {
        // Looking up the name moves the calendar table, so the move is enclosed in this call and
        // DepilerCalendrier. Any exit added between the two must keep them paired.
        EmpilerCalendrier();
        // A failed access leaves the name empty, which leads to the default label below, as does a
        // calendar key of 0.
        if (XiAllerA(t.Handle(), calendrier))
            nom = CalendrierCourant().Nom.Texte();
        DepilerCalendrier();
    }
    // The literal is cut in two because a hexadecimal escape takes every hex digit that follows:
    // joined, the f and a of "faut2" would be read as part of \xE9.
    return nom.empty() ? TraduireCleTexte("SupConstD\xE9" "faut2") : nom;
}

bool ModifierLibelleLong(const std::string& v)
{
    // The label is stored by resource number and not in the record, so the current resource's
    // number is passed on.
    return AffecterLibelleClasse(TableRessource().NumeroCourant(), v);
}
bool ModifierEffectif(const uint32_t& v) { return ModifierEffectifSaisiRessource(static_cast<int32_t>(v)); }
// The owner's name is put in capitals before it is stored.
bool ModifierProprietaire(const std::string& v) { return ModifierProprietaireRessource(UpperCase(v)); }

// A diploma other than the placeholder, the record current.
bool EstDiplome() { return R().Genre == GenreDiplome && !EstRessourceVide(); }

// The extraction mark, on the diploma's marker relation.
bool Extrait()
{
    const uint32_t diplome = TableRessource().NumeroCourant();
    // The order matters: the current relation is the diploma's marker only once the selection has
    // succeeded. A diploma without a marker relation counts as not extracted.
    return SelectionnerRelationMarqueur(diplome) && RelationRessourceCourant().Extrait != 0;
}
void Extraire(bool oui) { ExtraireRessource(oui); }

// Deletes the diplomas of the set; the set then holds, ascending, the keys
// that are still diplomas.
void SupprimerDiplomes(TypeEnsembleTrie& ensemble)
{
    // No result is read from the deletion; what happened is found out by testing each key
    // afterwards.
    SupprimerEnsembleRessources(ensemble);
    TypeEnsembleTrie copie{};
    // The keys are saved before the set is emptied, since the same set then carries back those
    // that survived.
    EnsembleCopier(ensemble, copie);
    EnsembleReinitialiser(ensemble);
    for (int32_t i = 1; i <= copie.Nombre; ++i)
        if (CleDiplomeValideSvcW(copie[i]))
            EnsembleAjouter(copie[i], ensemble);
    EnsembleVider(copie);
}

} // namespace diplomes_svcw
} // namespace

CleDiplome TSvcWDiplomes::CreerDiplome(std::string nom, std::string code)
{
    using namespace diplomes_svcw;
    // Name and code are both checked before the creation, so a refused text leaves no record
    // behind.
    RegleNom.Verifier(nom);
    RegleCode.Verifier(code);
    return {CreerRessourceNomCodeSvcW(GenreDiplome, nom, code, Cle("CreationImpossible_SS"))};
}

CleDiplome TSvcWDiplomes::AccederDiplomeParNomEtCode(std::string nom, std::string code)
{
    using namespace diplomes_svcw;
    RegleNom.Verifier(nom);
    RegleCode.Verifier(code);
    // Fills the search key that ChercherExact then uses, so nothing that touches the resource
    // record should come between the two calls.
    PoserCleNomRessourceSvcW(GenreDiplome, 0, nom, "", code);
    const uint32_t cle = Diplomes().ChercherExact(IndexNomCode, Cle("Introuvable_SS"), {nom, code});
    // A record that is found but is not a valid diploma is reported with the same message as no
    // record at all.
    if (!CleDiplomeValideSvcW(cle))
        LeverErreurCleSvcW(Cle("Introuvable_SS"), {nom, code});
    return {cle};
}

ClesDiplome TSvcWDiplomes::TousLesDiplomesDeCode(std::string code)
{
    std::set<uint32_t> cles;
    // The code is cut to 16 characters rather than refused: a code of 20 characters finds the
    // diplomas that carry its first 16. The callback returns false to continue the walk.
    ParcourirRessourcesDuGenreEtCode(GenreDiplome, code.substr(0, diplomes_svcw::MaximumCode), [&cles] {
        if (!EstRessourceVide())
            cles.insert(TableRessource().NumeroCourant());
        return false;
    });
    // The set yields the keys in ascending order and without duplicates, whatever order the walk
    // took.
    return {{cles.begin(), cles.end()}};
}

void TSvcWDiplomes::RendreGestionDesLiensAutomatiqueDiplome(CleDiplome diplome, bool automatique)
{
    using namespace diplomes_svcw;
    // The first function tells whether the wanted mode is already in force, the second applies it
    // to the selected diploma, with 1 for automatic and 0 for manual.
    Diplomes().Modifier(
        diplome.Valeur, [&] { return GestionAutomatique() == automatique; },
        [&] { return ModifierLiensSelonElevesRessource(automatique ? 1 : 0); }, Cle("EchecModificationLiens_D"));
}

ClesRegroupement TSvcWDiplomes::RegroupementsDiplome(CleDiplome diplome)
{
    diplomes_svcw::Diplomes().VerifierCle(diplome.Valeur);
    std::set<uint32_t> cles;
    // The walk makes each relation of the diploma current in turn; side A of the relation is the
    // grouping.
    ParcourirRegroupementsDeRessource(GenreDiplome, diplome.Valeur, [&cles] {
        cles.insert(RelationRessourceCourant().A);
        return false;
    });
    return {{cles.begin(), cles.end()}};
}

ClesDiplome TSvcWDiplomes::DiplomesRegroupement(CleRegroupement regroupement)
{
    VerifierCleRegroupement(regroupement.Valeur);
    std::set<uint32_t> cles;
    ParcourirMembresRegroupement(regroupement.Valeur, [&cles] {
        // A grouping can hold members of other genres, so the genre of side B is tested before its
        // key is kept.
        if (RelationRessourceCourant().GenreB == GenreDiplome)
            cles.insert(RelationRessourceCourant().B);
        return false;
    });
    return {{cles.begin(), cles.end()}};
}

void TSvcWDiplomes::AjouterDiplomeAuRegroupement(CleDiplome diplome, CleRegroupement regroupement)
{
    RelierArticles(
        diplomes_svcw::Diplomes(), diplome.Valeur, RegroupementsSvcW(), regroupement.Valeur,
        [&] {
            // A diploma already in the grouping counts as success, so repeating the call does no
            // harm. The two functions take their keys in opposite orders: grouping first for the
            // test, diploma first for the addition.
            return RelationRessourceExiste(regroupement.Valeur, diplome.Valeur) ||
                   AjouterComposanteAuGroupe(diplome.Valeur, regroupement.Valeur);
        },
        diplomes_svcw::Cle("EchecAjoutDiplomeAuRegroupement_DD"));
}

void TSvcWDiplomes::EnleverDiplomeDuRegroupement(CleDiplome diplome, CleRegroupement regroupement)
{
    RelierArticles(
        diplomes_svcw::Diplomes(), diplome.Valeur, RegroupementsSvcW(), regroupement.Valeur,
        [&] {
            // A diploma that is not in the grouping counts as success. Otherwise the deletion acts
            // on the current relation, the one the test has just found, so the test must stay in
            // front of it.
            return !RelationRessourceExiste(regroupement.Valeur, diplome.Valeur) ||
                   SupprimerRelationRessourceCourante();
        },
        diplomes_svcw::Cle("EchecRetraitDiplomeDuRegroupement_DD"));
}

void DeclarerOperationsDiplomes(TableOperationsSoap& table, size_t port)
{
    using namespace diplomes_svcw;
    using T = TSvcWDiplomes;
    PortDiplomes p(table, port, Diplomes(), {"Diplome", "Diplomes", false});
    p.InitialiseurTrois("Invalide"); // notes the three invalid-key templates
    for (const char* cause :
         {"NomVide", "NomAvecEspaces", "NomTropLong_D", "CodeAvecEspaces", "ACodeTropLong_D",
          "IdentifiantAvecEspaces", "AIdentifiantTropLong_D", "LibelleLongTropLong_D", "EffectifTropGrand",
          "CreationImpossible_SS", "Introuvable_SS", "IdentifiantIntrouvable_S",
          "EchecModificationProprietaireNonAdmin", "EchecModificationLiens_D", "EchecAjoutDiplomeAuRegroupement_DD",
          "EchecRetraitDiplomeDuRegroupement_DD"})
        p.CleMessage(cause);

    using Texte = ModificateurSvcW<std::string, std::string>;
    using Heures = ModificateurSvcW<std::string, int32_t>;
    using Nombre = ModificateurSvcW<uint32_t, uint32_t>;
    using Reference = ModificateurSvcW<CleCursus, uint32_t>;
    // Passed explicitly to the two setters below, because these keys do not start like those Cle
    // builds.
    const std::string echecMHJ = "SupSvcDiplomesEchecModificationMHJ_D";
    const std::string echecMHH = "SupSvcDiplomesEchecModificationMHH_D";

    // Key validity, counts and lists.
    const EntiteSvcW::Candidats diplomes = RessourcesDesGenresSvcW({GenreDiplome});
    // The candidates narrow the visit to resources of the diploma genre; EstDiplome then removes
    // the placeholder, so the count and the list agree.
    p.Validite().Filtres().Compte(EstDiplome, diplomes).Enumeration(EstDiplome, diplomes);
    p.Operation("TousLesDiplomesDeCode", {"ACode"}, &T::TousLesDiplomesDeCode);

    // Creation, access and deletion. An empty identifier is already a new
    // diploma's.
    const IdentifiantSvcW identifiant{RegleIdentifiant, ModifierIdentifiantRessource, {}, true};
    // CreerDiplome is used twice: as an operation of its own and as the first step of the creation
    // that also sets an identifier.
    p.Operation("CreerDiplome", {"ANom", "ACode"}, &T::CreerDiplome)
        .CreationAvecIdentifiant(
            {"ANom", "ACode"}, identifiant, &T::CreerDiplome,
            [](const std::string& nom, const std::string& code) {
                // The same checks as in CreerDiplome, supplied apart so that the creation with an
                // identifier can test name and code on their own.
                RegleNom.Verifier(nom);
                RegleCode.Verifier(code);
            },
            "SupSvcWDiplomeCreationIdentifiantImpossible_SSS")
        .Operation("AccederDiplomeParNomEtCode", {"ANom", "ACode"}, &T::AccederDiplomeParNomEtCode)
        // The placeholder (whose identifier is empty) is no diploma to find.
        .AccesParIdentifiant(identifiant,
                             [](const std::string& v) {
                                 // The second test reads the current record and so makes sense
                                 // only after a successful selection; the short-circuit guarantees
                                 // that order.
                                 if (!SelectionnerRessourceDeGenreEtIdentifiant(GenreDiplome, v) ||
                                     !CleDiplomeValideSvcW(TableRessource().NumeroCourant()))
                                     LeverErreurCleSvcW(Cle("IdentifiantIntrouvable_S"), {v});
                                 // The selection above left the diploma current, so its number is
                                 // the key to return.
                                 return TableRessource().NumeroCourant();
                             })
        .Suppression(true, SupprimerDiplomes);

    // Fields.
    p.Champ({"Nom", "Noms"}, {}, Nom, Texte{RegleNom, Nom, ModifierNomRessource})
        .Champ({"Code", "Codes"}, {}, Code, Texte{RegleCode, Code, ModifierCodeRessource})
        .Champ({"Identifiant", "Identifiants"}, {}, Identifiant,
               Texte{RegleIdentifiant, Identifiant, ModifierIdentifiantRessource})
        .Champ({"LibelleLong", "LibellesLongs"}, {}, LibelleLong,
               Texte{RegleLibelleLong, LibelleLong, ModifierLibelleLong})
        .Champ({"EffectifSaisi", "EffectifsSaisis", "", "AEffectif"}, {}, EffectifSaisi,
               Nombre{PreparationEffectifSvcW(Mot, MaximumEffectif), EffectifSaisi, ModifierEffectif});
    p.ChampLecture({"NombreEtudiants", "NombresEtudiants"}, {}, NombreEtudiants);
    // The three parts of the modifier prepare the caller's value, read the present one and write
    // the new one; the other writable fields follow the same pattern.
    p.Champ({"Cursus", "Cursus"}, {}, Cursus,
            Reference{TSvcWModulesCursus::PreparerCursus, CursusActuel, ModifierCursusRessource});
    // The hour maxima's refusal keys begin "SupSvcDiplomes".
    p.Getter({"MHJ", "MHJ"}, {"ASeparateur"}, MHJ)
        .Setter("ModifierMHJDiplome", "AMHJ",
                Heures{TSvcWMatieres::PlacesMHJ, MHJActuel, ModifierMaxHeuresJourRessource}, echecMHJ)
        .TableauGetter({"MHJ", "MHJ"}, {"ASeparateur"}, MHJ);
    // Declared piece by piece and not through Champ, so that the setter can be given its own
    // refusal key. PlacesMHH turns the caller's text into the stored number.
    p.Getter({"MHH", "MHH"}, {"ASeparateur"}, MHH)
        .Setter("ModifierMHHDiplome", "AMHH",
                Heures{TSvcWMatieres::PlacesMHH, MHHActuel, ModifierMaxHeuresHebdoRessource}, echecMHH)
        .TableauGetter({"MHH", "MHH"}, {"ASeparateur"}, MHH);
    // The preparation is built from Mot, so its refusals use this port's message keys; the text it
    // accepts then goes to ModifierProprietaire.
    p.Champ({"Proprietaire", "Proprietaires"}, {}, Proprietaire,
            Texte{PreparationProprietaireSvcW(Mot), Proprietaire, ModifierProprietaire});
    p.ChampLecture({"Calendrier", "Calendriers"}, {}, Calendrier);
    p.ChampLecture({"GestionAutomatiqueDesLiens", "GestionAutomatiqueDesLiens"}, {}, GestionAutomatique);
    // The exact opposite of the field above, both read from the same byte; the operation below is
    // what changes them together.
    p.ChampLecture({"GestionManuelleDesLiens", "GestionManuelleDesLiens"}, {}, GestionManuelle);
    p.Operation("RendreGestionDesLiensAutomatiqueDiplome", {"ADiplome", "AAutomatique"},
                &T::RendreGestionDesLiensAutomatiqueDiplome);

    // Groupings.
    p.Operation("RegroupementsDiplome", {"ADiplome"}, &T::RegroupementsDiplome)
        .Operation("DiplomesRegroupement", {"ARegroupement"}, &T::DiplomesRegroupement)
        .Operation("AjouterDiplomeAuRegroupement", {"ADiplome", "ARegroupement"}, &T::AjouterDiplomeAuRegroupement)
        .Operation("EnleverDiplomeDuRegroupement", {"ADiplome", "ARegroupement"}, &T::EnleverDiplomeDuRegroupement);

    // Courses.
    p.CoursDesArticles(CoursDesRessourcesSvcW({GenreDiplome}));

    // Extraction and sorts.
    p.Extraction(Extrait, Extraire).Tris({{"Cle", 0}, {"NomEtCode", 1}, {"Identifiant", 13}});
}
