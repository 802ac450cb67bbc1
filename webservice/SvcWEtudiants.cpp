/*
 * Implements the SOAP operations on students, who have their own table and are tied to diplomas,
 * TD and options through relation records. DeclarerOperationsEtudiants gives the port a check of
 * the student management setting, then rows made of readers of the current student, preparers for
 * incoming values and model functions. Membership changes verify the keys, look at the relations,
 * call the model and turn a false answer into a refusal. Table positions and work records are
 * shared state, so searches that must not disturb the caller are enclosed in Empiler and Depiler.
 */
#include "webservice/SvcWEtudiants.h"

#include "localisation/Traduction.h"
#include "model/tables/SupCours.h"
#include "model/tables/SupEleve.h"
#include "model/tables/SupLieu.h"
#include "model/tables/SupModaliteAdmission.h"
#include "model/settings/SupParametre.h"
#include "model/tables/SupPays.h"
#include "model/tables/SupRelationRessource.h"
#include "model/tables/SupRelationRessourceEleve.h"
#include "model/tables/SupRessource.h"
#include "webservice/CadreOperations.h"
#include "webservice/ClesElementsSvcW.h"
#include "webservice/CoursCommunSvcW.h"

#include <set>

namespace {
namespace etudiants_svcw {

constexpr const char* Mot = "Etudiants";
// Each number belongs to one table: 4 is the national number index for students and the
// nationality index for countries, so an index has to be passed with its own table's handle.
constexpr int32_t IndexNomPrenomDate = 2;
constexpr int32_t IndexNumeroNational = 4;
constexpr int32_t IndexIdentifiant = 6;
constexpr int32_t IndexNomLieu = 3;
constexpr int32_t IndexNationalitePays = 4;
constexpr int32_t IndexNomModalite = 2;
// The long date of the messages.
constexpr const char* FormatDateLongue = "dddd d mmmm yyyy";
// Keys of this port that do not start with the port's word.
constexpr const char* CleCreationIdentifiantImpossible = "SupSvcWEtudiantCreationIdentifiantImpossible_SSSS";
constexpr const char* CleIdentifiantIntrouvable = "SupSvcWEtudiantIdentifiantIntrouvable_S";
// Shared with the teachers port; PreparerLieu uses it for the birthplace as well as for the town.
constexpr const char* CleEchecCreationVille = "SupSvcWEnseignantsEchecCreationVille_S";

std::string Cle(std::string_view cause) { return CleMessageSvcW(Mot, cause); }

const EntiteSvcW& E() { return EtudiantsSvcW(); }
TypeEleve& Ele() { return EleveCourant(); }

std::string TexteDate(double date) { return FormatDateTime(FormatDateLongue, date); }

// The text rules. Blanks at either end are allowed in an address, a
// postcode, a telephone number, a previous curriculum, a national number,
// a place, a nationality and an admission mode.
const RegleTexteSvcW RegleNom{25, Cle("NomVide"), Cle("NomAvecEspaces"), Cle("NomTropLong_D")};
// A rule gives the greatest length, then the messages for an empty text, for blanks at the ends
// and for excess length; {} accepts the case. Limits differ from the teachers port: a name stops
// at 25 characters here and at 30 there.
const RegleTexteSvcW ReglePrenom{25, {}, Cle("PrenomAvecEspaces"), Cle("PrenomTropLong_D")};
const RegleTexteSvcW RegleIdentifiant{80, {}, Cle("IdentifiantAvecEspaces"), Cle("IdentifiantTropLong_D")};
const RegleTexteSvcW RegleEMail{60, {}, Cle("EMailAvecEspaces"), Cle("EMailTropLong_D")};
const RegleTexteSvcW RegleNomJeuneFille{25, {}, Cle("NomAvecEspaces"), Cle("NomTropLong_D")};
const RegleTexteSvcW RegleAdresse{60, {}, {}, Cle("AdresseTropLong_D")};
const RegleTexteSvcW RegleCodePostal{5, {}, {}, Cle("CodePostalTropLong_D")};
const RegleTexteSvcW RegleTelephone{20, {}, {}, Cle("TelephoneTropLong_D")};
const RegleTexteSvcW RegleCursus{60, {}, {}, Cle("CursusTropLongue_D")};
const RegleTexteSvcW RegleNumeroNational{13, {}, {}, Cle("NumeroNationalTropLong_D")};
const RegleTexteSvcW RegleLieu{30, {}, {}, Cle("VilleTropLongue_D")};
const RegleTexteSvcW RegleNationalite{30, {}, {}, Cle("NationaliteTropLongue_D")};
const RegleTexteSvcW RegleModalite{60, {}, {}, Cle("ModaliteTropLongue_D")};

// Field readers of the current student.
std::string Nom() { return std::string(Ele().Nom.Texte()); }
std::string Prenom() { return std::string(Ele().Prenom.Texte()); }
DateSvcW DateDeNaissance() { return {Ele().DateNaissance}; }
double DateActuelle() { return Ele().DateNaissance; }
std::string Identifiant() { return std::string(Ele().IdentifiantExterne.Texte()); }
std::string EMail() { return std::string(Ele().EMail.Texte()); }
// A stored 1 gives the translated F text and any other value the M text. PreparerSexe goes the
// other way, from a letter to 1 or 0.
std::string Sexe() { return TraduireCleTexte(Ele().Sexe == 1 ? "SupAffEleveF" : "SupAffEleveM"); }
std::string NumeroNational() { return std::string(Ele().NumeroNational.Texte()); }
std::string NomJeuneFille() { return std::string(Ele().NomJF.Texte()); }
// Reference 0 stands for no place, so the lookup is skipped; the nationality, town and admission
// mode readers follow the same rule.
std::string LieuDeNaissance() { return Ele().LieuNaissance == 0 ? std::string() : NomLieu(Ele().LieuNaissance); }
uint32_t LieuActuel() { return Ele().LieuNaissance; }
std::string Nationalite() { return Ele().Pays == 0 ? std::string() : NationalitePays(Ele().Pays); }
uint32_t PaysActuel() { return Ele().Pays; }
std::string Adresse1() { return std::string(Ele().Adresse1.Texte()); }
std::string Adresse2() { return std::string(Ele().Adresse2.Texte()); }
std::string CodePostal() { return std::string(Ele().CodePostal.Texte()); }
std::string Ville() { return Ele().Ville == 0 ? std::string() : NomLieu(Ele().Ville); }
uint32_t VilleActuelle() { return Ele().Ville; }
std::string TelephoneFixe() { return std::string(Ele().TelFixe.Texte()); }
std::string TelephonePortable() { return std::string(Ele().TelPortable.Texte()); }
bool Redoublant() { return Ele().Redoublant != 0; }
std::string Modalite()
{
    return Ele().ModaliteAdmission == 0 ? std::string() : NomModaliteAdmission(Ele().ModaliteAdmission);
}
uint32_t ModaliteActuelle() { return Ele().ModaliteAdmission; }
std::string CursusAnterieur() { return std::string(Ele().Cursus.Texte()); }
std::string Proprietaire() { return std::string(Ele().Proprietaire.Texte()); }

bool Extrait() { return Ele().Extrait != 0; }
void Extraire(bool oui) { ExtraireEleve(oui ? 1 : 0); }

// A national number another student already has is refused; the search
// keeps the current student.
std::string PreparerNumeroNational(const std::string& v)
{
    RegleNumeroNational.Verifier(v);
    // Leaves before the search, so that students without a national number are not taken for
    // duplicates of one another.
    if (v.empty())
        return v;
    TTableModele& t = TableEleve();
    // Noted before the search moves the table. Sending a student its own number again finds the
    // same record and passes; a match on another record is refused.
    const uint32_t moi = t.NumeroCourant();
    t.Empiler();
    Ele().NumeroNational.Affecter(v);
    XiChercher(t.Handle(), IndexNumeroNational);
    const uint32_t trouve = XiStatut() == 1 ? t.NumeroCourant() : 0;
    // The position is restored before the refusal can be raised, so the student is current again
    // whether the number is accepted or refused.
    t.Depiler();
    if (trouve != 0 && trouve != moi)
        LeverErreurCleSvcW(Cle("NumeroNationalExisteDeja"));
    return v;
}

// "F" or "f" female (1), "M" or "m" male (0). The sex is never compared
// with the stored one: every valid call sends the change.
int32_t PreparerSexe(const std::string& v)
{
    if (v == "F" || v == "f")
        return 1;
    if (v == "M" || v == "m")
        return 0;
    // No return follows because this call raises the error and does not come back. A text other
    // than the four letters ends here, the empty text included.
    LeverErreurCleSvcW(Cle("SexeMalforme"));
}
// PreparerSexe yields 0 or 1, so -1 as the current value can never match it.
int32_t SexeJamaisEgal() { return -1; }

// The record of `table` whose text (put in the work record by `poser`)
// `index` finds; else the one `creer` makes (its failure refused under
// `cleEchec` with the text). The empty text is none (0).
uint32_t Resoudre(const std::string& v, TTableModele& table, int32_t index, const std::function<void()>& poser,
                  const std::function<bool()>& creer, const char* cleEchec)
{
    // Common path for places, nationalities and admission modes: the callbacks carry what differs,
    // while the order stays search first, then creation.
    if (v.empty())
        return 0;
    if (table.Existe()) {
        // The key has to be in the work record before XiChercher uses it. Status 1 is an exact
        // match and reuses the record, which keeps a repeated text from creating a second one.
        poser();
        XiChercher(table.Handle(), index);
        if (XiStatut() == 1)
            return table.NumeroCourant();
    }
    if (!creer())
        LeverRefusModeleSvcW(cleEchec, {v});
    // Relies on the creation leaving the new record current, since creer answers only true or
    // false and the number is read from the table.
    return table.NumeroCourant();
}
uint32_t PreparerLieu(const std::string& v)
{
    RegleLieu.Verifier(v);
    return Resoudre(
        v, TableLieu(), IndexNomLieu, [&] { LieuCourant().Nom.Affecter(v); }, [&] { return CreerLieu(v); },
        CleEchecCreationVille);
}
uint32_t PreparerNationalite(const std::string& v)
{
    RegleNationalite.Verifier(v);
    // Kept in a local because Resoudre takes a const char*: the string has to live as long as the
    // call that may use it in a refusal.
    const std::string cle = Cle("EchecCreationNationnalite_S");
    // A nationality that is not found creates a country record, with the text passed for both of
    // the first two arguments of CreerPays.
    return Resoudre(
        v, TablePays(), IndexNationalitePays, [&] { PaysCourant().Nationalite.Affecter(v); },
        [&] { return CreerPays(v, v, " "); }, cle.c_str());
}
uint32_t PreparerModalite(const std::string& v)
{
    RegleModalite.Verifier(v);
    const std::string cle = Cle("EchecCreationModalite_S");
    return Resoudre(
        v, TableModaliteAdmission(), IndexNomModalite, [&] { ModaliteAdmissionCourant().Nom.Affecter(v); },
        [&] { return CreerModaliteAdmission(v); }, cle.c_str());
}

// Adapts the row's int32_t to the byte the model takes. PreparerSexe lets through 0 and 1, so the
// narrowing loses nothing.
bool ModifierSexe(const int32_t& v) { return ModifierSexeEleve(static_cast<uint8_t>(v)); }
bool ModifierRedoublant(const bool& v) { return ModifierRedoublantEleve(v ? 1 : 0); }

// Deletes the students of the set; the set keeps those still present.
void Supprimer(TypeEnsembleTrie& ensemble)
{
    // The model's answer is not used: the loop below tests the keys one by one and so finds out
    // which students are really gone.
    static_cast<void>(SupprimerTableauEleves(ensemble));
    // Goes from the last position down to 1, so that a removal does not move the entries still to
    // be tested.
    for (int32_t i = ensemble.Nombre; i >= 1; --i)
        if (!CleEtudiantValideSvcW(ensemble[i]))
            EnsembleSupprimerA(i, ensemble);
}

// The resources of one kind the student belongs to, ascending.
std::set<uint32_t> RessourcesDeEleve(uint32_t eleve, uint8_t genre)
{
    std::set<uint32_t> r;
    // The callback answers false to let the walk go on, as the whole list is wanted. The set drops
    // a resource met twice.
    ParcourirRessourcesDeEleveDuGenre(eleve, genre, [&] {
        r.insert(RelationRessourceEleveCourant().Ressource);
        return false;
    });
    return r;
}

std::vector<uint32_t> ElevesDeRessource(uint8_t genre, uint32_t ressource)
{
    std::set<uint32_t> e;
    ParcourirElevesDeRessource(genre, ressource, [&] {
        e.insert(RelationRessourceEleveCourant().Eleve);
        return false;
    });
    return {e.begin(), e.end()};
}

// Looks for the relation without disturbing the caller: the selection moves the table, so the
// position is put back before the answer is returned.
bool RelationExiste(uint8_t genre, uint32_t ressource, uint32_t eleve)
{
    TTableModele& t = TableRelationRessourceEleve();
    t.Empiler();
    const bool existe = SelectionnerRelationRessourceEleve(genre, ressource, eleve);
    t.Depiler();
    return existe;
}

// Puts the student into the resource through `ajouter` (the model's
// change of a set); a false answer, or the student left in the set as not
// added, is a refusal.
bool AjouterAuTableau(uint32_t eleve, uint32_t ressource, bool (*ajouter)(TypeEnsembleTrie&, uint32_t))
{
    // The model functions passed in work on sets, so a set holding this one student is built for
    // them.
    TypeEnsembleTrie ensemble{};
    EnsembleInitialiser(ensemble);
    EnsembleAjouter(eleve, ensemble);
    // The count is read before EnsembleVider empties the set. An added student leaves Nombre at 0;
    // if Nombre is still 1 the student was left over, and the result is false even when the
    // function answered true.
    const bool ok = ajouter(ensemble, ressource) && ensemble.Nombre == 0;
    EnsembleVider(ensemble);
    return ok;
}

// Takes the student out of the resource; nothing when it is not in it.
bool Retirer(uint8_t genre, uint32_t ressource, uint32_t eleve)
{
    // The selection is both the test and the preparation: on success the relation stays current
    // for the deletion. An absent relation counts as success, so removing a student twice is not
    // an error.
    if (!SelectionnerRelationRessourceEleve(genre, ressource, eleve))
        return true;
    // The deletion below receives neither key, so the resource is made current as well as the
    // relation. A resource that cannot be reached is a failure.
    if (!TableRessource().AllerA(ressource))
        return false;
    return SupprimerRelationRessourceEleve(GestionParEleves ? 1 : 0, 0);
}

// What `collecter` gathers with record `numero` of `table` current (the
// table's position kept), ascending.
std::vector<uint32_t> CollecterPour(TTableModele& table, uint32_t numero,
                                    const std::function<void(TypeEnsembleTrie&)>& collecter)
{
    TypeEnsembleTrie e{};
    EnsembleInitialiser(e);
    table.Empiler();
    // When the record cannot be reached nothing is collected, and the result is an empty list
    // instead of an error.
    if (table.AllerA(numero))
        collecter(e);
    table.Depiler();
    // Copies the values out before EnsembleVider clears the set they belong to.
    std::vector<uint32_t> r(e.Valeurs, e.Valeurs + e.Nombre);
    EnsembleVider(e);
    return r;
}

} // namespace etudiants_svcw
} // namespace

// Runs ahead of the port's operations through AvantChaqueAppel, so the methods below do not repeat
// the test; code that calls them directly has to make it itself.
void TSvcWEtudiants::VerifierGestionEtudiants()
{
    if (!GestionParEleves)
        LeverErreurCleSvcW(etudiants_svcw::Cle("GestionDesactivee"));
}

// Names are checked before the model is called; the date has no rule here. The model takes the
// date as a number, while the refusal message shows it as text in the long format.
CleEtudiant TSvcWEtudiants::CreerEtudiant(std::string nom, std::string prenom, DateSvcW dateDeNaissance)
{
    using namespace etudiants_svcw;
    RegleNom.Verifier(nom);
    ReglePrenom.Verifier(prenom);
    if (!CreerEleve(nom, prenom, dateDeNaissance.Valeur))
        LeverRefusModeleSvcW(Cle("CreationImpossible_SSS"), {nom, prenom, TexteDate(dateDeNaissance.Valeur)});
    return {TableEleve().NumeroCourant()};
}

CleEtudiant TSvcWEtudiants::AccederEtudiantParNomPrenomEtDateDeNaissance(std::string nom, std::string prenom,
                                                                         DateSvcW dateDeNaissance)
{
    using namespace etudiants_svcw;
    RegleNom.Verifier(nom);
    ReglePrenom.Verifier(prenom);
    // Puts the three fields of the index into the work record, where ChercherExact expects its
    // key. Without the table nothing is written.
    if (TableEleve().Existe()) {
        Ele().Nom.Affecter(nom);
        Ele().Prenom.Affecter(prenom);
        Ele().DateNaissance = dateDeNaissance.Valeur;
    }
    return {E().ChercherExact(IndexNomPrenomDate, Cle("Introuvable_SSS"),
                              {nom, prenom, TexteDate(dateDeNaissance.Valeur)})};
}

// Walks two levels: the student's resources of whatever kind, then the groupings of each one. The
// set is needed because two resources of one student can lead to the same grouping.
ClesRegroupement TSvcWEtudiants::RegroupementsEtudiant(CleEtudiant etudiant)
{
    etudiants_svcw::E().VerifierCle(etudiant.Valeur);
    std::set<uint32_t> regroupements;
    ParcourirRessourcesDeEleve(etudiant.Valeur, [&] {
        // Copied by value, so the inner walk keeps this resource's kind and number even if the
        // current relation changes meanwhile.
        const TypeRelationRessourceEleve r = RelationRessourceEleveCourant();
        ParcourirRegroupementsDeRessource(r.Genre, r.Ressource, [&] {
            regroupements.insert(RelationRessourceCourant().A);
            return false;
        });
        return false;
    });
    return {std::vector<uint32_t>(regroupements.begin(), regroupements.end())};
}

ClesDiplome TSvcWEtudiants::DiplomesEtudiant(CleEtudiant etudiant)
{
    etudiants_svcw::E().VerifierCle(etudiant.Valeur);
    const std::set<uint32_t> d = etudiants_svcw::RessourcesDeEleve(etudiant.Valeur, GenreDiplome);
    return {std::vector<uint32_t>(d.begin(), d.end())};
}

// Gives the single diploma of a student: with diploma 7 the answer is 7, with none it is 0. With 7
// and 9 there is no single answer and the call is refused; DiplomesEtudiant returns such a list.
CleDiplome TSvcWEtudiants::DiplomeEtudiant(CleEtudiant etudiant)
{
    using namespace etudiants_svcw;
    E().VerifierCle(etudiant.Valeur);
    const std::set<uint32_t> d = RessourcesDeEleve(etudiant.Valeur, GenreDiplome);
    if (d.size() > 1)
        LeverRefusModeleSvcW(Cle("EchecDiplomeEtudiant_D"), {etudiant.Valeur});
    return {d.empty() ? 0u : *d.begin()};
}

void TSvcWEtudiants::AjouterEtudiantAuDiplome(CleEtudiant etudiant, CleDiplome diplome)
{
    using namespace etudiants_svcw;
    E().VerifierCle(etudiant.Valeur);
    DiplomesSvcW().VerifierCle(diplome.Valeur);
    // A student already in the diploma makes the call succeed without change, so the model is not
    // asked to add the same relation twice.
    if (RelationExiste(GenreDiplome, diplome.Valeur, etudiant.Valeur))
        return;
    if (!AjouterAuTableau(etudiant.Valeur, diplome.Valeur, &ModifierRessourceTableauEleves))
        LeverRefusModeleSvcW(Cle("EchecModificationDiplome_D"), {etudiant.Valeur});
}

// Replaces the student's diploma: with diploma 7 and target 9 it removes 7, then adds 9. A student
// without a diploma just gets the target.
void TSvcWEtudiants::ModifierDiplomeEtudiant(CleEtudiant etudiant, CleDiplome diplome)
{
    using namespace etudiants_svcw;
    E().VerifierCle(etudiant.Valeur);
    DiplomesSvcW().VerifierCle(diplome.Valeur);
    const std::set<uint32_t> d = RessourcesDeEleve(etudiant.Valeur, GenreDiplome);
    // Tested before the target is looked for, so a student with several diplomas is refused even
    // when the target is among them.
    if (d.size() > 1)
        LeverRefusModeleSvcW(Cle("EchecModificationDiplome_D"), {etudiant.Valeur});
    if (d.count(diplome.Valeur) != 0)
        return;
    TTableModele& t = TableRelationRessourceEleve();
    // The removal and the addition move the relation table, and either may raise a refusal. The
    // catch restores the position before passing the exception on, so that this Empiler is matched
    // by a Depiler on both paths.
    t.Empiler();
    try {
        if (!d.empty())
            EnleverEtudiantDuDiplome(etudiant, {*d.begin()});
        AjouterEtudiantAuDiplome(etudiant, diplome);
    } catch (...) {
        t.Depiler();
        throw;
    }
    t.Depiler();
}

// Succeeds without change when the student is not in the diploma, because Retirer answers true in
// that case.
void TSvcWEtudiants::EnleverEtudiantDuDiplome(CleEtudiant etudiant, CleDiplome diplome)
{
    using namespace etudiants_svcw;
    E().VerifierCle(etudiant.Valeur);
    DiplomesSvcW().VerifierCle(diplome.Valeur);
    if (!Retirer(GenreDiplome, diplome.Valeur, etudiant.Valeur))
        LeverRefusModeleSvcW(Cle("EchecRetraitEtudiantDuDiplome_DD"), {etudiant.Valeur, diplome.Valeur});
}

ClesEtudiant TSvcWEtudiants::EtudiantsDiplome(CleDiplome diplome)
{
    DiplomesSvcW().VerifierCle(diplome.Valeur);
    return {etudiants_svcw::ElevesDeRessource(GenreDiplome, diplome.Valeur)};
}

ClesTDOption TSvcWEtudiants::TDOptionsEtudiant(CleEtudiant etudiant)
{
    using namespace etudiants_svcw;
    E().VerifierCle(etudiant.Valeur);
    std::set<uint32_t> r = RessourcesDeEleve(etudiant.Valeur, GenreTD);
    // TD and options are two kinds of the same resource table, and the merge gives one ascending
    // list of both. A record number is unique in that table, so no key can stand for one of each.
    r.merge(RessourcesDeEleve(etudiant.Valeur, GenreOption));
    return {std::vector<uint32_t>(r.begin(), r.end())};
}

ClesEtudiant TSvcWEtudiants::EtudiantsTDOption(CleTDOption tdOption)
{
    VerifierCleTDOption(tdOption.Valeur);
    // The key may be that of a TD or of an option, so the kind is looked up from it. This comes
    // after the key check, so that a refused key is not used for the lookup.
    return {etudiants_svcw::ElevesDeRessource(GenreRessource(tdOption.Valeur), tdOption.Valeur)};
}

void TSvcWEtudiants::AjouterEtudiantATDOption(CleEtudiant etudiant, CleTDOption tdOption)
{
    using namespace etudiants_svcw;
    E().VerifierCle(etudiant.Valeur);
    VerifierCleTDOption(tdOption.Valeur);
    // The relation is searched under the kind of this key, TD or option; finding it ends the call
    // without change.
    if (RelationExiste(GenreRessource(tdOption.Valeur), tdOption.Valeur, etudiant.Valeur))
        return;
    if (!AjouterAuTableau(etudiant.Valeur, tdOption.Valeur, &CreerRelationsRessourceEleveTableau))
        LeverRefusModeleSvcW(Cle("EchecAjoutEtudiantATDOption_DD"), {etudiant.Valeur, tdOption.Valeur});
}

void TSvcWEtudiants::EnleverEtudiantDeTDOption(CleEtudiant etudiant, CleTDOption tdOption)
{
    using namespace etudiants_svcw;
    E().VerifierCle(etudiant.Valeur);
    VerifierCleTDOption(tdOption.Valeur);
    if (!Retirer(GenreRessource(tdOption.Valeur), tdOption.Valeur, etudiant.Valeur))
        LeverRefusModeleSvcW(Cle("EchecRetraitEtudiantDeTDOption_DD"), {etudiant.Valeur, tdOption.Valeur});
}

// Most fields take one Champ row, with the names, the extra read parameters, the reader and the
// modifier. The repeater flag needs separate statements in the middle, which is why the chain on p
// stops and starts again.
void DeclarerOperationsEtudiants(TableOperationsSoap& table, size_t port)
{
    using namespace etudiants_svcw;
    using T = TSvcWEtudiants;
    PortEntiteSvcW<TypeScalaireSoap::CleEtudiant> p(table, port, EtudiantsSvcW(),
                                                    {"Etudiant", "Etudiants", false, true});
    p.AvantChaqueAppel(&T::VerifierGestionEtudiants);
    p.InitialiseurTrois("Invalide"); // notes the three invalid-key templates
    // The message keys the rows below do not derive themselves.
    for (const char* cause :
         {"GestionDesactivee", "NomVide", "NomAvecEspaces", "NomTropLong_D", "PrenomAvecEspaces", "PrenomTropLong_D",
          "IdentifiantAvecEspaces", "IdentifiantTropLong_D", "EMailAvecEspaces", "EMailTropLong_D",
          "AdresseTropLong_D", "CodePostalTropLong_D", "TelephoneTropLong_D", "CursusTropLongue_D",
          "NumeroNationalTropLong_D", "VilleTropLongue_D", "NationaliteTropLongue_D", "ModaliteTropLongue_D",
          "NumeroNationalExisteDeja", "SexeMalforme", "EchecModificationProprietaireNonAdmin",
          "CreationImpossible_SSS", "Introuvable_SSS", "EchecCreationNationnalite_S", "EchecCreationModalite_S",
          "EchecDiplomeEtudiant_D", "EchecModificationDiplome_D", "EchecRetraitEtudiantDuDiplome_DD",
          "EchecAjoutEtudiantATDOption_DD", "EchecRetraitEtudiantDeTDOption_DD"})
        p.CleMessage(cause);
    // These keys are added whole, because CleMessage takes a cause and not a full key. Two begin
    // with the singular word and two are display texts used by the Sexe reader.
    for (const char* cle :
         {CleCreationIdentifiantImpossible, CleIdentifiantIntrouvable, "SupAffEleveF", "SupAffEleveM"})
        table.PortModifiable(port).ClesMessages.push_back(cle);

    using Texte = ModificateurSvcW<std::string, std::string>;
    using Reference = ModificateurSvcW<std::string, uint32_t>;
    // The lambdas below copy this pointer, as they are called after this function has returned and
    // could not use a reference to one of its locals.
    const EntiteSvcW* e = &EtudiantsSvcW();
    const IdentifiantSvcW identifiant{RegleIdentifiant, ModifierIdentifiantEleve,
                                      [](uint32_t cle) { return TableEleve().AllerA(cle); }};
    // A student's courses are those of its diplomas; no weeks of its own.
    CoursArticlesSvcW cours;
    cours.Cours = &EntiteCoursSvcW();
    // The collector takes no student as an argument, so CollecterPour makes the student current
    // first and restores the table's position afterwards.
    cours.CoursDe = [](uint32_t etudiant) {
        return CollecterPour(TableEleve(), etudiant, CollecterCoursDesDiplomesDeEleve);
    };
    cours.CoursEntre2Dates = [](uint32_t etudiant, TDateTime date1, TDateTime date2) {
        // Capturing the dates by reference works because CollecterPour calls the function before
        // it returns.
        return CollecterPour(TableEleve(), etudiant, [&](TypeEnsembleTrie& ensemble) {
            CollecterCoursDesDiplomesDeEleveEntreDates(date1, date2, ensemble);
        });
    };
    // The opposite direction starts from a course, so here the course table is the one positioned.
    cours.DuCours = [](uint32_t c) { return CollecterPour(TableCours(), c, CollecterElevesDuCours); };
    p.Validite()
        .Filtres()
        .Compte()
        .Enumeration()
        .Operation("CreerEtudiant", {"ANom", "APrenom", "ADateDeNaissance"}, &T::CreerEtudiant)
        .CreationAvecIdentifiant(
            {"ANom", "APrenom", "ADateDeNaissance"}, identifiant, &T::CreerEtudiant,
            [](const std::string& nom, const std::string& prenom, const DateSvcW&) {
                RegleNom.Verifier(nom);
                ReglePrenom.Verifier(prenom);
            },
            CleCreationIdentifiantImpossible)
        .Operation("AccederEtudiantParNomPrenomEtDateDeNaissance", {"ANom", "APrenom", "ADateDeNaissance"},
                   &T::AccederEtudiantParNomPrenomEtDateDeNaissance)
        .AccesParIdentifiant(identifiant,
                             [](const std::string& v) {
                                 // The identifier alone makes the key, as this table holds
                                 // students and no other kind; the teachers' search also has to
                                 // set the kind.
                                 if (TableEleve().Existe())
                                     Ele().IdentifiantExterne.Affecter(v);
                                 return E().ChercherExact(IndexIdentifiant, CleIdentifiantIntrouvable, {v});
                             })
        .Suppression(true, Supprimer)
        .Champ({"Nom", "Noms"}, {}, Nom, Texte{RegleNom, Nom, ModifierNomEleve})
        .Champ({"Prenom", "Prenoms"}, {}, Prenom, Texte{ReglePrenom, Prenom, ModifierPrenomEleve})
        .Champ({"DateDeNaissance", "DatesDeNaissances"}, {}, DateDeNaissance,
               ModificateurSvcW<DateSvcW, double>{{}, DateActuelle, ModifierDateNaissanceEleve})
        .Champ({"Identifiant", "Identifiants"}, {}, Identifiant,
               Texte{RegleIdentifiant, Identifiant, ModifierIdentifiantEleve})
        .Champ({"EMail", "EMails", "EmailPrenom"}, {}, EMail, Texte{RegleEMail, EMail, ModifierEMailEleve})
        .Champ({"Sexe", "Sexes"}, {}, Sexe, ModificateurSvcW<std::string, int32_t>{PreparerSexe, SexeJamaisEgal,
                                                                                   ModifierSexe})
        .Champ({"NumeroNational", "NumerosNationaux"}, {}, NumeroNational,
               Texte{PreparerNumeroNational, NumeroNational, ModifierNumeroNationalEleve})
        .Champ({"NomJeuneFille", "NomsJeuneFille", "NomJF"}, {}, NomJeuneFille,
               Texte{RegleNomJeuneFille, NomJeuneFille, ModifierNomJeuneFilleEleve})
        .Champ({"LieuDeNaissance", "LieuxDeNaissance", "Lieu", "AVille"}, {}, LieuDeNaissance,
               Reference{PreparerLieu, LieuActuel, ModifierLieuNaissanceEleve})
        .Champ({"Nationalite", "Nationalites"}, {}, Nationalite,
               Reference{PreparerNationalite, PaysActuel, ModifierPaysEleve})
        .Champ({"Adresse1", "Adresses1"}, {}, Adresse1, Texte{RegleAdresse, Adresse1, ModifierAdresse1Eleve})
        .Champ({"Adresse2", "Adresses2"}, {}, Adresse2, Texte{RegleAdresse, Adresse2, ModifierAdresse2Eleve})
        .Champ({"CodePostal", "CodesPostaux"}, {}, CodePostal,
               Texte{RegleCodePostal, CodePostal, ModifierCodePostalEleve})
        .Champ({"Ville", "Villes"}, {}, Ville, Reference{PreparerLieu, VilleActuelle, ModifierVilleEleve})
        .Champ({"TelephoneFixe", "TelephonesFixes"}, {}, TelephoneFixe,
               Texte{RegleTelephone, TelephoneFixe, ModifierTelephoneFixeEleve})
        .Champ({"TelephonePortable", "TelephonesPortables"}, {}, TelephonePortable,
               Texte{RegleTelephone, TelephonePortable, ModifierTelephonePortableEleve});
    // The repeater's reads are named apart from the rows' pattern.
    p.Fonction("LEtudiantEstRedoublant", {"AEtudiant"}, std::function<bool(CleEtudiant)>([e](CleEtudiant c) {
                   // The key check comes first because Redoublant takes no argument and reads
                   // whichever student is current.
                   e->VerifierCle(c.Valeur);
                   return Redoublant();
               }));
    // The empty first part means there is nothing to check or convert: the boolean is passed on as
    // it came, and ModifierRedoublant turns it into 1 or 0 for the model.
    p.Setter({"Redoublant", "Redoublants"}, ModificateurSvcW<bool, bool>{{}, Redoublant, ModifierRedoublant});
    p.Fonction("LeTableauDEtudiantsSontRedoublants", {"ATableau"},
               std::function<std::vector<bool>(ClesEtudiant)>(
                   [e](ClesEtudiant c) { return e->Lire<bool>(c.Valeurs, [] { return Redoublant(); }); }));
    p.Champ({"ModaliteDAdmission", "ModalitesDAdmission", "ModaliteAdmission", "AModalite"}, {}, Modalite,
            Reference{PreparerModalite, ModaliteActuelle, ModifierModaliteAdmissionEleve})
        .Champ({"CursusAnterieur", "CursusAnterieur"}, {}, CursusAnterieur,
               Texte{RegleCursus, CursusAnterieur, ModifierCursusEleve})
        .Champ({"Proprietaire", "Proprietaires"}, {}, Proprietaire,
               Texte{PreparationProprietaireSvcW(Mot), Proprietaire, ModifierProprietaireEleve})
        .Operation("RegroupementsEtudiant", {"AEtudiant"}, &T::RegroupementsEtudiant)
        .Operation("DiplomesEtudiant", {"AEtudiant"}, &T::DiplomesEtudiant)
        .Operation("DiplomeEtudiant", {"AEtudiant"}, &T::DiplomeEtudiant)
        .Operation("AjouterEtudiantAuDiplome", {"AEtudiant", "ADiplome"}, &T::AjouterEtudiantAuDiplome)
        .Operation("ModifierDiplomeEtudiant", {"AEtudiant", "ADiplome"}, &T::ModifierDiplomeEtudiant)
        .Operation("EnleverEtudiantDuDiplome", {"AEtudiant", "ADiplome"}, &T::EnleverEtudiantDuDiplome)
        .Operation("EtudiantsDiplome", {"ADiplome"}, &T::EtudiantsDiplome)
        .Operation("TDOptionsEtudiant", {"AEtudiant"}, &T::TDOptionsEtudiant)
        .Operation("EtudiantsTDOption", {"ATDOption"}, &T::EtudiantsTDOption)
        .Operation("AjouterEtudiantATDOption", {"AEtudiant", "ATDOption"}, &T::AjouterEtudiantATDOption)
        .Operation("EnleverEtudiantDeTDOption", {"AEtudiant", "ATDOption"}, &T::EnleverEtudiantDeTDOption)
        .CoursDesArticles(cours)
        .Extraction(Extrait, Extraire)
        .Tris({{"Cle", 0}, {"NomPrenomEtDateDeNaissance", IndexNomPrenomDate}, {"Identifiant", IndexIdentifiant}});
}
