/*
 * Serves the partitions of a diploma and the TD and options attached to them through one port.
 * Partitions have their own table, while TD and options are resources told apart by their kind, so
 * each family of keys has an entity with its own validity test and messages. Checking a key leaves
 * its record current, and the parameterless readers and several model walks depend on that. Lists
 * are gathered in ordered sets and returned ascending. DeclarerOperationsTDOptions spreads the
 * operations over several port objects that all fill the same table and port index.
 */
#include "webservice/SvcWTDOptions.h"

#include "localisation/Traduction.h"
#include "model/tables/SupCalendrier.h"
#include "model/placement/SupComposanteGroupe.h"
#include "model/settings/SupJoursOuvres.h"
#include "model/tables/SupLibelleClasse.h"
#include "model/tables/SupLiensPartie.h"
#include "model/tables/SupPartition.h"
#include "model/tables/SupRelationRessource.h"
#include "model/tables/SupRessource.h"
#include "runtime/EnsembleTrie.h"
#include "webservice/CadreOperations.h"
#include "webservice/ClesElementsSvcW.h"
#include "webservice/CoursCommunSvcW.h"
#include "webservice/SvcWMatieres.h"
#include "webservice/SvcWModulesCursus.h"

#include <algorithm>
#include <set>
#include <tuple>

namespace {
namespace tdoptions_svcw {

using S = TypeScalaireSoap;
using PortPartitions = PortEntiteSvcW<S::ClePartition>;
using PortTDOptions = PortEntiteSvcW<S::CleTDOption>;

constexpr const char* Mot = "TDOptions";
constexpr int32_t IndexRessources = 1; // (kind, partition, name, first name, code)
// Same number as the index above but in another table, so Place needs the table that goes with the
// constant.
constexpr int32_t IndexPartitions = 1; // (diploma, name)
constexpr int MaximumNom = 30;
constexpr int MaximumCode = 16;
constexpr int MaximumIdentifiant = 80;
constexpr int MaximumLibelleLong = 73;
// Applies when the entered headcount is set through the port; reading returns whatever the record
// holds.
constexpr uint32_t MaximumEffectif = 999;

std::string Cle(std::string_view cause) { return CleMessageSvcW(Mot, cause); }

const EntiteSvcW& TDOptions() { return TDOptionsSvcW(); }

// ---- Value rules. The code takes its length refusal under "ACode"; blanks
// at either end are allowed in a long label: only its length counts.

const RegleTexteSvcW RegleNomPartition{MaximumNom, Cle("NomPartitionVide"), Cle("NomPartitionAvecEspaces"),
                                       Cle("NomPartitionTropLong_D")};
// Shared by TD and options, as both are resources whose name is stored in the same field.
// Partition names have the same limit but their own message keys.
const RegleTexteSvcW RegleNom{MaximumNom, Cle("NomTDOptionVide"), Cle("NomTDOptionAvecEspaces"),
                              Cle("NomTDOptionTropLong_D")};
// An empty code is accepted: the slot that the name rules fill with a key for an empty text stays
// blank here.
const RegleTexteSvcW RegleCode{MaximumCode, {}, Cle("CodeAvecEspaces"), Cle("ACodeTropLong_D")};
const RegleTexteSvcW RegleIdentifiant{MaximumIdentifiant, {}, Cle("IdentifiantTDOptionAvecEspaces"),
                                      Cle("IdentifiantTDOptionTropLong_D")};
const RegleTexteSvcW RegleLibelleLong{MaximumLibelleLong, {}, {}, Cle("LibelleLongTropLong_D")};

// ---- Readers of the current partition

std::string NomDeLaPartition() { return std::string(PartitionCourant().Nom.Texte()); }
// Reads the diploma from the current partition, whereas Diplome further down starts from the
// current TD or option. Each belongs to the port object whose keys make the right record current.
CleDiplome DiplomePartition() { return {PartitionCourant().Diplome}; }

// ---- Readers of the current TD or option

TypeRessource& R() { return RessourceCourant(); }
std::string Nom() { return std::string(R().Nom.Texte()); }
std::string Code() { return std::string(R().Code.Texte()); }
std::string Identifiant() { return std::string(R().IdentifiantExterne.Texte()); }
std::string LibelleLong() { return LibelleClasseRessourceCourante(); }
// The figure entered by hand, which has a setter. NombreEtudiants reads the computed figure of the
// same record and is declared for reading only.
uint32_t EffectifSaisi() { return static_cast<uint32_t>(R().EffectifSaisi); }
uint32_t NombreEtudiants() { return static_cast<uint32_t>(R().EffectifCalcule); }
CleCursus Cursus() { return {static_cast<uint32_t>(R().ReferenceB)}; }
// The same field as Cursus without the key wrapper, because the setter's modifier works on the
// plain number while the getter returns a typed key.
uint32_t CursusActuel() { return static_cast<uint32_t>(R().ReferenceB); }
// The caller chooses the separator and the formatting is that of the subjects port, so hour texts
// look alike in both. MHJActuel below gives the stored number, which the setter needs instead of
// the text.
std::string MHJ(std::string separateur) { return TSvcWMatieres::TexteHeures(R().MaxHeuresJour, separateur); }
std::string MHH(std::string separateur) { return TSvcWMatieres::TexteHeures(R().MaxHeuresHebdo, separateur); }
int32_t MHJActuel() { return R().MaxHeuresJour; }
int32_t MHHActuel() { return R().MaxHeuresHebdo; }
std::string Proprietaire() { return std::string(R().Proprietaire.Texte()); }
bool HorsDecompte() { return R().HorsEnseignement != 0; }

// The partition record of the current TD or option (0 when none).
uint32_t PartitionCourante() { return PartitionDeNumero(R().NumeroPartition); }
ClePartition Partition() { return {PartitionCourante()}; }

// The diploma of a partition record (0 when none); positions kept.
uint32_t DiplomeDePartition(uint32_t partition)
{
    TTableModele& t = TablePartition();
    // Leaves before the position is saved, so that no Empiler stays without its Depiler.
    if (!t.Existe() || partition == 0)
        return 0;
    t.Empiler();
    // The diploma is read only when the move succeeds, and kept in a local because Depiler puts
    // the caller's partition back.
    const uint32_t d = t.AllerA(partition) ? PartitionCourant().Diplome : 0;
    t.Depiler();
    return d;
}
CleDiplome Diplome() { return {DiplomeDeRessourceCourante()}; }

// The name of the calendar; the default calendar has a looked-up name.
std::string Calendrier()
{
    std::string nom;
    const auto calendrier = static_cast<uint32_t>(R().ReferenceA);
    TTableModele& t = TableCalendrier();
    // With no calendar reference or no calendar table the name stays empty. A failed move or an
    // unnamed calendar ends the same way, and all these cases take the looked-up name at the end.
    if (calendrier != 0 && t.Existe()) {
        EmpilerCalendrier();
        if (XiAllerA(t.Handle(), calendrier))
            nom = CalendrierCourant().Nom.Texte();
        DepilerCalendrier();
    }
    // The literal is cut after the escape because a hexadecimal escape takes in every hexadecimal
    // digit that follows: joined up, the letters f and a would become part of the character code.
    return nom.empty() ? TraduireCleTexte("SupConstD\xE9" "faut2") : nom;
}

// The label is assigned by record number, unlike the fields below, whose setters work on the
// current record without being told which.
bool ModifierLibelleLong(const std::string& v) { return AffecterLibelleClasse(TableRessource().NumeroCourant(), v); }
bool ModifierEffectif(const uint32_t& v) { return ModifierEffectifSaisiRessource(static_cast<int32_t>(v)); }
// The owner is put in capitals before it reaches the model, so "abc" is stored as "ABC".
bool ModifierProprietaire(const std::string& v) { return ModifierProprietaireRessource(UpperCase(v)); }
bool ModifierHorsDecompte(const bool& v) { return ModifierHorsEnseignementRessource(v ? 1 : 0); }

// A TD or option other than the placeholders, the record current.
bool EstTDOption()
{
    const uint8_t g = R().Genre;
    return (g == GenreTD || g == GenreOption) && !EstRessourceVide();
}
// Tests the kind alone, as does EstOption. Neither rejects a placeholder, so they suit records
// whose key has already been checked.
bool EstTD() { return R().Genre == GenreTD; }
bool EstOption() { return R().Genre == GenreOption; }

// Deletions: the set then holds, ascending, the keys that are still valid.
void SupprimerPartitionsDeLEnsemble(TypeEnsembleTrie& ensemble)
{
    // The model function takes a plain list, so the keys are copied out of the set, whose
    // positions start at 1.
    std::vector<uint32_t> numeros;
    for (int32_t i = 1; i <= ensemble.Nombre; ++i)
        numeros.push_back(ensemble[i]);
    SupprimerPartitions(numeros);
    // Runs from the end because removing an element shifts those after it. From {4, 7, 9} with 7
    // refused, 9 goes first, 7 stays and 4 goes last, leaving {7}; an ascending loop would skip
    // the element that slides into the freed position.
    for (int32_t i = ensemble.Nombre; i >= 1; --i)
        if (!TSvcWTDOptions::ClePartitionValide(ensemble[i]))
            EnsembleSupprimerA(i, ensemble);
}
void SupprimerTDOptionsDeLEnsemble(TypeEnsembleTrie& ensemble)
{
    // Rooms, TD and options are all resources and share this model deletion. The validity test
    // afterwards decides what remains, again from the end of the set.
    SupprimerEnsembleRessources(ensemble);
    for (int32_t i = ensemble.Nombre; i >= 1; --i)
        if (!CleTDOptionValideSvcW(ensemble[i]))
            EnsembleSupprimerA(i, ensemble);
}

std::vector<uint32_t> Ordonnes(const std::set<uint32_t>& cles) { return {cles.begin(), cles.end()}; }

// Searches index 1 of the resources for (kind, partition number, name, no
// first name, code): the key found, 0 when no record matches exactly.
uint32_t ChercherGroupe(uint8_t genre, int32_t numeroPartition, const std::string& nom, const std::string& code)
{
    TTableModele& t = TableRessource();
    if (!t.Existe())
        return 0;
    // The key fields have to be set before XiChercher, which receives only the table handle and
    // the index.
    PoserCleNomRessourceSvcW(genre, numeroPartition, nom, "", code);
    XiChercher(t.Handle(), IndexRessources);
    // Status 1 is the exact match; any other status counts as not found.
    if (XiStatut() != 1)
        return 0;
    const uint32_t cle = t.NumeroCourant();
    // A matching record can still be a placeholder, or not be of the kind asked for, since the
    // validity test accepts both TD and options. Either case answers 0, which callers turn into
    // their own not-found fault.
    return CleTDOptionValideSvcW(cle) && RessourceCourant().Genre == genre ? cle : 0;
}

// The place of a record in an index of its table (0 for none).
uint32_t Place(TTableModele& t, uint32_t numero, int32_t index)
{
    // Number 0 gets place 0 without a search, so records lacking a diploma or a partition compare
    // lowest on that element.
    return numero == 0 ? 0 : XiPositionDeNumero(t.Handle(), numero, index);
}

// Sorts the keys by their tuples (copies of one key tie and stay).
template <class Tuple>
std::vector<uint32_t> TrierParValeurs(std::vector<std::pair<Tuple, uint32_t>> entrees)
{
    // Only the tuple is compared, not the key, and a stable sort keeps equal entries in the order
    // of the input array.
    std::stable_sort(entrees.begin(), entrees.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<uint32_t> r;
    r.reserve(entrees.size());
    for (const auto& e : entrees)
        r.push_back(e.second);
    return r;
}

} // namespace tdoptions_svcw
} // namespace

bool TSvcWTDOptions::ClePartitionValide(uint32_t cle)
{
    TTableModele& t = TablePartition();
    // The order of the tests matters: the name can be read only after the move has succeeded. A
    // partition without a name is not a valid key, which keeps the unnamed partition that holds a
    // diploma's options out of reach of callers. On success the partition is current.
    return t.Existe() && cle != 0 && XiAllerA(t.Handle(), cle) && PartitionCourant().Nom.Longueur != 0;
}

// The first test makes the record current and the second reads its kind, so they cannot be
// swapped. An option's key fails here although it is valid for TDOptions.
bool TSvcWTDOptions::CleTDValide(uint32_t cle) { return CleTDOptionValideSvcW(cle) && tdoptions_svcw::EstTD(); }

const EntiteSvcW& TSvcWTDOptions::Partitions()
{
    using namespace tdoptions_svcw;
    // Built on the first call and kept for the life of the program. It receives the address of the
    // table's handle and not its value, since a value copied now would not follow a later change
    // of the handle.
    static const EntiteSvcW e(TablePartition().AdresseHandle(), &ClePartitionValide, [](TypeChaineComposee& c) {
        InitialiserChaineComposeeCles(Cle("UnePartitionInvalide"), Cle("DeuxPartitionsInvalides"),
                                      Cle("TroisPartitionsInvalides"), c);
    });
    return e;
}

const EntiteSvcW& TSvcWTDOptions::TD()
{
    using namespace tdoptions_svcw;
    // Works on the same table as the entity for TD and options together; the narrower validity
    // test and the messages are what differ.
    static const EntiteSvcW e(TableRessource().AdresseHandle(), &CleTDValide, [](TypeChaineComposee& c) {
        InitialiserChaineComposeeCles(Cle("UnTDInvalide"), Cle("DeuxTDInvalides"), Cle("TroisTDInvalides"), c);
    });
    return e;
}

ClesTDOption TSvcWTDOptions::TousLesTDOptionsDeCode(std::string code)
{
    std::set<uint32_t> cles;
    // The walk takes one kind at a time, so it runs twice and the set merges both results into one
    // ascending list.
    for (uint8_t genre : {GenreTD, GenreOption})
        ParcourirRessourcesDuGenreEtCode(genre, code.substr(0, tdoptions_svcw::MaximumCode), [&cles] {
            if (!EstRessourceVide())
                cles.insert(TableRessource().NumeroCourant());
            return false;
        });
    return {tdoptions_svcw::Ordonnes(cles)};
}

bool TSvcWTDOptions::TDOptionEstUnTD(CleTDOption td)
{
    tdoptions_svcw::TDOptions().VerifierCle(td.Valeur);
    return tdoptions_svcw::EstTD();
}

ClePartition TSvcWTDOptions::CreerPartition(CleDiplome diplome, std::string nom)
{
    DiplomesSvcW().VerifierCle(diplome.Valeur);
    tdoptions_svcw::RegleNomPartition.Verifier(nom);
    // The leading colons are needed because the method of the same name hides the model function
    // inside the class.
    if (!::CreerPartition(nom, diplome.Valeur))
        LeverRefusModeleSvcW(tdoptions_svcw::Cle("CreationPartitionImpossible_DS"), {diplome.Valeur, nom});
    // A successful creation leaves the new record current, so its number is the key to return.
    // Another move of the table before this point would return the wrong key.
    return {TablePartition().NumeroCourant()};
}

CleTDOption TSvcWTDOptions::CreerTD(ClePartition partition, std::string nom, std::string code)
{
    using namespace tdoptions_svcw;
    Partitions().VerifierCle(partition.Valeur);
    // The parent is checked first, then the name, then the code, and the first failure is the one
    // reported. All of it precedes the creation, so a refusal leaves no TD behind.
    RegleNom.Verifier(nom);
    RegleCode.Verifier(code);
    // The flag links the new TD to the TD of its diploma's other partitions.
    if (!CreerRessource(GenreTD, code, nom, "", partition.Valeur, 1, 0))
        LeverRefusModeleSvcW(Cle("CreationTDImpossible_DSS"), {partition.Valeur, nom, code});
    return {TableRessource().NumeroCourant()};
}

CleTDOption TSvcWTDOptions::CreerOption(CleDiplome diplome, std::string nom, std::string code)
{
    using namespace tdoptions_svcw;
    DiplomesSvcW().VerifierCle(diplome.Valeur);
    RegleNom.Verifier(nom);
    RegleCode.Verifier(code);
    // Options belong to the diploma's unnamed partition, not to one the caller could name. That is
    // why this operation takes a diploma where CreerTD takes a partition.
    const uint32_t partition = PartitionSansNomDeRessource(diplome.Valeur);
    // Without its unnamed partition the model refuses a named option.
    if (!CreerRessource(GenreOption, code, nom, "", partition, 1, 0))
        LeverRefusModeleSvcW(Cle("CreationOptionImpossible_DSS"), {diplome.Valeur, nom, code});
    return {TableRessource().NumeroCourant()};
}

ClePartition TSvcWTDOptions::AccederPartitionParDiplomeEtNom(CleDiplome diplome, std::string nom)
{
    DiplomesSvcW().VerifierCle(diplome.Valeur);
    tdoptions_svcw::RegleNomPartition.Verifier(nom);
    // The search leaves the found partition current. The second test applies the port's own idea
    // of a valid key, so the answer is a key the other operations will accept.
    if (!ChercherPartition(diplome.Valeur, nom) || !ClePartitionValide(TablePartition().NumeroCourant()))
        LeverErreurCleSvcW(tdoptions_svcw::Cle("PartitionIntrouvable_DS"), {diplome.Valeur, nom});
    return {TablePartition().NumeroCourant()};
}

CleTDOption TSvcWTDOptions::AccederTDParPartitionNomEtCode(ClePartition partition, std::string nom, std::string code)
{
    using namespace tdoptions_svcw;
    Partitions().VerifierCle(partition.Valeur);
    RegleNom.Verifier(nom);
    RegleCode.Verifier(code);
    // The partition's number is read from the record that VerifierCle made current. The index
    // stores this number, so passing the caller's key instead would search another partition.
    const uint32_t cle = ChercherGroupe(GenreTD, PartitionCourant().Numero, nom, code);
    if (cle == 0)
        LeverErreurCleSvcW(Cle("TDIntrouvable_DSS"), {partition.Valeur, nom, code});
    return {cle};
}

CleTDOption TSvcWTDOptions::AccederOptionParDiplomeNomEtCode(CleDiplome diplome, std::string nom, std::string code)
{
    using namespace tdoptions_svcw;
    DiplomesSvcW().VerifierCle(diplome.Valeur);
    RegleNom.Verifier(nom);
    RegleCode.Verifier(code);
    const uint32_t sansNom = PartitionSansNomDeRessource(diplome.Valeur);
    // A diploma without an unnamed partition has no option to find, so it skips the search and
    // ends in the same fault as an unknown name or code. NumeroPartition turns the record into the
    // number the index uses.
    const uint32_t cle = sansNom == 0 ? 0 : ChercherGroupe(GenreOption, NumeroPartition(sansNom), nom, code);
    if (cle == 0)
        LeverErreurCleSvcW(Cle("OptionIntrouvable_DSS"), {diplome.Valeur, nom, code});
    return {cle};
}

ClesPartition TSvcWTDOptions::PartitionsDiplome(CleDiplome diplome)
{
    DiplomesSvcW().VerifierCle(diplome.Valeur);
    std::set<uint32_t> cles;
    ParcourirPartitionsNommeesDeRessource(diplome.Valeur, [&cles] {
        cles.insert(TablePartition().NumeroCourant());
        return false;
    });
    return {tdoptions_svcw::Ordonnes(cles)};
}

ClesTDOption TSvcWTDOptions::TDOptionsDiplome(CleDiplome diplome)
{
    DiplomesSvcW().VerifierCle(diplome.Valeur);
    std::set<uint32_t> cles;
    ParcourirRelationsDeRessource(diplome.Valeur, false, [&] {
        const TypeRelationRessource& r = RelationRessourceCourant();
        // The diploma must be on side A, with a TD or an option on side B. Relations to other
        // kinds of resources, or with the diploma on the other side, are passed over.
        if (r.A == diplome.Valeur && (r.GenreB == GenreTD || r.GenreB == GenreOption))
            cles.insert(r.B);
        return false;
    });
    return {tdoptions_svcw::Ordonnes(cles)};
}

ClesTDOption TSvcWTDOptions::TDPartition(ClePartition partition)
{
    // Also makes the partition current, which the walk below needs because it receives no key.
    Partitions().VerifierCle(partition.Valeur);
    std::set<uint32_t> cles;
    ParcourirGroupesDePartition([&cles] {
        // Keeps only TD in the answer, so the keys returned are all valid for the operations that
        // refuse an option.
        if (tdoptions_svcw::EstTD())
            cles.insert(TableRessource().NumeroCourant());
        return false;
    });
    return {tdoptions_svcw::Ordonnes(cles)};
}

ClesRegroupement TSvcWTDOptions::RegroupementsTDOption(CleTDOption td)
{
    using namespace tdoptions_svcw;
    TDOptions().VerifierCle(td.Valeur);
    std::set<uint32_t> cles;
    // The kind comes from the record just checked. In these relations the grouping is on side A
    // and the member on side B, hence the field read in the callback.
    ParcourirRegroupementsDeRessource(R().Genre, td.Valeur, [&cles] {
        cles.insert(RelationRessourceCourant().A);
        return false;
    });
    return {Ordonnes(cles)};
}

ClesTDOption TSvcWTDOptions::TDOptionsRegroupement(CleRegroupement regroupement)
{
    VerifierCleRegroupement(regroupement.Valeur);
    std::set<uint32_t> cles;
    ParcourirMembresRegroupement(regroupement.Valeur, [&cles] {
        const TypeRelationRessource& r = RelationRessourceCourant();
        // Reads the same relations from the grouping's side. Members of other kinds are left out,
        // since their keys would not be valid for this port.
        if (r.GenreB == GenreTD || r.GenreB == GenreOption)
            cles.insert(r.B);
        return false;
    });
    return {tdoptions_svcw::Ordonnes(cles)};
}

void TSvcWTDOptions::AjouterTDOptionAuRegroupement(CleTDOption td, CleRegroupement regroupement)
{
    RelierArticles(
        tdoptions_svcw::TDOptions(), td.Valeur, RegroupementsSvcW(), regroupement.Valeur,
        [&] {
            // An existing membership counts as success, and the short-circuit then avoids adding
            // it a second time. The action answers false only when the model refuses the addition,
            // which becomes the fault named below.
            return RelationRessourceExiste(regroupement.Valeur, td.Valeur) ||
                   AjouterComposanteAuGroupe(td.Valeur, regroupement.Valeur);
        },
        tdoptions_svcw::Cle("EchecAjoutTDOptionAuRegroupement_DD"));
}

void TSvcWTDOptions::EnleverTDOptionDuRegroupement(CleTDOption td, CleRegroupement regroupement)
{
    RelierArticles(
        tdoptions_svcw::TDOptions(), td.Valeur, RegroupementsSvcW(), regroupement.Valeur,
        [&] {
            // Removing an absent membership succeeds at once. Otherwise the existence test has
            // made the relation current, and the deletion, which takes no argument, acts on that
            // one; a look-up placed between the two could delete another relation.
            return !RelationRessourceExiste(regroupement.Valeur, td.Valeur) || SupprimerRelationRessourceCourante();
        },
        tdoptions_svcw::Cle("EchecRetraitTDOptionDuRegroupement_DD"));
}

bool TSvcWTDOptions::TDOptionsSontLies(CleTDOption td1, CleTDOption td2)
{
    // Both keys are checked before the question is asked, so an unknown key raises a fault and is
    // not answered as a missing link.
    tdoptions_svcw::TDOptions().VerifierCle(td1.Valeur);
    tdoptions_svcw::TDOptions().VerifierCle(td2.Valeur);
    return RelationRessourceExiste(td1.Valeur, td2.Valeur);
}

ClesTDOption TSvcWTDOptions::TDOptionsLiesATDOption(CleTDOption td)
{
    using namespace tdoptions_svcw;
    TDOptions().VerifierCle(td.Valeur);
    std::set<uint32_t> cles;
    ParcourirLiensPartieDeRessource(
        td.Valeur,
        [&cles] {
            // The walk makes each linked resource current. The test leaves out anything that is
            // not a TD or an option, and the placeholders as well.
            if (EstTDOption())
                cles.insert(TableRessource().NumeroCourant());
            return false;
        },
        false, false);
    return {Ordonnes(cles)};
}

ClesPartition TSvcWTDOptions::TrierTableauDePartitionsParDiplome(ClesPartition tableau)
{
    using namespace tdoptions_svcw;
    using Valeurs = std::tuple<uint32_t, uint32_t>;
    std::vector<std::pair<Valeurs, uint32_t>> entrees;
    TypeChaineComposee invalides = Partitions().CompositeInvalides();
    for (uint32_t cle : tableau.Valeurs) {
        // Invalid keys are noted and skipped so that a single fault can report them together. A
        // valid one leaves its partition current for the reading of the diploma.
        if (!ClePartitionValide(cle)) {
            AjouterAChaineComposee(IntToStr(cle), invalides);
            continue;
        }
        const uint32_t diplome = PartitionCourant().Diplome;
        // Orders by the diploma's place among the resources, then by the partition's place in its
        // own index. Partitions with places (5, 2), (3, 9) and (3, 4) come out as (3, 4), (3, 9),
        // (5, 2).
        entrees.push_back({{Place(TableRessource(), diplome, IndexRessources),
                            Place(TablePartition(), cle, IndexPartitions)},
                           cle});
    }
    if (invalides.Nombre > 0)
        LeverChaineComposee(invalides);
    return {TrierParValeurs(std::move(entrees))};
}

ClesTDOption TSvcWTDOptions::TrierTableauDeTDOptionsParDiplomeEtPartition(ClesTDOption tableau)
{
    using namespace tdoptions_svcw;
    using Valeurs = std::tuple<uint8_t, uint32_t, uint32_t, uint32_t>;
    std::vector<std::pair<Valeurs, uint32_t>> entrees;
    TypeChaineComposee invalides = TDOptions().CompositeInvalides();
    for (uint32_t cle : tableau.Valeurs) {
        if (!CleTDOptionValideSvcW(cle)) {
            AjouterAChaineComposee(IntToStr(cle), invalides);
            continue;
        }
        // The kind and the partition are read while the key's record is current, before the place
        // look-ups. DiplomeDePartition gives back the position it disturbs.
        const uint8_t genre = R().Genre;
        const uint32_t partition = PartitionCourante();
        const uint32_t diplome = DiplomeDePartition(partition);
        // The kind leads the tuple, so TD and options form two separate blocks; inside each come
        // the diploma, the partition and the record's own place. Without a partition, both middle
        // places are 0 and the record leads its block.
        entrees.push_back({{genre, Place(TableRessource(), diplome, IndexRessources),
                            Place(TablePartition(), partition, IndexPartitions),
                            Place(TableRessource(), cle, IndexRessources)},
                           cle});
    }
    if (invalides.Nombre > 0)
        LeverChaineComposee(invalides);
    return {TrierParValeurs(std::move(entrees))};
}

void DeclarerOperationsTDOptions(TableOperationsSoap& table, size_t port)
{
    using namespace tdoptions_svcw;
    using T = TSvcWTDOptions;
    // These objects write into the same table and port index. They differ in the entity that
    // checks the keys and in the words used to form names, so the object chosen for a declaration
    // decides which keys it accepts.
    PortPartitions p(table, port, T::Partitions(), {"Partition", "Partitions", true});
    PortTDOptions t(table, port, TDOptions(), {"TDOption", "TDOptions", false});
    PortTDOptions td(table, port, T::TD(), {"TD", "TD", false});
    // Notes the invalid-key templates and the other keys of the port.
    p.InitialiseurTrois("Invalide");
    t.InitialiseurTrois("Invalide");
    td.InitialiseurTrois("Invalide");
    for (const char* cause :
         {"NomPartitionVide", "NomPartitionAvecEspaces", "NomPartitionTropLong_D", "NomTDOptionVide",
          "NomTDOptionAvecEspaces", "NomTDOptionTropLong_D", "CodeAvecEspaces", "ACodeTropLong_D",
          "IdentifiantTDOptionAvecEspaces", "IdentifiantTDOptionTropLong_D", "EffectifTropGrand",
          "LibelleLongTropLong_D", "EchecModificationProprietaireNonAdmin", "CreationPartitionImpossible_DS",
          "CreationTDImpossible_DSS", "CreationOptionImpossible_DSS", "PartitionIntrouvable_DS", "TDIntrouvable_DSS",
          "OptionIntrouvable_DSS", "TDOptionIdentifiantIntrouvable_S", "EchecAjoutTDOptionAuRegroupement_DD",
          "EchecRetraitTDOptionDuRegroupement_DD"})
        p.CleMessage(cause);

    using Texte = ModificateurSvcW<std::string, std::string>;
    using Heures = ModificateurSvcW<std::string, int32_t>;
    using Nombre = ModificateurSvcW<uint32_t, uint32_t>;
    using Reference = ModificateurSvcW<CleCursus, uint32_t>;
    using Drapeau = ModificateurSvcW<bool, bool>;

    // Keys, counts and lists.
    p.Validite().Filtres();
    t.Validite().Filtres();
    p.Compte().Enumeration();
    // The candidates narrow the walk to two kinds, and EstTDOption then rejects their
    // placeholders. Count and enumeration use the same pair, so the count agrees with the length
    // of the list.
    const EntiteSvcW::Candidats tdOptions = RessourcesDesGenresSvcW({GenreTD, GenreOption});
    t.Compte(EstTDOption, tdOptions).Enumeration(EstTDOption, tdOptions);
    t.Operation("TousLesTDOptionsDeCode", {"ACode"}, &T::TousLesTDOptionsDeCode)
        .Operation("TDOptionEstUnTD", {"ATDOption"}, &T::TDOptionEstUnTD);
    // The stored functions outlive this call, so they capture this address by value and not a
    // local port object.
    const EntiteSvcW* e = &TDOptions();
    // Each pass declares one filter. The predicate goes into the lambda through an initialised
    // capture because a name from a structured binding cannot be captured directly in C++17.
    for (const auto& [mot, garder] : {std::pair{"TD", &EstTD}, std::pair{"Options", &EstOption}})
        t.Fonction<ClesTDOption, ClesTDOption>(
            std::string("RestreindreTableauDeTDOptionsAux") + mot, {"ATableau"},
            std::function<ClesTDOption(ClesTDOption)>([e, g = garder](ClesTDOption c) {
                return ClesTDOption{e->Restreindre(c.Valeurs, g)};
            }));

    // Creation, deletion and lookup. A TD or an option stays when its
    // identifier is refused; an empty identifier is already its own.
    const IdentifiantSvcW identifiant{RegleIdentifiant, ModifierIdentifiantRessource, {}, true};
    // Checks keys with the same entity as the object for TD and options, and serves only to form
    // the names of the creation with an identifier.
    PortTDOptions option(table, port, TDOptions(), {"Option", "Options", true});
    p.Operation("CreerPartition", {"ADiplome", "ANom"}, &T::CreerPartition)
        .Operation("CreerTD", {"APartition", "ANom", "ACode"}, &T::CreerTD);
    td.CreationAvecIdentifiant(
        {"APartition", "ANom", "ACode"}, identifiant, &T::CreerTD,
        [](const ClePartition& partition, const std::string& nom, const std::string& code) {
            // Repeats the checks of CreerTD in the same order without creating anything. The two
            // lists have to change together, or the two creations would accept different values.
            T::Partitions().VerifierCle(partition.Valeur);
            RegleNom.Verifier(nom);
            RegleCode.Verifier(code);
        },
        "SupSvcWTDOptionCreationIdentifiantTDImpossible_SDSS");
    p.Operation("CreerOption", {"ADiplome", "ANom", "ACode"}, &T::CreerOption);
    option.CreationAvecIdentifiant(
        {"ADiplome", "ANom", "ACode"}, identifiant, &T::CreerOption,
        [](const CleDiplome& diplome, const std::string& nom, const std::string& code) {
            // The counterpart of CreerOption's checks, starting from the diploma because the
            // caller does not supply a partition.
            DiplomesSvcW().VerifierCle(diplome.Valeur);
            RegleNom.Verifier(nom);
            RegleCode.Verifier(code);
        },
        "SupSvcWTDOptionCreationIdentifiantOptionImpossible_SDSS");
    // Partitions and resources are deleted by different model functions, so each object receives
    // its own deletion; both leave in the set the keys that are still valid.
    p.Suppression(true, SupprimerPartitionsDeLEnsemble);
    t.Suppression(true, SupprimerTDOptionsDeLEnsemble)
        .Operation("AccederPartitionParDiplomeEtNom", {"ADiplome", "ANom"}, &T::AccederPartitionParDiplomeEtNom)
        .Operation("AccederTDParPartitionNomEtCode", {"APartition", "ANom", "ACode"}, &T::AccederTDParPartitionNomEtCode)
        .Operation("AccederOptionParDiplomeNomEtCode", {"ADiplome", "ANom", "ACode"},
                   &T::AccederOptionParDiplomeNomEtCode)
        // The placeholders (whose identifier is empty) are not found.
        .AccesParIdentifiant(identifiant, [](const std::string& v) {
            // TD are searched before options, so an identifier borne by both kinds gives the TD. A
            // selection that lands on a placeholder does not end the search: the loop goes on to
            // the next kind.
            for (uint8_t genre : {GenreTD, GenreOption})
                if (SelectionnerRessourceDeGenreEtIdentifiant(genre, v) &&
                    CleTDOptionValideSvcW(TableRessource().NumeroCourant()))
                    return TableRessource().NumeroCourant();
            LeverErreurCleSvcW(Cle("TDOptionIdentifiantIntrouvable_S"), {v});
        });

    // The partition's name, the fields of the TD and options.
    p.Champ({"Nom", "Noms", "NomPartition"}, {}, NomDeLaPartition,
            Texte{RegleNomPartition, NomDeLaPartition, ModifierNomPartition});
    // The additional names in some of these lists cover fields whose setter does not follow the
    // getter's name, such as Effectif for EffectifSaisi. The cursus is prepared by the cursus
    // port's own function.
    t.Champ({"Nom", "Noms", "NomTDOption"}, {}, Nom, Texte{RegleNom, Nom, ModifierNomRessource})
        .Champ({"Code", "Codes"}, {}, Code, Texte{RegleCode, Code, ModifierCodeRessource})
        .Champ({"Identifiant", "Identifiants", "IdentifiantTDOption"}, {}, Identifiant,
               Texte{RegleIdentifiant, Identifiant, ModifierIdentifiantRessource})
        .Champ({"EffectifSaisi", "EffectifsSaisis", "Effectif", "AEffectif"}, {}, EffectifSaisi,
               Nombre{PreparationEffectifSvcW(Mot, MaximumEffectif), EffectifSaisi, ModifierEffectif})
        .Champ({"Cursus", "Cursus"}, {}, Cursus,
               Reference{TSvcWModulesCursus::PreparerCursus, CursusActuel, ModifierCursusRessource})
        .ChampLecture({"NombreEtudiants", "NombresEtudiants"}, {}, NombreEtudiants);
    // The hour maxima's refusal keys begin "SupSvcTDOptions".
    t.Getter({"MHJ", "MHJ"}, {"ASeparateur"}, MHJ)
        .Setter("ModifierMHJTDOption", "AMHJ",
                Heures{TSvcWMatieres::PlacesMHJ, MHJActuel, ModifierMaxHeuresJourRessource},
                "SupSvcTDOptionsEchecModificationMHJ_D")
        .TableauGetter({"MHJ", "MHJ"}, {"ASeparateur"}, MHJ)
        .Getter({"MHH", "MHH"}, {"ASeparateur"}, MHH)
        .Setter("ModifierMHHTDOption", "AMHH",
                Heures{TSvcWMatieres::PlacesMHH, MHHActuel, ModifierMaxHeuresHebdoRessource},
                "SupSvcTDOptionsEchecModificationMHH_D")
        .TableauGetter({"MHH", "MHH"}, {"ASeparateur"}, MHH)
        .Champ({"LibelleLong", "LibellesLongs"}, {}, LibelleLong,
               Texte{RegleLibelleLong, LibelleLong, ModifierLibelleLong})
        .Champ({"Proprietaire", "Proprietaires"}, {}, Proprietaire,
               Texte{PreparationProprietaireSvcW(Mot), Proprietaire, ModifierProprietaire})
        .ChampLecture({"Calendrier", "Calendriers"}, {}, Calendrier)
        .Getter({"HorsDecompteHoraire", "HorsDecompteHoraire"}, {}, HorsDecompte)
        .Setter("NePasPrendreEnCompteLeTDOptionDansLesDecomptesHoraires", "AHorsDecompte",
                Drapeau{{}, HorsDecompte, ModifierHorsDecompte}, t.CleMessage("EchecModificationHD_D"))
        .TableauGetter({"HorsDecompteHoraire", "HorsDecompteHoraire"}, {}, HorsDecompte);

    // Diplomas, partitions and their groups.
    p.Getter({"Diplome", "Diplomes"}, {}, DiplomePartition)
        .TableauGetter({"Diplome", "Diplomes"}, {}, DiplomePartition)
        .Operation("PartitionsDiplome", {"ADiplome"}, &T::PartitionsDiplome);
    // Declared with the object for TD and options, so the diploma is found from the current
    // resource; the operation of the same purpose above starts from a partition.
    t.Getter({"Diplome", "Diplomes"}, {}, Diplome)
        .TableauGetter({"Diplome", "Diplomes"}, {}, Diplome)
        .Operation("TDOptionsDiplome", {"ADiplome"}, &T::TDOptionsDiplome);
    // Declared with the object for TD alone, so an option's key is refused here and its unnamed
    // partition is not handed out.
    td.Getter({"Partition", "Partitions"}, {}, Partition).TableauGetter({"Partition", "Partitions"}, {}, Partition);
    p.Operation("TDPartition", {"APartition"}, &T::TDPartition);

    // Groupings, courses, links.
    t.Operation("RegroupementsTDOption", {"ATDOption"}, &T::RegroupementsTDOption)
        .Operation("TDOptionsRegroupement", {"ARegroupement"}, &T::TDOptionsRegroupement)
        .Operation("AjouterTDOptionAuRegroupement", {"ATDOption", "ARegroupement"}, &T::AjouterTDOptionAuRegroupement)
        .Operation("EnleverTDOptionDuRegroupement", {"ATDOption", "ARegroupement"}, &T::EnleverTDOptionDuRegroupement)
        .CoursDesArticles(CoursDesRessourcesSvcW({GenreTD, GenreOption}))
        .Operation("TDOptionsSontLies", {"ATDOption1", "ATDOption2"}, &T::TDOptionsSontLies)
        .Operation("TDOptionsLiesATDOption", {"ATDOption"}, &T::TDOptionsLiesATDOption);

    // Sorts.
    p.Tris({{"Cle", 0}})
        .Operation("TrierTableauDePartitionsParDiplome", {"ATableau"}, &T::TrierTableauDePartitionsParDiplome);
    // The plain sorts name an index, whereas the sort by diploma and partition has its own method
    // because it combines places from two tables.
    t.Tris({{"Cle", 0}})
        .Operation("TrierTableauDeTDOptionsParDiplomeEtPartition", {"ATableau"},
                   &T::TrierTableauDeTDOptionsParDiplomeEtPartition)
        .Tris({{"Identifiant", 13}});
}
