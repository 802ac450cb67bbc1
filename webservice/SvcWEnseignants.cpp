/*
 * Implements the SOAP operations on teachers, which are records of the resource table with kind
 * GenreProfesseur. DeclarerOperationsEnseignants builds the port's rows from small functions: a
 * reader that takes its value from the current record, a preparer that checks or converts the
 * incoming text, and a model function that stores the result. The tables' current records are
 * shared state, so a teacher must be current before a reader runs, and searches write their key
 * into that same record. Refusals leave as exceptions carrying a message key.
 */
#include "webservice/SvcWEnseignants.h"

#include "localisation/Traduction.h"
#include "messaging/AdministrationUtilisateurs.h"
#include "messaging/BaseUtilisateurs.h"
#include "model/tables/SupCivilite.h"
#include "model/placement/SupControleCFA.h"
#include "model/placement/SupDomaineCours.h"
#include "model/tables/SupFamille.h"
#include "model/settings/SupJoursOuvres.h"
#include "model/tables/SupLieu.h"
#include "model/placement/SupTauxOccupation.h"
#include "model/tables/SupRelationRessource.h"
#include "model/tables/SupRelationRessourceMatiere.h"
#include "model/tables/SupRessource.h"
#include "webservice/CadreOperations.h"
#include "webservice/ClesElementsSvcW.h"
#include "webservice/CoursCommunSvcW.h"
#include "webservice/Soap.h"
#include "webservice/SvcWMatieres.h"

#include <set>

namespace {
namespace enseignants_svcw {

constexpr const char* Mot = "Enseignants";
// An index number has a meaning only together with its table: 1 is the name index of the resource
// table here and the title index of the civility table below.
constexpr int32_t IndexNomPrenomCode = 1;
constexpr int32_t IndexGenreIdentifiant = 14;
constexpr int32_t IndexTitreCivilite = 1;
constexpr int32_t IndexNomLieu = 3;
constexpr int32_t IndexRelationMatiere = 2; // (kind, resource, subject)

std::string Cle(std::string_view cause) { return CleMessageSvcW(Mot, cause); }

const EntiteSvcW& E() { return EnseignantsSvcW(); }
// Gives a reference to the current resource record. What is read through it depends on the table's
// position, and assigning to it overwrites the work record that the next search takes as its key.
TypeRessource& R() { return RessourceCourant(); }
uint32_t EnseignantCourant() { return TableRessource().NumeroCourant(); }

// The text rules. Blanks at either end are allowed in an address, a
// postcode, a telephone number, a password and a town.
const RegleTexteSvcW RegleNom{30, Cle("NomVide"), Cle("NomAvecEspaces"), Cle("NomTropLong_D")};
// The parts of a rule are the greatest length, then the message keys for an empty text, for blanks
// at either end and for a text that is too long. An empty part {} leaves that case accepted, so a
// first name may be empty while a name may not.
const RegleTexteSvcW ReglePrenom{30, {}, Cle("PrenomAvecEspaces"), Cle("PrenomTropLong_D")};
const RegleTexteSvcW RegleCode{16, {}, Cle("CodeAvecEspaces"), Cle("ACodeTropLong_D")};
const RegleTexteSvcW RegleIdentifiant{80, {}, Cle("IdentifiantAvecEspaces"), Cle("AIdentifiantTropLong_D")};
const RegleTexteSvcW RegleEMail{50, {}, Cle("EMailAvecEspaces"), Cle("EMailTropLong_D")};
const RegleTexteSvcW RegleNomJeuneFille{30, {}, Cle("NomAvecEspaces"), Cle("NomTropLong_D")};
const RegleTexteSvcW RegleAdresse{60, {}, {}, Cle("AdresseTropLong_D")};
const RegleTexteSvcW RegleCodePostal{5, {}, {}, Cle("CodePostalTropLong_D")};
const RegleTexteSvcW RegleTelephone{20, {}, {}, Cle("TelephoneTropLong_D")};
const RegleTexteSvcW RegleMotDePasse{30, {}, {}, Cle("AMDPTropLong_D")};
const RegleTexteSvcW RegleCivilite{5, {}, Cle("CiviliteAvecEspaces"), Cle("CiviliteTropLongue_D")};
const RegleTexteSvcW RegleVille{30, {}, {}, Cle("VilleTropLongue_D")};

// Field readers of the current teacher.
std::string Nom() { return std::string(R().Nom.Texte()); }
std::string Prenom() { return std::string(R().Prenom.Texte()); }
std::string Code() { return std::string(R().Code.Texte()); }
std::string MotDePasse() { return std::string(R().MotDePasse.Texte()); }
std::string Identifiant() { return std::string(R().IdentifiantExterne.Texte()); }
std::string EMail() { return std::string(R().EMail.Texte()); }
// For a teacher, ReferenceA holds the record number of the civility. This reader turns it into a
// label, while CiviliteActuelle gives the raw number, the same kind of value that PreparerCivilite
// returns.
std::string Civilite() { return LibelleCivilite(static_cast<uint32_t>(R().ReferenceA)); }
uint32_t CiviliteActuelle() { return static_cast<uint32_t>(R().ReferenceA); }
std::string MHJ(std::string separateur) { return TSvcWMatieres::TexteHeures(R().MaxHeuresJour, separateur); }
std::string MHH(std::string separateur) { return TSvcWMatieres::TexteHeures(R().MaxHeuresHebdo, separateur); }
int32_t MHJActuel() { return R().MaxHeuresJour; }
int32_t MHHActuel() { return R().MaxHeuresHebdo; }
// ValeurC is kept in hundredths of an hour, the unit PreparerApport produces.
std::string ApportAnnuel(std::string separateur) { return TSvcWEnseignants::TexteApport(R().ValeurC, separateur); }
int32_t ApportActuel() { return R().ValeurC; }
std::string NomJeuneFille() { return std::string(R().NomJF.Texte()); }
DateSvcW DateDeNaissance() { return {R().DateNaissance}; }
double DateActuelle() { return R().DateNaissance; }
std::string Adresse1() { return std::string(R().Adresse1.Texte()); }
std::string Adresse2() { return std::string(R().Adresse2.Texte()); }
std::string CodePostal() { return std::string(R().CodePostal.Texte()); }
// Reference 0 means no town and gives the empty text without a lookup; PreparerVille makes the
// reverse conversion.
std::string Ville() { return R().Ville == 0 ? std::string() : NomLieu(R().Ville); }
uint32_t VilleActuelle() { return R().Ville; }
std::string TelephoneFixe() { return std::string(R().TelFixe.Texte()); }
std::string TelephonePortable() { return std::string(R().TelPortable.Texte()); }
std::string Proprietaire() { return std::string(R().Proprietaire.Texte()); }
// Minutes as hours, the separator ("h" when empty) and two-digit minutes;
// with `groupement` the hours go by groups of three digits after a blank.
std::string TexteMinutes(int64_t minutes, const std::string& separateur, bool groupement)
{
    // The sign is set aside and put back at the end, since dividing a negative number would leave
    // a negative remainder in the minutes. For -90 the parts are 1 and 30, written "-1h30".
    const int64_t absolu = minutes < 0 ? -minutes : minutes;
    int64_t heures = absolu / 60;
    const int64_t reste = absolu % 60;
    std::string h = IntToStr(heures % 1000);
    // Builds the groups from the right. 75300 minutes are 1255 hours: h starts as "255", then the
    // loop takes 1 and gives "1 255".
    if (groupement)
        for (heures /= 1000; heures > 0; heures /= 1000) {
            // Pads the group just written to three digits before another goes in front. Complete
            // groups make a length of 3, 7, 11 and so on, which is 3 modulo 4 because of the
            // blanks. With 1005 hours, "5" becomes "005" and the result is "1 005".
            while (h.size() % 4 != 3)
                h.insert(h.begin(), '0');
            h = IntToStr(heures % 1000) + " " + h;
        }
    else
        h = IntToStr(absolu / 60);
    return std::string(minutes < 0 ? "-" : "") + h + (separateur.empty() ? std::string("h") : separateur) +
           (reste < 10 ? "0" : "") + IntToStr(reste);
}
// The yearly occupation and what is left of the teacher's total, brought up
// to date first.
std::string OccupationAnnuelle(std::string separateur)
{
    MettreAJourTauxOccupationCourant();
    return TexteMinutes(R().OccupationAnnuelle, separateur, false);
}
std::string Ponderation()
{
    MettreAJourTauxOccupationCourant();
    // The difference is taken in 64 bits and may be negative: a total of 600 minutes and an
    // occupation of 750 give -150, written "-2h30".
    return TexteMinutes(static_cast<int64_t>(R().OccupationsProfesseur[0]) - R().OccupationAnnuelle, "", true);
}
// The apprenticeship totals, computed for each teacher read. Without the
// base's apprenticeship management nothing is computed and the totals left
// are another teacher's: the texts are then empty.
std::string TexteCFA(std::string (*texte)())
{
    if (!GestionCFA())
        return {};
    // The totals have to be computed before the text is made, which is why the formatter comes in
    // as a function pointer and not as a finished text.
    CalculerHeuresCFA(true);
    return texte();
}
std::string T1() { return TexteCFA(TexteT1CFA); }
std::string T2Conv() { return TexteCFA(TexteT2ConvCFA); }
std::string T2Real() { return TexteCFA(TexteT2RealCFA); }
std::string T3() { return TexteCFA(TexteT3CFA); }

// Tells whether the current teacher is extracted. The flag is read from a marker relation, not
// from the resource record; a missing table or relation counts as not extracted.
bool Extrait()
{
    TTableModele& t = TableRelationRessource();
    if (!t.Existe())
        return false;
    // The selection moves the relation table, so its position is saved here and restored below.
    // The flag goes into a local before Depiler because it must be read while the found relation
    // is current.
    t.Empiler();
    const bool extrait = SelectionnerRelationMarqueur(EnseignantCourant()) && RelationRessourceCourant().Extrait != 0;
    t.Depiler();
    return extrait;
}

// Only an administrator of the server profile changes a password; the
// refusal names the teacher and sends nothing.
std::string PreparerMotDePasse(const std::string& v)
{
    RegleMotDePasse.Verifier(v);
    if (!UtilisateurCourantAdministrateur())
        LeverRefusModeleSvcW(Cle("EchecModificationMdPNonAdmin"), {EnseignantCourant()});
    return v;
}

// A civility or place found or created here, as a record a teacher can
// refer to: in exclusive mode one created locally still has identifier 0
// and gets the next free one (identifiers 1 to 5 of a civility are read as
// record numbers, hence its minimum of 6).
uint32_t Referencable(TTableModele& t, int32_t minimum, const char* echec, const std::string& v)
{
    // A teacher could not refer to a record without an identifier, so a failure here is refused
    // under the same message as a failed creation.
    if (!t.DonnerIdentifiantLocal(minimum))
        LeverRefusModeleSvcW(Cle(echec), {v});
    return t.NumeroCourant();
}

// The record of `titre` in the civility table, created when absent. The
// empty title means no civility (record 0).
uint32_t PreparerCivilite(const std::string& v)
{
    RegleCivilite.Verifier(v);
    if (v.empty())
        return 0;
    TTableModele& t = TableCivilite();
    if (t.Existe()) {
        // Places the title in the work record as the search key. Status 1 is an exact match and
        // reuses the record; any other status falls through to the creation.
        CiviliteCourant().Titre.Affecter(v);
        XiChercher(t.Handle(), IndexTitreCivilite);
        if (XiStatut() == 1)
            return Referencable(t, 6, "EchecCreationCivilite_S", v);
    }
    if (!CreerCivilite(v))
        LeverRefusModeleSvcW(Cle("EchecCreationCivilite_S"), {v});
    // Relies on CreerCivilite leaving the new record current, because Referencable returns the
    // table's current number.
    return Referencable(TableCivilite(), 6, "EchecCreationCivilite_S", v);
}

// The place named `v`, created when absent; the empty text is no town.
uint32_t PreparerVille(const std::string& v)
{
    // Leaves with reference 0 before any lookup, so clearing a town neither searches nor creates a
    // place.
    if (v.empty())
        return 0;
    RegleVille.Verifier(v);
    TTableModele& t = TableLieu();
    if (t.Existe()) {
        LieuCourant().Nom.Affecter(v);
        XiChercher(t.Handle(), IndexNomLieu);
        if (XiStatut() == 1)
            return Referencable(t, 1, "EchecCreationVille_S", v);
    }
    if (!CreerLieu(v))
        LeverRefusModeleSvcW(Cle("EchecCreationVille_S"), {v});
    return Referencable(TableLieu(), 1, "EchecCreationVille_S", v);
}

// Turns a duration text into hundredths of an hour by way of whole minutes: a text read as 90
// minutes ends as 150.
int32_t PreparerApport(const std::string& v)
{
    if (BlancsAutourSvcW(v))
        LeverErreurCleSvcW("SupSvcEnseigantsApportAvecEspaces");
    int32_t minutes = 0;
    if (ConvertirChaineEnMinutes(v, minutes) == 3)
        LeverErreurCleSvcW("SupSvcWMatieresMHChampMalForme");
    return TSvcWEnseignants::MinutesEnCentiemes(minutes);
}

// The model function gets the flag alone, so the teacher concerned has to be current beforehand.
void Extraire(bool oui) { ExtraireRessource(oui); }

// Deletes the teachers of the set; the set keeps those still present.
void Supprimer(TypeEnsembleTrie& ensemble)
{
    // What was really deleted is read from the table afterwards: a key that is no longer valid
    // leaves the set.
    SupprimerEnsembleRessources(ensemble);
    // Walks down from the last position to position 1, so that removing an entry does not shift
    // those still to be visited.
    for (int32_t i = ensemble.Nombre; i >= 1; --i)
        if (!CleEnseignantValideSvcW(ensemble[i]))
            EnsembleSupprimerA(i, ensemble);
}

// Finds the relation (teacher, kind 0, subject); it is then current.
bool ChercherRelationMatiere(uint32_t enseignant, uint32_t matiere)
{
    TTableModele& t = TableRelationRessourceMatiere();
    if (!t.Existe())
        return false;
    // r is the work record itself: filling the three fields gives the complete key of the index.
    // The previous position is not saved here, since the caller needs the found relation to stay
    // current.
    TypeRelationRessourceMatiere& r = RelationRessourceMatiereCourant();
    r.Genre = GenreProfesseur;
    r.Ressource = enseignant;
    r.Matiere = matiere;
    XiChercher(t.Handle(), IndexRelationMatiere);
    return XiStatut() == 1;
}

} // namespace enseignants_svcw
} // namespace

// One hundredth of an hour is 36 seconds. For a positive value the added 30 seconds round to the
// nearest minute: 33 gives 1188 + 30 = 1218 seconds, that is 20 minutes, so "0h20"; 150 gives
// "1h30".
std::string TSvcWEnseignants::TexteApport(int32_t centiemes, const std::string& separateur)
{
    if (centiemes == 0)
        return "-";
    // The widening comes before the product, so a large int32_t does not overflow when multiplied
    // by 36.
    const int64_t secondes = static_cast<int64_t>(centiemes) * 36 + 30;
    const int64_t absolu = secondes < 0 ? -secondes : secondes;
    const int64_t minutes = absolu / 60 % 60;
    // The program's fixed hour character when no separator is given.
    const std::string sep = separateur.empty() ? std::string("h") : separateur;
    return std::string(secondes < 0 ? "-" : "") + IntToStr(absolu / 3600) + sep + (minutes < 10 ? "0" : "") +
           IntToStr(minutes);
}

// Whole hours convert exactly; the remaining minutes are rounded by adding half of the divisor 60.
// 50 minutes give (5000 + 30) / 60 = 83. Working on the absolute value treats both signs alike, so
// -50 gives -83.
int32_t TSvcWEnseignants::MinutesEnCentiemes(int32_t minutes)
{
    const int32_t absolu = minutes < 0 ? -minutes : minutes;
    const int32_t centiemes = absolu / 60 * 100 + ((absolu % 60) * 100 + 30) / 60;
    return minutes < 0 ? -centiemes : centiemes;
}

// Checks the texts in the order of the parameters, so the first one at fault decides the message.
// The model leaves the new record current, and its number is the key returned.
CleEnseignant TSvcWEnseignants::CreerEnseignant(std::string nom, std::string prenom, std::string code)
{
    using namespace enseignants_svcw;
    RegleNom.Verifier(nom);
    ReglePrenom.Verifier(prenom);
    RegleCode.Verifier(code);
    if (!CreerRessource(GenreProfesseur, code, nom, prenom, 0, 1, 0))
        LeverRefusModeleSvcW(Cle("CreationImpossible_SSS"), {nom, prenom, code});
    return {TableRessource().NumeroCourant()};
}

// PoserCleNomRessourceSvcW prepares the key that ChercherExact then searches for, so nothing may
// move the resource table between the two calls.
CleEnseignant TSvcWEnseignants::AccederEnseignantParNomPrenomEtCode(std::string nom, std::string prenom,
                                                                    std::string code)
{
    using namespace enseignants_svcw;
    RegleNom.Verifier(nom);
    ReglePrenom.Verifier(prenom);
    RegleCode.Verifier(code);
    PoserCleNomRessourceSvcW(GenreProfesseur, 0, nom, prenom, code);
    return {E().ChercherExact(IndexNomPrenomCode, Cle("Introuvable_SSS"), {nom, prenom, code})};
}

ClesMatiere TSvcWEnseignants::MatieresEnseignant(CleEnseignant enseignant)
{
    using namespace enseignants_svcw;
    E().VerifierCle(enseignant.Valeur);
    std::set<uint32_t> matieres;
    TTableModele& t = TableRelationRessourceMatiere();
    if (t.Existe()) {
        t.Empiler();
        TypeRelationRessourceMatiere& r = RelationRessourceMatiereCourant();
        r.Genre = GenreProfesseur;
        r.Ressource = enseignant.Valeur;
        // Subject 0 starts the search at the beginning of the teacher's relations. That exact key
        // need not exist: a status other than 0 is enough to start, and the loop's own test
        // decides whether the record belongs to the teacher.
        r.Matiere = 0;
        XiChercher(t.Handle(), IndexRelationMatiere);
        for (bool ok = XiStatut() != 0; ok; ok = XiSuivant(t.Handle(), IndexRelationMatiere)) {
            const TypeRelationRessourceMatiere& c = RelationRessourceMatiereCourant();
            // The index continues with other teachers and kinds, so the first record outside the
            // wanted pair ends the walk.
            if (c.Genre != GenreProfesseur || c.Ressource != enseignant.Valeur)
                break;
            matieres.insert(c.Matiere);
        }
        t.Depiler();
    }
    return {std::vector<uint32_t>(matieres.begin(), matieres.end())};
}

// RelierArticles receives both entities with their keys, the change as a function that answers
// true or false, and the message for a failure.
void TSvcWEnseignants::AjouterMatiereEnseignant(CleEnseignant enseignant, CleMatiere matiere)
{
    RelierArticles(
        enseignants_svcw::E(), enseignant.Valeur, TSvcWMatieres::Entite(), matiere.Valeur,
        [&] { return CreerRelationRessourceMatiere(enseignant.Valeur, matiere.Valeur, GenreProfesseur); },
        enseignants_svcw::Cle("EchecAjoutMatiere_DD"));
}

void TSvcWEnseignants::EnleverMatiereEnseignant(CleEnseignant enseignant, CleMatiere matiere)
{
    using namespace enseignants_svcw;
    RelierArticles(
        E(), enseignant.Valeur, TSvcWMatieres::Entite(), matiere.Valeur,
        [&] {
            // The search must come first because the deletion takes no argument and works on the
            // current relation. When the teacher does not have the subject, the search gives false
            // and the function reports a failure.
            return ChercherRelationMatiere(enseignant.Valeur, matiere.Valeur) &&
                   SupprimerRelationRessourceMatiereCourante();
        },
        Cle("EchecSuppressionMAtiere_DD"));
}

// A Champ row holds the names of the field, the extra parameters of its reads, the reader and a
// modifier. The modifier is made of the preparer, the current stored value and the model function,
// in that order; ChampLecture rows have no modifier and so stay read-only.
void DeclarerOperationsEnseignants(TableOperationsSoap& table, size_t port)
{
    using namespace enseignants_svcw;
    using T = TSvcWEnseignants;
    PortEntiteSvcW<TypeScalaireSoap::CleEnseignant> p(table, port, EnseignantsSvcW(),
                                                      {"Enseignant", "Enseignants", false, true});
    p.InitialiseurTrois("Invalide"); // notes the three invalid-key templates
    // The message keys the rows below do not derive themselves.
    for (const char* cause :
         {"NomVide", "NomAvecEspaces", "NomTropLong_D", "PrenomAvecEspaces", "PrenomTropLong_D", "CodeAvecEspaces",
          "ACodeTropLong_D", "IdentifiantAvecEspaces", "AIdentifiantTropLong_D", "EMailAvecEspaces",
          "EMailTropLong_D", "AMDPTropLong_D", "CiviliteAvecEspaces", "CiviliteTropLongue_D", "AdresseTropLong_D",
          "CodePostalTropLong_D", "TelephoneTropLong_D", "VilleTropLongue_D", "CreationImpossible_SSS",
          "Introuvable_SSS", "IdentifiantIntrouvable_S",
          "EchecModificationMdPNonAdmin", "EchecModificationProprietaireNonAdmin", "EchecCreationCivilite_S",
          "EchecCreationVille_S", "EchecAjoutMatiere_DD", "EchecSuppressionMAtiere_DD"})
        p.CleMessage(cause);

    using Texte = ModificateurSvcW<std::string, std::string>;
    using Nombre = ModificateurSvcW<std::string, int32_t>;
    using Reference = ModificateurSvcW<std::string, uint32_t>;
    // Judges the current record. The resource table holds other kinds too, and the kind's empty
    // placeholder is not a teacher, so both tests are needed.
    auto retenir = [] { return !EstRessourceVide() && R().Genre == GenreProfesseur; };
    const EntiteSvcW::Candidats enseignants = RessourcesDesGenresSvcW({GenreProfesseur});
    // Used for creation with an identifier and for access by identifier: it joins the text rule,
    // the function that stores the identifier and the move to a record by its key.
    const IdentifiantSvcW identifiant{RegleIdentifiant, ModifierIdentifiantRessource, [](uint32_t cle) {
                                          XiAllerA(TableRessource().Handle(), cle);
                                          return true;
                                      }};
    p.Validite()
        .Filtres()
        .Compte(retenir, enseignants)
        .Enumeration(retenir, enseignants)
        .Operation("CreerEnseignant", {"ANom", "APrenom", "ACode"}, &T::CreerEnseignant)
        .CreationAvecIdentifiant(
            {"ANom", "APrenom", "ACode"}, identifiant, &T::CreerEnseignant,
            [](const std::string& nom, const std::string& prenom, const std::string& code) {
                RegleNom.Verifier(nom);
                ReglePrenom.Verifier(prenom);
                RegleCode.Verifier(code);
            },
            // The key names the teacher in the singular, unlike the port's other keys.
            "SupSvcWEnseignantCreationIdentifiantImpossible_SSSS")
        .Operation("AccederEnseignantParNomPrenomEtCode", {"ANom", "APrenom", "ACode"},
                   &T::AccederEnseignantParNomPrenomEtCode)
        .AccesParIdentifiant(identifiant,
                             [](const std::string& v) {
                                 // The search goes by kind and identifier, so both fields are
                                 // filled first. Without the table the work record is left alone.
                                 if (TableRessource().Existe()) {
                                     R().Genre = GenreProfesseur;
                                     R().IdentifiantExterne.Affecter(v);
                                 }
                                 return E().ChercherExact(IndexGenreIdentifiant, Cle("IdentifiantIntrouvable_S"), {v});
                             })
        .Suppression(true, Supprimer)
        .Champ({"Nom", "Noms"}, {}, Nom, Texte{RegleNom, Nom, ModifierNomRessource})
        .Champ({"Prenom", "Prenoms"}, {}, Prenom, Texte{ReglePrenom, Prenom, ModifierPrenomRessource})
        .Champ({"Code", "Codes"}, {}, Code, Texte{RegleCode, Code, ModifierCodeRessource})
        .Setter({"MotDePasse", "MotsDePasse", "MdP"},
                Texte{PreparerMotDePasse, MotDePasse, ModifierMotDePasseRessource})
        .Champ({"Identifiant", "Identifiants"}, {}, Identifiant,
               Texte{RegleIdentifiant, Identifiant, ModifierIdentifiantRessource})
        .Champ({"EMail", "EMails", "Email"}, {}, EMail, Texte{RegleEMail, EMail, ModifierEMailRessource})
        .Champ({"Civilite", "Civilites"}, {}, Civilite,
               Reference{PreparerCivilite, CiviliteActuelle, ModifierCiviliteRessource})
        .Champ({"MHJ", "MHJ"}, {"ASeparateur"}, MHJ,
               Nombre{TSvcWMatieres::PlacesMHJ, MHJActuel, ModifierMaxHeuresJourRessource})
        .Champ({"MHH", "MHH"}, {"ASeparateur"}, MHH,
               Nombre{TSvcWMatieres::PlacesMHH, MHHActuel, ModifierMaxHeuresHebdoRessource})
        .Champ({"ApportAnnuel", "ApportsAnnuels"}, {"ASeparateur"}, ApportAnnuel,
               Nombre{PreparerApport, ApportActuel, ModifierQuotiteServiceRessource})
        .Champ({"NomJeuneFille", "NomsJeuneFille", "NomJF"}, {}, NomJeuneFille,
               Texte{RegleNomJeuneFille, NomJeuneFille, ModifierNomJFRessource})
        .Champ({"DateDeNaissance", "DatesDeNaissance"}, {}, DateDeNaissance,
               ModificateurSvcW<DateSvcW, double>{{}, DateActuelle, ModifierDateRessource})
        .Champ({"Adresse1", "Adresses1", "NomAdresse1"}, {}, Adresse1,
               Texte{RegleAdresse, Adresse1, ModifierAdresse1Ressource})
        .Champ({"Adresse2", "Adresses2", "NomAdresse2"}, {}, Adresse2,
               Texte{RegleAdresse, Adresse2, ModifierAdresse2Ressource})
        .Champ({"CodePostal", "CodesPostaux"}, {}, CodePostal,
               Texte{RegleCodePostal, CodePostal, ModifierCodePostalRessource})
        .Champ({"Ville", "Villes"}, {}, Ville, Reference{PreparerVille, VilleActuelle, ModifierVilleRessource})
        .Champ({"TelephoneFixe", "TelephonesFixes"}, {}, TelephoneFixe,
               Texte{RegleTelephone, TelephoneFixe, ModifierTelFixeRessource})
        .Champ({"TelephonePortable", "TelephonesPortables"}, {}, TelephonePortable,
               Texte{RegleTelephone, TelephonePortable, ModifierTelPortableRessource})
        .Champ({"Proprietaire", "Proprietaires"}, {}, Proprietaire,
               Texte{PreparationProprietaireSvcW(Mot), Proprietaire, ModifierProprietaireRessource})
        .ChampLecture({"OccupationAnnuelle", "OccupationsAnnuelles"}, {"ASeparateur"}, OccupationAnnuelle)
        .ChampLecture({"Ponderation", "Ponderations"}, {}, Ponderation)
        .ChampLecture({"T1", "T1"}, {}, T1)
        .ChampLecture({"T2Conv", "T2Conv"}, {}, T2Conv)
        .ChampLecture({"T2Real", "T2Real"}, {}, T2Real)
        .ChampLecture({"T3", "T3"}, {}, T3)
        .Operation("MatieresEnseignant", {"AEnseignant"}, &T::MatieresEnseignant)
        .Operation("AjouterMatiereEnseignant", {"AEnseignant", "AMatiere"}, &T::AjouterMatiereEnseignant)
        .Operation("EnleverMatiereEnseignant", {"AEnseignant", "AMatiere"}, &T::EnleverMatiereEnseignant)
        .CoursDesArticles(CoursDesRessourcesSvcW({GenreProfesseur}))
        .Extraction(Extrait, Extraire)
        .Tris({{"Cle", 0}, {"NomPrenomEtCode", 1}, {"PrenomEtNom", 4}, {"Identifiant", 13}});
}
