/*
 * Implements the subject operations and enters them, under their published names, in a table of
 * SOAP operations. Most steps work on the subject table's current record: a key check moves the
 * table to the subject, then the readers and the model's modifiers act on whatever is current, so
 * the check has to come first. Creations and searches follow the same pattern, leaving the subject
 * found or made as the current one. Incompatibilities live in a separate relation table of ordered
 * pairs, whose position is saved and restored around each walk or removal. Hours are held as
 * places of the day grid and coefficients in hundredths, with text conversions in both directions.
 */
#include "webservice/SvcWMatieres.h"

#include "localisation/Traduction.h"
#include "messaging/BaseUtilisateurs.h"
#include "messaging/AdministrationUtilisateurs.h"
#include "model/settings/SupJoursOuvres.h"
#include "model/tables/SupMatiere.h"
#include "model/tables/SupRelationMatieres.h"
#include "webservice/CadreOperations.h"
#include "webservice/Soap.h"

#include <cmath>
#include <set>

namespace {
namespace matieres_svcw {

constexpr const char* Mot = "Matieres";
// Index numbers of the subject table, given to ChercherExact; the sorts declared at the end use
// the same numbers for the same orders.
constexpr int32_t IndexLibelleCode = 1;
constexpr int32_t IndexIdentifiant = 9;

// Each description serves twice, in the rule built from it below and in the ChampsTexte
// declaration, so a change here reaches both.
const ChampTexteSvcW ChampLibelle{"Libelle", 30, true};
const ChampTexteSvcW ChampCode{"Code", 16, false};
const ChampTexteSvcW ChampLibelleLong{"LibelleLong", 65, false};
const ChampTexteSvcW ChampIdentifiant{"Identifiant", 80, false};

// A cause raised through this function also has its place in the registration, in the CleMessage
// list or through InitialiseurTrois; keep them in step.
std::string Cle(std::string_view cause) { return CleMessageSvcW(Mot, cause); }

// These rules must stay below the field descriptions: objects at namespace scope in one source
// file are initialised in order of definition.
const RegleTexteSvcW RegleLibelle = RegleTexteSvcW::DuChamp(Mot, ChampLibelle);
const RegleTexteSvcW RegleCode = RegleTexteSvcW::DuChamp(Mot, ChampCode);
const RegleTexteSvcW RegleLibelleLong = RegleTexteSvcW::DuChamp(Mot, ChampLibelleLong);
const RegleTexteSvcW RegleIdentifiant = RegleTexteSvcW::DuChamp(Mot, ChampIdentifiant);

// Field readers of the current subject.
TypeMatiere& M() { return MatiereCourant(); }
// The text readers return copies, which stay valid once the table moves to another record.
std::string Libelle() { return std::string(M().Libelle.Texte()); }
std::string Code() { return std::string(M().Code.Texte()); }
std::string LibelleLong() { return std::string(M().NomComplet.Texte()); }
std::string Identifiant() { return std::string(M().IdentifiantExterne.Texte()); }
std::string Proprietaire() { return std::string(M().Proprietaire.Texte()); }
std::string MHJ(std::string separateur) { return TSvcWMatieres::TexteHeures(M().MHJ, separateur); }
std::string MHH(std::string separateur) { return TSvcWMatieres::TexteHeures(M().MHH, separateur); }
std::string Coefficient() { return TSvcWMatieres::TexteCoefficient(M().Coefficient); }
// Stored numbers, in the unit that the matching parser returns. The modifiers receive both, so
// values are handled as integers and not as texts that may differ in form.
int32_t MHJActuel() { return M().MHJ; }
int32_t MHHActuel() { return M().MHH; }
int32_t CoefficientActuel() { return M().Coefficient; }
bool Extraite() { return M().Extraite != 0; }

// A coefficient from 0 to 100 as a decimal text, stored in hundredths.
int32_t PreparerCoefficient(const std::string& v)
{
    if (BlancsAutourSvcW(v))
        LeverErreurCleSvcW(Cle("CoefficientAvecEspaces"));
    // An empty text skips the parse and leaves 0, so it is accepted as a coefficient of 0.
    double x = 0;
    if (!v.empty() && !TryStrToFloat(v, x))
        throw ERemotableException(TraduireCleTexte("SupImportErreurChampMalForme") + " : XX,XX");
    // Written as a negated range so that a NaN, for which both comparisons are false, is refused
    // as well.
    if (!(x >= 0 && x <= 100))
        LeverErreurCleSvcW("EcrMatiereCoeffCompris0Et100");
    // Rounding matters: 0.29 * 100 is slightly under 29 in binary floating point and a plain cast
    // would store 28.
    return static_cast<int32_t>(std::lround(x * 100));
}

// Keeps the count and the list in agreement with CleMatiereValide, which refuses the empty
// subject.
bool HorsMatiereVide() { return !EstMatiereVide(); }

// Finds the relation (a, b) of the relation table exactly; it is then current.
bool ChercherRelation(uint32_t a, uint32_t b)
{
    TTableModele& t = TableRelationMatieres();
    if (!t.Existe())
        return false;
    // The search key is written into the relation's work record, overwriting what it held; a
    // caller that needs its position must stack it beforehand.
    RelationMatieresCourant().MatiereA = a;
    RelationMatieresCourant().MatiereB = b;
    XiChercher(t.Handle(), 1);
    // Status 1 is required here, whereas IncompatibiliteMatiere starts its walk on any nonzero
    // status, since it does not need the exact pair.
    return XiStatut() == 1;
}

} // namespace matieres_svcw
} // namespace

bool TSvcWMatieres::CleMatiereValide(uint32_t cle)
{
    TTableModele& t = TableMatiere();
    if (!t.Existe())
        return false;
    const uint32_t vide = MatiereVide();
    // When there is no empty subject (0), the table alone decides. Otherwise its key is refused
    // before XiAllerA is tried, so that record is not made current by this test.
    return (vide == 0 || cle != vide) && XiAllerA(t.Handle(), cle);
}

const EntiteSvcW& TSvcWMatieres::Entite()
{
    using namespace matieres_svcw;
    // Built on the first call and shared from then on by the operations and the registration.
    static const EntiteSvcW entite(TableMatiere().AdresseHandle(), &TSvcWMatieres::CleMatiereValide,
                                   [](TypeChaineComposee& c) {
                                       InitialiserChaineComposeeCles(Cle("UneMatiereInvalide"),
                                                                     Cle("DeuxMatieresInvalides"),
                                                                     Cle("TroisMatieresInvalides"), c);
                                   });
    return entite;
}

CleMatiere TSvcWMatieres::CreerMatiere(std::string libelle, std::string code)
{
    using namespace matieres_svcw;
    RegleLibelle.Verifier(libelle);
    RegleCode.Verifier(code);
    // The leading :: reaches the model's function; without it the name would mean this method.
    // Note that the model takes the code first, then the label.
    if (!::CreerMatiere(code, libelle, false))
        LeverRefusModeleSvcW(Cle("CreationImpossible_SS"), {libelle, code});
    // The key is read from the table's position, which the creation leaves on the new subject;
    // nothing may move the table in between.
    return {TableMatiere().NumeroCourant()};
}

CleMatiere TSvcWMatieres::AccederMatiereParLibelleEtCode(std::string libelle, std::string code)
{
    using namespace matieres_svcw;
    RegleLibelle.Verifier(libelle);
    RegleCode.Verifier(code);
    // The pair searched for travels through the work record's own fields, so they are filled
    // before ChercherExact reads the index.
    if (TableMatiere().Existe()) {
        M().Libelle.Affecter(libelle);
        M().Code.Affecter(code);
    }
    return {Entite().ChercherExact(IndexLibelleCode, Cle("Introuvable_SS"), {libelle, code})};
}

ClesMatiere TSvcWMatieres::IncompatibiliteMatiere(CleMatiere matiere)
{
    Entite().VerifierCle(matiere.Valeur);
    std::set<uint32_t> liees;
    TTableModele& t = TableRelationMatieres();
    if (t.Existe()) {
        // The walk moves the relation table, so its position is stacked here and restored after
        // the loop.
        t.Empiler();
        RelationMatieresCourant().MatiereA = matiere.Valeur;
        // 0 sorts before any real second key, so the search lands on the subject's first relation.
        // With (7,3), (7,9) and (8,2), a search for 7 starts at (7,3), goes on to (7,9) and stops
        // at (8,2), giving 3 and 9.
        RelationMatieresCourant().MatiereB = 0;
        XiChercher(t.Handle(), 1);
        for (bool ok = XiStatut() != 0; ok; ok = XiSuivant(t.Handle(), 1)) {
            const TypeRelationMatieres& r = RelationMatieresCourant();
            // Relations of one subject are contiguous in this index; the first foreign one ends
            // the run.
            if (r.MatiereA != matiere.Valeur)
                break;
            liees.insert(r.MatiereB);
        }
        t.Depiler();
    }
    return {std::vector<uint32_t>(liees.begin(), liees.end())};
}

void TSvcWMatieres::AjouterIncompatibiliteMatiere(CleMatiere matiere1, CleMatiere matiere2)
{
    // One model call adds the incompatibility, while the removal below expects to find it stored
    // in both directions.
    RelierArticles(
        Entite(), matiere1.Valeur, Entite(), matiere2.Valeur,
        [&] { return CreerRelationMatieres(matiere1.Valeur, matiere2.Valeur); },
        matieres_svcw::Cle("EchecAjoutImcompatibilite_DD"));
}

void TSvcWMatieres::EnleverIncompatibiliteMatiere(CleMatiere matiere1, CleMatiere matiere2)
{
    using namespace matieres_svcw;
    RelierArticles(
        Entite(), matiere1.Valeur, Entite(), matiere2.Valeur,
        [&] {
            TTableModele& t = TableRelationMatieres();
            if (!t.Existe())
                return false;
            t.Empiler();
            // The deletion acts on the current relation, hence the search immediately before it; a
            // pair not found makes the operation fail.
            bool ok = ChercherRelation(matiere1.Valeur, matiere2.Valeur) && SupprimerRelationMatieres();
            // Removing (4,9) also removes (9,4). A subject paired with itself has a single record,
            // already gone by now, so a second search would wrongly report a failure.
            if (ok && matiere1.Valeur != matiere2.Valeur)
                ok = ChercherRelation(matiere2.Valeur, matiere1.Valeur) && SupprimerRelationMatieres();
            // Reached on success and failure alike, which is why the result is kept in ok instead
            // of returned early.
            t.Depiler();
            return ok;
        },
        Cle("EchecSuppressionImcompatibilite_DD"));
}

int32_t TSvcWMatieres::PlacesHeures(const std::string& v, uint32_t maximum)
{
    using namespace matieres_svcw;
    if (BlancsAutourSvcW(v))
        LeverErreurCleSvcW(Cle("MHAvecEspaces"));
    int32_t places = 0;
    // Falls back to one place per hour when the grid is not set, so the converter never receives a
    // zero divisor.
    const int32_t parHeure = PlacesParHeure > 0 ? static_cast<int32_t>(PlacesParHeure) : 1;
    // The refusing cases have no break: they rely on the raising calls not returning. At 4 places
    // per hour "1h30" is 6 places, while "1h10" would be 4.67 and is refused as off the grid.
    switch (ConvertirChaineEnPas(v, 0, static_cast<int32_t>(maximum), places, parHeure)) {
    case ConversionPasSurMaximum:
        LeverErreurCleSvcW(Cle("SeuilJourDepasse"));
    case ConversionPasMalFormee:
        LeverErreurCleSvcW(Cle("MHChampMalForme"));
    case ConversionPasHorsGrille:
        LeverErreurCleSvcW(Cle("MHNonCompatiblepasHoraire"));
    default:
        return places; // a value below 0 is clamped to 0
    }
}
// One-argument forms of PlacesHeures, as the modifiers need for their parser.
int32_t TSvcWMatieres::PlacesMHJ(const std::string& v) { return PlacesHeures(v, PlacesParJour); }
int32_t TSvcWMatieres::PlacesMHH(const std::string& v) { return PlacesHeures(v, NbPlaces); }

std::string TSvcWMatieres::TexteHeures(int32_t places, const std::string& separateur)
{
    // Held in 64 bits so that places * 3600 cannot overflow; in 32 bits it would from 596524
    // places on.
    const int64_t parHeure = PlacesParHeure > 0 ? PlacesParHeure : 1;
    const std::string sep = separateur.empty() ? TraduireCleTexte("SupConstH") : separateur;
    // Hours without leading zero, the separator, two-digit minutes (the
    // seconds dropped).
    const int64_t secondes = static_cast<int64_t>(places) * 3600 / parHeure;
    // The sign is set apart because whole hours can be 0: at 4 places per hour, -2 places are
    // -1800 seconds and give "-0h30". For 6 places, 5400 seconds give 1 hour and 90 % 60 = 30
    // minutes.
    const int64_t absolu = secondes < 0 ? -secondes : secondes;
    const int64_t minutes = absolu / 60 % 60;
    return std::string(secondes < 0 ? "-" : "") + IntToStr(absolu / 3600) + sep + (minutes < 10 ? "0" : "") +
           IntToStr(minutes);
}

std::string TSvcWMatieres::TexteCoefficient(int32_t centiemes)
{
    // The divisor is a floating-point number to keep the decimals: 150 gives 1.5, not 1.
    return FloatToStr(centiemes / 100.0);
}

void DeclarerOperationsMatieres(TableOperationsSoap& table, size_t port)
{
    using namespace matieres_svcw;
    PortEntiteSvcW<TypeScalaireSoap::CleMatiere> p(table, port, TSvcWMatieres::Entite(),
                                                   {"Matiere", "Matieres", true});
    p.InitialiseurTrois("Invalide"); // notes the three invalid-key templates
    p.ChampsTexte({ChampLibelle, ChampCode, ChampLibelleLong, ChampIdentifiant});
    for (const char* cause :
         {"CreationImpossible_SS", "CreationIdentifiantImpossible_SS", "Introuvable_SS", "IdentifiantIntrouvable_SS",
          "MHAvecEspaces", "SeuilJourDepasse", "MHChampMalForme", "MHNonCompatiblepasHoraire",
          "CoefficientAvecEspaces", "EchecModificationProprietaireNonAdmin", "ProprietaireNonTrouve_S",
          "EchecAjoutImcompatibilite_DD", "EchecSuppressionImcompatibilite_DD"})
        p.CleMessage(cause);

    using Texte = ModificateurSvcW<std::string, std::string>;
    using Nombre = ModificateurSvcW<std::string, int32_t>;
    // Groups the identifier's rule, its modifier and the step that moves the table to a given
    // subject; creation with identifier and access by identifier share it.
    const IdentifiantSvcW identifiant{RegleIdentifiant, ModifierIdentifiantMatiere, [](uint32_t cle) {
                                          XiAllerA(TableMatiere().Handle(), cle);
                                          return true;
                                      }};
    // HorsMatiereVide goes to both the count and the enumeration, so the two describe the same
    // subjects. Parameter names are listed in the order of the method's parameters.
    p.Validite()
        .Filtres()
        .Compte(HorsMatiereVide)
        .Enumeration(HorsMatiereVide)
        .Operation("CreerMatiere", {"ALibelle", "ACode"}, &TSvcWMatieres::CreerMatiere)
        .CreationAvecIdentifiant({"ALibelle", "ACode"}, identifiant, &TSvcWMatieres::CreerMatiere, {},
                                 Cle("CreationIdentifiantImpossible_SS"))
        .Suppression(false, SupprimerMatieres)
        .Operation("AccederMatiereParLibelleEtCode", {"ALibelle", "ACode"},
                   &TSvcWMatieres::AccederMatiereParLibelleEtCode)
        .AccesParIdentifiant(identifiant,
                             [](const std::string& v) {
                                 // As in the search by label and code, the value goes into the
                                 // work record first and the index is searched afterwards.
                                 if (TableMatiere().Existe())
                                     M().IdentifiantExterne.Affecter(v);
                                 return TSvcWMatieres::Entite().ChercherExact(
                                     IndexIdentifiant, Cle("IdentifiantIntrouvable_SS"), {v});
                             })
        .Champ({"Libelle", "Libelles"}, {}, Libelle, Texte{RegleLibelle, Libelle, ModifierLibelleMatiere})
        .Champ({"Code", "Codes"}, {}, Code, Texte{RegleCode, Code, ModifierCodeMatiere})
        .Champ({"LibelleLong", "LibellesLongs"}, {}, LibelleLong,
               Texte{RegleLibelleLong, LibelleLong, ModifierNomCompletMatiere})
        .Champ({"Identifiant", "Identifiants"}, {}, Identifiant,
               Texte{RegleIdentifiant, Identifiant, ModifierIdentifiantMatiere})
        .Champ({"MHJ", "MHJ"}, {"ASeparateur"}, MHJ, Nombre{TSvcWMatieres::PlacesMHJ, MHJActuel, ModifierMHJMatiere})
        .Champ({"MHH", "MHH"}, {"ASeparateur"}, MHH, Nombre{TSvcWMatieres::PlacesMHH, MHHActuel, ModifierMHHMatiere})
        .Champ({"Coefficient", "Coefficients"}, {}, Coefficient,
               Nombre{PreparerCoefficient, CoefficientActuel, ModifierCoefficientMatiere})
        .Champ({"Proprietaire", "Proprietaires"}, {}, Proprietaire,
               Texte{PreparationProprietaireSvcW(Mot), Proprietaire, ModifierProprietaireMatiere})
        .Operation("IncompatibiliteMatiere", {"AMatiere"}, &TSvcWMatieres::IncompatibiliteMatiere)
        .Operation("AjouterIncompatibiliteMatiere", {"AMatiere1", "AMatiere2"},
                   &TSvcWMatieres::AjouterIncompatibiliteMatiere)
        .Operation("EnleverIncompatibiliteMatiere", {"AMatiere1", "AMatiere2"},
                   &TSvcWMatieres::EnleverIncompatibiliteMatiere)
        .Extraction(Extraite, ExtraireMatiereCourante)
        .Tris({{"Cle", 0},
               {"LibelleEtCode", 1},
               {"CodeEtLibelle", 2},
               {"LibelleLong", 6},
               {"Identifiant", 9}});
}
